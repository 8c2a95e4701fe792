// The control's cost per tick on real GDI and USER, and the ticks a message
// loop delivers: the i686 build, run under Wine in an X server whose screen
// holds a 1000 x 1000 window (README: Benchmark).
//
//   paint_bench [--many] [SECONDS [FILE...]]
//
// Per size, a two-frame looping animation shown by the control on a panel in
// a top-level window, once with opaque frames and once with transparent ones
// (the same indices; a quarter of the pixels in the key colour). A tick is
// the control's own WM_TIMER handling (the next frame, the timer set, the
// paint), called directly and followed by GdiFlush; prints
// "SIZE opaque_ms transparent_ms ratio", medians, ratio = transparent /
// opaque. Then a 1000 x 1000 animation at 20 ms, transparent and opaque (and
// opaque in the browser-rule control), runs
// for SECONDS (5 unless given) in a message loop that waits as a host's
// does: ticks delivered against ticks due (one either way is the edges of
// the run), their mean spacing, and the process's CPU share (Xvfb's own work
// not included). Last, frames of 20 and 30 ms in turn for 2 x SECONDS: the
// mean time of a pair against the 50 ms it is due.
//
// First, the browser-rule control (TBrowserGif, ShowGif's display) beside
// the control for the same opaque two-frame file, ticked the same way:
// "SIZE control_ms browser_ms browser/control"; then the browser-rule
// control's tick for files with transparent pixels (bands, and a sticker)
// over a colour against with colour 0 (its window shaped each tick): "FILE
// SIZE colour_ms colour0_ms colour0/colour", ticks back to back and with the
// host's loop between them, of the colour-0 tick what reading the canvas's
// shape and handing the window its region take, and what the system's parts
// of a new region cost; then what it takes for a few
// animations (two generated ones, and each FILE given): its frames as the
// decoder holds them, its canvas, what a picture a frame would take, what
// the process holds for the animation, and its windows.
//
// Last (alone with --many), 64 ShowGif animations at once against one, as
// the exported function makes them, in a host's loop: the due ticks shown,
// the CPU a shown tick (the process's, and the Wine and X servers' when
// /proc shows through the Z: drive), the windows they use; and the same
// for 64 bare animation timers against one (ManyAgainstOne). Its host
// window is 2560 x 1920: all 64 show on a screen that large.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/colors.h"
#include "base/files.h"
#include "gif/classic/animated_gif.h"
#include "gif/browser/browser_gif.h"
#include "gif/browser/browser_shape.h"
#include "gif/frame_clock.h"
#include "host/browser/browser_form.h"
#include "host/browser/gif_slots.h"
#include "platform/application.h"
#include "platform/windowing.h"
#include "tools/common/private_bytes.h"
#include "tools/gifwriter/gif_writer.h"
#include "tools/gifwriter/lzw_fast_encode.h"

