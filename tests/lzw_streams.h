// The table of hand-written LZW code streams and the indices they stand
// for: the decoder's tests decode each on its own, as a frame's data through
// the control, and through the decoder alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gif/format/lzw.h"
#include "tools/gifwriter/gif_writer.h"

namespace lzwstreams {

constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

struct CodeStream {
  std::string what;
  uint32_t min_code_size;
  std::vector<std::pair<uint32_t, int>> codes;  // code, width in bits
  std::vector<uint8_t> expected;
  lzw::Stop stop;
  // Codes of the list that are read (the one the decoder stops at included);
  // when the data run out, all their bits are.
  size_t read;
  // The sink stops taking once it holds this many indices.
  size_t limit = kNoLimit;

  gifwriter::Bytes Data() const;
  size_t BitsRead() const;
};

inline void PrintTo(const CodeStream& s, std::ostream* os) { *os << s.what; }

// The hand-written streams, then streams of every width, growing strings
// and a table used past full.
std::vector<CodeStream> AllStreams();

// A frame as wide as the stream's indices (or as the sink's limit), one row:
// decoded, it holds the stream's indices, then the background.
size_t FrameWidth(const CodeStream& s);

}  // namespace lzwstreams
