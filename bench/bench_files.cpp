#include "bench/bench_files.h"

#include <cstdint>

#include "tools/gifwriter/lzw_fast_encode.h"

using gifwriter::Bytes;
using gifwriter::GifBuilder;
using gifwriter::Rgb;

namespace bench {

namespace {

// A fixed linear congruential sequence: noise that is the same everywhere.
class Noise {
 public:
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 16;
  }

 private:
  uint32_t state_ = 12345;
};

void Frame(GifBuilder& gif, int left, int top, int width, int height, const std::vector<uint8_t>& indices,
           int min_code_size, uint8_t flags = 0) {
  gif.Descriptor(static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(width),
                 static_cast<uint16_t>(height), flags)
      .ImageData(static_cast<uint8_t>(min_code_size),
                 gifwriter::LzwEncodeFast(indices.data(), indices.size(), min_code_size));
}

// 800 x 600 in 8 colours: bands, blocks and a disc, runs of hundreds of
// pixels, as in diagrams and logos.
BenchFile FlatArt() {
  const int w = 800, h = 600;
  std::vector<uint8_t> p(size_t{w} * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x - 520, dy = y - 260;
      uint8_t c = static_cast<uint8_t>((y / 150) % 2);
      if (x >= 60 && x < 360 && y >= 80 && y < 420) c = static_cast<uint8_t>(2 + (x - 60) / 100);
      if (dx * dx + dy * dy < 150 * 150) c = 5;
      if (y >= 520 && x % 200 < 180) c = static_cast<uint8_t>(6 + (x / 200) % 2);
      p[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = c;
    }
  GifBuilder gif;
  gif.Header().Screen(w, h, 2, 0,
                      {{255, 255, 255}, {230, 230, 240}, {200, 30, 30}, {30, 160, 60}, {40, 60, 200},
                       {250, 200, 0}, {20, 20, 20}, {120, 120, 120}});
  Frame(gif, 0, 0, w, h, p, 3);
  return {"gen-flat-art.gif", gif.Trailer().bytes()};
}

// 300 frames of 32 x 32 in 16 colours moving over a 320 x 240 screen, 20 ms
// each, every third transparent: the fixed cost per frame.
BenchFile ManySmallFrames() {
  Noise noise;
  GifBuilder gif;
  gif.Header().Screen(320, 240, 3).Looping(0);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> p(32 * 32);
    for (size_t k = 0; k < p.size(); ++k)
      p[k] = static_cast<uint8_t>(((k / 4 + k / 128 + static_cast<size_t>(i)) % 16) ^ (noise.Next() % 3));
    gif.GraphicControl(i % 3 == 2 ? 1 : 0, 2);
    Frame(gif, (i * 7) % 288, (i * 5) % 208, 32, 32, p, 4);
  }
  return {"gen-many-frames.gif", gif.Trailer().bytes()};
}

// 1024 x 768 interlaced in 256 colours: a gradient with dither noise, close
// to a photograph for LZW.
BenchFile LargeInterlaced() {
  const int w = 1024, h = 768;
  Noise noise;
  std::vector<uint8_t> p(size_t{w} * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y) * w + static_cast<size_t>(x)] =
          static_cast<uint8_t>((x / 8 + y / 6 + static_cast<int>(noise.Next() % 5)) % 256);
  std::vector<Rgb> colors(256);
  for (int i = 0; i < 256; ++i)
    colors[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>((i * 3) % 256),
                                      static_cast<uint8_t>(255 - i)};
  GifBuilder gif;
  gif.Header().Screen(w, h, 7, 0, colors);
  Frame(gif, 0, 0, w, h, gifwriter::InterlaceRows(p, w, h), 8, 0x40);
  return {"gen-interlaced.gif", gif.Trailer().bytes()};
}

}  // namespace

std::vector<BenchFile> GeneratedFiles() { return {FlatArt(), ManySmallFrames(), LargeInterlaced()}; }

}  // namespace bench
