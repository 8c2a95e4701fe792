// The flag bits of the GIF blocks, named once, by the block they belong to.
#pragma once

#include <cstdint>

// Logical screen descriptor, ScreenFlags.
constexpr uint8_t kScreenGlobalColorTable = 0x80;  // a global colour table follows
constexpr uint8_t kScreenColorTableSize = 0x07;    // n: 2^(n+1) entries

// Image descriptor, flags byte.
constexpr uint8_t kImageLocalColorTable = 0x80;  // a local colour table follows
constexpr uint8_t kImageInterlaced = 0x40;
constexpr uint8_t kImageColorTableSize = 0x07;  // n: 2^(n+1) entries

// Graphic control extension, ControlFlags.
constexpr uint8_t kControlTransparent = 0x01;  // the frame is drawn keyed
constexpr uint8_t kControlDisposal = 0x1C;     // bits 2-4: the disposal method

// The disposal method of a ControlFlags byte, 0 to 7.
constexpr uint8_t ControlDisposal(uint8_t flags) { return static_cast<uint8_t>((flags & kControlDisposal) >> 2); }

// Entries of a colour table of size field n.
constexpr uint16_t ColorTableEntries(uint8_t flags, uint8_t size_mask) {
  return static_cast<uint16_t>(1u << ((flags & size_mask) + 1));
}
