// The reference decoder for conformance tests: Debian's libgif, frame by
// frame through its record interface, so that a frame it could not finish
// is known as such.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indices;  // row order, top row first, deinterlaced
  bool complete = false;         // libgif decoded every line
};

struct Decoded {
  int screen_width = 0, screen_height = 0;
  std::vector<Frame> frames;
  std::string error;  // libgif's error text, "" when it read the whole file
};

Decoded DecodeFile(const std::string& path);

}  // namespace reference
