// The reference view: compositing rules on hand-made files, and the frames
// ImageMagick's -coalesce gives for files that everyday tools wrote.
#include "reference/reference_view.h"
#include "tests/rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tools/gifwriter/gif_writer.h"

namespace {

using gifwriter::Bytes;
using gifwriter::GifBuilder;
using reference::Animation;
using reference::Disposal;
using reference::Rgba;

// Colours by letter, the first four the global table's indices 0 to 3.
// '.' is transparent, 'K' opaque black.
const std::vector<gifwriter::Rgb> kColors = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
Rgba Letter(char c) {
  switch (c) {
    case 'R': return reference::Opaque(255, 0, 0);
    case 'G': return reference::Opaque(0, 255, 0);
    case 'B': return reference::Opaque(0, 0, 255);
    case 'W': return reference::Opaque(255, 255, 255);
    case 'K': return reference::Opaque(0, 0, 0);
    case 'Y': return reference::Opaque(255, 255, 0);
    default: return reference::kTransparent;
  }
}
// A 4 x 3 screen of 16 colours (0 red, 1 to 4 green, 5 blue, the rest
// white) and a first frame all red, for the files that break off in the
// second frame's data.
GifBuilder BreakOffStart() {
  std::vector<gifwriter::Rgb> colors(16, {255, 255, 255});
  colors[0] = {255, 0, 0};
  for (int i = 1; i <= 4; ++i) colors[i] = {0, 255, 0};
  colors[5] = {0, 0, 255};
  GifBuilder b;
  b.Header().Screen(4, 3, 3, 0, colors);
  b.Image(0, 0, 4, 3, std::vector<uint8_t>(12, 0), 4);
  return b;
}
std::string Letters(const std::vector<Rgba>& screen, int width) {
  std::string out;
  for (size_t i = 0; i < screen.size(); ++i) {
    if (i > 0 && i % width == 0) out += '/';
    char c = '?';
    for (char l : std::string(".RGBWKY"))
      if (Letter(l) == screen[i]) c = l;
    out += c;
  }
  return out;
}

Animation Read(const Bytes& bytes) {
  std::string error;
  std::optional<Animation> a = reference::ReadAnimation(bytes.data(), bytes.size(), &error);
  EXPECT_TRUE(a) << error;
  return a ? *a : Animation{};
}

std::vector<std::string> ScreensOf(const Animation& a) {
  std::vector<std::string> screens;
  reference::Compositor compositor(a);
  for (size_t i = 0; i < a.Frames.size(); ++i) screens.push_back(Letters(compositor.Show(i), a.Width));
  return screens;
}

uint8_t Flags(Disposal d, bool transparent = false) {
  return static_cast<uint8_t>(static_cast<int>(d) << 2 | (transparent ? 1 : 0));
}

// A 4 x 2 screen: frame 0 all red with the given disposal; frame 1 green
// across (1,0)-(2,0) with its disposal; frame 2 blue at (0,1).
Bytes ThreeFrames(uint8_t flags0, uint8_t flags1) {
  GifBuilder b;
  b.Header().Screen(4, 2, 1, 0, kColors);
  b.GraphicControl(flags0, 10).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 0));
  b.GraphicControl(flags1, 10).Image(1, 0, 2, 1, {1, 1});
  b.GraphicControl(0, 10).Image(0, 1, 1, 1, {2});
  return b.Trailer().bytes();
}

struct CompositeCase {
  const char* name;
  std::function<Bytes()> file;
  std::vector<std::string> screens;  // each frame's screen, rows split by '/'
};

void PrintTo(const CompositeCase& c, std::ostream* os) { *os << c.name; }

class Compositing : public ::testing::TestWithParam<CompositeCase> {};

