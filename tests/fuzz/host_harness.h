// What the host fuzzer does with one input, shared with the test that
// replays every kept find: a sequence of host calls, decoded from the input,
// on the native host interface over the in-memory window system.
#pragma once

#include <cstddef>
#include <cstdint>

// Input: one byte n, then n bytes of steps, then the GIF file the displays
// show. A step is two bytes, what and its argument.
// What below 100 (mod 10): display the file, display a missing file, attach,
// notify with a code, erase, exists, run the message loop, let the clock run
// (argument x 4 ms), run the next step inside the next message processing
// (during a load, say), notify with no record.
// What 100 to 199, the browser family ((what - 100) mod 10): ShowGif in
// the presentation window (argument >= 128: in another host window), then,
// of an id chosen by the argument (below 192: one ShowGif answered; else one
// never answered), EraseGif, GifExists, PauseGif, ResumeGif, ShowGifFrame
// (a frame about the first or the last), GifFrame and GifFrameCount,
// MoveGif; the host's notification through the callback a registration
// named (argument >= 192: slot argument mod 64's), attach, erase, close or
// another code as ((what - 100) / 10) mod 4 says; the other host window
// destroyed (and a new one opened).
// A what of 200 or more is the host's own move ((what - 200) mod 3): refuse
// registrations (odd argument: accept again), destroy the presentation
// window, destroy the object window (each replaced by a new one).
// After each step, a display's 1 must speak of a live form, AnimatedGifExists'
// 1 of a live attached one; every id ShowGif answered must answer as its
// animation stands: GifExists 1 only while attached, GifFrame below a
// GifFrameCount above 0, and 0 to everything once it is gone; an erase by id
// leaves the id unknown. Afterwards everything is erased, the loop run and
// the library unloaded: no window may be left, nor with them a timer.
// Aborts when one is.
void PlayHostSequence(const uint8_t* data, size_t size);