namespace {

using gifwriter::Bytes;
using gifwriter::GifBuilder;

constexpr TColor kBackground = RGBColor(10, 200, 90);

// Colour 0, the key of the transparent frames, is the bottom-left pixel of
// both frames; the other 15 colours fill the rest in small cells.
std::vector<gifwriter::Rgb> Colors() {
  std::vector<gifwriter::Rgb> c(16);
  for (int i = 0; i < 16; ++i)
    c[static_cast<size_t>(i)] = {static_cast<uint8_t>(16 * i), static_cast<uint8_t>(255 - 12 * i),
                                 static_cast<uint8_t>(40 + 9 * i)};
  return c;
}

// Two frames; the second's delay is the first's unless given.
Bytes Animation(int width, int height, bool transparent, uint16_t delay_cs, uint16_t second_delay_cs = 0) {
  GifBuilder gif;
  gif.Header().Screen(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 3, 0, Colors()).Looping(0);
  for (int frame = 0; frame < 2; ++frame) {
    std::vector<uint8_t> p(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        p[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            (x / 10 + y / 10 + frame) % 4 == 0 ? 0 : static_cast<uint8_t>(1 + (x / 7 + y / 13 + frame) % 15);
    p[static_cast<size_t>(height - 1) * static_cast<size_t>(width)] = 0;
    gif.GraphicControl(transparent ? 1 : 0, frame == 1 && second_delay_cs != 0 ? second_delay_cs : delay_cs)
        .Descriptor(0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height))
        .ImageData(4, gifwriter::LzwEncodeFast(p.data(), p.size(), 4));
  }
  return gif.Trailer().bytes();
}

// A sticker: a disc over nothing (colour 0), each frame cleared to nothing
// after it, the disc 8 pixels further right in frame 1 than in frame 0, so
// that every frame changes the shape, as a sticker that moves does: a few
// large clear areas, the region a rectangle a row.
Bytes Sticker(int width, int height, uint16_t delay_cs) {
  GifBuilder gif;
  gif.Header().Screen(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 3, 0, Colors()).Looping(0);
  const int radius = std::min(width, height) * 3 / 8;
  for (int frame = 0; frame < 2; ++frame) {
    const int cx = std::min(width, height) / 4 + radius / 2 + 8 * frame, cy = height / 2;
    std::vector<uint8_t> p(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int dx = x - cx, dy = y - cy;
        p[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            dx * dx + dy * dy <= radius * radius ? static_cast<uint8_t>(1 + (x / 7 + y / 13 + frame) % 15) : 0;
      }
    // Disposal 2: the next frame starts from nothing again.
    gif.GraphicControl(2 << 2 | 1, delay_cs)
        .Descriptor(0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height))
        .ImageData(4, gifwriter::LzwEncodeFast(p.data(), p.size(), 4));
  }
  return gif.Trailer().bytes();
}

double Now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A top-level window with a panel and a control on it (TAnimatedGif, or the
// browser-rule TBrowserGif), as the hosting form sets them up.
template <class Control>
class Stage {
 public:
  Stage(int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GifstagePaintBench";
    RegisterClassA(&wc);  // fails harmlessly once registered
    top_ = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                           wc.hInstance, nullptr);
    panel_ = CreatePanelWindow(reinterpret_cast<TWindowHandle>(top_), kBackground);
    panel_->SetBounds(0, 0, width, height);
    control_.SetBounds(0, 0, width, height);
    control_.SetColor(kBackground);
    control_.SetParent(panel_.get());
  }
  ~Stage() {
    control_.SetParent(nullptr);
    panel_.reset();
    DestroyWindow(top_);
  }
  Control& Shown() { return control_; }
  double Loaded = 0;  // when the last load ended, on Now()'s clock

  // Loads the file, which starts the animation's clock, and lets the first
  // paint happen.
  void Show(const Bytes& file) {
    control_.LoadGifFromMemory("paint.gif", file.data(), file.size());
    Loaded = Now();
    for (int i = 0; i < 5; ++i) {
      Application().ProcessMessages();
      Sleep(5);
    }
  }
  // One tick as the timer delivers it, and its drawing done.
  void Tick() {
    TMessage tick{WM_TIMER, 1, 0, 0};
    control_.TimerWndProc(tick);
    GdiFlush();
  }
  void SetRegion(const std::vector<TRect>& rects) { panel_->SetRegion(&rects); }
  // Whether the panel has a region of more than one rectangle.
  bool Shaped() const {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(reinterpret_cast<HWND>(panel_->Handle()), region);
    DeleteObject(region);
    return kind == COMPLEXREGION;
  }
  TColor PixelAt(int x, int y) const {
    HDC dc = GetDC(reinterpret_cast<HWND>(panel_->Handle()));
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    const TColor c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(reinterpret_cast<HWND>(panel_->Handle()), dc);
    return c;
  }

 private:
  HWND top_ = nullptr;
  std::unique_ptr<TPanelWindow> panel_;
  Control control_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
  };
  return ms(kernel) + ms(user);
}

// The bottom-left pixel is in the key colour: a transparent frame shows the
// background there, an opaque one the colour itself.
bool ShowsKeyRight(Stage<TAnimatedGif>& stage, int height, bool transparent) {
  const gifwriter::Rgb key = Colors()[0];
  const TColor expected = transparent ? kBackground : RGBColor(key.r, key.g, key.b);
  return stage.PixelAt(0, height - 1) == expected;
}

void PaintPerTick(int width, int height, double budget_ms) {
  // Delays of 10 s: the real timer stays quiet while ticks are called.
  const Bytes opaque = Animation(width, height, false, 1000);
  const Bytes transparent = Animation(width, height, true, 1000);
  Stage<TAnimatedGif> stage(width, height);
  std::vector<double> times[2];
  bool right[2] = {true, true};
  // Rounds of each kind in turn, so that both see the same machine.
  for (int round = 0; round < 5; ++round)
    for (int kind = 0; kind < 2; ++kind) {
      stage.Show(kind == 0 ? opaque : transparent);
      stage.Tick();  // warm
      const double end = Now() + budget_ms / 10;
      do {
        const double start = Now();
        stage.Tick();
        times[kind].push_back(Now() - start);
      } while (Now() < end || times[kind].size() < static_cast<size_t>(5 * (round + 1)));
      right[kind] = right[kind] && ShowsKeyRight(stage, height, kind == 1);
    }
  const double o = Median(times[0]), t = Median(times[1]);
  std::printf("%dx%d %.3f %.3f %.2f", width, height, o, t, t / o);
  if (!right[0] || !right[1]) std::printf("  (the key pixel was not painted as expected)");
  std::printf("\n");
  std::fflush(stdout);
}

// A host's loop until end (Now's clock): it waits for messages, then
// dispatches every one, calling after_each after each.
template <class F>
void PumpUntil(double end, F&& after_each) {
  for (double now = Now(); now < end; now = Now()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now) + 1, QS_ALLINPUT);
    MSG msg;
    // A loop that never finds the queue empty (ticks slower than their
    // timer) still ends on time.
    while (Now() < end && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      after_each();
    }
  }
}

// The host's loop until end, calling shown(frame) each time the control
// shows another frame.
template <class Control, class F>
void RunLoopUntil(double end, const Control& control, F&& shown) {
  int frame = control.FrameIndex();
  PumpUntil(end, [&] {
    if (control.FrameIndex() != frame) {
      frame = control.FrameIndex();
      shown(frame);
    }
  });
}

