// The LZW decoder from hand-written code streams: one table of streams and
// the indices they stand for, decoded on their own (oracle::Decode, with
// either path's table) and as the image data of a frame (the control's fast path).
// Then encoder round trips, cut streams, and what only a frame shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <random>

#include "gif/format/lzw.h"
#include "tests/oracles/lzw_oracle.h"
#include "tests/test_support.h"

using gifwriter::Bytes;
using gifwriter::CodePacker;
using gifwriter::GifBuilder;
using testsupport::ControlTest;

namespace oracle {
void PrintTo(Decoding decoding, std::ostream* os) {
  *os << (decoding == Decoding::Fast64 ? "fast64" : decoding == Decoding::Fast32 ? "fast32" : "straightforward");
}
}  // namespace oracle

namespace {

constexpr uint8_t kBackground = 7;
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

  Bytes Data() const {
    CodePacker packer;
    for (auto [code, width] : codes) packer.Code(code, width);
    return packer.Finish();
  }
  size_t BitsRead() const {
    if (stop == lzw::Stop::DataEnd) return Data().size() * 8;
    size_t bits = 0;
    for (size_t i = 0; i < read; ++i) bits += static_cast<size_t>(codes[i].second);
    return bits;
  }
};

void PrintTo(const CodeStream& s, std::ostream* os) { *os << s.what; }

using lzw::Stop;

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

std::vector<CodeStream> AllStreams() {
  std::vector<CodeStream> all = HandStreams();
  for (uint32_t m = 2; m <= 11; ++m) all.push_back(EveryWidth(m));
  all.push_back(GrowingStrings());
  all.push_back(OneBitCodesPastAFullTable());
  return all;
}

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
// indices (or as wide as the sink's limit): what the control decodes.
class LzwFrameTest : public ControlTest, public ::testing::WithParamInterface<CodeStream> {};

TEST_P(LzwFrameTest, DecodesTheStream) {
  const CodeStream& s = GetParam();
  const Bytes data = s.Data();
  const size_t width = s.limit != kNoLimit ? s.limit : s.expected.size() + 8;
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
  EXPECT_EQ(control->GetFrame(0)->HeldIndices(), expected);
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

TEST_F(LzwStreamTest, LongestStringsAreWrittenWithoutDeepRecursion) {
  // One colour throughout: each code is one index longer than the last, up
  // to strings of thousands of indices.
  const std::vector<uint8_t> pixels(4000 * 1000, 1);
  ASSERT_EQ(LoadFrame(4000, 1000, 2, gifwriter::LzwEncode(pixels, 2, {.clear_when_full = false})), "");
  EXPECT_EQ(control->GetFrame(0)->HeldIndices(), pixels);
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
    control->SetFileName("");
    GifBuilder b;
    b.Header().Screen(2, 1, 1, kBackground % 4).Descriptor(0, 0, 2, 1).ImageData(c.min_code_size, c.data).Trailer();
    EXPECT_EQ(Load(b.bytes()), c.error);
    if (*c.error == '\0') {
      EXPECT_EQ(control->GetFrame(0)->HeldIndices(), (std::vector<uint8_t>(2, kBackground % 4)));
    }
  }
}

TEST_F(LzwStreamTest, DataThatEndInsideTheFirstCodePastTheTableEndWhereTheFileDoes) {
  // The file ends after the length byte of a second sub-block: the data are
  // the first block's one byte, which ends inside the first code (13 bits).
  // Nothing past the file is read as data, however the blocks break off.
  for (const uint8_t byte : {uint8_t{0x00}, uint8_t{0xFF}}) {
    SCOPED_TRACE(int{byte});
    control->SetFileName("");
    GifBuilder b;
    b.Header().Screen(2, 1, 1, kBackground % 4).Descriptor(0, 0, 2, 1).Raw({12, 1, byte, 5});
    EXPECT_EQ(Load(b.bytes()), "");
    ASSERT_EQ(control->FrameCount(), 1);
    EXPECT_EQ(control->GetFrame(0)->HeldIndices(), (std::vector<uint8_t>(2, kBackground % 4)));
  }
}

}  // namespace
