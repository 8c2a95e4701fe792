// The tools that read a file through the reference view keep the control's
// bounds: every hostile file (tools/bombs writes them; the fuzz finds) goes
// through gifinfo --check, --sheet and gifprep within a time and a peak
// memory; what is not a regular file is refused at once; gifprep IN IN
// replaces IN whole and tells the size it read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/run_command.h"
#include "tests/test_support.h"
#include "tools/gifwriter/gif_writer.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlower = 6;  // the sanitized tools: slower, with shadow memory
#else
constexpr int kSlower = 1;
#endif
constexpr double kSeconds = 5.0 * kSlower;
constexpr long kPeakKb = 512L * 1024 * (kSlower > 1 ? 3 : 1);

const std::string kGifinfo = GIFINFO_PATH;
const std::string kGifprep = GIFPREP_PATH;

fs::path Folder(const std::string& name) { return testsupport::ScratchFolder(name); }

// The hostile files, written once by tools/bombs/make_bombs.py, and the
// fuzz finds.
std::vector<fs::path> HostileFiles() {
  static const std::vector<fs::path> files = [] {
    std::vector<fs::path> out;
    const fs::path dir = Folder("bombs");
    const CommandResult r = RunCommand("python3 " + Quote(GIFSTAGE_BOMBS_SCRIPT) + " " + Quote(dir.string()));
    if (r.status != 0) return out;
    for (const fs::path& d : {dir, fs::path(GIFSTAGE_REGRESSIONS_DIR)})
      for (const auto& e : fs::directory_iterator(d))
        if (e.path().extension() == ".gif") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }();
  return files;
}

struct Measured {
  int status = -1;
  double seconds = 0;
  long peak_kb = 0;
};

// Runs argv in a child of its own, cut after a minute, and measures its
// wall time and peak resident memory.
Measured Measure(const std::vector<std::string>& argv) {
  Measured run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    alarm(60);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peak_kb = usage.ru_maxrss;
  return run;
}

TEST(ToolBounds, EveryHostileFileThroughEveryToolWithinTimeAndMemory) {
  const std::vector<fs::path> files = HostileFiles();
  ASSERT_GE(files.size(), 12u) << "tools/bombs/make_bombs.py wrote no files";
  const fs::path out = Folder("out");
  const std::string sheet = (out / "sheet.png").string(), prepared = (out / "prepared.gif").string();
  for (const fs::path& file : files) {
    const std::string f = file.string();
    const std::vector<std::pair<std::string, std::vector<std::string>>> tools = {
        {"gifinfo", {kGifinfo, f}},
        {"gifinfo --json", {kGifinfo, "--json", f}},
        {"gifinfo --check", {kGifinfo, "--check", f}},
        {"gifinfo --sheet", {kGifinfo, "--sheet", sheet, f}},
        {"gifprep", {kGifprep, f, prepared}},
    };
    for (const auto& [name, argv] : tools) {
      SCOPED_TRACE(name + " " + file.filename().string());
      const Measured run = Measure(argv);
      // Each ends by itself with one of its documented statuses.
      EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 3) << run.status;
      EXPECT_LT(run.seconds, kSeconds);
      EXPECT_LT(run.peak_kb, kPeakKb);
    }
  }
}

// What the tools say of a file past the budget: the limit, not libgif.
TEST(ToolBounds, AFilePastTheBudgetIsRefusedWithTheLimit) {
  gifwriter::GifBuilder b;
  b.Header().Screen(6727, 65351, 1).Descriptor(0, 0, 6727, 65351).ImageData(2, {0x04, 0x00}).Trailer();
  const std::string gif = testsupport::WriteFixture(b.bytes(), "huge-screen.gif");
  const fs::path out = Folder("budget");
  for (const std::string& args : {"--check " + Quote(gif), "--sheet " + Quote((out / "s.png").string()) + " " + Quote(gif)}) {
    SCOPED_TRACE(args);
    const CommandResult r = RunCommand(kGifinfo + " " + args + " 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Out of memory: the file needs more than the 512 MiB"), std::string::npos) << r.out;
  }
  const CommandResult r = RunCommand(kGifprep + " " + Quote(gif) + " " + Quote((out / "p.gif").string()) + " 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("512 MiB"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(out / "p.gif"));
  EXPECT_FALSE(fs::exists(out / "s.png"));
}

