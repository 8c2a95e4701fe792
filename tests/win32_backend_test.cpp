// The Win32 backend's own roles, on real GDI and USER under Wine: palette-index
// transfers through the selected palette, the panel's paint loop with a
// failing control, system colours, timers on the utility window and message
// processing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "gif/animated_gif.h"
#include "platform/application.h"
#include "platform/windowing.h"
#include "platform/exceptions.h"
#include "tests/test_support.h"
#include "tests/win32_message_boxes.h"

namespace {

// A control that draws what a test hands it.
class Probe : public TGraphicControl {
 public:
  std::function<void(TSurface&)> Draw;
  void Paint() override {
    if (Draw) Draw(Canvas());
  }
};

// A visible top-level window with a panel and a probe control in it.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "Win32BackendTest";
    RegisterClassA(&wc);
    top_ = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
                           wc.hInstance, nullptr);
    panel_ = CreatePanelWindow(reinterpret_cast<TWindowHandle>(top_), RGBColor(1, 2, 3));
    panel_->SetBounds(0, 0, 16, 16);
    probe_.SetBounds(4, 4, 8, 8);
    probe_.SetParent(panel_.get());
    Pump();
  }
  void TearDown() override {
    probe_.SetParent(nullptr);
    panel_.reset();
    DestroyWindow(top_);
  }
  void Pump() {
    for (int i = 0; i < 5; ++i) {
      Application().ProcessMessages();
      Sleep(10);
    }
  }
  TColor PixelAt(int x, int y) {
    HDC dc = GetDC(reinterpret_cast<HWND>(panel_->Handle()));
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    const TColor c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(reinterpret_cast<HWND>(panel_->Handle()), dc);
    return c;
  }
  void Repaint() {
    probe_.Invalidate();
    Pump();
  }

  HWND top_ = nullptr;
  std::unique_ptr<TPanelWindow> panel_;
  Probe probe_;
};

// A 2 x 2 bottom-up 8-bit image: stride 4, first row in memory is the bottom.
TDibHeader Header2x2() {
  TDibHeader h{};
  h.biSize = 40;
  h.biWidth = 2;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biClrUsed = 256;
  for (uint16_t i = 0; i < 256; ++i) h.bmiColors[i] = i;
  return h;
}

TEST_F(PanelTest, PanelPaintsItsColourAndTheControlOverIt) {
  probe_.Draw = [](TSurface&) {};
  Repaint();
  EXPECT_EQ(PixelAt(0, 0), RGBColor(1, 2, 3));
  EXPECT_EQ(PixelAt(6, 6), RGBColor(1, 2, 3));
}

TEST_F(PanelTest, TransferResolvesIndicesThroughTheSelectedPalette) {
  PaletteEntry entries[256] = {};
  entries[5] = {200, 100, 50, PC_NOCOLLAPSE};
  entries[7] = {10, 20, 30, PC_NOCOLLAPSE};
  std::unique_ptr<TPalette> palette = CreatePalette(entries);
  const TDibHeader header = Header2x2();
  const uint8_t bits[8] = {5, 7, 0, 0, 9, 5, 0, 0};  // bottom row 5 7, top row 9 5
  probe_.Draw = [&](TSurface& s) {
    s.SelectPalette(*palette, true);
    s.TransferIndices(header, bits, 1, 1, 2, 2);
  };
  Repaint();
  // The control sits at (4, 4); the block at (1, 1) inside it.
  EXPECT_EQ(PixelAt(5, 6), RGBColor(200, 100, 50));
  EXPECT_EQ(PixelAt(6, 6), RGBColor(10, 20, 30));
  EXPECT_EQ(PixelAt(5, 5), 0u);  // entry 9 was never set: black
  EXPECT_EQ(PixelAt(4, 4), RGBColor(1, 2, 3));

  // Entries set on a palette already selected count for the next transfer.
  PaletteEntry changed = {0, 255, 0, PC_NOCOLLAPSE};
  palette->SetEntries(5, 1, &changed);
  Repaint();
  EXPECT_EQ(PixelAt(5, 6), RGBColor(0, 255, 0));
}

TEST_F(PanelTest, AFailingPaintIsShownOnceThePaintIsDoneAndTheOtherControlsStillPaint) {
  // As the in-memory panel does (DisplayTest.AFailingPaintIsShownAndTheOtherControlsStillPaint).
  MessageBoxAnswerer answerer;
  Probe failing;
  failing.SetBounds(0, 0, 2, 2);
  failing.Draw = [](TSurface&) { throw EOutOfMemory(); };
  failing.SetParent(panel_.get());  // painted after the probe
  PaletteEntry entries[256] = {};
  entries[1] = {0, 200, 0, PC_NOCOLLAPSE};
  std::unique_ptr<TPalette> palette = CreatePalette(entries);
  const TDibHeader header = Header2x2();
  const uint8_t bits[8] = {1, 1, 0, 0, 1, 1, 0, 0};
  probe_.Draw = [&](TSurface& s) {
    s.SelectPalette(*palette, true);
    s.TransferIndices(header, bits, 0, 0, 2, 2);
  };
  panel_->InvalidateRect(TRect{0, 0, 16, 16});
  Pump();
  EXPECT_EQ(MessageBoxAnswerer::Texts(), std::vector<std::string>{"Out of memory"});
  EXPECT_EQ(PixelAt(4, 4), RGBColor(0, 200, 0));
  failing.SetParent(nullptr);
}

TEST(Win32Backend, SystemColoursResolveToTheSystemsColour) {
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(0x12345678), 0x345678u);
}

TEST(Win32Backend, UtilityWindowTimerTicksFromTheMessageLoopAndStops) {
  int ticks = 0;
  TUtilityWindow* window_ptr = nullptr;
  std::unique_ptr<TUtilityWindow> window = AllocateUtilityWindow([&](TMessage& m) {
    if (m.Msg == WM_TIMER) ++ticks;
    else m.Result = window_ptr->DefaultHandling(m);
  });
  window_ptr = window.get();
  window->SetTimer(1, 20);
  const DWORD start = GetTickCount();
  while (ticks < 3 && GetTickCount() - start < 5000) {
    Application().ProcessMessages();
    Sleep(5);
  }
  EXPECT_GE(ticks, 3);
  window->KillTimer(1);
  Application().ProcessMessages();
  const int after = ticks;
  Sleep(100);
  Application().ProcessMessages();
  EXPECT_EQ(ticks, after);
}

TEST(Win32Backend, FileExistsAcceptsFilesOnly) {
  const std::string file = testsupport::WriteFixture({1, 2, 3});
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(file + ".missing"));
  EXPECT_FALSE(FileExists(::testing::TempDir()));
  EXPECT_FALSE(FileExists(""));
}

TEST(Win32Backend, ModulePathIsCutToTheBufferAndTerminated) {
  char full[256];
  GetModulePath(full, sizeof full);
  EXPECT_NE(std::strstr(full, "win32_tests.exe"), nullptr) << full;
  char cut[8];
  std::memset(cut, 'x', sizeof cut);
  GetModulePath(cut, sizeof cut);
  EXPECT_EQ(std::strlen(cut), 7u);
  EXPECT_EQ(std::strncmp(cut, full, 7), 0);
}

}  // namespace
