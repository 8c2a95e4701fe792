// libFuzzer target: shows a file through the browser family's control and
// drives it (ticks, chosen frames, pause and resume, colour and backdrop).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/browser_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlayBrowserInput(data, size);
  return 0;
}
