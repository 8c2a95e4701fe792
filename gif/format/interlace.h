// The four interlace passes of GIF, written once for the decoder, the
// reference view and the GIF writer: every 8th row from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
constexpr int32_t kPassStep[4] = {8, 8, 4, 2};

// The rows of an image of that height, top row 0, in the order its data
// give them.
inline std::vector<int> RowsInStreamOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(height > 0 ? static_cast<size_t>(height) : 0);
  if (interlaced) {
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kPassStart[pass]; y < height; y += kPassStep[pass]) order.push_back(y);
  } else {
    for (int y = 0; y < height; ++y) order.push_back(y);
  }
  return order;
}

// The rows of an image of that height in interlace pass p.
constexpr int RowsInPass(int height, int pass) {
  return height > kPassStart[pass] ? (height - kPassStart[pass] + kPassStep[pass] - 1) / kPassStep[pass] : 0;
}

// Where row y of an image of that height comes in the order its data give
// the rows.
constexpr int StreamRank(int y, int height, bool interlaced) {
  if (!interlaced) return y;
  int before = 0;
  for (int pass = 0; pass < 4; ++pass) {
    if (y >= kPassStart[pass] && (y - kPassStart[pass]) % kPassStep[pass] == 0)
      return before + (y - kPassStart[pass]) / kPassStep[pass];
    before += RowsInPass(height, pass);
  }
  return before;
}

// Chromium draws an interlaced frame as it decodes it: each row of the first
// three passes, once decoded whole, is copied down over the rows after it up
// to the next row of its pass (7, 3 and 1 rows), which later passes then
// overwrite. Of a frame whose data break off, the rows the data never
// reached show those copies. It does so for the file's first frame only,
// and only when that has no transparent index. The row whose copy row y of
// such a frame shows: of the rows of the passes that reach y, the latest in
// the data that was decoded whole (decoded(row)), or -1 for none.
template <class Decoded>
int RepeatedRowSource(int y, const Decoded& decoded) {
  if (y % 4 == 3 && decoded(y - 1)) return y - 1;                  // pass 3: rows 2 mod 4
  if (y % 8 > 4 && decoded(y - y % 8 + 4)) return y - y % 8 + 4;  // pass 2: rows 4 mod 8
  if (y % 8 != 0 && decoded(y - y % 8)) return y - y % 8;         // pass 1: rows 0 mod 8
  return -1;
}
