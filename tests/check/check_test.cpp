// gifinfo --check and --sheet as an author runs them: one small file per
// cause, the verdict over the corpus against an independent comparison of
// the control's pass with the reference view, and the sheet's pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "host/classic/color_codes.h"
#include "reference/reference_view.h"
#include "tests/imageio/png_reader.h"
#include "tests/run_command.h"
#include "tests/test_support.h"
#include "tools/gifinfo/sheet.h"
#include "tools/play/play.h"

using gifwriter::Bytes;
using gifwriter::GifBuilder;

namespace {

CommandResult Gifinfo(const std::string& args) {
  return RunCommand(std::string(GIFINFO_PATH) + " " + args + " 2>/dev/null");
}

// Index 0 red, 1 green, 2 blue, 3 white. Colour code 12 (yellow) is none of
// them, so that the page shows where it shows.
const std::vector<gifwriter::Rgb> kColors = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
constexpr uint8_t kTransparent = 1;
constexpr uint8_t DisposalFlags(int method) { return static_cast<uint8_t>(method << 2); }

GifBuilder Screen4x2() {
  GifBuilder b;
  b.Header().Screen(4, 2, 1, 0, kColors);
  return b;
}
const std::vector<uint8_t> kAllRed(8, 0);

// Frame 0 all red; frame 1 green at (0,0)-(1,0) with the given disposal;
// frame 2 blue at (3,1). A browser clears or restores frame 1's area.
Bytes DisposedFrames(int method) {
  GifBuilder b = Screen4x2();
  b.Looping(0).GraphicControl(0, 10).Image(0, 0, 4, 2, kAllRed);
  b.GraphicControl(DisposalFlags(method), 10).Image(0, 0, 2, 1, {1, 1});
  b.GraphicControl(0, 10).Image(3, 1, 1, 1, {2});
  return b.Trailer().bytes();
}

struct CheckCase {
  const char* name;
  std::function<Bytes()> file;
  std::string options;
  int status;
  std::set<std::string> differences;  // the causes reported
  std::set<std::string> notes;
  std::vector<int> frames;  // of the first difference, when given
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckCauses : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckCauses, NamesTheCauseAndExitsWithTheVerdict) {
  const CheckCase& c = GetParam();
  const std::string path = testsupport::WriteFixture(c.file());
  const CommandResult r = Gifinfo("--check --json " + c.options + " " + Quote(path));
  ASSERT_EQ(r.status, c.status) << r.out;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["status"], c.status);
  std::set<std::string> differences, notes;
  for (const auto& f : j["differences"]) differences.insert(f["cause"]);
  for (const auto& f : j["notes"]) notes.insert(f["cause"]);
  EXPECT_EQ(differences, c.differences);
  EXPECT_EQ(notes, c.notes);
  if (!c.frames.empty()) {
    ASSERT_FALSE(j["differences"].empty());
    EXPECT_EQ(j["differences"][0]["frames"].get<std::vector<int>>(), c.frames);
  }
  for (const auto& f : j["differences"]) {
    EXPECT_GT(f["share"].get<double>(), 0) << f["cause"];
    EXPECT_NE(f["fix"].get<std::string>().find("gifprep"), std::string::npos) << f["cause"];
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, CheckCauses, ::testing::Values(
    CheckCase{"Alike", [] {
                GifBuilder b = Screen4x2();
                b.Looping(0).GraphicControl(0, 10).Image(0, 0, 4, 2, kAllRed);
                b.GraphicControl(0, 10).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 1));
                return b.Trailer().bytes();
              }, "--color 12", 0, {}, {}, {}},
    // The control refuses these; a browser shows them.
    CheckCase{"NoClearCodeFirst", [] {
                GifBuilder b = Screen4x2();
                const Bytes codes = gifwriter::CodePacker().Code(1, 3).Code(2, 3).Code(5, 3).Finish();
                b.Descriptor(0, 0, 2, 1).ImageData(2, codes);
                return b.Trailer().bytes();
              }, "", 3, {"refused"}, {}, {0}},
    CheckCase{"NoGlobalColorTable", [] {
                GifBuilder b;
                b.Header().ScreenNoColorTable(2, 1);
                b.Descriptor(0, 0, 2, 1, 0x80).ColorTable(1, kColors).ImageData(2, gifwriter::LzwEncode({1, 2}, 2));
                return b.Trailer().bytes();
              }, "", 3, {"refused"}, {}, {0}},
    // Neither reads these.
    CheckCase{"NotAGif", [] { return Bytes{'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; },
              "", 1, {}, {}, {}},
    CheckCase{"NoImage", [] { return Screen4x2().Trailer().bytes(); }, "", 1, {}, {}, {}},
    // A browser clears or restores frame 1's area before frame 2.
    CheckCase{"DisposalToBackground", [] { return DisposedFrames(2); }, "--color 12", 3, {"disposal"}, {}, {2}},
    CheckCase{"DisposalToPrevious", [] { return DisposedFrames(3); }, "", 3, {"disposal"}, {}, {2}},
    // Frame 1 keeps frame 0 through its transparent index, whose colour is
    // the bottom-left pixel's: the control shows its colour there.
    CheckCase{"BuildsOnTheFrameBelow", [] {
                GifBuilder b = Screen4x2();
                b.Looping(0).GraphicControl(0, 10).Image(0, 0, 4, 2, kAllRed);
                b.GraphicControl(kTransparent, 10, 3).Image(0, 0, 4, 2, {3, 1, 3, 3, 3, 3, 3, 3});
                return b.Trailer().bytes();
              }, "--color 12", 3, {"builds_on_below"}, {}, {1}},
    // The bottom-left pixel is blue, the transparent index white: the white
    // shows, the blue turns into the background.
    CheckCase{"KeyIsNotTheTransparentColor", [] {
                GifBuilder b = Screen4x2();
                b.GraphicControl(kTransparent, 10, 3).Image(0, 0, 4, 2, {3, 1, 3, 3, 2, 3, 3, 3});
                return b.Trailer().bytes();
              }, "--color 12", 3, {"key_color"}, {}, {0}},
    // Around a small first frame the control shows the button face: over
    // any other colour that differs from the page.
    CheckCase{"FirstFrameSmallerOverAColor", [] {
                GifBuilder b = Screen4x2();
                b.Image(0, 0, 2, 1, {1, 2});
                return b.Trailer().bytes();
              }, "--color 12", 3, {"first_frame_smaller"}, {}, {0}},
    CheckCase{"FirstFrameSmallerOverTheButtonFace", [] {
                GifBuilder b = Screen4x2();
                b.Image(0, 0, 2, 1, {1, 2});
                return b.Trailer().bytes();
              }, "", 0, {}, {}, {}},
    // Starting over, a browser draws frame 0 on a clear screen; the control
    // over what the last frame left.
    CheckCase{"LeftoversWhenStartingOver", [] {
                GifBuilder b = Screen4x2();
                b.Looping(0).GraphicControl(0, 10).Image(0, 0, 2, 1, {1, 2});
                b.GraphicControl(0, 10).Image(2, 1, 2, 1, {0, 0});
                return b.Trailer().bytes();
              }, "", 3, {"first_frame_smaller"}, {}, {0}},
    // Frame 1 has no delay: the animation stops there, frame 2 never shows.
    CheckCase{"ZeroDelayStops", [] {
                GifBuilder b = Screen4x2();
                b.GraphicControl(0, 10).Image(0, 0, 4, 2, kAllRed);
                b.GraphicControl(0, 0).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 1));
                b.GraphicControl(0, 10).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 2));
                return b.Trailer().bytes();
              }, "", 3, {"zero_delay"}, {}, {2}},
    // What lies past the first pass is a note: the pixels of the pass agree.
    CheckCase{"ZeroDelayOnTheLastFrame", [] {
                GifBuilder b = Screen4x2();
                b.Looping(0).GraphicControl(0, 10).Image(0, 0, 4, 2, kAllRed);
                b.GraphicControl(0, 0).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 1));
                return b.Trailer().bytes();
              }, "", 0, {}, {"zero_delay"}, {}},
    // An empty last frame where the file ends without its trailer: the
    // control holds one frame fewer, but nothing on screen differs, only
    // how long frame 1 stays.
    CheckCase{"EmptyLastFrameCutOff", [] {
                GifBuilder b = Screen4x2();
                b.Looping(0).GraphicControl(0, 10).Image(0, 0, 4, 2, kAllRed);
                b.GraphicControl(0, 10).Image(1, 0, 2, 1, {1, 1});
                b.GraphicControl(0, 1).Descriptor(0, 0, 0, 0).ImageData(2, gifwriter::LzwEncode({}, 2));
                return b.bytes();
              }, "", 0, {}, {"timing"}, {}},
    // A browser widens the picture to hold a first frame past the screen;
    // the control shows the screen alone.
    CheckCase{"FirstFrameWiderThanTheScreen", [] {
                GifBuilder b = Screen4x2();
                b.Image(0, 0, 6, 2, std::vector<uint8_t>(12, 1));
                return b.Trailer().bytes();
              }, "", 3, {"picture_size"}, {}, {0}},
    CheckCase{"LoopCountTheControlCannotHonour", [] {
                GifBuilder b = Screen4x2();
                b.Looping(2).GraphicControl(0, 10).Image(0, 0, 4, 2, kAllRed);
                b.GraphicControl(0, 10).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 1));
                return b.Trailer().bytes();
              }, "", 0, {}, {"loop_count"}, {}},
    CheckCase{"RestsOnFrameZero", [] {
                GifBuilder b = Screen4x2();
                b.GraphicControl(0, 10).Image(0, 0, 4, 2, kAllRed);
                b.GraphicControl(0, 10).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 1));
                return b.Trailer().bytes();
              }, "", 0, {}, {"loop_count"}, {}},
    CheckCase{"DelaysOfOneHundredth", [] {
                GifBuilder b = Screen4x2();
                b.Looping(0).GraphicControl(0, 1).Image(0, 0, 4, 2, kAllRed);
                b.GraphicControl(0, 1).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 1));
                return b.Trailer().bytes();
              }, "", 0, {}, {"timing"}, {}},
    // The data end after five pixels: the control fills the rest with the
    // background index, a browser leaves the page showing.
    CheckCase{"DataBreakOff", [] {
                GifBuilder b;
                std::vector<gifwriter::Rgb> colors(16, {0, 0, 0});
                for (int i = 1; i <= 12; ++i) colors[i] = {0, 255, 0};
                b.Header().Screen(4, 3, 3, 0, colors);
                Bytes codes = gifwriter::LzwEncode({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4);
                codes.resize(4);
                b.Descriptor(0, 0, 4, 3).ImageData(4, codes, {1});
                Bytes cut = b.bytes();
                cut.pop_back();
                return cut;
              }, "--color 12", 3, {"broken_off"}, {}, {0}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Check, TextSaysWhatTheControlSaidAndWhatFixesIt) {
  GifBuilder b = Screen4x2();
  b.Descriptor(0, 0, 2, 1).ImageData(2, gifwriter::CodePacker().Code(1, 3).Code(2, 3).Code(5, 3).Finish());
  const std::string path = testsupport::WriteFixture(b.Trailer().bytes());
  const CommandResult r = Gifinfo("--check " + Quote(path));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("FirstCode is not a ClearCode"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Clear code"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("gifprep " + path), std::string::npos) << r.out;
}

// Many frames, each cleared away after it (disposal 2) or its area put back
// (disposal 3): one 1 x 1 dot a frame on a red screen.
Bytes ManyDisposedDots(int frames) {
  GifBuilder b;
  b.Header().Screen(64, 2, 1, 0, kColors);
  b.Looping(0).GraphicControl(0, 10).Image(0, 0, 64, 2, std::vector<uint8_t>(128, 0));
  for (int k = 1; k < frames; ++k)
    b.GraphicControl(DisposalFlags(k % 5 == 0 ? 3 : 2), 10).Image(static_cast<uint16_t>(k % 64), 1, 1, 1, {2});
  return b.Trailer().bytes();
}

// What the author reads: what shows, in plain words; the file's own terms
// (disposal methods, indices, cause keys) only with --verbose; frames as
// ranges, each sentence once.
struct WordsCase {
  const char* name;
  std::function<Bytes()> file;
  std::string options;
  std::vector<std::string> plain;     // in the report without --verbose
  std::vector<std::string> verbose;   // only with --verbose
};
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

class CheckWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(CheckWords, PlainWordsAndTheFilesTermsOnlyWhenAsked) {
  const WordsCase& c = GetParam();
  // Without a file, a name that does not exist.
  const std::string path = c.file ? testsupport::WriteFixture(c.file()) : "/nonexistent/none.gif";
  const CommandResult plain = Gifinfo("--check " + c.options + " " + Quote(path));
  const CommandResult verbose = Gifinfo("--check --verbose " + c.options + " " + Quote(path));
  EXPECT_EQ(plain.status, verbose.status);
  for (const std::string& w : c.plain) {
    EXPECT_NE(plain.out.find(w), std::string::npos) << w << "\n" << plain.out;
    EXPECT_NE(verbose.out.find(w), std::string::npos) << w << "\n" << verbose.out;
  }
  for (const std::string& w : c.verbose) {
    EXPECT_EQ(plain.out.find(w), std::string::npos) << w << "\n" << plain.out;
    EXPECT_NE(verbose.out.find(w), std::string::npos) << w << "\n" << verbose.out;
  }
  for (const char* library : {"libgif", "libimagequant"}) EXPECT_EQ(plain.out.find(library), std::string::npos) << plain.out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, CheckWords, ::testing::Values(
    WordsCase{"Trails", [] { return DisposedFrames(2); }, "--color 12",
              {"the animation leaves trails in frame 2", "a browser clears frame 1 away after it shows"},
              {"disposal 2", "[disposal]"}},
    // 258 frames: ranges, and the sentence about clearing once.
    WordsCase{"TrailsOfManyFrames", [] { return ManyDisposedDots(258); }, "--color 12",
              {"the animation leaves trails in frames 2-257", "a browser clears frames 1-4, 6-9,"},
              {"disposal 2 (restore to background): frames 1-4, 6-9,", "disposal 3"}},
    WordsCase{"KeyColour", [] {
                GifBuilder b = Screen4x2();
                b.GraphicControl(kTransparent, 10, 3).Image(0, 0, 4, 2, {3, 1, 3, 3, 2, 3, 3, 3});
                return b.Trailer().bytes();
              }, "--color 12", {"the transparent colour shows as a solid colour in frame 0"},
              {"transparent index 3", "[key_color]"}},
    WordsCase{"ShortFrames", [] {
                GifBuilder b = Screen4x2();
                b.Looping(0).GraphicControl(0, 1).Image(0, 0, 4, 2, kAllRed);
                b.GraphicControl(0, 1).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 1));
                return b.Trailer().bytes();
              }, "", {"frames shorter than a browser plays them: frames 0, 1 show for 10 ms"}, {"[timing]"}},
    WordsCase{"NoSuchFile", nullptr, "",
              {"Cannot open file /nonexistent/none.gif: there is no file of that name"}, {}},
    WordsCase{"NotAGif", [] { return Bytes{'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; }, "",
              {"this is no GIF file"}, {"the browser's reading: "}},
    WordsCase{"NoImage", [] { return Screen4x2().Trailer().bytes(); }, "",
              {"the file is damaged: a browser cannot show it either (no image in the file)"}, {}}),
    [](const ::testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Check, JsonTellsAFileThatCannotBeOpenedFromOneThatIsNoGif) {
  const std::string not_gif = testsupport::WriteFixture(Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0});
  const std::string damaged = testsupport::WriteFixture(Screen4x2().Trailer().bytes(), "damaged.gif");
  for (const auto& [path, unread] : std::vector<std::pair<std::string, std::string>>{
           {"/nonexistent/none.gif", "cannot_open"}, {not_gif, "not_a_gif"}, {damaged, "unreadable"}}) {
    const CommandResult r = Gifinfo("--check --json " + Quote(path));
    EXPECT_EQ(r.status, 1) << path;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["unread"], unread) << path;
    EXPECT_EQ(j["open_error"].is_null(), unread != "cannot_open") << path;
  }
}

// The report names the family it judges by; for ShowGif, which shows the
// file by a browser's rules, it never advises gifprep.
TEST(Check, NamesTheFamilyAndAdvisesGifprepOnlyForStoredPieces) {
  const std::string path = testsupport::WriteFixture(DisposedFrames(2));
  const std::string missing = "/nonexistent/none.gif";
  for (const std::string& file : {path, missing}) {
    const CommandResult stored = Gifinfo("--check --color 12 " + Quote(file));
    EXPECT_NE(stored.out.find("judged for DisplayAnimatedGif (stored pieces)"), std::string::npos) << stored.out;
    const CommandResult shown = Gifinfo("--check --browser --color 12 " + Quote(file));
    EXPECT_NE(shown.out.find("judged for ShowGif"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("gifprep " + file), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("fix: gifprep"), std::string::npos) << shown.out;
    const nlohmann::json j = nlohmann::json::parse(Gifinfo("--check --json --browser " + Quote(file)).out);
    EXPECT_EQ(j["family"], "ShowGif");
  }
  EXPECT_NE(Gifinfo("--check --color 12 " + Quote(path)).out.find("fix: gifprep --color 12"), std::string::npos);
}

TEST(Check, UsageErrorsExitWith2) {
  EXPECT_EQ(Gifinfo("--check").status, 2);
  EXPECT_EQ(Gifinfo("--check --color 17 x.gif").status, 2);
  EXPECT_EQ(Gifinfo("--check --render /tmp x.gif").status, 2);
}

// Whether the control shows every frame of its first pass as a browser
// does, worked out here from the two views themselves: each step against
// the browser's frame of the same index over the same colour, and every
// browser frame reached.
std::optional<bool> ShowsAlike(const std::string& path, std::optional<uint32_t> code) {
  std::string error;
  const std::optional<reference::Animation> browser = reference::ReadAnimation(path, &error);
  if (!browser) return std::nullopt;
  const TColor color = code ? *ColorOfCode(*code) : clBtnFace;
  Play play({.Color = color});
  if (!play.Load(path)) return false;
  const uint32_t page_rgb = PackedRgb(ColorToRGB(color));
  bool alike = true;
  int steps = 0, reached = 0;
  play.OnePass([&] {
    const int frame = play.Control().FrameIndex();
    // Frame 0 again: where the control rests after its one pass, or starts
    // over where a browser does not, it is no frame of the pass.
    const bool again = steps++ > 0 && frame == 0;
    if (again && (!play.Control().Looping() || browser->Passes == 1)) return;
    reached = std::max(reached, frame + 1);
    if (frame >= static_cast<int>(browser->Frames.size())) {
      alike = false;
      return;
    }
    const std::vector<uint32_t> want = reference::OverPage(reference::ScreenOf(*browser, static_cast<size_t>(frame)), page_rgb);
    const memory::Pixels& got = play.Image();
    if (got.Data.size() != want.size()) {
      alike = false;
      return;
    }
    for (size_t i = 0; i < want.size() && alike; ++i) alike = PackedRgb(got.Data[i]) == want[i];
  });
  return alike && reached == static_cast<int>(browser->Frames.size());
}

std::vector<std::string> GifsIn(const std::string& dir) {
  std::vector<std::string> files;
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".gif") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Check, ExitsZeroExactlyWhereTheControlShowsTheFileAsABrowserDoes) {
  std::vector<std::string> files = GifsIn(GIFSTAGE_CORPUS_DIR);
  if (files.empty()) GTEST_SKIP() << "no corpus at " << GIFSTAGE_CORPUS_DIR;
  for (const std::string& f : GifsIn(GIFSTAGE_BROWSER_FIXTURES)) files.push_back(f);
  int alike = 0, unlike = 0;
  for (const std::string& file : files)
    for (const std::optional<uint32_t> code : {std::optional<uint32_t>{}, std::optional<uint32_t>{12}}) {
      SCOPED_TRACE(file + (code ? " --color 12" : ""));
      const std::optional<bool> expected = ShowsAlike(file, code);
      const CommandResult r = Gifinfo("--check --json " + (code ? std::string("--color 12 ") : "") + Quote(file));
      EXPECT_EQ(r.status, !expected ? 1 : *expected ? 0 : 3);
      (expected.value_or(false) ? alike : unlike)++;
    }
  // Both verdicts occur, or the comparison above would prove little.
  EXPECT_GT(alike, 0);
  EXPECT_GT(unlike, 0);
}

// The sheet's PNG, read back as 0xRRGGBB pixels.
using testsupport::Png;
using testsupport::ReadPng;

TEST(Sheet, ShowsBothViewsAndMarksWhereTheyDiffer) {
  // Over yellow: three steps; at frame 2 a browser has cleared frame 1's
  // green pair, the control still shows it.
  const std::string gif = testsupport::WriteFixture(DisposedFrames(2));
  const std::string png = testsupport::ScratchPath("sheet.png");
  const CommandResult r = Gifinfo("--sheet " + Quote(png) + " --color 12 " + Quote(gif));
  ASSERT_EQ(r.status, 0) << r.out;
  const Png sheet = ReadPng(png);
  const SheetLayout layout = SheetLayout::For(4, 2, 4);  // frames 0, 1, 2 and 0 again
  ASSERT_GT(layout.Zoom, 1);
  EXPECT_EQ(sheet.height, layout.Height);
  EXPECT_GE(sheet.width, layout.Width);

  constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Y = 0xFFFF00;
  const std::vector<std::vector<uint32_t>> browser = {
      {R, R, R, R, R, R, R, R}, {G, G, R, R, R, R, R, R}, {Y, Y, R, R, R, R, R, B}, {R, R, R, R, R, R, R, R}};
  const std::vector<std::vector<uint32_t>> control = {
      {R, R, R, R, R, R, R, R}, {G, G, R, R, R, R, R, R}, {G, G, R, R, R, R, R, B}, {R, R, R, R, R, R, R, R}};
  for (int row = 0; row < 4; ++row)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE("row " + std::to_string(row) + ", pixel " + std::to_string(x) + "," + std::to_string(y));
        // The middle of each enlarged pixel, in each column.
        const int dx = x * layout.Zoom + layout.Zoom / 2, dy = layout.CellTop(row) + y * layout.Zoom + layout.Zoom / 2;
        const size_t i = static_cast<size_t>(y) * 4 + x;
        EXPECT_EQ(sheet.At(layout.CellLeft(0) + dx, dy), browser[row][i]);
        EXPECT_EQ(sheet.At(layout.CellLeft(1) + dx, dy), control[row][i]);
        const bool differs = browser[row][i] != control[row][i];
        EXPECT_EQ(sheet.At(layout.CellLeft(2) + dx, dy) == SheetLayout::kMarked, differs);
      }
}

