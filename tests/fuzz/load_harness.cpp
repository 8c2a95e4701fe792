#include "tests/fuzz/load_harness.h"

#include "tools/play/play.h"

void PlayFuzzInput(const uint8_t* data, size_t size) {
  // A panel with a size from the start, so that interlaced loads paint too.
  // A budget of 4 MiB: every path is reached with small buffers, and legal
  // files do not fill a gigabyte apiece.
  Play play({.Color = 0x00FF00, .PanelWidth = 96, .PanelHeight = 96, .PixelBudget = size_t{4} << 20});
  // A malformed file: what loaded before the error is painted all the same.
  play.LoadFromMemory(data, size, "fuzz.gif");
  play.Control().Invalidate();
  play.Show();
  for (int tick = 0; tick < 4 && play.Tick(); ++tick) {
  }
}
