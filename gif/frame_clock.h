// What the animation timers of both families (classic, TAnimatedGif, and
// browser, TBrowserGif) share: the one timer of a control's utility window,
// that window's message handling, and the rule they keep on TickCount's
// clock: the frame shown next was due when the one before ran out, so a
// tick that arrives late (the window system delivers timers late under
// load) shortens its wait by as much, and varying delays keep their sum.
#pragma once

#include <cstdint>

#include "platform/application.h"
#include "platform/messages.h"

// The identifier of the animation timer on a control's utility window.
constexpr uintptr_t kAnimationTimerId = 1;

// Sets the utility window's animation timer to interval ms (0: none), where
// running holds the interval it runs at now and is updated. An unchanged
// interval leaves the running timer's period and phase alone, and needs no
// window (a control stops its timer once more as it goes).
inline void SetAnimationTimer(TUtilityWindow* window, int& running, int interval) {
  if (interval == running) return;
  if (running > 0) window->KillTimer(kAnimationTimerId);
  running = interval;
  if (interval > 0) window->SetTimer(kAnimationTimerId, static_cast<uint32_t>(interval));
}

// At a tick at now, the frame shown (due at due, for shown_ms) gives way to
// the next one, shown for next_ms: due becomes when that one was due, and
// the answer is the timer's interval until it runs out. A tick that arrives
// early counts from now; one later than the next frame's whole delay (a
// stall) starts afresh rather than race through the frames missed.
inline int NextFrameWait(uint32_t now, uint32_t& due, int shown_ms, int next_ms) {
  uint32_t next_due = due + static_cast<uint32_t>(shown_ms);
  if (static_cast<int32_t>(now - next_due) < 0) next_due = now;
  uint32_t late = now - next_due;
  if (late >= static_cast<uint32_t>(next_ms)) {
    next_due = now;
    late = 0;
  }
  due = next_due;
  return next_ms - static_cast<int>(late);
}

// A message to a control's timer window: any but WM_TIMER goes to the
// window's default handling; every WM_TIMER is a tick (tick()), whatever
// timer it names. A tick that fails stops the timer (stop()) before the
// failure is shown: the display runs a message loop, in which a timer still
// armed would tick into the same failure again. With busy, a tick that
// arrives while busy is set is dropped; busy is set while tick() runs and
// clear again before the failure is shown, so that ticks from inside the
// display count.
template <class Tick, class Stop>
void HandleTimerMessage(TUtilityWindow& window, TMessage& message, bool* busy, Tick tick, Stop stop) {
  if (message.Msg != WM_TIMER) {
    message.Result = window.DefaultHandling(message);
    return;
  }
  message.Result = 0;
  if (busy != nullptr) {
    if (*busy) return;
    *busy = true;
  }
  try {
    tick();
  } catch (...) {
    if (busy != nullptr) *busy = false;
    stop();
    HandleCurrentException();
    return;
  }
  if (busy != nullptr) *busy = false;
}
