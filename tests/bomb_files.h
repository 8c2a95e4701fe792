// Hostile files that are small but declare a lot, with the bounds their
// load must keep: the control's tests load them with the window system's
// view of the repaints, the decoder's through the decoder alone.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "tools/gifwriter/gif_writer.h"

namespace bombfiles {

struct Bomb {
  const char* name;
  gifwriter::Bytes file;
  const char* error;        // what the load raises ("" for nothing)
  int frames;               // frames kept
  size_t max_budget_used;   // bytes the frames may hold
  int max_processing;       // interlace passes done: message processing the load may run
};

inline std::ostream& operator<<(std::ostream& out, const Bomb& b) { return out << b.name; }

std::vector<Bomb> Bombs();

}  // namespace bombfiles
