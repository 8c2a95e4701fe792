// The GIF blocks that the decoder keeps as they are written.
#pragma once

#include <cstdint>

// The logical screen descriptor, 7 bytes, little-endian:
//   0  2  ScreenWidth
//   2  2  ScreenHeight
//   4  1  ScreenFlags: bit 7 global colour table follows, bits 0-2 its size n
//                      (2^(n+1) entries)
//   5  1  BackgroundIndex: the index every frame buffer is filled with
//   6  1  AspectRatio (kept, not interpreted)
struct TScreenInfo {
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  uint8_t ScreenFlags = 0;
  uint8_t BackgroundIndex = 0;
  uint8_t AspectRatio = 0;
};

// The graphic control extension after its label, 5 bytes, little-endian:
//   0  1  BlockSize (must be 4)
//   1  1  ControlFlags: bit 0 transparency; disposal and user input unused
//   2  2  DelayTime, hundredths of a second
//   4  1  TransparentIndex (kept; painting finds its key colour itself)
struct TControlBlock {
  uint8_t BlockSize = 0;
  uint8_t ControlFlags = 0;
  uint16_t DelayTime = 0;
  uint8_t TransparentIndex = 0;
};
