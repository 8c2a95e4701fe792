// Small files for the rules where Chromium reads a GIF otherwise than libgif
// and the control: a first frame larger than the screen, several looping
// blocks, a broken-off interlaced first frame, codes of minimum size 0 and
// 1. The browser family's control is held to the reference view on them, and the
// two readings of the reference view to each other.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/gifwriter/gif_writer.h"

namespace rulefixtures {

struct Fixture {
  std::string name;
  gifwriter::Bytes file;
};

inline std::ostream& operator<<(std::ostream& out, const Fixture& f) { return out << f.name; }

std::vector<Fixture> ChromiumRules();

// Literal codes of minimum code size min_code_size, a Clear before every
// second one so that the width stays min_code_size + 1; then, broken, a
// Clear and a code past the table (the data break off after those indices),
// or whole, the end code.
gifwriter::Bytes LiteralCodes(const std::vector<uint8_t>& indices, int min_code_size, bool broken);

}  // namespace rulefixtures
