// The frame's block parser: graphic control, comment, looping and other
// extensions, the image descriptor and its local table.
#include <gtest/gtest.h>

#include "tests/test_support.h"

using gifwriter::Bytes;
using gifwriter::GifBuilder;
using testsupport::DecoderTest;

namespace {

// Builds small GIF byte streams in memory, loads them through a decoder and compares the frames,
// delays, comments and flags that come out. A test starts from the shared header, appends blocks
// in file order, closes with the trailer where the file is meant to be whole, and asserts that
// Load returned no error before it looks at a frame. Order matters in these streams: a control or
// looping block affects the frames read after it, not those already finished. The last test cuts
// one stream at every length instead, and accepts a fixed set of errors.
const std::vector<uint8_t> kPixels = {0, 1, 2, 3};

// Screen's last argument is the table size field: 1 gives 2^(1+1) = 4 global colours, just enough
// for the indices 0 to 3 in kPixels. Builder calls append to the object itself, so a caller can go
// on chaining and read bytes() at the end.
GifBuilder Head() {
  GifBuilder b;
  b.Header().Screen(2, 2, 1);
  return b;
}

class BlocksTest : public DecoderTest {};

TEST_F(BlocksTest, GraphicControlSetsDelayAndTheLastOneCounts) {
  GifBuilder b = Head();
  // The two controls differ in every field, so a value left over from the first would show: its
  // delay would read 30 and its index 9. The second gives 7 * 10 = 70.
  b.GraphicControl(0, 3, 9).GraphicControl(0x05, 7, 2).Image(0, 0, 2, 2, kPixels).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  const TGifImage& f = *decoder->GetFrame(0);
  EXPECT_EQ(f.Delay, 70);
  EXPECT_EQ(f.ControlBlock.BlockSize, 4);
  EXPECT_EQ(f.ControlBlock.ControlFlags, 0x05);
  EXPECT_EQ(f.ControlBlock.DelayTime, 7);
  EXPECT_EQ(f.ControlBlock.TransparentIndex, 2);
}

TEST_F(BlocksTest, ControlFlagsReadAsTransparencyAndDisposal) {
  // Bits 0 (transparency) and 2-4 (disposal) count; the user input bit (1)
  // and the reserved bits (5-7) do not.
  const struct {
    // Worked example: 0x1D is 00011101, so bit 0 is set and bits 2-4 are 111, disposal 7. 0xE3 is
    // 11100011, where bits 2-4 are 000, so the high bits must be masked off after the shift.
    uint8_t flags;
    bool keyed;
    int disposal;
  } cases[] = {{0x00, false, 0}, {0x01, true, 0}, {0x02, false, 0}, {0x04, false, 1}, {0x09, true, 2},
               {0x0C, false, 3}, {0x10, false, 4}, {0x1D, true, 7},  {0xE3, true, 0}, {0xFE, false, 7}};
  for (const auto& c : cases) {
    // Widened to int because a uint8_t would print as a character in the trace.
    SCOPED_TRACE(int{c.flags});
    GifBuilder b = Head();
    b.GraphicControl(c.flags, 7, 3).Image(0, 0, 2, 2, kPixels).Trailer();
    ASSERT_EQ(Load(b.bytes()), "");
    const TGifImage& f = *decoder->GetFrame(0);
    EXPECT_EQ(f.ControlBlock.ControlFlags, c.flags);  // kept as written
    EXPECT_EQ(f.Keyed(), c.keyed);
    EXPECT_EQ(f.Disposal(), c.disposal);
    // The file carries index 3 in every case; without the transparency bit the accessor must
    // answer -1, or colour 3 would be keyed out by mistake.
    EXPECT_EQ(f.TransparentIndex(), c.keyed ? 3 : -1);
  }
}

TEST_F(BlocksTest, TheFirstFrameIsTheListsFirstOnceEmptyFramesAreDropped) {
  // "x" starts a frame without an image, then two images follow.
  GifBuilder b = Head();
  b.Raw({'x'}).Image(0, 0, 2, 2, kPixels).Image(0, 0, 2, 2, kPixels).Trailer();
  const struct {
    bool only_last_dropped;
    int frames;
  } cases[] = {{true, 3}, {false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.only_last_dropped);
    GifQuirks quirks = kClassicQuirks;
    // With true, the empty frame "x" started stays in front of the two images, making 3. With
    // false it goes, and the first image moves up to index 0, so being first has to follow the
    // final list and not the order of reading.
    quirks.DropOnlyLastEmptyFrame = c.only_last_dropped;
    decoder->SetQuirks(quirks);
    ASSERT_EQ(Load(b.bytes()), "");
    ASSERT_EQ(decoder->FrameCount(), c.frames);
    for (int i = 0; i < c.frames; ++i) EXPECT_EQ(decoder->GetFrame(i)->FirstFrame(), i == 0) << i;
  }
}

// The field's 16-bit maximum times ten no longer fits 16 bits, so the product must be formed and
// stored in a wider type.
TEST_F(BlocksTest, LargestDelayIsTenTimesTheField) {
  GifBuilder b = Head();
  b.GraphicControl(0, 65535).Image(0, 0, 2, 2, kPixels).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  EXPECT_EQ(decoder->GetFrame(0)->Delay, 655350);
}

TEST_F(BlocksTest, LoopingBlockSetsFallbackDelayFromTheLoopCountsLowByte) {
  struct Case {
    // 0x0105 is 261 loops, but its low byte is 5. The fallback is taken without the factor of ten
    // that a control block's delay gets: 255 stays 255, while a control delay of 4 gives 40.
    uint16_t loop_count;
    int fallback;
  } cases[] = {{0, 0}, {0x0105, 5}, {255, 255}};
  for (const Case& c : cases) {
    decoder->Clear();
    GifBuilder b = Head();
    b.Looping(c.loop_count).Image(0, 0, 2, 2, kPixels).GraphicControl(0, 4).Image(0, 0, 2, 2, kPixels);
    ASSERT_EQ(Load(b.Trailer().bytes()), "");
    EXPECT_TRUE(decoder->Looping());
    EXPECT_EQ(decoder->FallbackDelay(), c.fallback);
    EXPECT_EQ(decoder->GetFrame(0)->Delay, c.fallback);  // its own delay was 0
    EXPECT_EQ(decoder->GetFrame(1)->Delay, 40);
  }
}

TEST_F(BlocksTest, LoopingBlockAfterTheFirstImageAppliesOnlyToLaterFrames) {
  GifBuilder b = Head();
  b.Image(0, 0, 2, 2, kPixels).Looping(9).Image(0, 0, 2, 2, kPixels).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  EXPECT_EQ(decoder->GetFrame(0)->Delay, 0);
  // Frame 0 was complete before the looping block was read, so only this frame picks up the
  // fallback of 9.
  EXPECT_EQ(decoder->GetFrame(1)->Delay, 9);
  EXPECT_TRUE(decoder->Looping());
}

// The control shows what its decoder read of the same file.
class BlocksShownTest : public testsupport::ControlTest {};

// Looping is a property of the whole file, while the fallback delay reaches only later frames, so
// the control can report looping and still have an interval of 0.
TEST_F(BlocksShownTest, LoopingBlockAfterTheFirstImageStartsNoTimerForIt) {
  GifBuilder b = Head();
  b.Image(0, 0, 2, 2, kPixels).Looping(9).Image(0, 0, 2, 2, kPixels).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  EXPECT_TRUE(control->Looping());
  // Frame 0 has no delay, so no timer starts.
  EXPECT_EQ(control->TimerInterval(), 0);
}

TEST_F(BlocksTest, ClearingResetsLoopingAndFallbackDelay) {
  GifBuilder b = Head();
  b.Looping(3).Image(0, 0, 2, 2, kPixels).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  decoder->Clear();
  EXPECT_FALSE(decoder->Looping());
  EXPECT_EQ(decoder->FallbackDelay(), 0);
}

TEST_F(BlocksTest, SkippedExtensionsLeaveParsingOnTheNextBlock) {
  struct Case {
    const char* what;
    // The block's bytes alone, without header or trailer, ready to be spliced into a stream. The
    // application case includes a one-byte sub-block holding 0, which must be skipped as data and
    // not taken for the terminator.
    Bytes block;
  } cases[] = {
      {"other application, several sub-blocks",
       GifBuilder().Application("XMP DataXMP", {Bytes(200, 'a'), Bytes(3, 'b'), Bytes(1, 0)}).bytes()},
      {"identifier differing in case",
       GifBuilder().Application("netscape2.0", {Bytes{1, 7, 0}}).bytes()},
      {"plain text extension", GifBuilder().Extension(0x01, {Bytes(12, 1), Bytes(5, 'x')}).bytes()},
      {"unknown label, no sub-blocks", GifBuilder().Extension(0x42, {}).bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    decoder->Clear();
    GifBuilder b = Head();
    // The comment and image serve as markers: skipping a byte too few or too many would lose or
    // garble one of them.
    b.Raw(c.block).Comment({"after"}).Image(0, 0, 2, 2, kPixels).Trailer();
    ASSERT_EQ(Load(b.bytes()), "");
    ASSERT_EQ(decoder->FrameCount(), 1);
    EXPECT_EQ(decoder->GetFrame(0)->HeldIndices(), kPixels);
    EXPECT_FALSE(decoder->Looping());
    EXPECT_EQ(decoder->Comment().Lines(), std::vector<std::string>{"after"});
  }
}

TEST_F(BlocksTest, CommentSubBlocksBecomeLinesWithTheirBytesAsTheyAre) {
  GifBuilder b = Head();
  // 255 bytes is the longest a sub-block can be, and it still isn't joined to the 45 that follow.
  // The explicit length 3 keeps the zero byte inside the string, which would otherwise end at "a".
  b.Comment({std::string(255, 'x'), std::string(45, 'y')}).Comment({std::string("a\0b", 3)});
  b.Image(0, 0, 2, 2, kPixels).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  EXPECT_EQ(decoder->Comment().Lines(),
            (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'y'), std::string("a\0b", 3)}));
}

