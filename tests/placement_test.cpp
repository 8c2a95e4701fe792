// Placement of indices in the frame buffer: the bottom-up layout, the
// interlace passes with their repaint points, clipping and early ends.
#include <gtest/gtest.h>

#include <set>

#include "tests/test_support.h"

using gifwriter::Bytes;
using gifwriter::CodePacker;
using gifwriter::GifBuilder;
using testsupport::DecoderTest;

namespace {

constexpr uint8_t kBackground = 15;

class PlacementTest : public DecoderTest {
 protected:
  // Loads one frame of the given size whose indices arrive in stream order.
  std::string LoadStream(int screen_w, int screen_h, int w, int h, bool interlaced,
                         const std::vector<uint8_t>& stream) {
    GifBuilder b;
    b.Header().Screen(static_cast<uint16_t>(screen_w), static_cast<uint16_t>(screen_h), 3, kBackground);
    b.Descriptor(0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), interlaced ? 0x40 : 0);
    b.ImageData(4, gifwriter::LzwEncode(stream, 4)).Trailer();
    return Load(b.bytes());
  }
  const TGifImage& frame() { return *decoder->GetFrame(0); }
};

TEST_F(PlacementTest, RowsAreStoredBottomUpWithTheirPadding) {
  ASSERT_EQ(LoadStream(3, 2, 3, 2, false, {1, 2, 3, 4, 5, 6}), "");
  const std::vector<uint8_t> buffer(frame().Pixels, frame().Pixels + 8);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{4, 5, 6, kBackground, 1, 2, 3, kBackground}));
}

TEST_F(PlacementTest, SmallFrameHoldsItsOwnRowsBottomUp) {
  ASSERT_EQ(LoadStream(6, 4, 2, 3, false, {1, 2, 3, 4, 5, 6}), "");
  const uint8_t* p = frame().Pixels;
  // The frame's three rows are buffer rows 2, 1, 0, of its own stride 4.
  ASSERT_EQ(frame().PixelBytes(), 12u);
  EXPECT_EQ((std::vector<uint8_t>(p, p + 12)), (std::vector<uint8_t>{5, 6, 15, 15, 3, 4, 15, 15, 1, 2, 15, 15}));
}

TEST_F(PlacementTest, OddInterlacedHeightStopsAtTheNextCode) {
  std::vector<uint8_t> stream = {0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9, 14, 14};
  ASSERT_EQ(LoadStream(1, 11, 1, 11, true, stream), "");
  EXPECT_EQ(frame().HeldIndices(), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(frame().Placed.PixelY, 11);
  EXPECT_EQ(frame().Placed.Pass, 4);
}

TEST_F(PlacementTest, IndicesBeyondTheLastRowChangeNothing) {
  std::vector<uint8_t> stream(4 * 2 + 9, 3);
  std::fill(stream.begin(), stream.begin() + 8, 1);
  ASSERT_EQ(LoadStream(4, 3, 4, 2, false, stream), "");
  const uint8_t* p = frame().Pixels;
  ASSERT_EQ(frame().PixelBytes(), 8u);
  EXPECT_EQ((std::vector<uint8_t>(p, p + 8)), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(PlacementTest, EarlyEndLeavesTheRowsNotReachedAtTheBackground) {
  // Plain: the lower part stays. Interlaced: the passes not reached stay.
  GifBuilder plain;
  plain.Header().Screen(2, 4, 3, kBackground).Descriptor(0, 0, 2, 4);
  CodePacker cut;
  cut.Code(16, 5).Code(1, 5).Code(1, 5).Code(1, 5);  // three indices only
  plain.ImageData(4, cut.Finish()).Trailer();
  ASSERT_EQ(Load(plain.bytes()), "");
  EXPECT_EQ(frame().HeldIndices(), (std::vector<uint8_t>{1, 1, 1, 15, 15, 15, 15, 15}));

  decoder->Clear();
  GifBuilder interlaced;
  interlaced.Header().Screen(2, 4, 3, kBackground).Descriptor(0, 0, 2, 4, 0x40);
  interlaced.ImageData(4, cut.Finish()).Trailer();
  ASSERT_EQ(Load(interlaced.bytes()), "");
  // Row 0 (pass 0) and half of row 2 (pass 2; pass 1 is empty).
  EXPECT_EQ(frame().HeldIndices(), (std::vector<uint8_t>{1, 1, 15, 15, 1, 15, 15, 15}));
}

TEST_F(PlacementTest, FramesLargerThanTheScreenAreClippedToTheBuffer) {
  // A 9 x 5 frame on a 3 x 2 screen (stride 4): the buffer holds its top
  // left 4 x 2 pixels and nothing is written outside it; the image ends
  // with the last row the buffer holds.
  std::vector<uint8_t> stream(45);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i % 9);
  ASSERT_EQ(LoadStream(3, 2, 9, 5, false, stream), "");
  EXPECT_EQ(frame().BufferColumns(), 4);
  EXPECT_EQ(frame().BufferRows(), 2);
  EXPECT_EQ(frame().HeldIndices(), (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(frame().Placed.PixelY, 2);
}

TEST_F(PlacementTest, ZeroWidthFrameEndsHoldingNothing) {
  ASSERT_EQ(LoadStream(4, 4, 0, 4, false, std::vector<uint8_t>(64, 2)), "");
  EXPECT_EQ(frame().HeldIndices(), std::vector<uint8_t>{});
  EXPECT_EQ(frame().PixelBytes(), 0u);
  EXPECT_EQ(frame().Pixels, nullptr);
}

}  // namespace