// A FIFO would be read for ever, a directory or a device not as a file.
TEST(ToolBounds, WhatIsNotARegularFileIsRefused) {
  const fs::path dir = Folder("special");
  const fs::path fifo = dir / "fifo.gif", folder = dir / "folder.gif";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder);
  const std::string good = testsupport::WriteFixture(testsupport::OneImage().Trailer().bytes(), "good.gif");
  for (const fs::path& special : {fifo, folder, fs::path("/dev/zero")}) {
    const std::string s = Quote(special.string());
    for (const std::string& command :
         {kGifinfo + " " + s, kGifinfo + " --json " + s, kGifinfo + " --check " + s,
          kGifinfo + " --sheet " + Quote((dir / "s.png").string()) + " " + s, kGifinfo + " --render " + Quote((dir / "r").string()) + " " + s,
          kGifprep + " " + s + " " + Quote((dir / "p.gif").string())}) {
      SCOPED_TRACE(command);
      const auto start = std::chrono::steady_clock::now();
      const CommandResult r = RunCommand("timeout 20 " + command + " 2>&1");
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
      EXPECT_EQ(r.status, 1);
      // --check takes a folder as the files below it.
      const bool walked = special == folder && command.find(" --check ") != std::string::npos;
      EXPECT_NE(r.out.find(special.string() + (walked ? " holds no GIF file" : " is not a regular file")),
                std::string::npos)
          << r.out;
    }
  }
  // Nor is a FIFO written as OUT: it stays, and nothing is put beside it.
  const CommandResult r = RunCommand("timeout 20 " + kGifprep + " " + Quote(good) + " " + Quote(fifo.string()) + " 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("is not a regular file"), std::string::npos) << r.out;
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(fs::exists(dir / "p.gif"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// gifprep IN IN, by the same path or another: IN is replaced whole by what
// gifprep IN OUT writes, and the report gives the size read, not written.
TEST(ToolBounds, GifprepIntoItsOwnInputReplacesItWhole) {
  gifwriter::GifBuilder b;
  b.Header().Screen(4, 4, 1, 0, {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {9, 9, 9}});
  b.GraphicControl(0x08, 0).Image(0, 0, 4, 4, std::vector<uint8_t>(16, 1));
  b.GraphicControl(0x04, 0).Image(1, 1, 2, 2, {2, 2, 2, 2}).Trailer();
  const fs::path dir = Folder("in-in");
  fs::create_directories(dir / "sub");
  const fs::path in = dir / "in.gif", expected = dir / "expected.gif";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(b.bytes().data()),
                                            static_cast<std::streamsize>(b.bytes().size()));
  const std::string original = Read(in);
  ASSERT_EQ(RunCommand(kGifprep + " " + Quote(in.string()) + " " + Quote(expected.string())).status, 0);
  const std::string want = Read(expected);
  ASSERT_NE(want, original);
  for (const fs::path& out : {in, dir / "sub" / ".." / "in.gif"}) {
    SCOPED_TRACE(out.string());
    std::ofstream(in, std::ios::binary) << original;
    const CommandResult r = RunCommand(kGifprep + " " + Quote(in.string()) + " " + Quote(out.string()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Read(in), want);
    EXPECT_NE(r.out.find(std::to_string(want.size()) + " bytes (" + in.string() + ": " +
                         std::to_string(original.size()) + " bytes)"),
              std::string::npos)
        << r.out;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

}  // namespace
