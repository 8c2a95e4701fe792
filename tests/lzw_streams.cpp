#include "tests/lzw_streams.h"

#include <bit>

namespace lzwstreams {

gifwriter::Bytes CodeStream::Data() const {
  gifwriter::CodePacker packer;
  for (auto [code, width] : codes) packer.Code(code, width);
  return packer.Finish();
}

size_t CodeStream::BitsRead() const {
  if (stop == lzw::Stop::DataEnd) return Data().size() * 8;
  size_t bits = 0;
  for (size_t i = 0; i < read; ++i) bits += static_cast<size_t>(codes[i].second);
  return bits;
}

size_t FrameWidth(const CodeStream& s) { return s.limit != kNoLimit ? s.limit : s.expected.size() + 8; }

using lzw::Stop;

namespace {


// Clear is 4 and End 5 for minimum code size 2; table codes start at 6, and
// the width grows from 3 to 4 bits once the next free code is 8.
std::vector<CodeStream> HandStreams() {
  return {
      {"roots, then the end code", 2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}}, {1, 2}, Stop::EndCode, 4},
      {"nothing after the end code is read", 2, {{4, 3}, {1, 3}, {5, 3}, {2, 3}, {3, 3}}, {1}, Stop::EndCode, 3},
      {"the end code right after the Clear", 2, {{4, 3}, {5, 3}}, {}, Stop::EndCode, 2},
      {"a table code; its entry makes the next free code 8", 2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}},
       {1, 2, 1, 2}, Stop::EndCode, 5},
      {"KwKwK: the code not yet in the table is the previous string and its first index", 2,
       {{4, 3}, {1, 3}, {2, 3}, {7, 3}, {5, 4}}, {1, 2, 2, 2}, Stop::EndCode, 5},
      {"KwKwK right after the first root", 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {1, 1, 1}, Stop::EndCode, 4},
      {"the width grows once the next free code is 8", 2,
       {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {8, 4}, {5, 4}}, {0, 1, 2, 3, 2, 3}, Stop::EndCode, 7},
      {"a Clear restarts the table and the width", 2,
       {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {4, 4}, {3, 3}, {6, 3}, {5, 3}}, {0, 1, 2, 3, 3, 3}, Stop::EndCode, 8},
      {"gif/README.md's worked example: KwKwK codes up to a string of 9, across a chunk", 2,
       {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {8, 4}, {9, 4}, {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {5, 4}},
       {1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1,
        2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1},
       Stop::EndCode, 12},
      {"Clear codes in a row", 2, {{4, 3}, {4, 3}, {4, 3}, {3, 3}, {5, 3}}, {3}, Stop::EndCode, 5},
      {"no end code: the data run out", 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}}, {1, 2, 3, 1}, Stop::DataEnd, 5},
      {"a partial last code is dropped", 2, {{4, 3}, {1, 3}, {3, 2}}, {1}, Stop::DataEnd, 3},
      {"a code beyond the next free one names no string", 2, {{4, 3}, {1, 3}, {7, 3}, {1, 3}}, {1},
       Stop::NoString, 3},
      {"a table code right after a Clear names no string", 2, {{4, 3}, {6, 3}, {1, 3}}, {}, Stop::NoString, 2},
      {"after a Clear the old table's codes name no string, even below the next free code", 2,
       {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {4, 4}, {6, 3}, {1, 3}}, {1, 2, 1, 2}, Stop::NoString, 6},
      {"after a Clear, codes past the new table's next free one name no string", 2,
       {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {2, 3}, {7, 3}, {1, 3}}, {1, 2, 2}, Stop::NoString, 6},
      {"the first code is not a Clear", 2, {{1, 3}, {5, 3}}, {}, Stop::FirstCodeNotClear, 1},
      {"no data at all", 2, {}, {}, Stop::FirstCodeNotClear, 0},
      {"the sink is asked before each code: the code after its last index is read, not taken", 2,
       {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 3}}, {1, 2}, Stop::SinkDone, 4, 2},
      {"a string is taken whole, even past what the sink wants", 2,
       {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {3, 4}, {5, 4}}, {1, 2, 1, 2}, Stop::SinkDone, 5, 3},
      {"a sink that wants nothing stops at the Clear", 2, {{4, 3}, {1, 3}}, {}, Stop::SinkDone, 1, 0},
      {"minimum code size 1: 2-bit codes, and the width never grows", 1,
       {{2, 2}, {1, 2}, {0, 2}, {1, 2}, {0, 2}, {1, 2}, {3, 2}}, {1, 0, 1, 0, 1}, Stop::EndCode, 7},
      {"minimum code size 0: 1-bit codes, Clear is 1 and End cannot be written", 0,
       {{1, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, {0, 0, 0, 0, 0, 0}, Stop::DataEnd, 8},
      {"minimum code size 8: roots above the colour count are kept", 8,
       {{256, 9}, {255, 9}, {3, 9}, {258, 9}, {257, 9}}, {255, 3, 255, 3}, Stop::EndCode, 5},
      {"minimum code size 9: roots past 255 keep their low 8 bits", 9,
       {{512, 10}, {300, 10}, {511, 10}, {514, 10}, {513, 10}}, {44, 255, 44, 255}, Stop::EndCode, 5},
      {"minimum code size 12: nothing is read", 12, {{4096, 13}, {1, 13}, {4097, 13}}, {},
       Stop::MinCodeSizeTooLarge, 0},
  };
}

