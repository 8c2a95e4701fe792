// libFuzzer target: the host interface driven by a sequence of host calls
// decoded from the input (see host_harness.h).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/host_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlayHostSequence(data, size);
  return 0;
}
