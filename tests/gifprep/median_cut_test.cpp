// gifprep's own median cut, the win32 build's quantiser: at most a table's
// colours, page pixels kept as page, colours that fit left as they are, and
// every pixel near its own colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "tools/gifprep/quantise.h"

namespace {

using reference::Opaque;
using reference::Rgba;

TEST(MedianCut, HoldsATableOfColoursNearTheOriginals) {
  // A gradient of 64 x 64 colours, and the same with a page border.
  std::vector<Rgba> gradient;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      gradient.push_back(Opaque(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), static_cast<uint8_t>(x + y)));
  std::vector<Rgba> bordered = gradient;
  for (size_t i = 0; i < bordered.size(); ++i)
    if (i % 64 == 0 || i < 64) bordered[i] = reference::kTransparent;
  // Fewer colours than a table, many times each: none changes.
  std::vector<Rgba> few;
  for (int i = 0; i < 1000; ++i) few.push_back(Opaque(static_cast<uint8_t>(i % 200), 7, static_cast<uint8_t>(i % 200 % 3)));
  struct Case {
    const char* what;
    std::vector<Rgba> pixels;
    size_t most;
    double worst_mean;  // per channel
  } cases[] = {
      {"4096 colours", gradient, 256, 6.0},
      {"with page pixels", bordered, 255, 6.0},
      {"1000 pixels of 200 colours", few, 256, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Rgba> q = c.pixels;
    gifprep::QuantiseByMedianCut(q);
    ASSERT_EQ(q.size(), c.pixels.size());
    std::set<Rgba> colours;
    double error = 0;
    for (size_t i = 0; i < q.size(); ++i) {
      const Rgba a = c.pixels[i], b = q[i];
      ASSERT_EQ((a >> 24) == 0, (b >> 24) == 0) << "page stays page, opaque stays opaque, at " << i;
      if ((b >> 24) == 0) continue;
      colours.insert(b);
      for (int shift : {0, 8, 16}) error += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
    }
    EXPECT_LE(colours.size(), c.most);
    EXPECT_LE(error / (3.0 * static_cast<double>(q.size())), c.worst_mean);
    if (c.worst_mean == 0) {
      EXPECT_EQ(q, c.pixels);
    }
  }
}

TEST(MedianCut, OneColourStaysOneColour) {
  // Pixels of one colour all take one colour, wherever they lie.
  std::vector<Rgba> pixels;
  for (int i = 0; i < 3000; ++i) pixels.push_back(Opaque(static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i * 29), static_cast<uint8_t>(i / 3)));
  std::vector<Rgba> q = pixels;
  gifprep::QuantiseByMedianCut(q);
  std::map<Rgba, Rgba> taken;
  for (size_t i = 0; i < q.size(); ++i) {
    const auto at = taken.emplace(pixels[i], q[i]).first;
    EXPECT_EQ(at->second, q[i]) << "at " << i;
  }
}

}  // namespace
