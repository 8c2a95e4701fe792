// gifinfo as a user runs it: exit codes, the JSON report, and --render over
// the corpus.
#include <gtest/gtest.h>


#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <iterator>
#include <random>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/run_command.h"
#include "tests/test_support.h"

using gifwriter::GifBuilder;

namespace {

// The arguments go into a shell command line as they stand, so a caller must pass each path
// through Quote. Discarding stderr leaves only stdout in the result, which the JSON tests parse
// whole.
CommandResult Gifinfo(const std::string& args) {
  return RunCommand(std::string(GIFINFO_PATH) + " " + args + " 2>/dev/null");
}

TEST(Gifinfo, JsonReportsTheFileAndEachFrame) {
  GifBuilder b;
  b.Header().Screen(4, 3, 1, 2).Looping(0x0107).Comment({"hi"});
  // Delay 9 is in hundredths of a second, hence the 90 ms expected below. The 0x40 flag marks the
  // image interlaced, but with only two rows the interlaced order is still row 0, then row 1, so
  // the checksum covers the indices as listed here.
  b.GraphicControl(1, 9, 3).Image(1, 0, 2, 2, {0, 1, 2, 3}, 2, 0x40);
  // Flag 0x80 announces a local colour table, and size bits of 0 give 2^(0+1) = 2 entries. No
  // graphic control precedes this frame, so it has to take its delay from the looping block. The
  // LZW code size is 2 because GIF allows no smaller one, even for two colours.
  b.Descriptor(0, 0, 4, 3, 0x80).ColorTable(0).ImageData(2, gifwriter::LzwEncode({1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0}, 2));
  const std::string path = testsupport::WriteFixture(b.Trailer().bytes());
  const CommandResult r = Gifinfo("--json " + Quote(path));
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["version"], "89a");
  EXPECT_EQ(j["width"], 4);
  EXPECT_EQ(j["height"], 3);
  EXPECT_EQ(j["background_index"], 2);
  EXPECT_EQ(j["global_colors"], 4);
  EXPECT_EQ(j["looping"], true);
  EXPECT_EQ(j["fallback_delay"], 7);
  EXPECT_EQ(j["comments"], nlohmann::json::array({"hi"}));
  EXPECT_FALSE(j.contains("error"));
  ASSERT_EQ(j["frames"].size(), 2u);
  const auto& f0 = j["frames"][0];
  EXPECT_EQ(f0["left"], 1);
  EXPECT_EQ(f0["interlaced"], true);
  EXPECT_EQ(f0["delay"], 90);
  EXPECT_EQ(f0["transparent"], true);
  EXPECT_EQ(f0["transparent_index"], 3);
  EXPECT_EQ(f0["uses_global_colors"], true);
  EXPECT_EQ(f0["crc32"], "8bb98613");  // crc32 of bytes 00 01 02 03, as zlib computes it
  const auto& f1 = j["frames"][1];
  EXPECT_EQ(f1["local_colors"], 2);
  EXPECT_EQ(f1["uses_global_colors"], false);
  EXPECT_EQ(f1["delay"], 7);  // the fallback delay
}

// --json --browser: what ShowGif plays, where it differs from what the
// control reads: the canvas widened to the first frame, the last looping
// block's count and its passes, the delays as played.
TEST(Gifinfo, JsonWithBrowserReportsWhatShowGifPlays) {
  GifBuilder b;
  b.Header().Screen(3, 2, 1).Looping(2);
  b.GraphicControl(2 << 2, 1).Image(1, 1, 3, 2, {0, 1, 2, 3, 0, 1});
  b.Looping(4).GraphicControl(1, 25, 3).Image(0, 0, 2, 1, {3, 2});
  const std::string path = testsupport::WriteFixture(b.Trailer().bytes());
  const CommandResult r = Gifinfo("--json --browser " + Quote(path));
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["screen_width"], 3);
  EXPECT_EQ(j["screen_height"], 2);
  EXPECT_EQ(j["width"], 4);
  EXPECT_EQ(j["height"], 3);
  EXPECT_EQ(j["loop_count"], 4);
  EXPECT_EQ(j["passes"], 5);
  EXPECT_FALSE(j.contains("error"));
  ASSERT_EQ(j["frames"].size(), 2u);
  const auto& f0 = j["frames"][0];
  EXPECT_EQ(f0["left"], 1);
  EXPECT_EQ(f0["top"], 1);
  EXPECT_EQ(f0["disposal"], "background");
  EXPECT_EQ(f0["transparent_index"], -1);
  EXPECT_EQ(f0["delay_cs"], 1);
  EXPECT_EQ(f0["delay_ms"], 100);
  EXPECT_EQ(f0["complete"], true);
  const auto& f1 = j["frames"][1];
  EXPECT_EQ(f1["transparent_index"], 3);
  EXPECT_EQ(f1["delay_ms"], 250);

  // The control reads the same file as it always has: its screen, the
  // first count.
  const auto classic = nlohmann::json::parse(Gifinfo("--json " + Quote(path)).out);
  EXPECT_EQ(classic["width"], 3);
  EXPECT_EQ(classic["height"], 2);

  GifBuilder once;
  once.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Trailer();
  const auto plain = nlohmann::json::parse(Gifinfo("--json --browser " + Quote(testsupport::WriteFixture(once.bytes()))).out);
  EXPECT_TRUE(plain["loop_count"].is_null());
  EXPECT_EQ(plain["passes"], 1);
}