TEST_F(BlocksTest, ImageDescriptorFlags) {
  GifBuilder b = Head();
  // 0x87 sets the local table bit with size field 7, so 2^(7+1) = 256 colours stand between the
  // descriptor and the image data. 0x40 below sets only the interlace bit, which leaves the frame
  // on the global table.
  b.Descriptor(1, 2, 2, 2, 0x87).ColorTable(7).ImageData(2, gifwriter::LzwEncode(kPixels, 2));
  b.Descriptor(0, 0, 2, 2, 0x40).ImageData(2, gifwriter::LzwEncode(kPixels, 2)).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  ASSERT_EQ(decoder->FrameCount(), 2);
  const TGifImage& a = *decoder->GetFrame(0);
  EXPECT_EQ(a.LocalColorCount, 256);
  EXPECT_FALSE(a.UsesGlobalColors);
  EXPECT_FALSE(a.Interlaced);
  EXPECT_EQ(a.ImageLeft, 1);
  EXPECT_EQ(a.ImageTop, 2);
  const TGifImage& c = *decoder->GetFrame(1);
  EXPECT_EQ(c.LocalColorCount, 0);
  EXPECT_TRUE(c.UsesGlobalColors);
  EXPECT_TRUE(c.Interlaced);
}

TEST_F(BlocksTest, UnexpectedByteAfterAnExtensionEndsTheFrameAndIsConsumed) {
  // The frame that read the comment meets "x" and ends with height 0; the
  // next top-level byte is "," and starts the image's own frame.
  GifBuilder b = Head();
  b.Comment({"c"}).Raw({'x'}).Image(0, 0, 2, 2, kPixels).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  ASSERT_EQ(decoder->FrameCount(), 2);
  EXPECT_EQ(decoder->GetFrame(0)->ImageHeight, 0);
  EXPECT_EQ(decoder->GetFrame(1)->HeldIndices(), kPixels);
}

