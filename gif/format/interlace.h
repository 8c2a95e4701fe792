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
