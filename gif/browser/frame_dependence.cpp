#include "gif/browser/frame_dependence.h"

namespace {

bool IsEmpty(const TFrameFootprint& f) { return f.Right <= f.Left || f.Bottom <= f.Top; }

// Whether a covers all of b, neither of them empty.
bool Contains(const TFrameFootprint& a, const TFrameFootprint& b) {
  return !IsEmpty(a) && !IsEmpty(b) && a.Left <= b.Left && a.Top <= b.Top && a.Right >= b.Right &&
         a.Bottom >= b.Bottom;
}

}  // namespace

bool TFrameDependence::IsCanvas(const TFrameFootprint& f) const {
  return f.Left == 0 && f.Top == 0 && f.Right == width_ && f.Bottom == height_;
}

bool TFrameDependence::Add(const TFrameFootprint& frame) {
  const size_t i = frames_.size();
  const auto add = [&](size_t required) {
    frames_.push_back({frame, required});
    last_kept_.push_back(!frame.RestoresPrevious ? i : i == 0 ? kNone : last_kept_[i - 1]);
    return required == kNone;
  };
  if (i == 0) return add(kNone);
  // Nothing below shows through a frame without a transparent index that
  // covers the canvas.
  if (!frame.HasTransparentIndex && IsCanvas(frame)) return add(kNone);
  // Frames that restore the previous screen leave the screen before them:
  // before the first frame, a clear one.
  const size_t previous = last_kept_[i - 1];
  if (previous == kNone) return add(kNone);
  // Cleared after it shows: nothing is left of a frame that covered the
  // canvas or was itself drawn on its own.
  const Entry& before = frames_[previous];
  if (before.Frame.ClearsToBackground && (IsCanvas(before.Frame) || before.Required == kNone)) return add(kNone);
  if (frame.HasTransparentIndex) return add(previous);
  // An opaque frame covers the earlier frames it contains: what it is drawn
  // over is the first of them, back along the chain, that it does not.
  size_t over = previous;
  for (int steps = 0; steps < kMostSteps && Contains(frame, frames_[over].Frame); ++steps) {
    if (frames_[over].Required == kNone) return add(kNone);
    over = frames_[over].Required;
  }
  return add(over);
}
