// The rule both controls' animation timers keep, on TickCount's clock: the
// frame shown next was due when the one before ran out, so a tick that
// arrives late (the window system delivers timers late under load)
// shortens its wait by as much, and varying delays keep their sum.
#pragma once

#include <cstdint>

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
