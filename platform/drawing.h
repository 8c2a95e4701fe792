// Drawing roles the control needs: palettes and surfaces.
// Each backend implements them (real GDI on Win32, RGB arrays in memory).
#pragma once

#include <cstdint>
#include <memory>

#include "base/colors.h"
#include "base/rect.h"
#include "platform/system_colors.h"

// BITMAPINFO in its palette-index form: a 40-byte BITMAPINFOHEADER followed
// by 256 16-bit indices into the palette selected into the target surface.
#pragma pack(push, 1)
struct TDibHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
  uint16_t bmiColors[256];
};
#pragma pack(pop)
static_assert(sizeof(TDibHeader) == 552);

// A logical palette of 256 entries.
class TPalette {
 public:
  virtual ~TPalette() = default;
  virtual void SetEntries(int start, int count, const PaletteEntry* entries) = 0;
};

// Creates a logical palette with the given 256 entries.
std::unique_ptr<TPalette> CreatePalette(const PaletteEntry (&entries)[256]);

// Something to draw on: the control's area on its parent window.
// Coordinates are the surface's own; drawing is clipped.
class TSurface {
 public:
  virtual ~TSurface() = default;
  // Makes the palette the one through which palette indices resolve, as a
  // foreground palette; realized when asked, so the display shows its colours.
  virtual void SelectPalette(TPalette& palette, bool realize) = 0;
  // Copies width x height pixels of the bitmap described by header (rows
  // bottom-up, padded to 4 bytes, values are palette indices) to (x, y).
  // The caller keeps width, height and the header inside the bits it passes.
  virtual void TransferIndices(const TDibHeader& header, const uint8_t* bits, int x, int y,
                               int width, int height) = 0;
  // Copies the part of an image of width x height pixels (0x00RRGGBB, top
  // row first, width pixels a row) to the same place on the surface. The
  // caller keeps part inside the image.
  virtual void TransferRgb(const uint32_t* pixels, int width, int height, const TRect& part) = 0;
};

