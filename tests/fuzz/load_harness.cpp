#include "tests/fuzz/load_harness.h"

#include "tools/play/play.h"

void PlayFuzzInput(const uint8_t* data, size_t size) {
  // A panel with a size from the start, so that interlaced loads paint too.
  Play play({.Color = 0x00FF00, .PanelWidth = 96, .PanelHeight = 96});
  // A malformed file: what loaded before the error is painted all the same.
  play.LoadFromMemory(data, size, "fuzz.gif");
  play.Control().Invalidate();
  play.Show();
  for (int tick = 0; tick < 4 && play.Tick(); ++tick) {
  }
}
