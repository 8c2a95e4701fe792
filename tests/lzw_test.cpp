// The LZW decoder from hand-written code streams: one table of streams and
// the indices they stand for (tests/lzw_streams.h), decoded on their own
// (oracle::Decode, with either path's table) and as the image data of a
// frame (the decoder's fast paths).
// Then encoder round trips, cut streams, and what only a frame shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gif/format/lzw.h"
#include "tests/lzw_streams.h"
#include "tests/oracles/lzw_oracle.h"
#include "tests/test_support.h"

using gifwriter::Bytes;
using gifwriter::CodePacker;
using gifwriter::GifBuilder;
using testsupport::DecoderTest;

namespace {

constexpr uint8_t kBackground = 7;
using lzw::Stop;
using lzwstreams::AllStreams;
using lzwstreams::CodeStream;
using lzwstreams::kNoLimit;

// Takes indices up to a limit, like a frame that is complete after its last
// row.
struct Collect {
  std::vector<uint8_t> indices;
  size_t limit = kNoLimit;
  void Put(uint8_t index) { indices.push_back(index); }
  size_t Wanted() const { return indices.size() < limit ? limit - indices.size() : 0; }
};

class LzwDecodeTest : public ::testing::TestWithParam<std::tuple<CodeStream, oracle::Decoding>> {};

TEST_P(LzwDecodeTest, DecodesTheStream) {
  const auto& [s, path] = GetParam();
  const Bytes data = s.Data();
  Collect sink{{}, s.limit};
  const oracle::Result r = oracle::Decode(s.min_code_size, data, sink, path);
  EXPECT_EQ(sink.indices, s.expected);
  EXPECT_EQ(r.Stopped, s.stop);
  EXPECT_EQ(r.BitsRead, s.BitsRead());
}

INSTANTIATE_TEST_SUITE_P(Streams, LzwDecodeTest,
                         ::testing::Combine(::testing::ValuesIn(AllStreams()),
                                            ::testing::Values(oracle::Decoding::Fast64, oracle::Decoding::Fast32,
                                                              oracle::Decoding::Straightforward)));

// The same streams as a frame's image data, one row wide enough for all the
// indices (or as wide as the sink's limit): what the decoder decodes.
class LzwFrameTest : public DecoderTest, public ::testing::WithParamInterface<CodeStream> {};

TEST_P(LzwFrameTest, DecodesTheStream) {
  const CodeStream& s = GetParam();
  const Bytes data = s.Data();
  const size_t width = lzwstreams::FrameWidth(s);
  GifBuilder b;
  b.Header().Screen(static_cast<uint16_t>(std::max<size_t>(width, 8)), 1, 7, kBackground);
  b.Descriptor(0, 0, static_cast<uint16_t>(width), 1).ImageData(static_cast<uint8_t>(s.min_code_size), data);
  const std::string error = Load(b.Trailer().bytes());
  if (data.empty()) {
    // No sub-block: the reader has nothing to start from.
    EXPECT_EQ(error, "List index out of bounds");
    return;
  }
  if (s.stop == Stop::FirstCodeNotClear) {
    EXPECT_EQ(error, "FirstCode is not a ClearCode");
    return;
  }
  ASSERT_EQ(error, "");
  std::vector<uint8_t> expected = s.expected;
  expected.resize(width, kBackground);
  EXPECT_EQ(decoder->GetFrame(0)->HeldIndices(), expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, LzwFrameTest, ::testing::ValuesIn(AllStreams()));

std::vector<uint8_t> RandomIndices(size_t n, int colors, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (uint8_t& v : out) v = static_cast<uint8_t>(rng() % static_cast<unsigned>(colors));
  return out;
}

std::vector<uint8_t> DecodeAll(uint32_t min_code_size, const Bytes& data, oracle::Decoding path) {
  Collect sink;
  oracle::Decode(min_code_size, data, sink, path);
  return sink.indices;
}

// The project's encoder and the decoder agree on longer inputs: strings of
// hundreds of indices, tables filled many times over.
TEST(LzwRoundTrip, EncodedIndicesDecodeBackOnBothPaths) {
  std::vector<uint8_t> periodic(5000);
  for (size_t i = 0; i < periodic.size(); ++i) periodic[i] = static_cast<uint8_t>(i % 11);
  const struct {
    const char* what;
    std::vector<uint8_t> indices;
    int min_code_size;
    gifwriter::EncodeOptions options;
  } cases[] = {
      {"one index throughout: each string one longer", std::vector<uint8_t>(100000, 1), 2, {.clear_when_full = false}},
      {"a period of 11: long strings of varied indices", periodic, 4, {}},
      {"4 colours, no Clear once full", RandomIndices(30000, 4, 2), 2, {.clear_when_full = false}},
      {"256 colours, a Clear whenever full", RandomIndices(30000, 256, 3), 8, {}},
      {"2 colours at minimum code size 11", RandomIndices(20000, 2, 4), 11, {.clear_when_full = false}},
  };
  for (const auto& c : cases) {
    const Bytes data = gifwriter::LzwEncode(c.indices, c.min_code_size, c.options);
    for (oracle::Decoding path : {oracle::Decoding::Fast64, oracle::Decoding::Fast32, oracle::Decoding::Straightforward})
      EXPECT_EQ(DecodeAll(static_cast<uint32_t>(c.min_code_size), data, path), c.indices)
          << c.what << ", " << ::testing::PrintToString(path);
  }
}

// A stream cut at every length gives what came before the cut: a prefix of
// the whole, and the same on every path.
TEST(LzwRoundTrip, EveryCutOfAStreamDecodesToAPrefixAlike) {
  const std::vector<uint8_t> indices = RandomIndices(1500, 16, 5);
  const Bytes data = gifwriter::LzwEncode(indices, 4);
  for (oracle::Decoding path : {oracle::Decoding::Fast64, oracle::Decoding::Fast32}) {
    for (size_t n = 0; n <= data.size(); ++n) {
      const std::span<const uint8_t> cut(data.data(), n);
      const std::string where = ::testing::PrintToString(path) + ", cut at " + std::to_string(n);
      Collect fast, straight;
      const oracle::Result a = oracle::Decode(4, cut, fast, path);
      const oracle::Result b = oracle::Decode(4, cut, straight, oracle::Decoding::Straightforward);
      ASSERT_EQ(fast.indices, straight.indices) << where;
      ASSERT_EQ(a.Stopped, b.Stopped) << where;
      ASSERT_EQ(a.BitsRead, b.BitsRead) << where;
      ASSERT_LE(fast.indices.size(), indices.size());
      ASSERT_TRUE(std::equal(fast.indices.begin(), fast.indices.end(), indices.begin())) << where;
      ASSERT_EQ(a.Stopped, n == data.size() ? Stop::EndCode : n == 0 ? Stop::FirstCodeNotClear : Stop::DataEnd)
          << where;
    }
  }
}

// What only a frame shows: sub-blocks, rows, the frame's end.
class LzwStreamTest : public DecoderTest {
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

TEST_F(LzwStreamTest, CodesStraddleSubBlocksAsIfTheyWereOneRun) {
  const std::vector<uint8_t> pixels = RandomIndices(40 * 30, 16, 1);
  const Bytes data = gifwriter::LzwEncode(pixels, 4);
  for (const std::vector<size_t>& splits : {std::vector<size_t>{1}, {2, 3}, {7}, {254}, {255}}) {
    decoder->Clear();
    ASSERT_EQ(LoadFrame(40, 30, 4, data, splits), "");
    EXPECT_EQ(decoder->GetFrame(0)->HeldIndices(), pixels) << "first split " << splits[0];
  }
}

TEST_F(LzwStreamTest, FullTableWithoutClearGoesOnAgainstTheFullTable) {
  // Random data fill the 4096 entries long before the end; with no Clear the
  // rest is decoded from the full table, at 12 bits, adding nothing.
  const std::vector<uint8_t> pixels = RandomIndices(300 * 100, 4, 2);
  ASSERT_EQ(LoadFrame(300, 100, 2, gifwriter::LzwEncode(pixels, 2, {.clear_when_full = false})), "");
  EXPECT_EQ(decoder->GetFrame(0)->HeldIndices(), pixels);
}

TEST_F(LzwStreamTest, LongestStringsAreWrittenWithoutDeepRecursion) {
  // One colour throughout: each code is one index longer than the last, up
  // to strings of thousands of indices.
  const std::vector<uint8_t> pixels(4000 * 1000, 1);
  ASSERT_EQ(LoadFrame(4000, 1000, 2, gifwriter::LzwEncode(pixels, 2, {.clear_when_full = false})), "");
  EXPECT_EQ(decoder->GetFrame(0)->HeldIndices(), pixels);
}

TEST_F(LzwStreamTest, ZeroHeightFrameReadsOnlyItsFirstCode) {
  CodePacker bad;
  bad.Code(1, 3);  // not a Clear: the first code is still checked
  EXPECT_EQ(LoadFrame(4, 0, 2, bad.Finish()), "FirstCode is not a ClearCode");
  CodePacker good;
  good.Code(4, 3).Code(7, 3).Code(7, 3);  // anything after the Clear is left unread
  decoder->Clear();
  GifBuilder b;
  b.Header().Screen(4, 2, 1).Descriptor(0, 0, 4, 0).ImageData(2, good.Finish());
  b.Image(0, 0, 4, 2, {1, 1, 1, 1, 2, 2, 2, 2}).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  EXPECT_EQ(decoder->FrameCount(), 2);  // the zero-height frame is not the last
}

TEST_F(LzwStreamTest, DecodingStopsOnceTheLastRowIsComplete) {
  // The frame is complete after four indices; the code after them is read
  // but not processed, so placement does not move on.
  CodePacker packer;
  packer.Code(4, 3).Code(1, 3).Code(2, 3).Code(3, 3).Code(0, 3).Code(0, 3).Code(5, 3);
  ASSERT_EQ(LoadFrame(2, 2, 2, packer.Finish()), "");
  const TGifImage& f = *decoder->GetFrame(0);
  EXPECT_EQ(f.HeldIndices(), (std::vector<uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(f.Placed.PixelX, 0);
  EXPECT_EQ(f.Placed.PixelY, 2);
}

TEST_F(LzwStreamTest, StreamsPastTheTableAreStillHeldToTheirFirstCode) {
  // A minimum code size past 11 leaves the table no room, so nothing is
  // decoded; the data must still be there and start with the Clear code.
  struct Case {
    uint8_t min_code_size;
    Bytes data;
    const char* error;
  };
  const Case cases[] = {
      {12, CodePacker().Code(4096, 13).Code(1, 13).Finish(), ""},
      {12, CodePacker().Code(1, 13).Finish(), "FirstCode is not a ClearCode"},
      {12, {}, "List index out of bounds"},
      {20, CodePacker().Code(1u << 20, 21).Finish(), ""},
      {40, Bytes(8, 0xFF), "FirstCode is not a ClearCode"},  // wider than any Clear code
      {13, Bytes{0x01}, ""},                                  // the data end inside the first code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.min_code_size});
    decoder->Clear();
    GifBuilder b;
    b.Header().Screen(2, 1, 1, kBackground % 4).Descriptor(0, 0, 2, 1).ImageData(c.min_code_size, c.data).Trailer();
    EXPECT_EQ(Load(b.bytes()), c.error);
    if (*c.error == '\0') {
      EXPECT_EQ(decoder->GetFrame(0)->HeldIndices(), (std::vector<uint8_t>(2, kBackground % 4)));
    }
  }
}

TEST_F(LzwStreamTest, DataThatEndInsideTheFirstCodePastTheTableEndWhereTheFileDoes) {
  // The file ends after the length byte of a second sub-block: the data are
  // the first block's one byte, which ends inside the first code (13 bits).
  // Nothing past the file is read as data, however the blocks break off.
  for (const uint8_t byte : {uint8_t{0x00}, uint8_t{0xFF}}) {
    SCOPED_TRACE(int{byte});
    decoder->Clear();
    GifBuilder b;
    b.Header().Screen(2, 1, 1, kBackground % 4).Descriptor(0, 0, 2, 1).Raw({12, 1, byte, 5});
    EXPECT_EQ(Load(b.bytes()), "");
    ASSERT_EQ(decoder->FrameCount(), 1);
    EXPECT_EQ(decoder->GetFrame(0)->HeldIndices(), (std::vector<uint8_t>(2, kBackground % 4)));
  }
}

}  // namespace
