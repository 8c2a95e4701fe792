// libFuzzer target: a downloaded file through the tools: the reference view,
// gifprep, and the control playing what gifprep wrote.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/prep_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlayPrepInput(data, size);
  return 0;
}
