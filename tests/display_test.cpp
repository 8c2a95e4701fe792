// Painting: the palette loaded per frame, opaque and transparent frames, the
// background colour, and repaints.
#include <gtest/gtest.h>

#include "base/exceptions.h"
#include "tests/memory_control_test.h"

using gifwriter::GifBuilder;
using gifwriter::Rgb;
using testsupport::MemoryControlTest;

namespace {

constexpr TColor Color(Rgb c) { return RGBColor(c.r, c.g, c.b); }

class DisplayTest : public MemoryControlTest {
 protected:
  TColor At(int x, int y) { return panel->Image().At(x, y); }
  // The first paint after a load: a file of several frames requests none,
  // and shows when its window is next painted.
  void ShowFirstPaint() {
    control->Invalidate();
    system().ProcessMessages();
  }
};

TEST_F(DisplayTest, PaletteStartsBlackAndKeepsEntriesBeyondTheLoadedTable) {
  const auto& entries = static_cast<memory::Palette&>(control->PaletteHandle()).Entries;
  for (const PaletteEntry& e : entries) ASSERT_EQ(e.Red + e.Green + e.Blue + e.Flags, 0);

  // Frame 0 loads a 256-entry global table; frame 1 a 4-entry local one. In
  // frame 1, values above 3 show the global colours left in the palette.
  const std::vector<Rgb> local = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
  GifBuilder b;
  b.Header().Screen(4, 1, 7);
  b.GraphicControl(0, 10).Image(0, 0, 4, 1, {0, 1, 2, 3}, 8);
  b.GraphicControl(0, 10).Descriptor(0, 0, 4, 1, 0x81).ColorTable(1, local);
  b.ImageData(8, gifwriter::LzwEncode({0, 3, 4, 200}, 8)).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  ShowFirstPaint();
  const PaletteEntry* global = control->GlobalColors();
  auto g = [&](int i) { return RGBColor(global[i].Red, global[i].Green, global[i].Blue); };
  EXPECT_EQ((std::vector<TColor>{At(0, 0), At(1, 0), At(2, 0), At(3, 0)}),
            (std::vector<TColor>{g(0), g(1), g(2), g(3)}));
  system().AdvanceClock(100);
  ASSERT_EQ(control->FrameIndex(), 1);
  EXPECT_EQ((std::vector<TColor>{At(0, 0), At(1, 0), At(2, 0), At(3, 0)}),
            (std::vector<TColor>{Color(local[0]), Color(local[3]), g(4), g(200)}));
}

TEST_F(DisplayTest, HeaderMapsEveryIndexToItselfAndANewControlKeepsTheSize) {
  GifBuilder b;
  b.Header().Screen(7, 3, 1).Image(0, 0, 7, 3, std::vector<uint8_t>(21, 1)).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  TAnimatedGif second;
  const TDibHeader& dib = DibHeader();
  EXPECT_EQ(dib.biSize, 40u);
  EXPECT_EQ(dib.biPlanes, 1);
  EXPECT_EQ(dib.biBitCount, 8);
  EXPECT_EQ(dib.biClrUsed, 256u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(dib.bmiColors[i], i);
  EXPECT_EQ(dib.biWidth, 7);
  EXPECT_EQ(dib.biHeight, 3);
}

// Frame 0: opaque, all blue, declaring index 3 transparent without the flag.
// Frame 1: transparent, 3 x 2 at (2, 1); its bottom-left pixel is index 1,
// red, and index 2 is red too; it declares index 3 transparent.
const std::vector<Rgb> kColors = {{10, 10, 10}, {200, 0, 0}, {200, 0, 0}, {0, 0, 255}};
GifBuilder TransparentFile() {
  GifBuilder b;
  b.Header().Screen(6, 4, 1, 0, kColors);
  b.GraphicControl(0, 10, 3).Image(0, 0, 6, 4, std::vector<uint8_t>(24, 3));
  b.GraphicControl(1, 10, 3).Image(2, 1, 3, 2, {2, 3, 0, 1, 0, 2});
  return b.Trailer();
}

TEST_F(DisplayTest, TransparentFramePaintsEveryPixelOfItsKeyColourInTheBackground) {
  control->SetColor(0x008000);
  ASSERT_EQ(Load(TransparentFile().bytes()), "");
  ShowFirstPaint();
  const TColor blue = Color(kColors[3]), dark = Color(kColors[0]), green = 0x008000;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(At(x, y), blue) << x << "," << y;  // index 3 painted
  system().AdvanceClock(100);
  ASSERT_EQ(control->FrameIndex(), 1);
  const std::vector<TColor> expected = {
      blue, blue, blue,  blue, blue,  blue,   //
      blue, blue, green, blue, dark,  blue,   // frame row 0: 2 3 0
      blue, blue, green, dark, green, blue,   // frame row 1: 1 0 2
      blue, blue, blue,  blue, blue,  blue};
  std::vector<TColor> shown;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) shown.push_back(At(x, y));
  EXPECT_EQ(shown, expected);
}

TEST_F(DisplayTest, AFrameTallerThanTheScreenTakesItsKeyFromItsOwnBottomLeftPixel) {
  // A 3 x 4 transparent frame on a 3 x 2 screen: its bottom-left pixel
  // (index 3, row 3) is not held, and is still the key; the lowest held
  // row starts with index 1, which is not.
  const std::vector<uint8_t> pixels = {1, 2, 1, /**/ 1, 3, 1, /**/ 2, 2, 2, /**/ 3, 2, 2};
  for (const uint8_t interlaced : {uint8_t{0}, uint8_t{0x40}}) {
    SCOPED_TRACE(int{interlaced});
    control->SetFileName("");
    GifBuilder b;
    b.Header().Screen(3, 2, 2, 0, {{10, 10, 10}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}}).GraphicControl(1, 0);
    b.Image(0, 0, 3, 4, pixels, 2, interlaced).Trailer();
    control->SetColor(0xFFFFFF);
    ASSERT_EQ(Load(b.bytes()), "");
    ShowFirstPaint();
    const TColor red = RGBColor(200, 0, 0), green = RGBColor(0, 200, 0), white = 0xFFFFFF;
    EXPECT_EQ((std::vector<TColor>{At(0, 0), At(1, 0), At(2, 0), At(0, 1), At(1, 1), At(2, 1)}),
              (std::vector<TColor>{red, green, red, red, white, red}));
  }
}