// Status 1 means the file failed to load, and the report is still printed with the error in it;
// status 2 means the command line itself was wrong. The bad control block follows a complete
// image, so one frame must survive in the report.
TEST(Gifinfo, ExitStatusTellsLoadErrorsAndUsageErrors) {
  GifBuilder b;
  b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).GraphicControl(0, 1, 0, 3).Trailer();
  const CommandResult failed = Gifinfo("--json " + Quote(testsupport::WriteFixture(b.bytes())));
  EXPECT_EQ(failed.status, 1);
  const auto j = nlohmann::json::parse(failed.out);
  EXPECT_EQ(j["error"], "Invalide Control Block");
  EXPECT_EQ(j["frames"].size(), 1u);  // the frame before the error is kept

  const CommandResult text = Gifinfo(Quote(testsupport::WriteFixture(b.bytes())));
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("Invalide Control Block"), std::string::npos);

  EXPECT_EQ(Gifinfo("").status, 2);
  EXPECT_EQ(Gifinfo("--no-such-option x.gif").status, 2);
  EXPECT_EQ(Gifinfo("--render /tmp --color 17 x.gif").status, 2);
}

TEST(Gifinfo, RenderWorksOnEveryCorpusFile) {
  const std::string corpus = GIFSTAGE_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".gif") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string dir = testsupport::ScratchPath(entry.path().stem().string());
    const CommandResult r = Gifinfo("--render " + Quote(dir) + " --color 9 " + Quote(entry.path().string()));
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    std::ifstream steps_file(dir + "/steps.json");
    ASSERT_TRUE(steps_file.good());
    const auto steps = nlohmann::json::parse(steps_file);
    // A file the control refuses shows nothing: no step is written for it.
    if (r.status == 1) {
      EXPECT_EQ(steps.size(), 0u);
      continue;
    }
    ASSERT_GE(steps.size(), 1u);
    int64_t last_time = -1;
    for (const auto& step : steps) {
      EXPECT_TRUE(std::filesystem::exists(dir + "/" + step["file"].get<std::string>()));
      EXPECT_GE(step["time"].get<int64_t>(), last_time);
      last_time = step["time"].get<int64_t>();
    }
  }
}

// Every corpus file, cut at several lengths and with bits flipped, and every
// input the fuzzer ever failed on: gifinfo reports or refuses each, and never
// fails otherwise (in the sanitized build a sanitizer's report is a failure:
// its exit code is 86).
TEST(Gifinfo, SurvivesTruncatedAndBitFlippedFiles) {
  // The gifinfo processes started below inherit these settings. A separate exit code is needed
  // because AddressSanitizer's default of 1 would look like an ordinary load error.
  setenv("ASAN_OPTIONS", "exitcode=86", 1);
  // Without halt_on_error the undefined-behaviour sanitizer prints its report and carries on, and
  // the exit status would not show it.
  setenv("UBSAN_OPTIONS", "exitcode=86:halt_on_error=1:print_stacktrace=1", 1);
  std::vector<std::filesystem::path> files;
  for (const std::string& dir : {std::string(GIFSTAGE_CORPUS_DIR), std::string(GIFSTAGE_REGRESSIONS_DIR)})
    if (std::filesystem::is_directory(dir))
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
  if (files.empty()) GTEST_SKIP() << "no corpus";
  // The fixed seed makes the flips repeatable, but one generator serves all files, so the flips a
  // file gets depend on the files visited before it.
  std::mt19937 rng(99);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const gifwriter::Bytes original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<gifwriter::Bytes> variants = {original};
    // Cuts are percentages of the length, rounded down: at 7, a 250-byte file keeps 17 bytes. At
    // 1, a file under 100 bytes becomes empty, which gifinfo must survive as well.
    for (int cut : {1, 7, 13, 20, 50, 80, 99})
      variants.emplace_back(original.begin(), original.begin() + static_cast<long>(original.size() * cut / 100));
    // Six variants with one to six flips each. An empty original is passed over, since the modulo
    // by its size would divide by zero.
    for (int n = 0; n < 6 && !original.empty(); ++n) {
      gifwriter::Bytes flipped = original;
      for (int k = 0; k < 1 + n; ++k) flipped[rng() % flipped.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
      variants.push_back(flipped);
    }
    for (const gifwriter::Bytes& v : variants) {
      const CommandResult r = Gifinfo("--json " + Quote(testsupport::WriteFixture(v)));
      ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status;
    }
  }
}

