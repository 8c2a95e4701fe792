// Writes the project's example animation: a ball crossing a striped field,
// eight looping frames, one of them interlaced and two transparent.
//
//   examplegif OUTPUT.gif
#include <cstdio>
#include <exception>
#include <vector>

#include "tools/gifwriter/gif_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: examplegif OUTPUT.gif\n");
    return 2;
  }
  using gifwriter::Rgb;
  constexpr int kWidth = 96, kHeight = 64;
  const std::vector<Rgb> colors = {{250, 250, 245}, {30, 60, 160}, {220, 40, 40}, {250, 200, 40},
                                   {40, 160, 80},   {20, 20, 20},  {200, 200, 210}, {120, 60, 160}};
  gifwriter::GifBuilder gif;
  gif.Header().Screen(kWidth, kHeight, 2, 0, colors).Looping(0).Comment({"gifstage example"});
  for (int k = 0; k < 8; ++k) {
    std::vector<uint8_t> pixels(kWidth * kHeight);
    const int cx = 12 + k * 10, cy = 32 + ((k % 4) - 2) * 6;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int dx = x - cx, dy = y - cy;
        uint8_t v = ((x + y) / 8) % 2 ? 6 : 0;  // stripes
        if (y > 52) v = 4;                        // grass
        if (dx * dx + dy * dy < 100) v = static_cast<uint8_t>(2 + k % 2);
        pixels[static_cast<size_t>(y) * kWidth + x] = v;
      }
    // Frames 3 and 6 are transparent: the field's light stripe (index 0, the
    // bottom-left pixel's colour) shows the background colour instead.
    const bool transparent = k == 3 || k == 6;
    if (transparent) pixels[static_cast<size_t>(kHeight - 1) * kWidth] = 0;
    gif.GraphicControl(transparent ? 1 : 0, 25);
    gif.Image(0, 0, kWidth, kHeight, pixels, 3, k == 5 ? 0x40 : 0);
  }
  try {
    gif.Trailer().WriteTo(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "examplegif: %s\n", e.what());
    return 1;
  }
  return 0;
}