TEST_P(Compositing, EachFrameShowsTheScreenABrowserShows) {
  const Animation a = Read(GetParam().file());
  EXPECT_EQ(ScreensOf(a), GetParam().screens);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, Compositing, ::testing::Values(
    // Disposal 0 and 1 leave the frame where it is.
    CompositeCase{"None", [] { return ThreeFrames(Flags(Disposal::None), Flags(Disposal::None)); },
                  {"RRRR/RRRR", "RGGR/RRRR", "RGGR/BRRR"}},
    CompositeCase{"Keep", [] { return ThreeFrames(Flags(Disposal::Keep), Flags(Disposal::Keep)); },
                  {"RRRR/RRRR", "RGGR/RRRR", "RGGR/BRRR"}},
    // Disposal 2 clears the frame's own rectangle to transparent, not to the
    // background index's colour (index 0, red here).
    CompositeCase{"BackgroundClearsTheRectangleOnly",
                  [] { return ThreeFrames(Flags(Disposal::Keep), Flags(Disposal::Background)); },
                  {"RRRR/RRRR", "RGGR/RRRR", "R..R/BRRR"}},
    CompositeCase{"BackgroundOfAWholeFirstFrame",
                  [] { return ThreeFrames(Flags(Disposal::Background), Flags(Disposal::Keep)); },
                  {"RRRR/RRRR", ".GG./....", ".GG./B..."}},
    // Disposal 3 puts back what was there before the frame.
    CompositeCase{"PreviousRestoresTheFrameBelow",
                  [] { return ThreeFrames(Flags(Disposal::Keep), Flags(Disposal::Previous)); },
                  {"RRRR/RRRR", "RGGR/RRRR", "RRRR/BRRR"}},
    CompositeCase{"PreviousOfTheFirstFrameRestoresNothing",
                  [] { return ThreeFrames(Flags(Disposal::Previous), Flags(Disposal::Keep)); },
                  {"RRRR/RRRR", ".GG./....", ".GG./B..."}},
    // Consecutive restores go back to the last frame that stays.
    CompositeCase{"PreviousTwiceInARow", [] {
                    GifBuilder b;
                    b.Header().Screen(4, 2, 1, 0, kColors);
                    b.GraphicControl(Flags(Disposal::Keep), 10).Image(0, 0, 4, 2, std::vector<uint8_t>(8, 0));
                    b.GraphicControl(Flags(Disposal::Previous), 10).Image(1, 0, 1, 1, {1});
                    b.GraphicControl(Flags(Disposal::Previous), 10).Image(0, 1, 1, 1, {2});
                    b.Image(3, 1, 1, 1, {3});
                    return b.Trailer().bytes();
                  },
                  {"RRRR/RRRR", "RGRR/RRRR", "RRRR/BRRR", "RRRR/RRRW"}},
    // Browsers read 4 as restore-to-previous and 5 to 7 as keep.
    CompositeCase{"FourIsPrevious", [] { return ThreeFrames(4 << 2, 4 << 2); },
                  {"RRRR/RRRR", ".GG./....", "..../B..."}},
    CompositeCase{"SevenIsKeep", [] { return ThreeFrames(7 << 2, 7 << 2); },
                  {"RRRR/RRRR", "RGGR/RRRR", "RGGR/BRRR"}},
    // The transparent index leaves what is below; the graphic control
    // belongs to its own image, so the next image's index 3 is white.
    CompositeCase{"TransparentIndexOfItsImageOnly", [] {
                    GifBuilder b;
                    b.Header().Screen(4, 1, 1, 0, kColors);
                    b.Image(0, 0, 4, 1, {0, 0, 0, 0});
                    b.GraphicControl(1, 10, 3).Image(0, 0, 4, 1, {3, 1, 3, 1});
                    b.Image(0, 0, 2, 1, {3, 3});
                    return b.Trailer().bytes();
                  },
                  {"RRRR", "RGRG", "WWRG"}},
    // A transparent first frame leaves the screen transparent.
    CompositeCase{"TransparentFirstFrame", [] {
                    GifBuilder b;
                    b.Header().Screen(2, 1, 1, 0, kColors);
                    b.GraphicControl(1, 10, 0).Image(0, 0, 2, 1, {0, 2});
                    return b.Trailer().bytes();
                  },
                  {".B"}},
    // Of two graphic controls before an image, the last counts.
    CompositeCase{"LastGraphicControlCounts", [] {
                    GifBuilder b;
                    b.Header().Screen(2, 1, 1, 0, kColors);
                    b.GraphicControl(1, 10, 2).GraphicControl(1, 10, 0).Image(0, 0, 2, 1, {0, 2});
                    return b.Trailer().bytes();
                  },
                  {".B"}},
    // Frames are clipped to the logical screen, wherever they lie.
    // Later frames are clipped to the canvas.
    CompositeCase{"ClippedAtTheRightAndBottom", [] {
                    GifBuilder b;
                    b.Header().Screen(3, 2, 1, 0, kColors);
                    b.Image(0, 0, 1, 1, {0});
                    b.Image(2, 1, 2, 2, {1, 2, 3, 0});
                    b.Image(5, 0, 1, 1, {3});
                    return b.Trailer().bytes();
                  },
                  {"R../...", "R../..G", "R../..G"}},
    // The first frame widens the canvas to its right and bottom edges (the
    // union with the screen), as Chromium does; later frames are clipped to
    // that canvas.
    CompositeCase{"FirstFrameWidensTheCanvas", [] {
                    GifBuilder b;
                    b.Header().Screen(3, 2, 1, 0, kColors);
                    b.Image(2, 1, 2, 2, {1, 2, 3, 0});
                    b.Image(3, 2, 2, 1, {3, 3});
                    return b.Trailer().bytes();
                  },
                  {"..../..GB/..WR", "..../..GB/..WW"}},
    CompositeCase{"FirstFrameWidensAScreenOfNothing", [] {
                    GifBuilder b;
                    b.Header().Screen(0, 0, 1, 0, kColors);
                    b.Image(1, 1, 1, 1, {2});
                    return b.Trailer().bytes();
                  },
                  {"../.B"}},
    CompositeCase{"FirstFrameTallerOnly", [] {
                    GifBuilder b;
                    b.Header().Screen(3, 1, 1, 0, kColors);
                    b.Image(0, 0, 1, 2, {1, 2});
                    return b.Trailer().bytes();
                  },
                  {"G../B.."}},
    // The first frame, interlaced and opaque, broken off: the decoded rows
    // are repeated down over the rows the data never reached, as Chromium
    // draws the frame while it loads (rows 0 and 4 of 8 here: 0 over 1 to
    // 3, 4 over 5 to 7).
    CompositeCase{"BrokenInterlacedFirstFrameRepeatsItsRows", [] {
                    GifBuilder b;
                    b.Header().Screen(1, 8, 1, 0, kColors);
                    b.Descriptor(0, 0, 1, 8, 0x40).ImageData(2, rulefixtures::LiteralCodes({1, 2}, 2, true));
                    return b.Trailer().bytes();
                  },
                  {"G/G/G/G/B/B/B/B"}},
    // Cut in a row of pass 3 (row 2): its decoded pixel, then row 0's.
    CompositeCase{"BrokenInsideARowRepeatsTheRestOfIt", [] {
                    GifBuilder b;
                    b.Header().Screen(2, 8, 1, 0, kColors);
                    b.Descriptor(0, 0, 2, 8, 0x40).ImageData(2, rulefixtures::LiteralCodes({1, 1, 2, 2, 3}, 2, true));
                    return b.Trailer().bytes();
                  },
                  {"GG/GG/WG/GG/BB/BB/BB/BB"}},
    // Not with a transparent index, nor for a later frame: there the rows
    // the data never reached keep what was below, or show clear where the
    // frame is drawn on its own (this one, opaque over the whole canvas).
    CompositeCase{"BrokenInterlacedTransparentFrameDoesNot", [] {
                    GifBuilder b;
                    b.Header().Screen(1, 8, 1, 0, kColors);
                    b.GraphicControl(1, 0, 3);
                    b.Descriptor(0, 0, 1, 8, 0x40).ImageData(2, rulefixtures::LiteralCodes({1, 2}, 2, true));
                    return b.Trailer().bytes();
                  },
                  {"G/./././B/././."}},
    CompositeCase{"BrokenInterlacedLaterFrameDoesNot", [] {
                    GifBuilder b;
                    b.Header().Screen(1, 8, 1, 0, kColors);
                    b.Image(0, 0, 1, 8, std::vector<uint8_t>(8, 0));
                    b.Descriptor(0, 0, 1, 8, 0x40).ImageData(2, rulefixtures::LiteralCodes({1, 2}, 2, true));
                    return b.Trailer().bytes();
                  },
                  {"R/R/R/R/R/R/R/R", "G/./././B/././."}},
    // A local table replaces the global one for its image alone.
    CompositeCase{"LocalColorTable", [] {
                    GifBuilder b;
                    b.Header().Screen(2, 1, 1, 0, kColors);
                    b.Descriptor(0, 0, 1, 1, 0x80).ColorTable(0, {{255, 255, 0}, {0, 0, 0}});
                    b.ImageData(2, gifwriter::LzwEncode({0}, 2));
                    b.Image(1, 0, 1, 1, {0});
                    return b.Trailer().bytes();
                  },
                  {"Y.", "YR"}},
    // Indices past the table, and images without any table, show opaque
    // black.
    CompositeCase{"IndexBeyondTheTable", [] {
                    GifBuilder b;
                    b.Header().Screen(2, 1, 1, 0, kColors);
                    b.Image(0, 0, 2, 1, {5, 2}, 3);
                    return b.Trailer().bytes();
                  },
                  {"KB"}},
    CompositeCase{"NoColorTableAtAll", [] {
                    GifBuilder b;
                    b.Header().ScreenNoColorTable(2, 1);
                    b.Image(0, 0, 2, 1, {0, 1});
                    return b.Trailer().bytes();
                  },
                  {"KK"}},
    // Interlaced rows come in four passes: 0, 4, 2, 1 3 5.
    CompositeCase{"Interlaced", [] {
                    GifBuilder b;
                    b.Header().Screen(1, 6, 1, 0, kColors);
                    const std::vector<uint8_t> rows = {0, 1, 2, 3, 0, 1};
                    b.Descriptor(0, 0, 1, 6, 0x40);
                    b.ImageData(2, gifwriter::LzwEncode(gifwriter::InterlaceRows(rows, 1, 6), 2));
                    return b.Trailer().bytes();
                  },
                  {"R/G/B/W/R/G"}},
    // A file that breaks off keeps the pixels decoded before the break, the
    // half-done line included; the rest of the image leaves what is below
    // (the frame has a transparent index, which it does not use: a browser
    // draws it over the frame below). Twelve distinct indices of a 16-colour
    // table take one 5-bit code each: four 1-byte sub-blocks hold the Clear
    // code and five pixels.
    CompositeCase{"DataBreakingOffKeepsWhatDecoded", [] {
                    GifBuilder b = BreakOffStart();
                    Bytes codes = gifwriter::LzwEncode({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4);
                    codes.resize(4);
                    b.GraphicControl(1, 0, 15).Descriptor(0, 0, 4, 3).ImageData(4, codes, {1});
                    Bytes cut = b.bytes();
                    cut.pop_back();  // the sub-blocks' terminator: the file ends inside the data
                    return cut;
                  },
                  {"RRRR/RRRR/RRRR", "GGGG/BRRR/RRRR"}},
    // The same, cut inside one sub-block: its bytes before the cut count.
    CompositeCase{"DataBreakingOffInsideASubBlock", [] {
                    GifBuilder b = BreakOffStart();
                    b.GraphicControl(1, 0, 15).Descriptor(0, 0, 4, 3).Raw({4, 200});
                    Bytes codes = gifwriter::LzwEncode({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4);
                    codes.resize(4);
                    return b.Raw(codes).bytes();
                  },
                  {"RRRR/RRRR/RRRR", "GGGG/BRRR/RRRR"}},
    // A frame that nothing below can show through, broken off, is drawn on
    // its own, as Chromium draws it: the pixels the data never reached show
    // clear. Opaque over the whole canvas; opaque over every frame still on
    // the screen; and, for contrast, opaque over part of the frame below.
    CompositeCase{"BrokenOpaqueFrameOverTheCanvasStandsAlone", [] {
                    GifBuilder b = BreakOffStart();
                    Bytes codes = gifwriter::LzwEncode({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4);
                    codes.resize(4);
                    b.Descriptor(0, 0, 4, 3).ImageData(4, codes, {1});
                    Bytes cut = b.bytes();
                    cut.pop_back();
                    return cut;
                  },
                  {"RRRR/RRRR/RRRR", "GGGG/B.../...."}},
    CompositeCase{"BrokenOpaqueFrameOverEveryFrameStandsAlone", [] {
                    GifBuilder b;
                    b.Header().Screen(4, 2, 1, 0, kColors);
                    b.Image(0, 0, 2, 2, {0, 0, 0, 0});
                    b.Descriptor(0, 0, 3, 2).ImageData(2, rulefixtures::LiteralCodes({1, 1, 1, 2}, 2, true));
                    return b.Trailer().bytes();
                  },
                  {"RR../RR..", "GGG./B..."}},
    // A minimum code size past 8: a frame with nothing decoded, the last
    // one read (Chromium counts it), drawn on its own or over the frame
    // below by the same rule.
    CompositeCase{"OversizedCodeSizeIsAFrameOfNothingAndTheLast", [] {
                    GifBuilder b;
                    b.Header().Screen(2, 1, 1, 0, kColors);
                    b.Image(0, 0, 2, 1, {0, 0});
                    b.Descriptor(0, 0, 2, 1).ImageData(10, gifwriter::CodePacker().Code(1u << 10, 11).Finish());
                    b.Descriptor(1, 0, 1, 1).ImageData(10, gifwriter::CodePacker().Code(1u << 10, 11).Finish());
                    b.Image(0, 0, 2, 1, {1, 1});
                    return b.Trailer().bytes();
                  },
                  {"RR", ".."}},
    CompositeCase{"OversizedCodeSizeOverPartOfAFrameShowsItBelow", [] {
                    GifBuilder b;
                    b.Header().Screen(2, 1, 1, 0, kColors);
                    b.Image(0, 0, 2, 1, {0, 0});
                    b.Descriptor(1, 0, 1, 1).ImageData(10, gifwriter::CodePacker().Code(1u << 10, 11).Finish());
                    b.Image(0, 0, 2, 1, {1, 1});
                    return b.Trailer().bytes();
                  },
                  {"RR", "RR"}},
    CompositeCase{"BrokenOpaqueFrameOverPartOfOneKeepsWhatIsBelow", [] {
                    GifBuilder b;
                    b.Header().Screen(4, 2, 1, 0, kColors);
                    b.Image(0, 0, 4, 2, std::vector<uint8_t>(8, 0));
                    b.Descriptor(1, 0, 2, 2).ImageData(2, rulefixtures::LiteralCodes({1, 2}, 2, true));
                    return b.Trailer().bytes();
                  },
                  {"RRRR/RRRR", "RGBR/RRRR"}}),
    [](const ::testing::TestParamInfo<CompositeCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(ReferenceView, BrokenFrameIsMarkedIncomplete) {
  GifBuilder b;
  b.Header().Screen(2, 2, 1, 0, kColors).Image(0, 0, 2, 2, {0, 1, 2, 3});
  Bytes bytes = b.bytes();
  bytes.resize(bytes.size() - 3);
  const Animation a = Read(bytes);
  // One byte of the data is left: the Clear code, index 0, and part of the
  // next code, which does not count.
  ASSERT_EQ(a.Frames.size(), 1u);
  EXPECT_FALSE(a.Frames[0].Complete);
  EXPECT_EQ(a.Frames[0].Decoded, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(ScreensOf(a), std::vector<std::string>{"R./.."});
  GifBuilder whole;
  whole.Header().Screen(2, 2, 1, 0, kColors).Image(0, 0, 2, 2, {0, 1, 2, 3}).Trailer();
  EXPECT_TRUE(Read(whole.bytes()).Frames.at(0).Complete);
}

struct TimingCase {
  const char* name;
  std::function<void(GifBuilder&)> blocks;  // written before the only image
  std::optional<int> loop_count;
  int passes;
  int delay_cs;
  int shown_ms;
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class Timing : public ::testing::TestWithParam<TimingCase> {};

TEST_P(Timing, DelayAndPassesAsBrowsersCountThem) {
  const TimingCase& c = GetParam();
  GifBuilder b;
  b.Header().Screen(1, 1, 1, 0, kColors);
  c.blocks(b);
  b.Image(0, 0, 1, 1, {0}).Trailer();
  const Animation a = Read(b.bytes());
  EXPECT_EQ(a.LoopCount, c.loop_count);
  EXPECT_EQ(a.Passes, c.passes);
  ASSERT_EQ(a.Frames.size(), 1u);
  EXPECT_EQ(a.Frames[0].DelayCs, c.delay_cs);
  EXPECT_EQ(a.Frames[0].ShownMs, c.shown_ms);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, Timing, ::testing::Values(
    TimingCase{"NoBlocks", [](GifBuilder&) {}, std::nullopt, 1, 0, 100},
    TimingCase{"ZeroDelay", [](GifBuilder& b) { b.GraphicControl(0, 0); }, std::nullopt, 1, 0, 100},
    TimingCase{"OneHundredth", [](GifBuilder& b) { b.GraphicControl(0, 1); }, std::nullopt, 1, 1, 100},
    TimingCase{"TwoHundredths", [](GifBuilder& b) { b.GraphicControl(0, 2); }, std::nullopt, 1, 2, 20},
    TimingCase{"LongestDelay", [](GifBuilder& b) { b.GraphicControl(0, 65535); }, std::nullopt, 1, 65535, 655350},
    TimingCase{"LoopForever", [](GifBuilder& b) { b.Looping(0).GraphicControl(0, 7); }, 0, 0, 7, 70},
    TimingCase{"LoopOnceMore", [](GifBuilder& b) { b.Looping(1); }, 1, 2, 0, 100},
    TimingCase{"LoopCountLargest", [](GifBuilder& b) { b.Looping(65535); }, 65535, 65536, 0, 100},
    // Of several looping blocks the last counts, as Chromium counts it.
    TimingCase{"LastLoopingBlockCounts", [](GifBuilder& b) { b.Looping(3).Looping(7); }, 7, 8, 0, 100},
    TimingCase{"LastLoopingBlockCountsForever", [](GifBuilder& b) { b.Looping(3).Looping(0); }, 0, 0, 0, 100},
    TimingCase{"OlderLoopingIdentifier", [](GifBuilder& b) {
                 b.Application("ANIMEXTS1.0", {Bytes{1, 4, 0}});
               }, 4, 5, 0, 100},
    TimingCase{"OtherApplicationsDoNotLoop", [](GifBuilder& b) {
                 b.Application("XMP DataXMP", {Bytes{1, 4, 0}});
               }, std::nullopt, 1, 0, 100}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(ReferenceView, UnreadableFilesSayWhy) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  GifBuilder no_image;
  no_image.Header().Screen(2, 2, 1, 0, kColors).Trailer();
  // Chromium reads versions 87a and 89a alone; libgif any.
  GifBuilder other_version;
  other_version.Header().Screen(2, 2, 1, 0, kColors).Image(0, 0, 2, 2, {0, 1, 2, 3}).Trailer();
  Bytes version_89b = other_version.bytes();
  version_89b[5] = 'b';
  const Case cases[] = {
      {"empty", {}},
      {"not a GIF", {'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"no image", no_image.bytes()},
      {"version 89b", version_89b},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(reference::ReadAnimation(c.bytes.data(), c.bytes.size(), &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  std::string error;
  EXPECT_FALSE(reference::ReadAnimation("/nonexistent/file.gif", &error));
  EXPECT_NE(error.find("/nonexistent/file.gif"), std::string::npos);
}

TEST(ReferenceView, BytesAfterTheLastImageEndTheFile) {
  GifBuilder b;
  b.Header().Screen(2, 1, 1, 0, kColors).Image(0, 0, 2, 1, {1, 2}).Raw({0x99, 0x12, 0x00});
  const Animation a = Read(b.bytes());
  EXPECT_EQ(ScreensOf(a), std::vector<std::string>{"GB"});
}

TEST(ReferenceView, OverPageFillsOnlyWhatStaysTransparent) {
  reference::Frame f;
  f.Screen = {reference::kTransparent, reference::Opaque(1, 2, 3), reference::Opaque(0, 0, 0)};
  EXPECT_EQ(reference::OverPage(f, 0xC0FFEE), (std::vector<uint32_t>{0xC0FFEE, 0x010203, 0x000000}));
}

// The fixtures of tests/fixtures/browser: each FILE.gif beside FILE.rgba,
// the frames of `convert FILE.gif -coalesce` as 8-bit RGBA screens.
std::vector<std::filesystem::path> BrowserFixtures() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(GIFSTAGE_BROWSER_FIXTURES))
    if (entry.path().extension() == ".gif") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ReferenceView, MatchesImageMagickCoalesceOnFilesOfEverydayTools) {
  const std::vector<std::filesystem::path> files = BrowserFixtures();
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& gif : files) {
    SCOPED_TRACE(gif.filename().string());
    std::string error;
    const std::optional<Animation> a = reference::ReadAnimation(gif.string(), &error);
    ASSERT_TRUE(a) << error;
    std::filesystem::path rgba_path = gif;
    rgba_path.replace_extension(".rgba");
    std::ifstream in(rgba_path, std::ios::binary);
    ASSERT_TRUE(in) << rgba_path;
    const std::vector<uint8_t> rgba((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t pixels = static_cast<size_t>(a->Width) * a->Height;
    ASSERT_EQ(rgba.size(), a->Frames.size() * pixels * 4) << "frame count or screen size differs";
    reference::Compositor compositor(*a);
    for (size_t f = 0; f < a->Frames.size(); ++f) {
      const std::vector<Rgba>& screen = compositor.Show(f);
      int differing = 0;
      std::string first;
      for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &rgba[(f * pixels + i) * 4];
        const Rgba ours = screen[i];
        // Where nothing is drawn, ImageMagick keeps some colour at alpha 0:
        // only alpha counts there.
        const Rgba theirs = p[3] == 0 ? reference::kTransparent
                                      : (uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        if (ours != theirs && differing++ == 0)
          first = "pixel " + std::to_string(i % a->Width) + "," + std::to_string(i / a->Width);
      }
      EXPECT_EQ(differing, 0) << "frame " << f << ", first at " << first;
    }
  }
}

}  // namespace

namespace {

// A frame far larger than the screen keeps only its part on the screen, and
// only the lines that reach the screen are decoded: the data of the rest are
// stepped over, and what they hold does not matter.
TEST(ReferenceBounds, AFrameLargerThanTheScreenKeepsItsPartOnTheScreen) {
  GifBuilder b;
  b.Header().Screen(4, 2, 1, 0, kColors);
  // After a first frame (which sets the canvas): two lines of 65535
  // indices of 1, then the data end: the image declares 65535 x 65535.
  b.Image(0, 0, 1, 1, {0});
  b.Descriptor(1, 0, 65535, 65535).ImageData(2, gifwriter::LzwEncode(std::vector<uint8_t>(2 * 65535, 1), 2));
  const Animation a = Read(b.Trailer().bytes());
  ASSERT_EQ(a.Frames.size(), 2u);
  const reference::Frame& f = a.Frames[1];
  EXPECT_EQ(f.ShownWidth, 3);
  EXPECT_EQ(f.ShownHeight, 2);
  EXPECT_EQ(f.Indices, std::vector<uint8_t>(6, 1));
  EXPECT_TRUE(f.Complete);
  EXPECT_LT(a.BudgetUsed, size_t{1} << 20);
  EXPECT_EQ(ScreensOf(a), (std::vector<std::string>{"R.../....", "RGGG/.GGG"}));
}

// Off the screen entirely: nothing kept, nothing drawn, the next frame read.
TEST(ReferenceBounds, AFrameOffTheScreenIsNotDecoded) {
  GifBuilder b;
  b.Header().Screen(2, 1, 1, 0, kColors);
  b.Image(0, 0, 1, 1, {0});                                    // sets the canvas
  b.Descriptor(5, 0, 3, 1).ImageData(2, {0xFF, 0xFF, 0xFF});  // not even valid codes
  b.Image(0, 0, 2, 1, {2, 1});
  const Animation a = Read(b.Trailer().bytes());
  ASSERT_EQ(a.Frames.size(), 3u);
  EXPECT_EQ(a.Frames[1].ShownWidth, 0);
  EXPECT_TRUE(a.Frames[1].Indices.empty());
  EXPECT_EQ(ScreensOf(a), (std::vector<std::string>{"R.", "R.", "BG"}));
}

// The compositor goes forwards frame by frame and starts over to go back;
// every screen it shows is the one composited from frame 0.
TEST(ReferenceBounds, TheCompositorShowsAnyFrameInAnyOrder) {
  const Animation a = Read(ThreeFrames(Flags(Disposal::Keep), Flags(Disposal::Previous)));
  const std::vector<std::string> in_order = ScreensOf(a);
  ASSERT_EQ(in_order, (std::vector<std::string>{"RRRR/RRRR", "RGGR/RRRR", "RRRR/BRRR"}));
  reference::Compositor c(a);
  for (const size_t i : {2u, 0u, 1u, 1u, 2u, 0u})
    EXPECT_EQ(Letters(c.Show(i), a.Width), in_order[i]) << i;
}

// What a file takes is held to the control's budget: the canvas, the one
// kept for restoring, the frames' indices.
TEST(ReferenceBounds, AFilePastTheBudgetIsRefusedWithTheLimit) {
  struct Case {
    const char* name;
    uint16_t width, height;
    Disposal dispose;
    bool fits;
  };
  const Case cases[] = {
      {"a canvas of 268 MB", 8192, 8192, Disposal::Keep, true},
      {"a canvas of 576 MB", 12000, 12000, Disposal::Keep, false},
      {"a canvas and the one kept for restoring, 2 x 268 MB", 8192, 8192, Disposal::Previous, false},
      {"the 40-byte screen of 440 million pixels", 6727, 65351, Disposal::Keep, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GifBuilder b;
    b.Header().Screen(c.width, c.height, 1, 0, kColors).GraphicControl(Flags(c.dispose), 10).Image(0, 0, 1, 1, {1});
    const Bytes bytes = b.Trailer().bytes();
    std::string error;
    reference::ReadFailure failure = reference::ReadFailure::Unreadable;
    const std::optional<Animation> a = reference::ReadAnimation(bytes.data(), bytes.size(), &error, &failure);
    EXPECT_EQ(a.has_value(), c.fits) << error;
    if (a) {
      EXPECT_GE(a->BudgetUsed, size_t{4} * c.width * c.height);
    } else {
      EXPECT_EQ(error, reference::BudgetMessage());
      EXPECT_EQ(failure, reference::ReadFailure::OverBudget);
      EXPECT_NE(error.find("512 MiB"), std::string::npos);
    }
  }
}

TEST(ReferenceBounds, OnlyRegularFilesAreRead) {
  std::string error;
  EXPECT_FALSE(reference::ReadAnimation(std::string("/dev/zero"), &error));
  EXPECT_EQ(error, "/dev/zero is not a regular file");
  EXPECT_FALSE(reference::ReadAnimation(::testing::TempDir(), &error));
  EXPECT_NE(error.find("is not a regular file"), std::string::npos);
}

}  // namespace
