// What the prep fuzzer does with one input, shared with the test that
// replays every kept find: the tools' path for a downloaded file. The
// reference view reads it, every screen is composited, gifprep rewrites it,
// and the control loads and plays what gifprep wrote.
#pragma once

#include <cstddef>
#include <cstdint>

// Input: a GIF file whose logical screen is taken modulo 64 in each
// direction (frames may still be declared far larger: the clipping is
// among what is fuzzed). Aborts when the reference view goes past its
// budget, when gifprep writes a file the control refuses or loads with
// another number of frames, or when what gifprep wrote does not show as the
// browser shows its input (pixel for pixel, but for the frames it says it
// quantised).
void PlayPrepInput(const uint8_t* data, size_t size);
