// Large hostile files of one shape each, made to a size: a million bytes
// where no block starts, a million blocks that hold nothing, a frame's data
// in one-byte pieces. Reading them must take time in proportion to their
// size: the linear-reading test times each at two sizes, and the fuzz
// campaigns start from them (large_seeds), so that mutations work on large
// inputs too.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "tools/gifwriter/gif_writer.h"

namespace largeshapes {

struct Shape {
  const char* name;
  // A file of about bytes bytes (never less than its frame and trailer).
  gifwriter::Bytes (*make)(size_t bytes);
};

inline std::ostream& operator<<(std::ostream& out, const Shape& s) { return out << s.name; }

const std::vector<Shape>& Shapes();

}  // namespace largeshapes