template <class Control = TAnimatedGif>
void TickDelivery(bool transparent, double seconds) {
  const int size = 1000, delay_ms = 20;
  Stage<Control> stage(size, size);
  stage.Show(Animation(size, size, transparent, delay_ms / 10));
  Control& control = stage.Shown();
  const char* kind = std::is_same_v<Control, TBrowserGif> ? "browser " : "";
  int ticks = 0;
  double first_tick = 0, last_tick = 0;
  const double cpu_start = ProcessCpuMs();
  const double start = Now();
  RunLoopUntil(start + seconds * 1000, control, [&](int) {
    last_tick = Now();
    if (ticks++ == 0) first_tick = last_tick;
  });
  const double stop = Now(), elapsed = stop - start, cpu = ProcessCpuMs() - cpu_start;
  // The ticks due while the loop ran: every delay_ms from the load on.
  const int due = static_cast<int>((stop - stage.Loaded) / delay_ms) - static_cast<int>((start - stage.Loaded) / delay_ms);
  std::printf(
      "ticks %dx%d %s%s %d ms: %d of %d due (%.1f%%), %.2f ms apart on average, cpu %.0f%% of a core, %.2f ms cpu a "
      "tick\n",
      size, size, kind, transparent ? "transparent" : "opaque", delay_ms, ticks, due, 100.0 * ticks / due,
      ticks > 1 ? (last_tick - first_tick) / (ticks - 1) : 0.0, 100.0 * cpu / elapsed, ticks ? cpu / ticks : 0.0);
  std::fflush(stdout);
}

// Delays that vary keep their sum: frames of 20 and 30 ms in turn, for
// SECONDS, against the 50 ms each pair is due.
void VaryingDelays(double seconds) {
  const int size = 100;
  Stage<TAnimatedGif> stage(size, size);
  stage.Show(Animation(size, size, false, 2, 3));
  TAnimatedGif& control = stage.Shown();
  int ticks = 0;
  double first_tick = 0, last_tick = 0;
  // Whole pairs only: from a tick showing frame 0 to the last one.
  RunLoopUntil(Now() + seconds * 1000, control, [&](int frame) {
    if (frame != 0) return;
    last_tick = Now();
    if (ticks++ == 0) first_tick = last_tick;
  });
  const int pairs = ticks - 1;
  const double mean = pairs > 0 ? (last_tick - first_tick) / pairs : 0.0;
  std::printf("delays 20/30 ms in turn: %d pairs, %.2f ms a pair against 50 due (%+.2f%%)\n", pairs, mean,
              pairs > 0 ? 100.0 * (mean - 50.0) / 50.0 : 0.0);
  std::fflush(stdout);
}

// One round of ticks of the file on the stage: a tenth of the budget, and
// at least 5 ticks a round so far; whether each tick showed the other frame
// joins moved. With host_loop, the messages a tick left (the repaints it
// asked for) are dispatched before the next, untimed, as a host's message
// loop does: it delivers WM_PAINT before the next WM_TIMER.
template <class Control>
void TimeTicks(Stage<Control>& stage, const Bytes& file, std::vector<double>& into, int round, double budget_ms,
               bool& moved, bool host_loop = false) {
  stage.Show(file);
  stage.Tick();  // warm
  const double end = Now() + budget_ms / 10;
  do {
    if (host_loop) Application().ProcessMessages();
    const int before = stage.Shown().FrameIndex();
    const double start = Now();
    stage.Tick();
    into.push_back(Now() - start);
    moved = moved && stage.Shown().FrameIndex() != before;
  } while (Now() < end || into.size() < static_cast<size_t>(5 * (round + 1)));
}

// The browser-rule control's tick (next frame composited into its canvas,
// the changed part transferred as 32-bit pixels) against the control's, for
// the same opaque file in turn: "SIZE control_ms browser_ms ratio", medians,
// ratio = browser / control.
void BrowserPerTick(int width, int height, double budget_ms) {
  const Bytes opaque = Animation(width, height, false, 1000);
  Stage<TAnimatedGif> control(width, height);
  Stage<TBrowserGif> browser(width, height);
  std::vector<double> times[2];
  bool every_tick_moved = true;  // each tick showed the other frame
  for (int round = 0; round < 5; ++round) {
    TimeTicks(control, opaque, times[0], round, budget_ms, every_tick_moved);
    TimeTicks(browser, opaque, times[1], round, budget_ms, every_tick_moved);
  }
  // Both show the file's own colour at the bottom-left corner.
  const gifwriter::Rgb key = Colors()[0];
  const bool right = browser.PixelAt(0, height - 1) == RGBColor(key.r, key.g, key.b);
  const double c = Median(times[0]), b = Median(times[1]);
  std::printf("%dx%d %.3f %.3f %.2f%s%s\n", width, height, c, b, b / c,
              right ? "" : "  (the browser-rule control's corner was not painted as expected)",
              every_tick_moved ? "" : "  (a tick did not move to the next frame)");
  std::fflush(stdout);
}

// RGNDATA of rectangles, for ExtCreateRegion.
std::vector<uint8_t> RegionData(const std::vector<TRect>& rects) {
  std::vector<uint8_t> bytes(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return bytes;
}

LRESULT CALLBACK PiecesProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(window, message, wparam, lparam);
}

