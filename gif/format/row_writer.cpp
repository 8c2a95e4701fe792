#include "gif/format/row_writer.h"

namespace gifformat {
namespace {
// A row's padding, 1 to 3 bytes (a loop would become a call).
inline void FillPadding(uint8_t* to, uint8_t index, size_t n) {
  to[0] = index;
  if (n > 1) to[1] = index;
  if (n > 2) to[2] = index;
}
}  // namespace

Placement RowWriter::PlacePacked(RowLayout l, Placement at, size_t placed) {
  uint8_t* const pixels = l.Pixels;
  const size_t width = static_cast<size_t>(l.Width), height = static_cast<size_t>(l.Height), stride = l.Stride;
  std::memset(pixels + placed, l.Background, width * height - placed);
  // Row by row from both ends, a block at a time through a buffer that
  // stays in the cache.
  uint8_t block[4096];
  for (size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    for (size_t at = 0; at < width; at += sizeof block) {
      const size_t n = width - at < sizeof block ? width - at : sizeof block;
      uint8_t* const a = pixels + top * width + at;
      uint8_t* const b = pixels + bottom * width + at;
      std::memcpy(block, a, n);
      std::memcpy(a, b, n);
      std::memcpy(b, block, n);
    }
  }
  if (stride > width) {
    // From the last row down, so that no row is overwritten before it moves.
    for (size_t row = height; row-- > 0;) {
      std::memmove(pixels + row * stride, pixels + row * width, width);
      FillPadding(pixels + row * stride + width, l.Background, stride - width);
    }
  }
  at.PixelX = static_cast<int32_t>(placed % width);
  at.PixelY = static_cast<int32_t>(placed / width);
  if (placed > 0) {
    at.CachedRow = static_cast<int32_t>((placed - 1) / width);
    at.CachedRowOffset = static_cast<int32_t>(stride * (height - 1 - static_cast<size_t>(at.CachedRow)));
  }
  return at;
}

void RowWriter::FillUnplaced(RowLayout l, Placement at) {
  const int32_t width = l.Width, height = l.Height;
  const uint32_t stride = l.Stride;
  if (stride > static_cast<uint32_t>(width))
    for (int32_t row = 0; row < height; ++row)
      FillPadding(l.Pixels + size_t{stride} * static_cast<size_t>(row) + width, l.Background, stride - width);
  if (at.PixelY >= height) return;
  const size_t below = size_t{stride} * static_cast<size_t>(height - 1 - at.PixelY);
  std::memset(l.Pixels, l.Background, below);
  std::memset(l.Pixels + below + at.PixelX, l.Background, static_cast<size_t>(width - at.PixelX));
}

}  // namespace gifformat