TEST(Gifinfo, RenderedStepsFollowTheFramesAndTheirDelays) {
  GifBuilder b;
  b.Header().Screen(2, 2, 1, 0, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}});
  for (int k = 0; k < 3; ++k)
    b.GraphicControl(0, static_cast<uint16_t>(10 * (k + 1))).Image(0, 0, 2, 2, std::vector<uint8_t>(4, static_cast<uint8_t>(k)));
  const std::string dir = testsupport::ScratchPath("render");
  ASSERT_EQ(Gifinfo("--render " + Quote(dir) + " " + Quote(testsupport::WriteFixture(b.Trailer().bytes()))).status, 0);
  std::ifstream steps_file(dir + "/steps.json");
  const auto steps = nlohmann::json::parse(steps_file);
  // Not looping: frames 0, 1, 2, then back to 0, where the timer stops.
  std::vector<std::pair<int, int>> frame_and_time;
  for (const auto& s : steps) frame_and_time.emplace_back(s["frame"].get<int>(), s["time"].get<int>());
  // Times add up the delays of the frames already shown: 100, then 100 + 200 = 300, then 300 + 300
  // = 600 ms.
  EXPECT_EQ(frame_and_time, (std::vector<std::pair<int, int>>{{0, 0}, {1, 100}, {2, 300}, {0, 600}}));
}

std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Files whose steps cannot be pictures: none is written, and the reason is
// given, quickly (no blank step of a refused screen is drawn first).
struct NoStepCase {
  const char* name;
  std::function<gifwriter::Bytes()> file;
  int status;
  const char* says;  // on stderr
};
void PrintTo(const NoStepCase& c, std::ostream* os) { *os << c.name; }

class RenderWritesNoStep : public ::testing::TestWithParam<NoStepCase> {};

TEST_P(RenderWritesNoStep, AndSaysWhy) {
  const NoStepCase& c = GetParam();
  const std::string dir = testsupport::ScratchPath(std::string("nostep-") + c.name);
  const std::string gif = testsupport::WriteFixture(c.file());
  const auto start = std::chrono::steady_clock::now();
  const CommandResult r = RunCommand(std::string(GIFINFO_PATH) + " --render " + Quote(dir) + " " + Quote(gif) + " 2>&1");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  EXPECT_EQ(FilesIn(dir), std::set<std::string>{"steps.json"});
  std::ifstream steps_file(dir + "/steps.json");
  EXPECT_EQ(nlohmann::json::parse(steps_file).size(), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, RenderWritesNoStep, ::testing::Values(
    // A screen of no rows: PNG has no empty picture.
    NoStepCase{"ScreenWithoutRows", [] {
                 GifBuilder b;
                 b.Header().Screen(185, 0, 0, 0, {{0, 0, 0}, {255, 255, 255}});
                 b.Image(0, 0, 1, 1, {1});
                 return b.Trailer().bytes();
               }, 0, "shows nothing"},
    // An 11,390 x 12,595 screen without a global colour table, which the
    // control refuses: nothing of that size is drawn.
    NoStepCase{"RefusedLargeScreen", [] {
                 GifBuilder b;
                 b.Header().ScreenNoColorTable(11390, 12595);
                 b.Descriptor(0, 0, 2, 1, 0x80).ColorTable(0, {{0, 0, 0}, {255, 255, 255}})
                     .ImageData(2, gifwriter::LzwEncode({0, 1}, 2));
                 return b.Trailer().bytes();
               }, 1, "No global color map"},
    // Past what the control takes: refused, and the panel keeps no such size.
    NoStepCase{"RefusedScreenPastTheBudget", [] {
                 GifBuilder b;
                 b.Header().Screen(65535, 65535, 0, 0, {{0, 0, 0}, {255, 255, 255}});
                 b.Descriptor(0, 0, 2, 1).ImageData(2, gifwriter::LzwEncode({0, 1}, 2));
                 return b.Trailer().bytes();
               }, 1, "gifinfo: "}),
    [](const ::testing::TestParamInfo<NoStepCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Gifinfo, RenderIntoAUsedFolderLeavesOnlyItsNewSteps) {
  auto frames = [](int n) {
    GifBuilder b;
    b.Header().Screen(2, 1, 0, 0, {{0, 0, 0}, {255, 255, 255}});
    for (int k = 0; k < n; ++k) b.GraphicControl(0, 10).Image(0, 0, 2, 1, {static_cast<uint8_t>(k % 2), 0});
    return testsupport::WriteFixture(b.Trailer().bytes(), "frames" + std::to_string(n) + ".gif");
  };
  const std::string dir = testsupport::ScratchPath("used");
  std::filesystem::create_directories(dir);
  // The author's own files, one named like a step, stay.
  for (const char* own : {"notes.txt", "step-900.png"}) std::ofstream(dir + "/" + own) << "mine";
  ASSERT_EQ(Gifinfo("--render " + Quote(dir) + " " + Quote(frames(6))).status, 0);
  ASSERT_EQ(Gifinfo("--render " + Quote(dir) + " " + Quote(frames(2))).status, 0);
  // Two frames and frame 0 again, where the timer stops.
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"notes.txt", "step-000.png", "step-001.png", "step-002.png",
                                                 "step-900.png", "steps.json"}));
}

}  // namespace