// What the system's parts of handing a window its region cost, for the two
// shapes in turn, on a bare child window of a top-level one: making the
// region at once (ExtCreateRegion of all rectangles), by a chain of
// CombineRgn (a CreateRectRgn a rectangle), GetWindowRgn, SetWindowRgn
// itself (without and with redraw), and the window's first paint after a
// new region (its device context's visible region made again) against a
// paint with the region unchanged, all of the window, SetDIBitsToDevice.
void RegionPieces(const std::vector<TRect> (&rects)[2], int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PiecesProcedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "GifstagePaintBenchPieces";
  RegisterClassA(&wc);  // fails harmlessly once registered
  HWND top = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                             wc.hInstance, nullptr);
  HWND child = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height,
                               top, nullptr, wc.hInstance, nullptr);
  Application().ProcessMessages();
  const std::vector<uint8_t> data[2] = {RegionData(rects[0]), RegionData(rects[1])};
  auto at_once = [&](int k) {
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data[k].size()), reinterpret_cast<const RGNDATA*>(data[k].data()));
  };
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0x203040);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  HDC dc = GetDC(child);
  auto paint = [&] {
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels.data(), reinterpret_cast<const BITMAPINFO*>(&header),
                      DIB_RGB_COLORS);
    GdiFlush();
  };
  enum { kAtOnce, kChain, kGet, kSet, kSetRedraw, kFirstPaint, kPaint, kPieces };
  std::vector<double> t[kPieces];
  for (int i = 0; i < 20; ++i) {
    const int k = i % 2;
    double start = Now();
    HRGN region = at_once(k);
    t[kAtOnce].push_back(Now() - start);
    DeleteObject(region);
    start = Now();
    region = CreateRectRgn(0, 0, 0, 0);
    for (const TRect& r : rects[k]) {
      HRGN one = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
      CombineRgn(region, region, one, RGN_OR);
      DeleteObject(one);
    }
    t[kChain].push_back(Now() - start);
    start = Now();
    SetWindowRgn(child, region, FALSE);  // the system's from here
    t[kSet].push_back(Now() - start);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    start = Now();
    GetWindowRgn(child, got);
    t[kGet].push_back(Now() - start);
    DeleteObject(got);
    start = Now();
    paint();
    t[kFirstPaint].push_back(Now() - start);
    start = Now();
    paint();
    t[kPaint].push_back(Now() - start);
    region = at_once(1 - k);
    start = Now();
    SetWindowRgn(child, region, TRUE);
    t[kSetRedraw].push_back(Now() - start);
    ValidateRect(child, nullptr);
    ValidateRect(top, nullptr);
  }
  ReleaseDC(child, dc);
  DestroyWindow(top);
  std::printf(
      "  %zu/%zu rectangles: ExtCreateRegion %.3f, CombineRgn chain %.3f, GetWindowRgn %.3f, SetWindowRgn %.3f (redraw "
      "%.3f), first paint after %.3f, paint %.3f\n",
      rects[0].size(), rects[1].size(), Median(t[kAtOnce]), Median(t[kChain]), Median(t[kGet]), Median(t[kSet]),
      Median(t[kSetRedraw]), Median(t[kFirstPaint]), Median(t[kPaint]));
}

// The browser-rule control's tick for a file with transparent pixels (a
// quarter of them, in bands, changing each frame) over a colour and with
// colour 0, where each tick also shapes the window to the canvas: the same
// file in turn, one stage at a time, so that neither covers the other:
// "SIZE colour_ms colour0_ms colour0/colour", medians.
void TransparentPerTick(const char* name, const Bytes& file, int width, int height, double budget_ms) {
  // Over a colour, with colour 0; then both again with the host's loop
  // between ticks.
  std::vector<double> times[4];
  bool every_tick_moved = true, shaped = true;
  for (int round = 0; round < 5; ++round)
    for (int kind = 0; kind < 4; ++kind) {
      Stage<TBrowserGif> stage(width, height);
      if (kind % 2 == 1) stage.Shown().SetTransparent();
      TimeTicks(stage, file, times[kind], round, budget_ms / 2, every_tick_moved, kind >= 2);
      if (kind % 2 == 1) shaped = shaped && stage.Shaped();
    }
  // Of the colour-0 tick: reading the shape of the canvas (the frame's rows
  // read again, its rectangles made) and handing the window its region
  // (the region made, SetWindowRgn, what it uncovered invalidated), for the
  // two frames in turn, back to back and with the host's loop between.
  std::vector<double> reading, handing, handing_after_loop;
  std::vector<TRect> rects[2];
  {
    Stage<TBrowserGif> stage(width, height);
    stage.Shown().SetTransparent();
    stage.Show(file);
    std::vector<uint32_t> canvases[2];
    for (int k = 0; k < 2; ++k) {
      stage.Shown().ShowFrame(k);
      canvases[k] = stage.Shown().Screen();
    }
    TBrowserShape shape;
    shape.Reset(width, height);
    for (int i = 0; i < 20; ++i) {
      const double start = Now();
      shape.Update(canvases[i % 2].data(), 0, height);
      const std::vector<TRect>& made = shape.Rects(0, 0);
      reading.push_back(Now() - start);
      rects[i % 2] = made;
    }
    for (int i = 0; i < 40; ++i) {
      if (i >= 20) Application().ProcessMessages();
      const double start = Now();
      stage.SetRegion(rects[i % 2]);
      GdiFlush();
      (i < 20 ? handing : handing_after_loop).push_back(Now() - start);
    }
  }
  const double c = Median(times[0]), t = Median(times[1]), lc = Median(times[2]), lt = Median(times[3]);
  std::printf("%s %dx%d %.3f %.3f %.2f  host loop: %.3f %.3f %.2f  (of it: shape read %.3f, region handed %.3f, "
              "after the host's loop %.3f)%s%s\n",
              name, width, height, c, t, t / c, lc, lt, lt / lc, Median(reading), Median(handing),
              Median(handing_after_loop),
              shaped ? "" : "  (the colour-0 panel had no region)",
              every_tick_moved ? "" : "  (a tick did not move to the next frame)");
  RegionPieces(rects, width, height);
  std::fflush(stdout);
}

