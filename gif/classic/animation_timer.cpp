// The animation timer: each WM_TIMER on the control's utility window shows
// the next frame and sets the timer to what remains of that frame's own
// delay, counted from when the frame was due.
#include "gif/classic/animated_gif.h"
#include "gif/format/gif_image.h"
#include "gif/frame_clock.h"
#include "platform/application.h"

namespace {
// Set while a tick of any control runs; a tick arriving meanwhile is dropped.
bool g_timer_busy = false;
}  // namespace

void TAnimatedGif::SetTimerInterval(int interval) { SetAnimationTimer(TimerWindow_.get(), TimerInterval_, interval); }

void TAnimatedGif::TimerWndProc(TMessage& message) {
  if (message.Msg != WM_TIMER) {
    message.Result = TimerWindow_->DefaultHandling(message);
    return;
  }
  // Every WM_TIMER is a tick, whatever timer it names.
  message.Result = 0;
  if (g_timer_busy) return;
  g_timer_busy = true;
  try {
    Tick();
  } catch (...) {
    g_timer_busy = false;
    // Stopped before the failure is shown: the display runs a message loop,
    // in which a timer still armed would tick into the same failure again.
    SetTimerInterval(0);
    HandleCurrentException();
    return;
  }
  g_timer_busy = false;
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