TEST_F(BlocksTest, DataBlocksKeepTheSubBlocksInFileOrder) {
  const Bytes data = gifwriter::LzwEncode(kPixels, 2);
  GifBuilder b = Head();
  // The {1} splits the data into one-byte sub-blocks, so the list should hold as many entries as
  // there are data bytes, with no entry for the terminator.
  b.Descriptor(0, 0, 2, 2).ImageData(2, data, {1}).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  const TGifImage& f = *decoder->GetFrame(0);
  EXPECT_EQ(f.MinCodeSize, 2);
  ASSERT_EQ(f.DataBlocks.Count(), static_cast<int>(data.size()));
  for (size_t i = 0; i < data.size(); ++i)
    EXPECT_EQ(f.DataBlocks.Strings(static_cast<int>(i)), std::string(1, static_cast<char>(data[i])));
  // With that count, this is the first index past the end.
  EXPECT_THROW(f.DataBlocks.Strings(static_cast<int>(data.size())), EListError);
}

// Truncated files end without reading outside the data, whatever the cut.
TEST_F(BlocksTest, EveryCutOfAFileLoadsOrFailsCleanly) {
  GifBuilder b = Head();
  b.Looping(0).Comment({"hello"}).GraphicControl(1, 5, 0).Descriptor(0, 0, 2, 2, 0x81).ColorTable(1);
  b.ImageData(2, gifwriter::LzwEncode(kPixels, 2), {1}).Extension(0x01, {Bytes(3, 1)});
  b.GraphicControl(0, 5).Image(0, 0, 2, 2, kPixels, 2, 0x40).Trailer();
  const Bytes whole = b.bytes();
  // Runs from the empty file up to and including the whole one.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    decoder->Clear();
    const std::string error = Load(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    const bool known = error.empty() || error == "Not a GIF File" || error == "No global color map" ||
                       error == "List index out of bounds" || error == "Stream read error" ||
                       error == "Invalide Control Block" ||
                       error == "FirstCode is not a ClearCode";
    EXPECT_TRUE(known) << error;
    // The stream holds two images, and a cut must not leave extra frames behind.
    EXPECT_LE(decoder->FrameCount(), 2);
  }
}

}  // namespace