// Windows by kind: the platform's classes, and all.
struct WindowCount {
  int All = 0, Timers = 0, Forms = 0, Panels = 0;
};

BOOL CALLBACK CountWindowKind(HWND window, LPARAM into) {
  auto& count = *reinterpret_cast<WindowCount*>(into);
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  // The system's own input-method window, one a thread with windows, is
  // nobody's animation.
  if (std::strcmp(name, "IME") == 0) return TRUE;
  ++count.All;
  if (std::strcmp(name, "GifstageUtilityWindow") == 0) ++count.Timers;
  if (std::strcmp(name, "GifstageHostingForm") == 0) ++count.Forms;
  if (std::strcmp(name, "GifstagePanel") == 0) ++count.Panels;
  return TRUE;
}

WindowCount TopLevelWindows() {
  WindowCount count;
  EnumThreadWindows(GetCurrentThreadId(), CountWindowKind, reinterpret_cast<LPARAM>(&count));
  return count;
}

WindowCount ChildWindows(HWND parent) {
  WindowCount count;
  EnumChildWindows(parent, CountWindowKind, reinterpret_cast<LPARAM>(&count));
  return count;
}

// What an animation takes in the browser-rule control: its frames as the
// decoder holds them (indices) and its one canvas, against a picture a
// frame (over a colour, and for each FILE with colour 0 too, whose canvas
// column holds the room its shape may take); then what the process holds for
// it once the load has returned (committed private memory, the file given in
// memory not counted) and its windows: "NAME frames WxH frames_KiB
// canvas_KiB per_frame_pictures_KiB process_KiB windows".
void BrowserMemory(const std::string& name, const Bytes& file, bool transparent = false) {
  const size_t private_before = PrivateBytes();
  const int windows_before = TopLevelWindows().Timers;
  TBrowserGif control;
  if (transparent) control.SetTransparent();
  try {
    control.LoadGifFromMemory(name, file.data(), file.size());
  } catch (const std::exception& e) {
    std::printf("%s: %s\n", name.c_str(), e.what());
    return;
  }
  const size_t frames = control.Decoder().BudgetUsed(), canvas = control.BytesUsed() - frames;
  const double pictures = 4.0 * control.ScreenWidth() * control.ScreenHeight() * control.FrameCount();
  const double process = (static_cast<double>(PrivateBytes()) - static_cast<double>(private_before)) / 1024.0;
  std::printf("%s%s %d %dx%d %.0f %.0f %.0f %.0f %d\n", name.c_str(), transparent ? " (colour 0)" : "",
              control.FrameCount(), control.ScreenWidth(),
              control.ScreenHeight(), frames / 1024.0, canvas / 1024.0, pictures / 1024.0, process,
              TopLevelWindows().Timers - windows_before);
  std::fflush(stdout);
}

// Many frames of a large screen, each a small part of it.
Bytes ManySmallFrames(int side, int frames) {
  GifBuilder gif;
  gif.Header().Screen(static_cast<uint16_t>(side), static_cast<uint16_t>(side), 3, 0, Colors()).Looping(0);
  const int part = side / 8;
  for (int f = 0; f < frames; ++f) {
    std::vector<uint8_t> p(static_cast<size_t>(part) * static_cast<size_t>(part), static_cast<uint8_t>(1 + f % 15));
    gif.GraphicControl(f % 3 == 2 ? 3 << 2 : 1 << 2, 5)
        .Descriptor(static_cast<uint16_t>(f * 37 % (side - part)), static_cast<uint16_t>(f * 53 % (side - part)),
                    static_cast<uint16_t>(part), static_cast<uint16_t>(part))
        .ImageData(4, gifwriter::LzwEncodeFast(p.data(), p.size(), 4));
  }
  return gif.Trailer().bytes();
}


// What the Wine server and the X server spend is not the process's: under
// Wine, the Unix side's /proc shows through the Z: drive, where their CPU
// time can be read. A Unix file's whole text, "" when it cannot be read.
std::string UnixFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

// The Unix process whose command line and environment hold the texts
// given (NULs between their words), 0 when none does or /proc is not seen.
int UnixProcess(const std::string& in_command, const std::string& in_environment) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA("Z:\\proc\\*", &entry);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int found = 0;
  do {
    const std::string name = entry.cFileName;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string folder = "Z:\\proc\\" + name + "\\";
    if (UnixFile(folder + "cmdline").find(in_command) == std::string::npos) continue;
    if (!in_environment.empty() && UnixFile(folder + "environ").find(in_environment) == std::string::npos) continue;
    found = std::atoi(name.c_str());
  } while (found == 0 && FindNextFileA(search, &entry));
  FindClose(search);
  return found;
}

// A Unix process's CPU time so far, user and system, ms; -1 unknown.
double UnixCpuMs(int pid) {
  if (pid <= 0) return -1;
  const std::string stat = UnixFile("Z:\\proc\\" + std::to_string(pid) + "\\stat");
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  // After the name: the state (field 3), ... utime (14), stime (15), in
  // ticks of 1/100 s (USER_HZ, which Linux keeps at 100 for user space).
  std::vector<std::string> fields;
  size_t at = name_end + 2;
  while (at < stat.size() && fields.size() < 13) {
    const size_t space = stat.find(' ', at);
    fields.push_back(stat.substr(at, space - at));
    if (space == std::string::npos) break;
    at = space + 1;
  }
  if (fields.size() < 13) return -1;
  return 10.0 * (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str()));
}

