// Every reading of a file takes time in proportion to its size, however the
// file is made: each large shape is read at two sizes, an eighth and the
// whole, and the larger may take at most 3 times as long for each doubling
// (a reading that went over the file once per byte took a minute for a
// million bytes where no block starts, four times as long for each
// doubling, 64 times for the eight-fold file; a linear one takes 8 to 15
// times, its memory outgrowing the caches). The times are the shortest of a
// few runs, with a few milliseconds allowed for the clock's and the
// machine's noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "reference/reference_view.h"
#include "tests/large_shapes.h"
#include "tools/play/browser_play.h"
#include "tools/play/play.h"

namespace {

using largeshapes::Shape;

struct Reading {
  const char* name;
  void (*read)(const gifwriter::Bytes& file);
};

const Reading kReadings[] = {
    // ShowGif's load: the browser's reading and the first frame composited.
    {"Browser",
     [](const gifwriter::Bytes& file) {
       BrowserPlay play;
       play.LoadFromMemory(file.data(), file.size());
     }},
    // DisplayAnimatedGif's.
    {"Control",
     [](const gifwriter::Bytes& file) {
       Play play;
       play.LoadFromMemory(file.data(), file.size());
     }},
    // The tools' reference view, as the Windows tools read it and with libgif.
    {"Lenient",
     [](const gifwriter::Bytes& file) {
       std::string error;
       (void)reference::ReadLeniently(file.data(), file.size(), &error);
     }},
    {"Libgif",
     [](const gifwriter::Bytes& file) {
       std::string error;
       (void)reference::ReadWithLibgif(file.data(), file.size(), &error);
     }},
};

double Seconds(const Reading& reading, const gifwriter::Bytes& file) {
  const auto start = std::chrono::steady_clock::now();
  reading.read(file);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class LinearReadingTest : public ::testing::TestWithParam<Shape> {
 protected:
  static void SetUpTestSuite() {
#if defined(__GLIBC__)
    // Memory freed stays the process's, so that a second run of a file
    // finds its pages touched already: the first touch of fresh pages costs
    // the kernel as much as the reading itself, and whether a run gets them
    // depends on what ran before.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  }
};

TEST_P(LinearReadingTest, TakesTimeInProportionToTheSize) {
  constexpr size_t kSmall = size_t{1} << 16, kLarge = kSmall * 8;
  constexpr double kPerDoubling = 3.0, kNoise = 0.005;
  const gifwriter::Bytes small = GetParam().make(kSmall), large = GetParam().make(kLarge);
  ASSERT_GE(large.size(), kLarge);
  for (const Reading& reading : kReadings) {
    SCOPED_TRACE(reading.name);
    const auto shortest = [&reading](const gifwriter::Bytes& file, int runs) {
      double best = Seconds(reading, file);
      for (int run = 1; run < runs; ++run) best = std::min(best, Seconds(reading, file));
      return best;
    };
    double small_time = shortest(small, 3);
    double large_time = Seconds(reading, large);
    const auto bound = [&] { return small_time * kPerDoubling * kPerDoubling * kPerDoubling + kNoise; };
    if (large_time > bound() && large_time < 8 * bound()) {
      // Near the bound: measured again now that the larger file's memory has
      // been had once. Far past it, the reading is not given the time again.
      small_time = std::min(small_time, shortest(small, 3));
      large_time = std::min(large_time, shortest(large, 3));
    }
    EXPECT_LE(large_time, bound()) << small.size() << " bytes in " << small_time << " s, " << large.size()
                                   << " bytes in " << large_time << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LinearReadingTest, ::testing::ValuesIn(largeshapes::Shapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
