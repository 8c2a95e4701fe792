// Colour values: 32-bit, low byte red, then green, then blue. Values with the
// high bit set name a system colour by its index in the low byte.
#pragma once

#include <cstdint>

using TColor = uint32_t;

// A palette entry as a logical palette holds it: red, green, blue, flags.
// GIF colour tables are read into these, to be loaded into a palette as
// they stand.
struct PaletteEntry {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Flags = 0;
};
static_assert(sizeof(PaletteEntry) == 4);

#ifndef PC_NOCOLLAPSE  // the system's own where its headers come first
constexpr uint8_t PC_NOCOLLAPSE = 4;
#endif

constexpr TColor clBtnFace = 0x8000000F;  // the button-face colour
constexpr uint32_t kSystemColorFlag = 0x80000000;

constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) |
         (static_cast<TColor>(blue) << 16);
}
constexpr uint8_t RedOf(TColor c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GreenOf(TColor c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueOf(TColor c) { return static_cast<uint8_t>(c >> 16); }

// 0xRRGGBB, red in the high byte, as PNG files, the reference view and the
// tools' reports hold a colour.
constexpr uint32_t PackedRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}
// A colour value (not a system colour) as 0xRRGGBB.
constexpr uint32_t PackedRgb(TColor c) { return PackedRgb(RedOf(c), GreenOf(c), BlueOf(c)); }
