// The LZW decoder, from hand-chosen code streams: code widths, Clear codes,
// strings not yet in the table, codes that name no entry, early ends.
#include <gtest/gtest.h>

#include <random>

#include "tests/test_support.h"

using gifwriter::Bytes;
using gifwriter::CodePacker;
using gifwriter::GifBuilder;
using testsupport::ControlTest;

namespace {

constexpr uint8_t kBackground = 7;

struct CodeStream {
  const char* what;
  uint8_t min_code_size;
  std::vector<std::pair<uint32_t, int>> codes;  // code, width in bits
  std::vector<uint8_t> expected;                // indices of an 8 x 1 frame
};

// Clear is 4 and End 5 for minimum code size 2; table codes start at 6.
const CodeStream kStreams[] = {
    {"roots", 2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}}, {1, 2}},
    {"a table code", 2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 3}}, {1, 2, 1, 2}},
    {"the code not yet in the table", 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {1, 1, 1}},
    {"the width grows when the next code reaches 8", 2,
     {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {8, 4}, {5, 4}}, {0, 1, 2, 3, 2, 3}},
    {"a Clear restarts the table and the width", 2,
     {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {4, 4}, {3, 3}, {6, 3}, {5, 3}}, {0, 1, 2, 3, 3, 3}},
    {"Clear codes in a row", 2, {{4, 3}, {4, 3}, {4, 3}, {3, 3}, {5, 3}}, {3}},
    {"no end code: the data run out", 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}}, {1, 2, 3, 1}},
    {"a partial last code is dropped", 2, {{4, 3}, {1, 3}, {3, 2}}, {1}},
    {"a code beyond the next free one ends the image", 2, {{4, 3}, {1, 3}, {7, 3}, {1, 3}}, {1}},
    {"a table code right after a Clear ends the image", 2, {{4, 3}, {6, 3}, {1, 3}}, {}},
    {"a pre-Clear table code after a Clear ends the image", 2,
     {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {2, 3}, {7, 3}, {1, 3}}, {1, 2, 2}},
    {"minimum code size 1: 2-bit codes", 1, {{2, 2}, {1, 2}, {0, 2}, {1, 2}, {3, 2}}, {1, 0, 1}},
    {"minimum code size 0: 1-bit codes", 0,
     {{1, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, {0, 0, 0, 0, 0, 0}},
    {"minimum code size 12: nothing decoded", 12, {{4096, 13}, {1, 13}, {4097, 13}}, {}},
    {"minimum code size 8: roots above the colour count are kept to 8 bits", 8,
     {{256, 9}, {255, 9}, {3, 9}, {258, 9}, {257, 9}}, {255, 3, 255, 3}},
};

void PrintTo(const CodeStream& s, std::ostream* os) { *os << s.what; }

class LzwTest : public ControlTest, public ::testing::WithParamInterface<CodeStream> {};

TEST_P(LzwTest, DecodesTheStream) {
  const CodeStream& s = GetParam();
  CodePacker packer;
  for (auto [code, width] : s.codes) packer.Code(code, width);
  GifBuilder b;
  b.Header().Screen(8, 1, 7, kBackground).Descriptor(0, 0, 8, 1).ImageData(s.min_code_size, packer.Finish());
  ASSERT_EQ(Load(b.Trailer().bytes()), "");
  std::vector<uint8_t> expected = s.expected;
  expected.resize(8, kBackground);
  EXPECT_EQ(control->GetFrame(0)->HeldIndices(), expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, LzwTest, ::testing::ValuesIn(kStreams));

class LzwStreamTest : public ControlTest {
 protected:
  // Loads a w x h frame whose data are the given bytes cut into sub-blocks.
  std::string LoadFrame(int w, int h, uint8_t min_code_size, const Bytes& data,
                        std::vector<size_t> splits = {}) {
    GifBuilder b;
    b.Header().Screen(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 7, kBackground);
    b.Descriptor(0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    b.ImageData(min_code_size, data, std::move(splits)).Trailer();
    return Load(b.bytes());
  }
};

std::vector<uint8_t> RandomIndices(size_t n, int colors, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (uint8_t& v : out) v = static_cast<uint8_t>(rng() % static_cast<unsigned>(colors));
  return out;
}

TEST_F(LzwStreamTest, CodesStraddleSubBlocksAsIfTheyWereOneRun) {
  const std::vector<uint8_t> pixels = RandomIndices(40 * 30, 16, 1);
  const Bytes data = gifwriter::LzwEncode(pixels, 4);
  for (const std::vector<size_t>& splits : {std::vector<size_t>{1}, {2, 3}, {7}, {254}, {255}}) {
    control->SetFileName("");
    ASSERT_EQ(LoadFrame(40, 30, 4, data, splits), "");
    EXPECT_EQ(control->GetFrame(0)->HeldIndices(), pixels) << "first split " << splits[0];
  }
}

TEST_F(LzwStreamTest, FullTableWithoutClearGoesOnAgainstTheFullTable) {
  // Random data fill the 4096 entries long before the end; with no Clear the
  // rest is decoded from the full table, at 12 bits, adding nothing.
  const std::vector<uint8_t> pixels = RandomIndices(300 * 100, 4, 2);
  ASSERT_EQ(LoadFrame(300, 100, 2, gifwriter::LzwEncode(pixels, 2, {.clear_when_full = false})), "");
  EXPECT_EQ(control->GetFrame(0)->HeldIndices(), pixels);
}

TEST_F(LzwStreamTest, ClearAfterAFullTableRestartsAtTheMinimumWidth) {
  const std::vector<uint8_t> pixels = RandomIndices(300 * 100, 256, 3);
  ASSERT_EQ(LoadFrame(300, 100, 8, gifwriter::LzwEncode(pixels, 8)), "");
  EXPECT_EQ(control->GetFrame(0)->HeldIndices(), pixels);
}

TEST_F(LzwStreamTest, LongestStringsAreWrittenWithoutDeepRecursion) {
  // One colour throughout: each code is one index longer than the last, up
  // to strings of thousands of indices.
  const std::vector<uint8_t> pixels(4000 * 1000, 1);
  ASSERT_EQ(LoadFrame(4000, 1000, 2, gifwriter::LzwEncode(pixels, 2, {.clear_when_full = false})), "");
  EXPECT_EQ(control->GetFrame(0)->HeldIndices(), pixels);
}

TEST_F(LzwStreamTest, MinimumCodeSizeZeroNeverRunsPastTheTable) {
  // 1-bit codes add an entry each; after 4093 of them the table is full.
  CodePacker packer;
  packer.Code(1, 1);
  for (int i = 0; i < 6000; ++i) packer.Code(0, 1);
  ASSERT_EQ(LoadFrame(100, 60, 0, packer.Finish()), "");
  EXPECT_EQ(control->GetFrame(0)->HeldIndices(), std::vector<uint8_t>(6000, 0));
}

TEST_F(LzwStreamTest, ZeroHeightFrameReadsOnlyItsFirstCode) {
  CodePacker bad;
  bad.Code(1, 3);  // not a Clear: the first code is still checked
  EXPECT_EQ(LoadFrame(4, 0, 2, bad.Finish()), "FirstCode is not a ClearCode");
  CodePacker good;
  good.Code(4, 3).Code(7, 3).Code(7, 3);  // anything after the Clear is left unread
  control->SetFileName("");
  GifBuilder b;
  b.Header().Screen(4, 2, 1).Descriptor(0, 0, 4, 0).ImageData(2, good.Finish());
  b.Image(0, 0, 4, 2, {1, 1, 1, 1, 2, 2, 2, 2}).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  EXPECT_EQ(control->FrameCount(), 2);  // the zero-height frame is not the last
}

TEST_F(LzwStreamTest, DecodingStopsOnceTheLastRowIsComplete) {
  // The frame is complete after four indices; the code after them is read
  // but not processed, so placement does not move on.
  CodePacker packer;
  packer.Code(4, 3).Code(1, 3).Code(2, 3).Code(3, 3).Code(0, 3).Code(0, 3).Code(5, 3);
  ASSERT_EQ(LoadFrame(2, 2, 2, packer.Finish()), "");
  const TGifImage& f = *control->GetFrame(0);
  EXPECT_EQ(f.HeldIndices(), (std::vector<uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(f.PixelX, 0);
  EXPECT_EQ(f.PixelY, 2);
}

}  // namespace
