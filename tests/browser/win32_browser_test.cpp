// The browser-rule control on real GDI and USER (under Wine): the RGB
// transfer paints exactly the part asked for, a window's pixels read back
// as the backdrop, and what the control paints is its canvas.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gif/browser_gif.h"
#include "platform/application.h"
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

TEST_F(BrowserStage, TheControlPaintsItsCanvasOverTheBackdropCapturedBeneath) {
  // What lies beneath: a pattern painted on the panel.
  std::vector<uint32_t> pattern(16 * 8);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = (i % 3 == 0 ? 0xFF0000u : 0x00FF00u) | (i & 0xFFu);
  PaintWithProbe(pattern, 16, 8, TRect{0, 0, 16, 8}, 0, 0);
  std::vector<uint32_t> beneath = Shown(TRect{0, 0, 16, 8});
  ASSERT_EQ(beneath, pattern);

  // Two frames of 16 x 8: the second a sticker, transparent where index 0,
  // that clears its area after it.
  gifwriter::GifBuilder gif;
  gif.Header().Screen(16, 8, 1, 0, {{0, 0, 0}, {250, 0, 0}, {0, 0, 250}, {9, 9, 9}}).Looping(0);
  std::vector<uint8_t> first(16 * 8, 1), second(8 * 4, 0);
  for (size_t i = 0; i < second.size(); i += 3) second[i] = 2;
  gif.GraphicControl(1, 10, 0).Image(0, 0, 16, 8, first);
  gif.GraphicControl(1 | 2 << 2, 10, 0).Image(4, 2, 8, 4, second);
  const gifwriter::Bytes file = gif.Trailer().bytes();
  TBrowserGif control;
  control.SetParent(panel_.get());
  control.LoadGifFromMemory("sticker.gif", file.data(), file.size());
  control.SetBackdrop(std::move(beneath), 16, 8);
  for (const int frame : {1, 0, 1}) {
    ASSERT_TRUE(control.ShowFrame(frame));
    control.Invalidate();
    Pump();
    EXPECT_EQ(Shown(TRect{0, 0, 16, 8}), control.Screen()) << "frame " << frame;
  }
  // The second frame's transparent pixels show the first frame; past them
  // the backdrop never shows, as the first frame is opaque.
  EXPECT_EQ(control.Screen()[0], 0xFA0000u);
  control.SetParent(nullptr);
}

}  // namespace
