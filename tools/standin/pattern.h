// The pattern the stand-in paints its presentation window with (command
// "pattern"): diagonal bands of four colours, in which a backdrop taken from
// the wrong place, or shifted by a pixel, shows. Shared with the tests that
// compute what a transparent animation shows over it.
#pragma once

#include <cstdint>

namespace standin {

// The pattern's pixel at x, y of the window's client area, 0x00RRGGBB.
inline uint32_t PatternPixel(int x, int y) {
  static constexpr uint32_t kBands[4] = {0xC03020, 0x20A040, 0x3050D0, 0xF0E0A0};
  return kBands[(x / 3 + y / 2) % 4];
}

}  // namespace standin