// This prefix's Wine server, and the X server of this display (Xvfb).
struct Servers {
  int Wine = 0, X = 0;
  static Servers Find() {
    Servers s;
    char value[1024] = {};
    if (GetEnvironmentVariableA("WINEPREFIX", value, sizeof value) > 0)
      s.Wine = UnixProcess("wineserver", std::string("WINEPREFIX=") + value + '\0');
    if (GetEnvironmentVariableA("DISPLAY", value, sizeof value) > 0) s.X = UnixProcess(std::string("Xvfb") + '\0' + value + '\0', "");
    return s;
  }
};

// Many ShowGif animations at once, each as the exported function makes it
// (GifSlots.Show: its own form, panel and timer window) and attached to the
// host's window, against one alone, in a host's loop: whether the timers of
// many windows still deliver every frame, and what a shown frame costs.

// The callback the host's last registration named.
int last_registered_callback = -1;

// The host's window: it takes every registration, as a host that shows
// the object does, and keeps the callback named for the attach.
LRESULT CALLBACK ManyHostProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == UCDM_REGISTEROBJECT) {
    last_registered_callback = GifSlots.CallbackOfRecord(reinterpret_cast<const TRegistrationRecord*>(lparam));
    return 1;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(window, message, wparam, lparam);
}

// The file of the many animations, and their rows on the host's window.
constexpr int kManyWidth = 320, kManyHeight = 240, kManyDelay = 20, kManyColumns = 8;

struct ManyRun {
  int Count = 0, Shown = 0, Due = 0, OnScreen = 0;
  double CpuMs = 0, ElapsedMs = 0;
  double WineServerMs = -1, XServerMs = -1;  // -1: not seen
  WindowCount Children, TopLevel;  // the host's, and the thread's top-level ones but the host
};

// The host's loop for seconds, calling after_each after each message, and
// what it cost: the process's CPU and the servers', its length, and the
// ticks due at kManyDelay ms on each clock started at a time of started.
template <class F>
void MeasureLoop(ManyRun& run, double seconds, const Servers& servers, const std::vector<double>& started,
                 F&& after_each) {
  const double wine_start = UnixCpuMs(servers.Wine), x_start = UnixCpuMs(servers.X);
  const double cpu_start = ProcessCpuMs(), start = Now();
  PumpUntil(start + seconds * 1000, after_each);
  const double stop = Now();
  run.CpuMs = ProcessCpuMs() - cpu_start;
  run.ElapsedMs = stop - start;
  if (wine_start >= 0) run.WineServerMs = UnixCpuMs(servers.Wine) - wine_start;
  if (x_start >= 0) run.XServerMs = UnixCpuMs(servers.X) - x_start;
  for (double t : started)
    run.Due += static_cast<int>((stop - t) / kManyDelay) - static_cast<int>((start - t) / kManyDelay);
}

// count animations of the file (kManyWidth x kManyHeight, kManyDelay ms a
// frame) in rows of eight on one host window, for seconds: the frames
// advanced (each tick of a two-frame file shows the other one) against
// those due on each animation's clock since its load.
ManyRun ManyAnimations(int count, const std::string& path, double seconds, const Servers& servers) {
  ManyRun run;
  run.Count = count;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ManyHostProcedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "GifstagePaintBenchHost";
  RegisterClassA(&wc);  // fails harmlessly once registered
  const int columns = std::min(count, kManyColumns), rows = (count + kManyColumns - 1) / kManyColumns;
  const WindowCount top_before = TopLevelWindows();
  HWND host = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, columns * kManyWidth,
                              rows * kManyHeight, nullptr, nullptr, wc.hInstance, nullptr);
  const uint32_t host_handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host));
  const int screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
  std::vector<int32_t> ids;
  std::vector<double> loaded;
  for (int i = 0; i < count; ++i) {
    const int left = i % kManyColumns * kManyWidth, top = i / kManyColumns * kManyHeight;
    last_registered_callback = -1;
    int32_t id = 0;
    try {
      id = GifSlots.Show(host_handle, path.c_str(), left, top, 9);
    } catch (const std::exception& e) {
      std::printf("many %d: animation %d not shown: %s\n", count, i + 1, e.what());
    }
    if (id == 0 || last_registered_callback < 0) break;
    loaded.push_back(Now());
    const TNotifyRecord attach{0, 0, 0, host_handle};
    GifSlots.Notify(last_registered_callback, &attach, ObjAttach);
    ids.push_back(id);
    if (left + kManyWidth <= screen_width && top + kManyHeight <= screen_height) ++run.OnScreen;
  }
  // The first paints.
  for (int i = 0; i < 10; ++i) {
    Application().ProcessMessages();
    Sleep(5);
  }
  run.Children = ChildWindows(host);
  run.TopLevel = TopLevelWindows();
  run.TopLevel.All -= top_before.All + 1;  // the host's own window
  run.TopLevel.Timers -= top_before.Timers;

  std::vector<TBrowserGif*> gifs;
  for (int32_t id : ids) gifs.push_back(&GifSlots.Find(id)->Gif());
  std::vector<int> frames;
  for (TBrowserGif* gif : gifs) frames.push_back(gif->FrameIndex());
  MeasureLoop(run, seconds, servers, loaded, [&] {
    for (size_t i = 0; i < gifs.size(); ++i)
      if (gifs[i]->FrameIndex() != frames[i]) {
        frames[i] = gifs[i]->FrameIndex();
        ++run.Shown;
      }
  });
  run.Count = static_cast<int>(ids.size());

  for (int32_t id : ids) GifSlots.Erase(id);
  GifSlots.DestroyAll();
  DestroyWindow(host);
  Application().ProcessMessages();
  return run;
}

