// What gifprep writes is prepared for good: gifinfo --check of it finds
// nothing unless gifprep warned, gifprep of it changes nothing, a file that
// shows right already is copied as it is, and the output stays within
// three times the input's size unless a warning says why. Over the test
// sets, and on small stickers that show the faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/gifprep/browser_match.h"
#include "tests/run_command.h"
#include "tests/test_support.h"
#include "tools/gifwriter/gif_writer.h"

namespace {

namespace fs = std::filesystem;
using gifwriter::Bytes;
using gifwriter::GifBuilder;

// stdout and stderr apart: gifprep's warnings are on stderr.
struct ToolRun {
  int status = 0;
  std::string out, warnings;
};

ToolRun Tool(const std::string& tool, const std::string& args, const fs::path& dir) {
  const fs::path err = dir / "stderr.txt";
  const CommandResult r = RunCommand(tool + " " + args + " 2>" + Quote(err.string()));
  std::ifstream in(err);
  return {r.status, r.out, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

Bytes Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TestSets() {
  std::vector<std::string> files;
  for (const std::string& dir : {std::string(GIFSTAGE_CORPUS_DIR), std::string(GIFSTAGE_BROWSER_FIXTURES)})
    if (fs::is_directory(dir))
      for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".gif") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PreparedForGood, OnEveryFileOfTheTestSets) {
  const std::vector<std::string> files = TestSets();
  if (files.size() < 30) GTEST_SKIP() << "no corpus at " << GIFSTAGE_CORPUS_DIR;
  const fs::path dir = testsupport::ScratchFolder("prepared-for-good");
  int prepared = 0, copied = 0, again_same = 0;
  for (const std::string& file : files)
    for (const std::string& color : {std::string(), std::string("--color 13 ")}) {
      SCOPED_TRACE(file + " " + color);
      const fs::path once = dir / "once.gif", twice = dir / "twice.gif";
      const ToolRun first = Tool(GIFPREP_PATH, color + Quote(file) + " " + Quote(once.string()), dir);
      if (first.status != 0) continue;  // refused, with a message (tested elsewhere)
      ++prepared;
      const bool warned = first.warnings.find("warning:") != std::string::npos;
      // Checked over the colour it was prepared for (the button face without one).
      const ToolRun check = Tool(GIFINFO_PATH, "--check " + color + Quote(once.string()), dir);
      if (!warned) {
        EXPECT_EQ(check.status, 0) << check.out;
      }
      if (first.warnings.find("quantised") != std::string::npos) {
        EXPECT_EQ(check.out.find("as a browser does\n"), std::string::npos) << check.out;
      }
      // Prepared again: the same bytes, whenever the check found nothing.
      const ToolRun second = Tool(GIFPREP_PATH, color + Quote(once.string()) + " " + Quote(twice.string()), dir);
      ASSERT_EQ(second.status, 0) << second.warnings;
      if (check.status == 0) {
        EXPECT_EQ(Contents(twice), Contents(once));
        EXPECT_NE(second.out.find("copied unchanged"), std::string::npos) << second.out;
        ++again_same;
      }
      // A file that shows right over the colour, each frame for as long as
      // in a browser, is copied as it is.
      if (!color.empty()) {
        const ToolRun before = Tool(GIFINFO_PATH, "--check --json " + color + Quote(file), dir);
        bool timed_alike = true;
        if (before.status == 0) {
          const nlohmann::json report = nlohmann::json::parse(before.out);
          for (const auto& note : report["notes"])
            timed_alike = timed_alike && note["cause"] != "timing" && note["cause"] != "zero_delay";
        }
        if (before.status == 0 && timed_alike) {
          EXPECT_EQ(Contents(once), Contents(file));
          ++copied;
        }
      }
      // Within three times the input's size, or the warning says why.
      const uintmax_t in = fs::file_size(file), out = fs::file_size(once);
      if (out > 3 * in) {
        EXPECT_NE(first.warnings.find("times the input's size"), std::string::npos) << out << " " << in;
      }
    }
  // Enough of each to mean something.
  EXPECT_GE(prepared, 60);
  EXPECT_GE(copied, 10);
  EXPECT_GE(again_same, prepared - 4);
  fs::remove_all(dir);
}

const std::vector<gifwriter::Rgb> kColors = {{0, 0, 0}, {200, 0, 0}, {0, 0, 200}, {0, 160, 0}};

// A 6 x 3 square moving right over nothing on a 24 x 10 screen, each frame
// whole, transparent (index 0, black) around it, cleared after it
// (disposal 2): a sticker. delay: of each frame, in hundredths.
Bytes MovingSticker(uint16_t delay) {
  GifBuilder b;
  b.Header().Screen(24, 10, 1, 0, kColors).Looping(0);
  for (int k = 0; k < 6; ++k) {
    std::vector<uint8_t> pixels(240, 0);
    for (int y = 2; y < 5 + k % 2; ++y)
      for (int x = 2 + 3 * k; x < 8 + 3 * k && x < 24; ++x) pixels[static_cast<size_t>(y) * 24 + x] = 1 + k % 3;
    b.GraphicControl(0x08 | 0x01, delay, 0).Image(0, 0, 24, 10, pixels);
  }
  return b.Trailer().bytes();
}

struct StickerCase {
  const char* name;
  Bytes gif;
  bool copied;  // shows right as it is
};
void PrintTo(const StickerCase& c, std::ostream* os) { *os << c.name; }

class Stickers : public ::testing::TestWithParam<StickerCase> {};

TEST_P(Stickers, PreparedWithoutAColourShowRightEverywhereAndStaySo) {
  const StickerCase& c = GetParam();
  const fs::path dir = testsupport::ScratchFolder(std::string("sticker-") + c.name);
  const std::string in = (dir / "sticker.gif").string();
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(c.gif.data()), static_cast<std::streamsize>(c.gif.size()));
  const fs::path once = dir / "once.gif", twice = dir / "twice.gif";
  const ToolRun first = Tool(GIFPREP_PATH, Quote(in) + " " + Quote(once.string()), dir);
  ASSERT_EQ(first.status, 0) << first.warnings;
  EXPECT_EQ(first.warnings, "");
  EXPECT_EQ(Contents(once) == c.gif, c.copied);
  EXPECT_EQ(first.out.find("copied unchanged") != std::string::npos, c.copied) << first.out;
  // Over the button face and over a colour code: as a browser shows the output.
  for (const std::string& color : {std::string(), std::string("--color 12 ")}) {
    const ToolRun check = Tool(GIFINFO_PATH, "--check --json " + color + Quote(once.string()), dir);
    EXPECT_EQ(check.status, 0) << color << check.out;
  }
  ASSERT_EQ(Tool(GIFPREP_PATH, Quote(once.string()) + " " + Quote(twice.string()), dir).status, 0);
  EXPECT_EQ(Contents(twice), Contents(once));
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Stickers,
    ::testing::Values(
        // The control keys the bottom-left pixel's colour, the transparent
        // one here, and shows each whole frame: right as it is.
        StickerCase{"ShowsRight", MovingSticker(10), true},
        // Zero delays stop the control: prepared, the square's old place
        // turns to page, which a browser shows only once it is cleared.
        StickerCase{"ZeroDelays", MovingSticker(0), false}),
    [](const ::testing::TestParamInfo<StickerCase>& info) { return std::string(info.param.name); });

TEST(PreparedForGood, CheckOfAQuantisedOutputSaysItIsNotTheOriginal) {
  gifwriter::GifBuilder gif = gifpreptest::MoreColoursThanATable();
  const fs::path dir = testsupport::ScratchFolder("quantised-note");
  const std::string in = gif.WriteTo((dir / "many.gif").string());
  const std::string out = (dir / "out.gif").string();
  const ToolRun prep = Tool(GIFPREP_PATH, "--color 13 " + Quote(in) + " " + Quote(out), dir);
  ASSERT_EQ(prep.status, 0) << prep.warnings;
  ASSERT_NE(prep.warnings.find("frame 1: more colours"), std::string::npos) << prep.warnings;
  const ToolRun text = Tool(GIFINFO_PATH, "--check --color 13 " + Quote(out), dir);
  EXPECT_EQ(text.status, 0) << text.out;
  EXPECT_NE(text.out.find("but not every frame as the original"), std::string::npos) << text.out;
  const nlohmann::json j = nlohmann::json::parse(Tool(GIFINFO_PATH, "--check --json --color 13 " + Quote(out), dir).out);
  ASSERT_EQ(j["notes"].size(), 1u) << j.dump(1);
  EXPECT_EQ(j["notes"][0]["cause"], "quantised");
  EXPECT_EQ(j["notes"][0]["frames"], nlohmann::json::array({1}));
  fs::remove_all(dir);
}

}  // namespace