// More rows than a page holds: the rows go on, in order, on further pages,
// none past the page's pixel budget, the cells not shrunk below their limit.
TEST(Sheet, ManyFramesGoOnPagesWithinThePixelBudget) {
  constexpr int kSide = 200, kFrames = 150;
  gifwriter::GifBuilder b;
  b.Header().Screen(kSide, kSide, 1, 0, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  for (int f = 0; f < kFrames; ++f)
    b.GraphicControl(0x04, 10).Image(0, 0, kSide, kSide, std::vector<uint8_t>(kSide * kSide, static_cast<uint8_t>(f % 4)));
  const std::string gif = testsupport::WriteFixture(b.Trailer().bytes(), "pages.gif");
  const std::string png = testsupport::ScratchPath("pages.png");
  const std::string second = png.substr(0, png.size() - 4) + "-2.png", third = png.substr(0, png.size() - 4) + "-3.png";
  std::filesystem::remove(second);
  std::filesystem::remove(third);
  const CommandResult r = Gifinfo("--sheet " + Quote(png) + " --color 13 " + Quote(gif));
  ASSERT_EQ(r.status, 0) << r.out;
  const Png first = ReadPng(png), next = ReadPng(second);
  ASSERT_GT(first.width, 0);
  ASSERT_GT(next.width, 0);
  EXPECT_FALSE(std::filesystem::exists(third));
  for (const Png* page : {&first, &next})
    EXPECT_LE(static_cast<long>(page->width) * page->height, SheetLayout::kPagePixels);

  // A row a frame of the pass (frame 0 again, where the control rests, is
  // not compared); the page as wide as its longest line makes it.
  const SheetLayout layout = SheetLayout::For(kSide, kSide, kFrames, first.width);
  EXPECT_EQ(layout.Width, first.width);
  ASSERT_EQ(layout.Pages, 2);
  ASSERT_LT(layout.RowsPerPage, kFrames);
  EXPECT_EQ(layout.Shrink, 1);
  EXPECT_EQ(first.height, layout.Height);
  EXPECT_LT(next.height, first.height);
  const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  // The middle of the browser's cell of each row, on its page.
  for (int row = 0; row < kFrames; ++row) {
    const Png& page = layout.PageOf(row) == 0 ? first : next;
    const int y = layout.CellTop(row) + layout.CellHeight / 2;
    ASSERT_LT(y, page.height) << row;
    EXPECT_EQ(page.At(layout.CellLeft(0) + layout.CellWidth / 2, y), colours[row % 4]) << row;
  }
}

TEST(Sheet, NothingIsWrittenForAFileNeitherReads) {
  const std::string png = testsupport::ScratchPath("none.png");
  const std::string gif = testsupport::WriteFixture(Screen4x2().Trailer().bytes());
  EXPECT_EQ(Gifinfo("--sheet " + Quote(png) + " " + Quote(gif)).status, 1);
  EXPECT_FALSE(std::filesystem::exists(png));
}

// --browser: the browser-rule display's pass against the reference view.
// They follow the same rules, so --check agrees on every file libgif reads,
// over a colour and over colour 0's checkerboard.
TEST(BrowserCheck, AgreesWithTheReferenceOnEveryFileItReads) {
  std::vector<std::string> files = GifsIn(GIFSTAGE_CORPUS_DIR);
  for (const std::string& f : GifsIn(GIFSTAGE_BROWSER_FIXTURES)) files.push_back(f);
  ASSERT_GT(files.size(), 14u);
  int compared = 0;
  for (const std::string& file : files) {
    std::string error;
    const bool readable = reference::ReadAnimation(file, &error).has_value();
    for (const char* code : {"13", "0"}) {
      SCOPED_TRACE(file + " --color " + code);
      const CommandResult r = Gifinfo(std::string("--check --browser --json --color ") + code + " " + Quote(file));
      ASSERT_EQ(r.status, readable ? 0 : 1) << r.out;
      if (!readable) continue;
      const auto j = nlohmann::json::parse(r.out);
      EXPECT_EQ(j["differences"].size(), 0u);
      for (const auto& step : j["steps"]) EXPECT_EQ(step["differing_pixels"], 0);
      compared += static_cast<int>(j["steps"].size());
    }
  }
  EXPECT_GT(compared, 100);
}

TEST(BrowserCheck, ColourZeroGoesWithBrowserAndBrowserWithAView) {
  const std::string gif = testsupport::WriteFixture(DisposedFrames(2));
  EXPECT_EQ(Gifinfo("--check --color 0 " + Quote(gif)).status, 2);
  EXPECT_EQ(Gifinfo("--render " + Quote(testsupport::ScratchPath("r")) + " --color 0 " + Quote(gif)).status, 2);
  EXPECT_EQ(Gifinfo("--browser " + Quote(gif)).status, 2);
  EXPECT_EQ(Gifinfo("--check --browser --color 17 " + Quote(gif)).status, 2);
}

TEST(BrowserSheet, ShowsTheDisposalsAsTheBrowserDoesAndMarksNothing) {
  // The file of Sheet.ShowsBothViewsAndMarksWhereTheyDiffer: where the
  // control keeps frame 1's green pair, ShowGif clears it as a browser does.
  const std::string gif = testsupport::WriteFixture(DisposedFrames(2));
  const std::string png = testsupport::ScratchPath("browser-sheet.png");
  const CommandResult r = Gifinfo("--sheet " + Quote(png) + " --browser --color 12 " + Quote(gif));
  ASSERT_EQ(r.status, 0) << r.out;
  const Png sheet = ReadPng(png);
  const SheetLayout layout = SheetLayout::For(4, 2, 4);
  constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Y = 0xFFFF00;
  const std::vector<std::vector<uint32_t>> browser = {
      {R, R, R, R, R, R, R, R}, {G, G, R, R, R, R, R, R}, {Y, Y, R, R, R, R, R, B}, {R, R, R, R, R, R, R, R}};
  for (int row = 0; row < 4; ++row)
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE("row " + std::to_string(row) + ", pixel " + std::to_string(i));
      const int dx = i % 4 * layout.Zoom + layout.Zoom / 2, dy = layout.CellTop(row) + i / 4 * layout.Zoom + layout.Zoom / 2;
      EXPECT_EQ(sheet.At(layout.CellLeft(0) + dx, dy), browser[row][i]);
      EXPECT_EQ(sheet.At(layout.CellLeft(1) + dx, dy), browser[row][i]);
      EXPECT_NE(sheet.At(layout.CellLeft(2) + dx, dy), SheetLayout::kMarked);
    }
}