// Roots only after a Clear, so that every code but the first adds an entry:
// 2^m - 1 codes at m + 1 bits, then 2^(W-1) at each width W up to 12, which
// fill the table. With the table full the width stays 12 and nothing is
// added (a deferred clear): more roots, and table codes against the full
// table. Then a Clear at 12 bits starts over at m + 1.
CodeStream EveryWidth(uint32_t m) {
  CodeStream s{"minimum code size " + std::to_string(m) + ": every width up to 12, a full table, a Clear",
               m, {}, {}, Stop::EndCode, 0};
  const uint32_t clear = 1u << m, first_entry = clear + 2;
  std::vector<uint32_t> roots;  // roots[j - 1]: the j-th code after the Clear
  auto root = [&](int width) {
    const uint32_t r = static_cast<uint32_t>(roots.size() * 7 + 3) % clear;
    roots.push_back(r);
    s.codes.push_back({r, width});
    s.expected.push_back(static_cast<uint8_t>(r));
  };
  s.codes.push_back({clear, static_cast<int>(m + 1)});
  for (uint32_t i = 0; i + 1 < clear; ++i) root(static_cast<int>(m + 1));
  for (uint32_t w = m + 2; w <= 12; ++w)
    for (uint32_t i = 0; i < 1u << (w - 1); ++i) root(static_cast<int>(w));
  // The j-th code (j >= 2) added entry clear + j: roots j - 1 and j.
  auto entry = [&](uint32_t e) {
    s.codes.push_back({e, 12});
    s.expected.push_back(static_cast<uint8_t>(roots[e - clear - 2]));
    s.expected.push_back(static_cast<uint8_t>(roots[e - clear - 1]));
  };
  for (int i = 0; i < 20; ++i) root(12);
  entry(4095);
  entry(first_entry);
  s.codes.push_back({clear, 12});
  const uint32_t a = clear - 1, b = 0;
  s.codes.insert(s.codes.end(), {{a, static_cast<int>(m + 1)}, {b, static_cast<int>(m + 1)}});
  s.codes.push_back({first_entry, static_cast<int>(m + 1)});
  // For m = 2 the entry that code adds makes the next free code 8.
  s.codes.push_back({clear + 1, static_cast<int>(m == 2 ? 4 : m + 1)});
  s.expected.insert(s.expected.end(), {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
  s.read = s.codes.size();
  return s;
}

// KwKwK codes one after another: each string the last one and one index
// more, past the 8 and 16 indices of the fast table's chunks. A KwKwK code
// c is read when the next free code is c, so with bit_width(c) bits.
CodeStream GrowingStrings() {
  CodeStream s{"KwKwK codes in a row: strings of 2 to 21 indices", 2, {{4, 3}, {3, 3}}, {3}, Stop::EndCode, 0};
  for (uint32_t c = 6; c <= 25; ++c) {
    s.codes.push_back({c, std::bit_width(c)});
    s.expected.insert(s.expected.end(), c - 4, 3);
  }
  s.codes.push_back({5, 5});
  s.read = s.codes.size();
  return s;
}

// Minimum code size 0: 1-bit codes for ever, each root adding an entry until
// the table is full; decoding goes on against it.
CodeStream OneBitCodesPastAFullTable() {
  CodeStream s{"minimum code size 0: 6007 roots, far past a full table", 0, {{1, 1}}, {}, Stop::DataEnd, 0};
  s.codes.insert(s.codes.end(), 6007, {0, 1});
  s.expected.assign(6007, 0);
  s.read = s.codes.size();
  return s;
}

}  // namespace

std::vector<CodeStream> AllStreams() {
  std::vector<CodeStream> all = HandStreams();
  for (uint32_t m = 2; m <= 11; ++m) all.push_back(EveryWidth(m));
  all.push_back(GrowingStrings());
  all.push_back(OneBitCodesPastAFullTable());
  return all;
}


}  // namespace lzwstreams
