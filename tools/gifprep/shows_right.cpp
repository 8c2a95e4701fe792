// Whether a file needs preparing at all: the control's pass against the
// browser's frames, as gifinfo --check compares them, reduced to yes or no.
#include <algorithm>

#include "platform/system_colors.h"
#include "tools/gifinfo/check_bounds.h"
#include "tools/gifprep/prep.h"
#include "tools/play/play.h"

namespace gifprep {
namespace {

// Over one colour: every step of one pass as a browser shows it, each frame
// for as long, and a browser's last frame reached.
bool AlikeOver(const std::string& file, const reference::Animation& a, TColor color) {
  // Within the bounds gifinfo --check keeps: a pass of screen-sized steps
  // beside the reference view, in the control's budget.
  if (!StepsWithinBudget(a) || !reference::WithinScreenWork(a.Frames.size() + 1, a.Width, a.Height)) return false;
  Play play({.Color = color});
  if (!play.Load(file)) return false;
  TAnimatedGif& control = play.Control();
  const int frames = static_cast<int>(a.Frames.size());
  if (control.FrameCount() != frames || frames == 0) return false;
  const uint32_t page = PackedRgb(ColorToRGB(color));
  reference::Compositor screens(a);
  bool alike = true;
  int steps = 0, reached = 0, last_frame = -1;
  int64_t last_time = 0;
  auto step = [&] {
    const int frame = control.FrameIndex();
    if (last_frame >= 0 && play.Elapsed() - last_time != a.Frames[static_cast<size_t>(last_frame)].ShownMs)
      alike = false;
    last_frame = frame;
    last_time = play.Elapsed();
    // Frame 0 again: the animation starts over (or rests there after one
    // pass, which no file can change).
    if (steps++ > 0 && frame == 0) return;
    if (frame >= frames) {
      alike = false;
      return;
    }
    reached = std::max(reached, frame + 1);
    const std::vector<uint32_t> want = reference::OverPage(screens.Show(static_cast<size_t>(frame)), page);
    const memory::Pixels& got = play.Image();
    if (got.Data.size() != want.size()) {
      alike = false;
      return;
    }
    for (size_t i = 0; i < want.size() && alike; ++i) alike = PackedRgb(got.Data[i]) == want[i];
  };
  // One pass as Play::OnePass plays it, given up at the first difference.
  play.Show();
  step();
  while (alike && steps <= frames && control.TimerInterval() > 0 && play.Tick()) {
    step();
    if (control.Looping() && control.FrameIndex() == 0) break;
  }
  // A timer stopped on the last frame, where a browser goes on.
  const bool stops_early = control.TimerInterval() == 0 && a.Passes != 1 && frames > 1;
  return alike && reached == frames && !stops_early;
}

}  // namespace

bool ShowsAsInABrowser(const std::string& file, const reference::Animation& animation, const Options& options) {
  if (options.PageRgb)
    return AlikeOver(file, animation,
                     RGBColor(static_cast<uint8_t>(*options.PageRgb >> 16), static_cast<uint8_t>(*options.PageRgb >> 8),
                              static_cast<uint8_t>(*options.PageRgb)));
  // Right over any colour the piece gives: over the button face and over a
  // colour no one would pick for a page, so that a picture's own colour
  // cannot stand in for the page.
  return AlikeOver(file, animation, clBtnFace) && AlikeOver(file, animation, RGBColor(0xFE, 0x01, 0xFD));
}

}  // namespace gifprep
