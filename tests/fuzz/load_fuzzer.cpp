// libFuzzer target: loads a file from memory through the control, paints it
// and lets its animation tick, as the plug-in would show it.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/load_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlayFuzzInput(data, size);
  return 0;
}
