// The fast encoder writes the same code stream as the fixtures' encoder,
// which the decoder tests already trust.
#include <gtest/gtest.h>

#include <random>

#include "tools/gifwriter/gif_writer.h"
#include "tools/gifwriter/lzw_fast_encode.h"

namespace {

std::vector<uint8_t> Random(size_t n, int colors, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (uint8_t& v : out) v = static_cast<uint8_t>(rng() % static_cast<unsigned>(colors));
  return out;
}

TEST(LzwEncodeFast, SameCodeStreamAsTheFixtureEncoder) {
  std::vector<uint8_t> runs;
  for (int k = 0; k < 300; ++k) runs.insert(runs.end(), static_cast<size_t>(k % 17 + 1), static_cast<uint8_t>(k % 3));
  struct Case {
    const char* what;
    std::vector<uint8_t> indices;
    int min_code_size;
  } cases[] = {
      {"no pixel: Clear and end only", {}, 2},
      {"one pixel", {3}, 2},
      {"one colour: strings grow by one each code", std::vector<uint8_t>(5000, 1), 2},
      {"runs of several lengths", runs, 2},
      // Random data fill the table many times over: Clear codes mid-stream,
      // width changes at every power of two.
      {"4 colours, table refills", Random(60000, 4, 1), 2},
      {"16 colours", Random(40000, 16, 2), 4},
      {"256 colours, table fills within a few thousand codes", Random(30000, 256, 3), 8},
      {"2 colours at the smallest code size", Random(20000, 2, 4), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gifwriter::LzwEncodeFast(c.indices.data(), c.indices.size(), c.min_code_size),
              gifwriter::LzwEncode(c.indices, c.min_code_size));
  }
}

}  // namespace
