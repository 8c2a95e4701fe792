#include "tests/fuzz/browser_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "tools/play/browser_play.h"

namespace {

// A budget of 4 MiB for the frames and the canvas (which a first frame
// larger than the screen widens), as the load fuzzer gives the classic
// control.
constexpr size_t kFrameBudget = size_t{4} << 20;
constexpr int kSteps = 8;

[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "browser harness: %s %s\n", what, detail.c_str());
  std::abort();
}

// The background set last: a colour, or transparent.
struct Background {
  TColor Color = clBtnFace;
  bool Transparent = false;

  void Apply(TBrowserGif& control) const {
    if (Transparent)
      control.SetTransparent();
    else
      control.SetColor(Color);
  }
};

// Transparent, the panel is there exactly where the canvas is not clear,
// each pixel once; otherwise it is whole.
void CheckRegion(const memory::Panel& panel, const std::vector<uint32_t>& canvas, int width, int height,
                 bool transparent) {
  if (!transparent || !panel.Region()) {
    if (panel.Region()) Fail("a region on a window with a colour");
    return;
  }
  std::vector<uint8_t> covered(canvas.size(), 0);
  for (const TRect& r : *panel.Region()) {
    if (r.Left < 0 || r.Top < 0 || r.Right > width || r.Bottom > height) Fail("a region's rectangle off the canvas");
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (covered[static_cast<size_t>(y) * static_cast<size_t>(width) + x]++ != 0) Fail("a region's pixel twice");
  }
  for (size_t i = 0; i < canvas.size(); ++i)
    if ((covered[i] != 0) == TBrowserCompositor::IsClear(canvas[i])) Fail("the region is not the canvas's shape");
}

// A load that raises anything but the failures of malformed or cut data
// and of memory is a fault; a failed one must leave nothing. Data that end
// before a single block (no trailer either) fail with the list's error, as
// the classic control's load does.
bool Loads(TBrowserGif& control, const std::vector<uint8_t>& gif) {
  try {
    control.LoadGifFromMemory("fuzz.gif", gif.data(), gif.size());
    return true;
  } catch (const Exception& e) {
    if (e.Kind() != ErrorKind::Gif && e.Kind() != ErrorKind::StreamRead && e.Kind() != ErrorKind::ListIndex &&
        e.Kind() != ErrorKind::OutOfMemory)
      Fail("the load raised", e.Message());
  }
  if (control.FrameCount() != 0 || control.FrameIndex() != -1 || control.Playing() || control.ScreenWidth() != 0)
    Fail("a failed load left an animation behind");
  return false;
}

void CheckState(BrowserPlay& play, const Background& background, int width, int height) {
  TBrowserGif& control = play.Control();
  memory::System& system = memory::System::Instance();
  if (!system.ShownExceptions.empty()) Fail("playing raised", system.ShownExceptions.front());
  const std::vector<uint32_t>& canvas = control.Screen();
  if (control.ScreenWidth() != width || control.ScreenHeight() != height ||
      canvas.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    Fail("a canvas of another size");
  const int count = control.FrameCount(), shown = control.FrameIndex();
  if (count == 0 ? shown != -1 : shown < 0 || shown >= count) Fail("a frame index out of range");
  if (control.Playing() && (control.Paused() || count < 2)) Fail("playing while paused or with one frame");
  if (control.Passes() != 0 && control.Pass() >= control.Passes()) Fail("past the last pass");
  if (count > 0 && !control.Playing() && !control.Paused() && shown != count - 1) Fail("at rest before the last frame");
  if (shown < 0) return;

  // What each tick and frame painted at once must be what the canvas holds.
  system.ProcessMessages();
  const memory::Pixels& image = play.Image();
  if (image.Width != width || image.Height != height) Fail("a window of another size");
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (PackedRgb(image.At(x, y)) != (canvas[static_cast<size_t>(y) * static_cast<size_t>(width) + x] & 0xFFFFFFu))
        Fail("the window shows otherwise than the canvas");
  CheckRegion(play.Panel(), canvas, width, height, background.Transparent);

  // However the frame was reached, it shows as composited from frame 0.
  // The repaint that asks for is done now, so that what the next step
  // paints is seen alone.
  const std::vector<uint32_t> reached = canvas;
  background.Apply(control);
  if (control.FrameIndex() != shown || control.Screen() != reached)
    Fail("the frame shows otherwise when composited afresh");
  system.ProcessMessages();
}

}  // namespace

void PlayBrowserInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> gif(data, data + size);
  // Small screens keep each run quick (the canvas is the screen's); frames
  // may still be placed far past it. The budget has tests of its own.
  if (gif.size() >= 10) gif[7] = 0, gif[9] = 0;

  BrowserPlay play;
  TBrowserGif& control = play.Control();
  control.Decoder().SetPixelBudget(kFrameBudget);
  const bool loaded = Loads(control, gif);
  const int width = loaded ? control.ScreenWidth() : 0, height = loaded ? control.ScreenHeight() : 0;
  const int count = control.FrameCount();
  play.Show();
  Background background;
  CheckState(play, background, width, height);

  memory::System& system = memory::System::Instance();
  for (int i = 0; i < kSteps && static_cast<size_t>(i) < size; ++i) {
    // Taken against the trailer's byte, so that a file as written plays on.
    const int step = data[size - 1 - static_cast<size_t>(i)] ^ 0x3B;
    const int arg = step / 7;
    const bool playing = control.Playing(), paused = control.Paused();
    switch (step % 7) {
      case 0:
        // Ticks on time or up to 160 ms late, as on a busy machine.
        system.TickLatency = arg / 8 * 40;
        for (int tick = 0; tick < 8 - arg % 8 && play.Tick(); ++tick) {
        }
        break;
      case 1: {
        const int frame = arg % (count + 2) - 1;
        const bool there = frame >= 0 && frame < count;
        if (control.ShowFrame(frame) != there) Fail("ShowFrame's answer is not whether the frame is there");
        if (there && (control.FrameIndex() != frame || !control.Paused() || control.Playing()))
          Fail("ShowFrame did not pause on the frame");
        break;
      }
      case 2:
        if (control.Pause() != playing) Fail("Pause's answer is not whether it played");
        if (control.Playing() || control.Paused() != (playing || paused)) Fail("not paused after Pause");
        break;
      case 3:
        // 250 ms for each step of the argument: many ticks at once.
        system.AdvanceClock(int64_t{arg} * 250);
        break;
      case 4:
        if (control.Resume() != paused) Fail("Resume's answer is not whether it was paused");
        if (control.Paused() || (paused && control.Playing() != (count > 1))) Fail("not playing after Resume");
        break;
      case 5:
        background = arg % 2 == 0 ? Background{} : Background{.Color = static_cast<TColor>(arg) * 0x050301u};
        background.Apply(control);
        break;
      case 6:
        // Colour 0.
        background = Background{.Transparent = true};
        background.Apply(control);
        break;
      default: break;
    }
    CheckState(play, background, width, height);
  }

  // The same file again, over the background set last.
  if (loaded) {
    if (!Loads(control, gif) || control.FrameCount() != count) Fail("the file loads otherwise the second time");
    if (count > 0 && (control.FrameIndex() != 0 || control.Pass() != 0 || control.Playing() != (count > 1)))
      Fail("a load does not start at frame 0");
    CheckState(play, background, width, height);
  }
}
