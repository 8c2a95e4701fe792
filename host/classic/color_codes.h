// The colour codes of DisplayAnimatedGif: 1 to 16, the sixteen basic colours.
#pragma once

#include <cstdint>
#include <optional>

#include "base/colors.h"

struct ColorCode {
  const char* CatalogueLine;
  TColor Value;
};

inline constexpr ColorCode kColorCodes[16] = {
    {"1:  Black", 0x000000},   {"2:  Maroon", 0x000080}, {"3:  Green", 0x008000},
    {"4:  Olive", 0x008080},   {"5:  Navy", 0x800000},   {"6:  Purple", 0x800080},
    {"7:  Teal", 0x808000},    {"8:  Gray", 0x808080},   {"9:  Silver", 0xC0C0C0},
    {"10: Red", 0x0000FF},     {"11: Lime", 0x00FF00},   {"12: Yellow", 0x00FFFF},
    {"13: Blue", 0xFF0000},    {"14: Fuchsia", 0xFF00FF}, {"15: Aqua", 0xFFFF00},
    {"16: White", 0xFFFFFF},
};

// The colour of a code, compared as an unsigned number; none for other codes.
inline std::optional<TColor> ColorOfCode(uint32_t code) {
  if (code < 1 || code > 16) return std::nullopt;
  return kColorCodes[code - 1].Value;
}
