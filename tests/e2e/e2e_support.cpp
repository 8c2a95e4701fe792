#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

namespace e2e {

// Expects an absolute path, since Wine maps Z: to the root: /tmp/a.gif becomes Z:\tmp\a.gif.
std::string WinePath(const std::string& path) {
  std::string out = "Z:" + path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// Single quotes keep a Wine path's backslashes literal. The string itself must hold no single
// quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

bool Log::Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

int Log::Count(const std::string& prefix) const { return static_cast<int>(Lines(prefix).size()); }

// The index lets a caller check that one line came before another.
int Log::Find(const std::string& prefix) const {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}

std::string Log::First(const std::string& prefix) const {
  const int i = Find(prefix);
  return i < 0 ? "" : lines[static_cast<size_t>(i)];
}

std::vector<std::string> Log::Lines(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

std::string Log::Text() const {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The commands reach the shell unquoted so that it splits them into words; file names in them must
// already be quoted.
Log Standin(const std::string& commands, const std::string& library, const std::string& standin) {
  // Bounded: a stand-in that hangs fails its test instead of the suite.
  const std::string command =
      "timeout -k 5 120 wine " + Quote(standin) + " " + Quote(library) + " " + commands + " 2>/dev/null";
  Log log;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return log;
  std::vector<char> line(65536);
  while (std::fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
    std::string l = line.data();
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    log.lines.push_back(l);
  }
  const int status = pclose(pipe);
  // A run that timeout ends gives 124; -1 means that the shell did not exit normally or never
  // started.
  log.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return log;
}

gifwriter::GifBuilder Diagonals(uint16_t w, uint16_t h, int band, int colors) {
  gifwriter::GifBuilder b;
  b.Header().Screen(w, h, 1, 0, {{10, 20, 30}, {200, 100, 0}, {0, 90, 180}, {250, 250, 250}});
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  // The index depends on x + y: with w 8, band 4 and 3 colours, pixel (7, 1) gives 8 / 4 % 3 = 2.
  // Band must not be 0, and colors must be 1 to 4 to stay within the table.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i % w + i / w) / band % colors);
  b.Image(0, 0, w, h, p).Trailer();
  return b;
}

gifwriter::GifBuilder Interlaced(uint16_t w, uint16_t h, int frames) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i % 4);
  gifwriter::GifBuilder b;
  b.Header().Screen(w, h, 1);
  for (int f = 0; f < frames; ++f) b.GraphicControl(0, 10).Image(0, 0, w, h, p, 2, 0x40);
  return std::move(b.Trailer());
}

std::vector<Counts> CountsOf(const Log& log) {
  std::vector<Counts> out;
  for (const std::string& l : log.Lines("count ")) {
    Counts c;
    // A line that does not yield all three numbers is left out, so it shows up as a wrong number
    // of counts.
    if (std::sscanf(l.c_str(), "count inside %d top-level %d private-kb %ld", &c.inside, &c.top_level,
                    &c.private_kb) == 3)
      out.push_back(c);
  }
  return out;
}

void ExpectNothingLeft(const Log& log, const std::string& what) {
  const std::vector<Counts> counts = CountsOf(log);
  // Stops here on any other number, because the lines below index both counts.
  ASSERT_EQ(counts.size(), 2u) << log.Text();
  std::printf("%s: windows inside %d -> %d, top-level %d -> %d, private %ld -> %ld KB\n", what.c_str(),
              counts[0].inside, counts[1].inside, counts[0].top_level, counts[1].top_level, counts[0].private_kb,
              counts[1].private_kb);
  EXPECT_EQ(counts[1].inside, counts[0].inside) << log.Text();
  EXPECT_EQ(counts[1].top_level, counts[0].top_level) << log.Text();
  EXPECT_LT(counts[1].private_kb - counts[0].private_kb, 4 * 1024) << log.Text();
  EXPECT_TRUE(log.Has("done")) << log.Text();
}

void ExpectSequencesLeaveNothing(const std::vector<HostSequence>& sequences,
                                 const std::vector<std::string>& answer_prefixes) {
  // The position of the first prefix that fits, or the number of prefixes if none does, which
  // sorts such an answer last.
  const auto group = [&](const std::string& line) {
    size_t i = 0;
    while (i < answer_prefixes.size() && line.rfind(answer_prefixes[i], 0) != 0) ++i;
    return i;
  };
  for (const HostSequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    // The second wait gives the message loop time to destroy what was only released.
    const Log log = Standin("wait 50 count " + sequence.commands + " wait 300 count");
    std::vector<std::string> answers;
    for (const std::string& prefix : answer_prefixes)
      for (const std::string& l : log.Lines(prefix)) answers.push_back(l);
    std::vector<std::string> expected = sequence.answers;
    // Stable, so order within a group still counts, while order between groups is not checked.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::string& a, const std::string& b) { return group(a) < group(b); });
    EXPECT_EQ(answers, expected) << log.Text();
    ExpectNothingLeft(log, sequence.name);
  }
}

}  // namespace e2e
