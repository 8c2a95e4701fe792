// gifprep's own median cut, the win32 build's quantiser: at most a table's
// colours, page pixels kept as page, colours that fit left as they are, and
// every pixel near its own colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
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

// A frame of more colours than a table: the left half of one corpus
// picture beside the right half of another, each of up to 256 colours of
// its own table, as a browser mixes frames of local tables.
std::optional<std::vector<Rgba>> TwoPictures(int& width, int& height) {
  std::vector<std::vector<Rgba>> screens;
  std::vector<std::pair<int, int>> sizes;
  for (const char* name : {"/hibiscus.regular.gif", "/bricks-dither.gif"}) {
    std::string error;
    const std::optional<reference::Animation> a = reference::ReadAnimation(std::string(GIFSTAGE_CORPUS_DIR) + name, &error);
    if (!a) return std::nullopt;
    reference::Compositor screens_of(*a);
    screens.push_back(screens_of.Show(0));
    sizes.emplace_back(a->Width, a->Height);
  }
  width = std::min(sizes[0].first, sizes[1].first);
  height = std::min(sizes[0].second, sizes[1].second);
  std::vector<Rgba> mixed;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int which = x < width / 2 ? 0 : 1;
      mixed.push_back(screens[which][static_cast<size_t>(y) * sizes[which].first + x] | 0xFF000000u);
    }
  return mixed;
}

// How far a quantised frame is from the original: the share of its pixels
// that changed colour, and the mean error a channel.
std::pair<double, double> Distance(const std::vector<Rgba>& original, const std::vector<Rgba>& quantised) {
  size_t changed = 0;
  double error = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    changed += original[i] != quantised[i];
    for (int shift : {0, 8, 16})
      error += std::abs(int(original[i] >> shift & 0xFF) - int(quantised[i] >> shift & 0xFF));
  }
  return {static_cast<double>(changed) / static_cast<double>(original.size()), error / (3.0 * original.size())};
}

TEST(MedianCut, NoFurtherFromTheOriginalThanTheNativeQuantiser) {
  int width = 0, height = 0;
  const std::optional<std::vector<Rgba>> frame = TwoPictures(width, height);
  if (!frame) GTEST_SKIP() << "no corpus at " << GIFSTAGE_CORPUS_DIR;
  ASSERT_GT(std::set<Rgba>(frame->begin(), frame->end()).size(), 256u);
  std::vector<Rgba> cut = *frame, native = *frame;
  gifprep::QuantiseByMedianCut(cut);
  gifprep::Quantise(native, width, height);
  const auto [cut_changed, cut_error] = Distance(*frame, cut);
  const auto [native_changed, native_error] = Distance(*frame, native);
  RecordProperty("median_cut_changed", std::to_string(cut_changed));
  RecordProperty("native_changed", std::to_string(native_changed));
  std::printf("changed pixels: median cut %.4f%%, native %.4f%%; mean error %.3f, %.3f\n", 100 * cut_changed,
              100 * native_changed, cut_error, native_error);
  // Within a small margin of the native quantiser, in both measures.
  EXPECT_LE(cut_changed, native_changed * 1.1 + 0.001);
  EXPECT_LE(cut_error, native_error * 1.1 + 0.05);
}

}  // namespace
