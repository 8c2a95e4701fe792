// The browser family's control on real GDI and USER (under Wine): the RGB
// transfer paints exactly the part asked for, a window's pixels read back,
// and a transparent animation's window is there only where its canvas is
// not clear.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gif/browser/browser_gif.h"
#include "platform/application.h"
#include "platform/win32/gdi_ledger.h"
#include "platform/windowing.h"
#include "tests/win32_test_window.h"
#include "tools/gifwriter/gif_writer.h"

namespace {

// A control that hands its surface to the test.
class RgbProbe : public TGraphicControl {
 public:
  const std::vector<uint32_t>* Image = nullptr;
  int ImageWidth = 0, ImageHeight = 0;
  TRect Part;
  void Paint() override {
    if (Image != nullptr) Canvas().TransferRgb(Image->data(), ImageWidth, ImageHeight, Part);
  }
};

// A top-level window of 64 x 64 holding a panel of 32 x 32 at (0, 0).
class BrowserStage : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = CreateTestTopWindow("Win32BrowserTest", BLACK_BRUSH, 64, 64);
    panel_ = CreatePanelWindow(reinterpret_cast<TWindowHandle>(top_), RGBColor(1, 2, 3));
    panel_->SetBounds(0, 0, 32, 32);
    Pump();
  }
  void TearDown() override {
    panel_.reset();
    DestroyWindow(top_);
  }
  static void Pump() {
    for (int i = 0; i < 5; ++i) {
      Application().ProcessMessages();
      Sleep(10);
    }
  }
  // Paints part of an image with a probe control at (left, top), and takes
  // the probe off again.
  void PaintWithProbe(const std::vector<uint32_t>& image, int width, int height, const TRect& part, int left,
                      int top) {
    RgbProbe probe;
    probe.Image = &image;
    probe.ImageWidth = width;
    probe.ImageHeight = height;
    probe.Part = part;
    probe.SetBounds(left, top, width, height);
    probe.SetParent(panel_.get());
    probe.Invalidate();
    Pump();
    probe.SetParent(nullptr);
  }
  std::vector<uint32_t> Shown(const TRect& area) {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(CaptureWindowPixels(panel_->Handle(), area, pixels));
    return pixels;
  }

  HWND top_ = nullptr;
  std::unique_ptr<TPanelWindow> panel_;
};

TEST_F(BrowserStage, TheRgbTransferPaintsThePartAskedForAndCaptureReadsItBack) {
  // A 4 x 3 image, every pixel its own colour, of which the 2 x 2 part at
  // (1, 1) is transferred by a control at (8, 8).
  std::vector<uint32_t> image(12);
  for (uint32_t i = 0; i < 12; ++i) image[i] = 0x102030u * (i + 1) & 0xFFFFFFu;
  PaintWithProbe(image, 4, 3, TRect{1, 1, 3, 3}, 8, 8);
  const std::vector<uint32_t> shown = Shown(TRect{8, 8, 12, 11});
  const uint32_t panel = 0x010203;
  EXPECT_EQ(shown, (std::vector<uint32_t>{panel, panel, panel, panel,        //
                                          panel, image[5], image[6], panel,  //
                                          panel, image[9], image[10], panel}));
}

// A file of width x height that looks otherwise at each frame: bands over
// the file's own colours, with index 0 transparent in a pattern of holes
// (holes: none, or every third pixel in both frames and every fifth, other
// ones in each frame).
gifwriter::Bytes Bands(int colour_shift, bool holes, int width = 16, int height = 8) {
  gifwriter::GifBuilder gif;
  gif.Header().Screen(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 2, 0,
                      {{0, 0, 0}, {250, 0, 0}, {0, 0, 250}, {9, 9, 9}, {0, 200, 0}, {200, 200, 0}, {0, 90, 90}, {90, 0, 90}})
      .Looping(0);
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> p(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < p.size(); ++i)
      p[i] = holes && (i % 3 == 0 || (i + static_cast<size_t>(k)) % 5 == 0)
                 ? 0
                 : static_cast<uint8_t>(1 + (i / 4 + k + colour_shift) % 7);
    gif.GraphicControl(holes ? 1 | 2 << 2 : 0, 10, 0)
        .Image(0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height), p, 3);
  }
  return gif.Trailer().bytes();
}

