// What the load fuzzer does with one input, shared with the test that
// replays every kept find: load from memory, paint, let the animation tick.
#pragma once

#include <cstddef>
#include <cstdint>

void PlayFuzzInput(const uint8_t* data, size_t size);