TEST_F(DisplayTest, AKeyedFrameLeavesThePaletteAsItsTableLoadedIt) {
  // Frame 0 is keyed on red (entries 1 and 2); frame 1's 2-entry local table
  // leaves entries 2 and 3 as frame 0 loaded them, and shows them unkeyed.
  GifBuilder b;
  b.Header().Screen(4, 1, 1, 0, kColors).Looping(0);
  b.GraphicControl(1, 10).Image(0, 0, 4, 1, {1, 0, 3, 2});
  b.GraphicControl(0, 10).Descriptor(0, 0, 4, 1, 0x80).ColorTable(0, {{1, 1, 1}, {2, 2, 2}});
  b.ImageData(2, gifwriter::LzwEncode({0, 1, 2, 3}, 2)).Trailer();
  control->SetColor(0x00FF00);
  ASSERT_EQ(Load(b.bytes()), "");
  ShowFirstPaint();
  EXPECT_EQ((std::vector<TColor>{At(0, 0), At(1, 0), At(2, 0), At(3, 0)}),
            (std::vector<TColor>{0x00FF00, Color(kColors[0]), Color(kColors[3]), 0x00FF00}));
  system().AdvanceClock(100);
  ASSERT_EQ(control->FrameIndex(), 1);
  EXPECT_EQ((std::vector<TColor>{At(0, 0), At(1, 0), At(2, 0), At(3, 0)}),
            (std::vector<TColor>{RGBColor(1, 1, 1), RGBColor(2, 2, 2), Color(kColors[2]), Color(kColors[3])}));
}

TEST_F(DisplayTest, SystemColourBackgroundResolvesToTheSystemsColour) {
  system().SystemColors[15] = RGBColor(1, 2, 3);
  ASSERT_EQ(control->Color(), clBtnFace);
  ASSERT_EQ(Load(TransparentFile().bytes()), "");
  ShowFirstPaint();
  system().AdvanceClock(100);
  EXPECT_EQ(At(2, 1), RGBColor(1, 2, 3));
  EXPECT_EQ(At(4, 2), RGBColor(1, 2, 3));
}

TEST_F(DisplayTest, ColourChangeRepaintsAndARepaintShowsTheParentOutsideTheFrame) {
  system().SystemColors[15] = RGBColor(9, 9, 9);
  ASSERT_EQ(Load(TransparentFile().bytes()), "");
  ShowFirstPaint();
  system().AdvanceClock(100);
  ASSERT_EQ(At(0, 0), Color(kColors[3]));  // frame 0's pixels stay outside frame 1

  system().Log.clear();
  control->SetColor(clBtnFace);  // unchanged: nothing
  EXPECT_TRUE(system().Log.empty());
  control->SetColor(0xFFFFFF);
  EXPECT_EQ(system().Log, std::vector<std::string>{"Invalidate 0,0,6,4"});
  system().ProcessMessages();
  EXPECT_EQ(At(0, 0), RGBColor(9, 9, 9));  // the panel's own colour
  EXPECT_EQ(At(2, 1), 0xFFFFFFu);          // keyed, in the new colour
  EXPECT_EQ(At(4, 1), Color(kColors[0]));
}

