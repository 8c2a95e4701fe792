// PNG files read back by libpng, for the tests: an independent decoder of
// what the tools write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A PNG as 0xRRGGBB pixels, top row first; width 0 when libpng could not
// read the file.
struct Png {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Png ReadPng(const std::string& path);

}  // namespace testsupport
