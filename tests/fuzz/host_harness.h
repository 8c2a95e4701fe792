// What the host fuzzer does with one input, shared with the test that
// replays every kept find: a sequence of host calls, decoded from the input,
// on the native host interface over the in-memory window system.
#pragma once

#include <cstddef>
#include <cstdint>

// Input: one byte n, then n bytes of steps, then the GIF file the displays
// show. A step is two bytes, what and its argument; what (mod 10): display
// the file, display a missing file, attach, notify with a code, erase,
// exists, run the message loop, let the clock run (argument x 4 ms), run the
// next step inside the next message processing (during a load, say), notify
// with no record. A what of 200 or more is the host's own move ((what - 200)
// mod 3): refuse registrations (odd argument: accept again), destroy the
// presentation window, destroy the object window (each replaced by a new one).
// After each step, a display's 1 must speak of a live form, and
// AnimatedGifExists' 1 of a live attached one. Afterwards everything is erased, the loop run and the library unloaded:
// no window may be left. Aborts when one is.
void PlayHostSequence(const uint8_t* data, size_t size);