TEST(BrowserRender, ColourZeroShowsTheCheckerboardThroughTransparentPixels) {
  // A 16 x 16 screen: frame 0 an opaque 4 x 4 red square at (2, 2), frame 1
  // a sticker of blue and transparent pixels at (8, 8) that clears it.
  GifBuilder b;
  b.Header().Screen(16, 16, 1, 0, kColors).Looping(0);
  b.GraphicControl(DisposalFlags(2), 10).Image(2, 2, 4, 4, std::vector<uint8_t>(16, 0));
  b.GraphicControl(kTransparent | DisposalFlags(1), 10, kTransparent).Image(8, 8, 2, 2, {2, kTransparent, kTransparent, 2});
  const std::string gif = testsupport::WriteFixture(b.Trailer().bytes());
  const std::string dir = testsupport::ScratchFolder("browser-render");
  const CommandResult r = Gifinfo("--render " + Quote(dir) + " --browser --color 0 " + Quote(gif));
  ASSERT_EQ(r.status, 0) << r.out;
  std::string error;
  const std::optional<reference::Animation> a = reference::ReadAnimation(gif, &error);
  ASSERT_TRUE(a) << error;
  std::ifstream steps_file(dir + "/steps.json");
  const auto steps = nlohmann::json::parse(steps_file);
  ASSERT_EQ(steps.size(), 3u);  // frames 0, 1 and 0 again
  for (const auto& step : steps) {
    const Png shown = ReadPng(dir + "/" + step["file"].get<std::string>());
    const std::vector<reference::Rgba> screen = reference::ScreenOf(*a, step["frame"].get<size_t>());
    ASSERT_EQ(shown.pixels.size(), screen.size());
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const reference::Rgba p = screen[static_cast<size_t>(y) * 16 + x];
        // The checkerboard: squares of 8, light at the top left.
        const uint32_t beneath = (x / 8 + y / 8) % 2 == 0 ? 0xCCCCCC : 0x999999;
        EXPECT_EQ(shown.At(x, y), (p >> 24) != 0 ? p & 0xFFFFFFu : beneath)
            << step["file"] << " at " << x << "," << y;
      }
  }
}

}  // namespace
