/*
 * Reads a whole BMP into memory, checks its header fields and copies the pixels into a top-down
 * image; each failed check returns the still empty image.
 */
#include "tools/imageio/bmp_reader.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

memory::Pixels ReadBmp24(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  memory::Pixels p;
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return p;
  auto u32 = [&](size_t o) {
    return static_cast<uint32_t>(d[o] | d[o + 1] << 8 | d[o + 2] << 16 | static_cast<uint32_t>(d[o + 3]) << 24);
  };
  const int32_t w = static_cast<int32_t>(u32(18)), h = static_cast<int32_t>(u32(22));
  const uint16_t bits = static_cast<uint16_t>(d[28] | d[29] << 8);
  if (bits != 24 || w <= 0 || h <= 0 || w > 16384 || h > 16384) return p;
  // Stored rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  const size_t offset = u32(10), stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (offset + stride * static_cast<size_t>(h) > d.size()) return p;
  p.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The file's last row is the image's top one, and each pixel is stored blue, green, red.
      const size_t o = offset + stride * static_cast<size_t>(h - 1 - y) + 3 * static_cast<size_t>(x);
      p.At(x, y) = RGBColor(d[o + 2], d[o + 1], d[o]);
    }
  return p;
}
