// The classic control's animation timer: each WM_TIMER on its utility
// window shows the next frame and sets the timer to what remains of that
// frame's own delay, counted from when the frame was due.
#include "gif/classic/animated_gif.h"
#include "gif/format/gif_image.h"
#include "gif/frame_clock.h"
#include "platform/application.h"

namespace {
// Set while a tick of any classic control runs; a tick of any of them
// arriving meanwhile is dropped. The guard is the module's, not the
// control's: the classic family hosts one animation at a time, and another
// control's tick that a running tick lets in is dropped with its own (the
// timer tests hold it). The browser family's animations tick each on their
// own.
bool g_timer_busy = false;
}  // namespace

void TAnimatedGif::SetTimerInterval(int interval) { SetAnimationTimer(TimerWindow_.get(), TimerInterval_, interval); }

void TAnimatedGif::TimerWndProc(TMessage& message) {
  HandleTimerMessage(*TimerWindow_, message, &g_timer_busy, [this] { Tick(); }, [this] { SetTimerInterval(0); });
}

void TAnimatedGif::StartFrameClock(int delay) {
  FrameDue_ = TickCount();
  FrameDelay_ = delay;
}

void TAnimatedGif::Tick() {
  const uint32_t now = TickCount();
  if (++FrameIndex_ == FrameCount()) FrameIndex_ = 0;
  // The interval is set before painting.
  if (FrameIndex_ == 0 && !Looping()) {
    SetTimerInterval(0);
  } else {
    const int delay = GetFrame(FrameIndex_)->Delay;
    SetTimerInterval(NextFrameWait(now, FrameDue_, FrameDelay_, delay));
    FrameDelay_ = delay;
  }
  CurrentFrame_ = GetFrame(FrameIndex_);
  LoadFrameColors(*CurrentFrame_);
  if (Parent() != nullptr) Parent()->ValidateClient();
  Paint();
}
