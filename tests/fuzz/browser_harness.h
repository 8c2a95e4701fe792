// What the browser fuzzer does with one input, shared with the test that
// replays every kept find: the browser family's control (TBrowserGif) on the
// in-memory backend, as ShowGif shows a file.
#pragma once

#include <cstddef>
#include <cstdint>

// Input: a GIF file, loaded from memory (its logical screen taken modulo
// 256 each way, so that canvases stay small). Its last 8 bytes, read from
// the end, are also the steps done after the load, one a byte taken XOR the
// trailer (0x3B), so that a file as written plays: what (mod 7) and its
// argument (/ 7): up to 8 ticks on the clock (on time or late), ShowFrame of
// a frame (one before the first and one past the last too), pause, the
// clock run on for many ticks, resume, a new colour, a backdrop of about the
// screen's size (colour 0); then the file is loaded again. A load may raise
// only the errors of malformed or cut data and of memory, and leaves nothing
// when it does; after each step the control's answers must fit its state
// (at rest only on the last frame), the canvas keep the screen's size, the
// window show the canvas, and the canvas be the same when the frame shown is
// composited afresh. Aborts when one is not so.
void PlayBrowserInput(const uint8_t* data, size_t size);