// A server's CPU a shown tick, or that it was not seen.
std::string ServerShare(const char* name, double ms, int shown) {
  char text[96];
  if (ms < 0)
    std::snprintf(text, sizeof text, ", %s not seen", name);
  else
    std::snprintf(text, sizeof text, ", %s %.3f", name, shown ? ms / shown : 0.0);
  return text;
}

void PrintManyRun(const ManyRun& r) {
  std::printf(
      "many %d: %d of %d due ticks shown (%.1f%%); cpu ms a shown tick: the process %.3f (%.0f%% of a core)%s%s; "
      "windows: the host's %d (%d forms, %d panels), top-level %d (%d timer windows); wholly on the screen %d of "
      "%d\n",
      r.Count, r.Shown, r.Due, r.Due ? 100.0 * r.Shown / r.Due : 0.0, r.Shown ? r.CpuMs / r.Shown : 0.0,
      100.0 * r.CpuMs / r.ElapsedMs, ServerShare("wineserver", r.WineServerMs, r.Shown).c_str(),
      ServerShare("Xvfb", r.XServerMs, r.Shown).c_str(), r.Children.All, r.Children.Forms, r.Children.Panels,
      r.TopLevel.All, r.TopLevel.Timers, r.OnScreen, r.Count);
  std::fflush(stdout);
}

// The timers alone: count utility windows as the controls make them, each
// with its animation timer at kManyDelay ms and a handler that only counts
// the ticks, in the same loop for seconds: what the timers cost a tick
// without any frame shown. Shown counts the ticks delivered.
ManyRun TimersAlone(int count, double seconds, const Servers& servers) {
  ManyRun run;
  run.Count = count;
  std::vector<std::unique_ptr<TUtilityWindow>> windows;
  std::vector<double> started;
  for (int i = 0; i < count; ++i) {
    windows.push_back(AllocateUtilityWindow([&run](TMessage& m) {
      if (m.Msg == WM_TIMER) ++run.Shown;
    }));
    windows.back()->SetTimer(kAnimationTimerId, kManyDelay);
    started.push_back(Now());
  }
  run.TopLevel = TopLevelWindows();
  run.Shown = 0;
  MeasureLoop(run, seconds, servers, started, [] {});
  for (auto& w : windows) w->KillTimer(kAnimationTimerId);
  windows.clear();
  Application().ProcessMessages();
  return run;
}

void PrintTimersRun(const ManyRun& r) {
  std::printf("timers %d: %d of %d due ticks delivered (%.1f%%); cpu ms a tick: the process %.3f (%.0f%% of a core)%s%s\n",
              r.Count, r.Shown, r.Due, r.Due ? 100.0 * r.Shown / r.Due : 0.0, r.Shown ? r.CpuMs / r.Shown : 0.0,
              100.0 * r.CpuMs / r.ElapsedMs, ServerShare("wineserver", r.WineServerMs, r.Shown).c_str(),
              ServerShare("Xvfb", r.XServerMs, r.Shown).c_str());
  std::fflush(stdout);
}

// Per shown tick, ms: the process's CPU, and with the servers' (when
// both were seen) the whole.
struct TickCosts {
  double Process = 0, Whole = -1;
};

TickCosts CostsOf(const std::vector<ManyRun>& runs) {
  double shown = 0, process = 0, servers = 0;
  bool seen = true;
  for (const ManyRun& r : runs) {
    shown += r.Shown;
    process += r.CpuMs;
    seen = seen && r.WineServerMs >= 0 && r.XServerMs >= 0;
    servers += r.WineServerMs + r.XServerMs;
  }
  if (shown == 0) return {};
  return {process / shown, seen ? (process + servers) / shown : -1};
}

double ShownShare(const std::vector<ManyRun>& runs) {
  double shown = 0, due = 0;
  for (const ManyRun& r : runs) {
    shown += r.Shown;
    due += r.Due;
  }
  return due > 0 ? shown / due : 0.0;
}