TEST_F(DisplayTest, TwoControlsOfDifferentWidthsBothDrawRight) {
  // Rows of 6 and of 10 pixels have different strides (8 and 12): a
  // transfer that took the other control's width would shear the rows.
  auto striped = [](uint16_t w) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * 3);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i / w) % 2 ? i % 4 : 3 - i % 4);
    GifBuilder b;
    b.Header().Screen(w, 3, 1, 0, kColors).Image(0, 0, w, 3, p).Trailer();
    return std::make_pair(b, p);
  };
  auto [narrow, narrow_pixels] = striped(6);
  auto [wide, wide_pixels] = striped(10);
  ASSERT_EQ(Load(narrow.bytes()), "");
  memory::Panel other_panel(10, 3);
  TAnimatedGif other;
  other.SetParent(&other_panel);
  ASSERT_EQ(testsupport::LoadError(other, testsupport::WriteFixture(wide.bytes())), "");
  system().ProcessMessages();
  control->Invalidate();
  system().ProcessMessages();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      ASSERT_EQ(At(x, y), Color(kColors[narrow_pixels[static_cast<size_t>(y) * 6 + x]])) << x << "," << y;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(other_panel.Image().At(x, y), Color(kColors[wide_pixels[static_cast<size_t>(y) * 10 + x]]));
}

TEST_F(DisplayTest, FrameLargerThanTheScreenDrawsWhatTheBufferHolds) {
  // A 40 x 30 frame on a 5 x 4 screen: the visible part is its top-left.
  std::vector<uint8_t> p(40 * 30);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i % 40 + i / 40) % 4);
  GifBuilder b;
  b.Header().Screen(5, 4, 1, 0, kColors).Image(0, 0, 40, 30, p).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  ShowFirstPaint();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(At(x, y), Color(kColors[(x + y) % 4]));
  EXPECT_EQ(At(5, 0), ColorToRGB(clBtnFace));  // nothing drawn outside the control
}

TEST_F(DisplayTest, PaintDuringAnInterlacedLoadShowsTheRowsDecodedSoFar) {
  std::vector<uint8_t> p(2 * 16, 1);
  GifBuilder b;
  b.Header().Screen(2, 16, 1, 0, kColors).Image(0, 0, 2, 16, p, 2, 0x40).Trailer();
  std::vector<std::vector<TColor>> column_at_pass;
  system().OnProcessMessages = [&] {
    std::vector<TColor> column;
    for (int y = 0; y < 16; ++y) column.push_back(At(0, y));
    column_at_pass.push_back(column);
  };
  panel->Resize(2, 16);
  system().ProcessMessages();  // the new panel area
  column_at_pass.clear();
  ASSERT_EQ(Load(b.bytes()), "");
  // Recorded as each pass's processing begins: the first shows nothing yet,
  // the second shows pass 0's rows 0 and 8 (painted after its Invalidate).
  ASSERT_GE(column_at_pass.size(), 2u);
  const TColor red = Color(kColors[1]), dark = Color(kColors[0]);
  EXPECT_EQ(column_at_pass[1][0], red);
  EXPECT_EQ(column_at_pass[1][8], red);
  EXPECT_EQ(column_at_pass[1][4], dark);  // still the background index
}

// A control whose paint fails, beside one that paints.
class FailingControl final : public TGraphicControl {
 public:
  void Paint() override { throw EOutOfMemory(); }
};

TEST_F(DisplayTest, AFailingPaintIsShownAndTheOtherControlsStillPaint) {
  FailingControl failing;
  failing.SetBounds(0, 0, 2, 2);
  failing.SetParent(panel);  // painted before the control
  GifBuilder b;
  b.Header().Screen(2, 1, 1, 0, kColors).Image(0, 0, 2, 1, {1, 2}).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  ShowFirstPaint();
  EXPECT_EQ(system().ShownExceptions, std::vector<std::string>{"Out of memory"});
  EXPECT_EQ(At(0, 0), Color(kColors[1]));
  EXPECT_EQ(At(1, 0), Color(kColors[2]));
  failing.SetParent(nullptr);
}

}  // namespace