// Colour 0 on real windows: a transparent animation's panel over another
// animation's; where the sticker's canvas is clear the window beneath shows,
// as it is now (its frame changed, the sticker moved); the GDI objects made
// balance against those deleted and those the system took. The panel
// beneath is larger than its control: what is exposed outside the control
// is repainted too. A small sticker, and one whose shape has hundreds of
// rectangles (a shape the panel may draw with its region taken away).
TEST_F(BrowserStage, WhereTheCanvasIsClearTheWindowBeneathShows) {
  const TGdiLedger ledger_before = GdiLedger();
  const gifwriter::Bytes under_file = Bands(0, false);
  TBrowserGif under;
  under.SetParent(panel_.get());
  under.LoadGifFromMemory("under.gif", under_file.data(), under_file.size());
  std::unique_ptr<TPanelWindow> top_panel = CreatePanelWindow(reinterpret_cast<TWindowHandle>(top_), clBtnFace);
  const struct {
    int width, height;
  } sizes[] = {{16, 8}, {40, 24}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << "sticker " << size.width << " x " << size.height);
    const int w = size.width, h = size.height;
    const gifwriter::Bytes sticker_file = Bands(3, true, w, h);
    TBrowserGif sticker;
    sticker.SetParent(top_panel.get());
    sticker.SetTransparent();
    sticker.LoadGifFromMemory("sticker.gif", sticker_file.data(), sticker_file.size());
    const struct {
      int under_frame, sticker_frame, left, top;
    } steps[] = {{0, 0, 4, 2}, {1, 0, 4, 2}, {1, 1, 4, 2}, {0, 1, 10, 20}, {1, 0, 16, 24}};
    for (const auto& step : steps) {
      SCOPED_TRACE(testing::Message() << "frames " << step.under_frame << ", " << step.sticker_frame << " at "
                                      << step.left << "," << step.top);
      top_panel->SetBounds(step.left, step.top, w, h);
      // A new child window goes beneath its siblings: raised, as attaching
      // it to a host's window does.
      SetWindowPos(reinterpret_cast<HWND>(top_panel->Handle()), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      ASSERT_TRUE(under.ShowFrame(step.under_frame));
      ASSERT_TRUE(sticker.ShowFrame(step.sticker_frame));
      Pump();
      std::vector<uint32_t> seen;
      ASSERT_TRUE(CaptureWindowPixels(reinterpret_cast<TWindowHandle>(top_), TRect{0, 0, 64, 64}, seen));
      int holes = 0, mismatches = 0;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          const int sx = x - step.left, sy = y - step.top;
          const bool in_sticker = sx >= 0 && sx < w && sy >= 0 && sy < h;
          uint32_t expected = x < 32 && y < 32 ? 0x010203u : 0u;  // the panel beneath, or the black window
          if (x < 16 && y < 8) expected = under.Screen()[static_cast<size_t>(y) * 16 + static_cast<size_t>(x)];
          if (in_sticker) {
            const uint32_t pixel = sticker.Screen()[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)];
            if (TBrowserCompositor::IsClear(pixel))
              ++holes;
            else
              expected = pixel;
          }
          mismatches += seen[static_cast<size_t>(y) * 64 + static_cast<size_t>(x)] != expected;
        }
      EXPECT_GT(holes, 30);
      EXPECT_EQ(mismatches, 0);
    }
    sticker.SetParent(nullptr);
  }
  top_panel.reset();
  under.SetParent(nullptr);
  const TGdiLedger ledger_after = GdiLedger();
  EXPECT_GT(ledger_after.HandedOver, ledger_before.HandedOver);
  EXPECT_EQ(ledger_after.Made - ledger_after.Deleted - ledger_after.HandedOver,
            ledger_before.Made - ledger_before.Deleted - ledger_before.HandedOver);
}

}  // namespace