// All the slots ShowGif has (64) at once against one, in turn, twice, the
// 64 for seconds and the one for four times as long, with the file written to the temporary folder: "many
// N: ..." per run, then the ratios, 64 over 1, of both rounds together.
void ManyAgainstOne(double seconds) {
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + "gifstage-paint-bench-320x240.gif";
  {
    const Bytes file = Animation(kManyWidth, kManyHeight, false, kManyDelay / 10);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  const Servers servers = Servers::Find();
  std::printf("# %d ShowGif animations at once against one, %dx%d at %d ms a frame, %.1f s a run (one alone: %.1f s) "
              "in a host's loop, in turn; the servers' CPU read from /proc (wineserver pid %d, Xvfb pid %d; 0: not "
              "found)\n",
              kGifSlots, kManyWidth, kManyHeight, kManyDelay, seconds, 4 * seconds, servers.Wine, servers.X);
  std::vector<ManyRun> one, many;
  for (int round = 0; round < 2; ++round) {
    // The one animation runs four times as long: CPU times here come in
    // steps of 10 ms, which its fewer ticks would see coarsely.
    one.push_back(ManyAnimations(1, path, 4 * seconds, servers));
    PrintManyRun(one.back());
    many.push_back(ManyAnimations(kGifSlots, path, seconds, servers));
    PrintManyRun(many.back());
  }
  // The same for the timers alone, and what a tick of theirs costs
  // against a shown tick of the animations.
  std::vector<ManyRun> timers_one, timers_many;
  for (int round = 0; round < 2; ++round) {
    timers_one.push_back(TimersAlone(1, 4 * seconds, servers));
    PrintTimersRun(timers_one.back());
    timers_many.push_back(TimersAlone(kGifSlots, seconds, servers));
    PrintTimersRun(timers_many.back());
  }
  const TickCosts a = CostsOf(one), b = CostsOf(many), ta = CostsOf(timers_one), tb = CostsOf(timers_many);
  auto ratio = [](double x, double y) { return x > 0 && y > 0 ? x / y : 0.0; };
  std::printf("many %d against %d, both rounds: due ticks shown %.3f; cpu a shown tick: the process %.2f", many[0].Count,
              one[0].Count, ratio(ShownShare(many), ShownShare(one)), ratio(b.Process, a.Process));
  if (a.Whole > 0 && b.Whole > 0) std::printf(", with the Wine and X servers %.2f", b.Whole / a.Whole);
  std::printf("\ntimers %d against %d: due ticks delivered %.3f; cpu a tick: the process %.2f", kGifSlots, 1,
              ratio(ShownShare(timers_many), ShownShare(timers_one)), ratio(tb.Process, ta.Process));
  if (ta.Whole > 0 && tb.Whole > 0) std::printf(", with the servers %.2f", tb.Whole / ta.Whole);
  std::printf("\na timer's tick alone against an animation's shown tick: the process %.2f (1 timer), %.2f (%d)",
              ratio(ta.Process, a.Process), ratio(tb.Process, b.Process), kGifSlots);
  if (a.Whole > 0 && ta.Whole > 0 && b.Whole > 0 && tb.Whole > 0)
    std::printf("; with the servers %.2f (1), %.2f (%d)", ta.Whole / a.Whole, tb.Whole / b.Whole, kGifSlots);
  std::printf("\n");
  std::fflush(stdout);
  DeleteFileA(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // --many: the many animations alone.
  const bool many_only = argc > 1 && std::strcmp(argv[1], "--many") == 0;
  if (many_only) {
    --argc;
    ++argv;
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  if (many_only) {
    ManyAgainstOne(seconds);
    return 0;
  }
  std::printf("# the browser-rule control (ShowGif's) against the control, the same opaque file in turn, medians\n");
  std::printf("# size control_ms browser_ms browser/control\n");
  for (const auto& [w, h] : {std::pair{100, 100}, std::pair{640, 480}, std::pair{1000, 1000}})
    BrowserPerTick(w, h, 1000.0 * seconds / 5);
  std::printf(
      "# the browser-rule control's tick, a file with transparent pixels, over a colour and with colour 0, in "
      "turn, medians\n");
  std::printf(
      "# file size colour_ms colour0_ms colour0/colour, ticks back to back, then with the host's loop between ticks; "
      "then of the system's parts of a new region, ms: its making, asking for it, handing it over, the paint after\n");
  for (const auto& [w, h] : {std::pair{100, 100}, std::pair{640, 480}, std::pair{1000, 1000}})
    TransparentPerTick("bands", Animation(w, h, true, 1000), w, h, 1000.0 * seconds / 5);
  for (const auto& [w, h] : {std::pair{100, 100}, std::pair{640, 480}, std::pair{1000, 1000}})
    TransparentPerTick("sticker", Sticker(w, h, 1000), w, h, 1000.0 * seconds / 5);
  std::printf(
      "# the browser-rule control's memory: name frames screen frames_KiB canvas_KiB a_picture_a_frame_KiB "
      "process_KiB windows\n");
  BrowserMemory("two-1000x1000", Animation(1000, 1000, false, 10));
  BrowserMemory("many-small-2000x2000", ManySmallFrames(2000, 300));
  for (int i = 2; i < argc; ++i) {
    try {
      const Bytes file = ReadWholeFile(argv[i]);
      BrowserMemory(argv[i], file);
      BrowserMemory(argv[i], file, true);
    } catch (const std::exception& e) {
      std::printf("%s: %s\n", argv[i], e.what());
    }
  }
  std::printf("# i686, Win32 backend: the control's tick (next frame, timer, paint) and GdiFlush, medians\n");
  std::printf("# size opaque_ms transparent_ms transparent/opaque\n");
  for (const auto& [w, h] : {std::pair{100, 100}, std::pair{640, 480}, std::pair{1000, 1000}})
    PaintPerTick(w, h, 1000.0 * seconds / 5);
  TickDelivery(true, seconds);
  TickDelivery(false, seconds);
  TickDelivery<TBrowserGif>(false, seconds);
  VaryingDelays(2 * seconds);
  ManyAgainstOne(seconds);
  return 0;
}
