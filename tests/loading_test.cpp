// Loading a file: through the control's FileName property (names, sizing,
// the state each error leaves), and as the decoder reads it (header,
// logical screen, colour tables, the top-level block loop, the budget).
#include <gtest/gtest.h>

#include <filesystem>

#include "gif/format/egif.h"
#include "tests/test_support.h"

using gifwriter::Bytes;
using gifwriter::GifBuilder;
using testsupport::kPixels6;
using testsupport::OneImage;
using testsupport::ControlTest;
using testsupport::WriteFixture;

namespace {

// What the control does with a file: its name, its size, its failures.
class LoadingTest : public ControlTest {};
// What the decoder reads of the same files.
class ReadingTest : public testsupport::DecoderTest {};

TEST_F(LoadingTest, FileNameWriteComparesNamesExactly) {
  const std::string path = WriteFixture(OneImage().Trailer().bytes(), "a.gif");
  control->SetFileName(path);
  ASSERT_EQ(control->FrameCount(), 1);

  // The same name does nothing, even when the file has changed on disk.
  GifBuilder other;
  other.Header().Screen(5, 1, 1).Image(0, 0, 5, 1, {1, 1, 1, 1, 1}).Trailer();
  other.WriteTo(path);
  control->SetFileName(path);
  EXPECT_EQ(control->Width(), 3);

  // A name that differs in letter case is another name.
  const std::string upper = path.substr(0, path.size() - 5) + "A.gif";
  other.WriteTo(upper);
  control->SetFileName(upper);
  EXPECT_EQ(control->FileName(), upper);
  EXPECT_EQ(control->Width(), 5);

  // The empty name clears; clearing an empty control does nothing.
  control->SetFileName("");
  EXPECT_EQ(control->FrameCount(), 0);
  EXPECT_EQ(control->FileName(), "");
}

TEST_F(LoadingTest, SameNameAfterAFailedLoadDoesNothing) {
  const std::string path = testsupport::ScratchPath("missing.gif");
  EXPECT_EQ(testsupport::LoadError(*control, path), "Cannot open file " + path);
  EXPECT_EQ(control->FileName(), path);
  EXPECT_EQ(testsupport::LoadError(*control, path), "");  // not tried again
}

TEST_F(ReadingTest, VersionIsAnyThreeBytesUpToTheFirstZero) {
  struct Case {
    Bytes version;
    std::string expected;
  } cases[] = {{{'8', '7', 'a'}, "87a"}, {{'x', 'y', 'z'}, "xyz"}, {{'9', 0, 'a'}, "9"}, {{0, 0, 0}, ""}};
  for (const Case& c : cases) {
    GifBuilder b;
    b.Raw({'G', 'I', 'F'}).Raw(c.version).Screen(3, 2, 1).Image(0, 0, 3, 2, kPixels6).Trailer();
    decoder->Clear();
    EXPECT_EQ(Load(b.bytes()), "");
    EXPECT_EQ(decoder->Version(), c.expected);
  }
}

TEST_F(ReadingTest, RowStrideRoundsTheWidthUpToFourBytes) {
  const std::pair<uint16_t, uint32_t> cases[] = {{1, 4},     {4, 4},       {5, 8},      {100, 100},
                                                 {101, 104}, {65532, 65532}, {65533, 65536}, {65535, 65536}};
  for (auto [width, stride] : cases) {
    GifBuilder b;
    b.Header().Screen(width, 0, 1).Trailer();  // no rows: no buffer memory
    Load(b.bytes());
    EXPECT_EQ(decoder->RowStride(), stride) << "width " << width;
    decoder->Clear();
  }
}

TEST_F(ReadingTest, WideScreenRowsHoldTheWholeRow) {
  // 65535 pixels wide: a 16-bit stride would wrap to 0.
  std::vector<uint8_t> row(65535);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i % 3);
  GifBuilder b;
  b.Header().Screen(65535, 1, 1).Image(0, 0, 65535, 1, row).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  EXPECT_EQ(decoder->GetFrame(0)->HeldIndices(), row);
}

// Each error with its message, its kind (what callers decide by), and the
// state it leaves behind.
TEST_F(LoadingTest, ErrorsCarryTheirMessagesAndKeepEarlierFrames) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;
    ErrorKind kind;
    std::optional<GifError> gif;
    int frames_kept;
  };
  const Bytes good_frame = GifBuilder().Image(0, 0, 3, 2, kPixels6).bytes();
  const Bytes head = GifBuilder().Header().Screen(3, 2, 1).bytes();
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Case cases[] = {
      {"not GIF", GifBuilder().Raw({'G', 'I', 'X', '8', '9', 'a'}).Screen(3, 2, 1).bytes(),
       "Not a GIF File", ErrorKind::Gif, GifError::NotAGifFile, 0},
      {"lower-case signature", GifBuilder().Raw({'g', 'i', 'f', '8', '9', 'a'}).bytes(), "Not a GIF File", ErrorKind::Gif, GifError::NotAGifFile, 0},
      {"empty file", Bytes{}, "Not a GIF File", ErrorKind::Gif, GifError::NotAGifFile, 0},
      {"no global table", GifBuilder().Header().ScreenNoColorTable(3, 2).Raw(good_frame).Trailer().bytes(),
       "No global color map", ErrorKind::Gif, GifError::NoGlobalColorMap, 0},
      {"ends after the colour table", head, "List index out of bounds", ErrorKind::ListIndex, std::nullopt, 0},
      {"zero byte after the colour table", join({head, Bytes{0}}), "List index out of bounds", ErrorKind::ListIndex, std::nullopt, 0},
      {"control block size 3", join({head, good_frame, GifBuilder().GraphicControl(0, 1, 0, 3).bytes()}),
       "Invalide Control Block", ErrorKind::Gif, GifError::InvalidControlBlock, 1},
      {"control block size 5", join({head, good_frame, GifBuilder().GraphicControl(0, 1, 0, 5).bytes()}),
       "Invalide Control Block", ErrorKind::Gif, GifError::InvalidControlBlock, 1},
      {"no control block terminator", join({head, good_frame, Bytes{0x21, 0xF9, 4, 0, 1, 0, 0}}),
       "Stream read error", ErrorKind::StreamRead, std::nullopt, 1},
      {"first code not Clear",
       join({head, good_frame, GifBuilder().Descriptor(0, 0, 3, 2).ImageData(2, {0x01}).bytes()}),
       "FirstCode is not a ClearCode", ErrorKind::Gif, GifError::FirstCodeNotClear, 1},
      {"too few bits for one code",
       join({head, GifBuilder().Descriptor(0, 0, 3, 2).Raw({8, 1, 0xFF, 0}).bytes()}),
       "FirstCode is not a ClearCode", ErrorKind::Gif, GifError::FirstCodeNotClear, 0},
      {"image data without sub-blocks",
       join({head, good_frame, GifBuilder().Descriptor(0, 0, 3, 2).Raw({2, 0}).bytes()}),
       "List index out of bounds", ErrorKind::ListIndex, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control->SetFileName("");
    const std::string path = WriteFixture(c.bytes);
    const testsupport::Failure failure = testsupport::LoadFailure(*control, path);
    EXPECT_EQ(failure.Message, c.message);
    EXPECT_EQ(failure.Kind, c.kind);
    EXPECT_EQ(failure.Gif, c.gif);
    EXPECT_EQ(control->FrameCount(), c.frames_kept);
    EXPECT_EQ(control->FileName(), path);
    EXPECT_EQ(control->TimerInterval(), 0);
  }
}

TEST_F(LoadingTest, MissingGlobalTableStillSizesTheControl) {
  EXPECT_EQ(Load(GifBuilder().Header().ScreenNoColorTable(37, 9).bytes()), "No global color map");
  EXPECT_EQ(control->Width(), 37);
  EXPECT_EQ(control->Height(), 9);
  EXPECT_EQ(control->RowStride(), 40u);
  EXPECT_EQ(DibHeader().biWidth, 37);
  EXPECT_EQ(DibHeader().biHeight, 9);
}

TEST_F(LoadingTest, DirectoriesAndDevicesCannotBeOpened) {
  const std::string dir = testsupport::ScratchPath("folder");
  std::filesystem::create_directory(dir);
  std::vector<std::string> names = {dir};
#ifndef _WIN32
  names.push_back("/dev/zero");  // would read without end
#endif
  for (const std::string& name : names) EXPECT_EQ(testsupport::LoadError(*control, name), "Cannot open file " + name);
}

TEST_F(ReadingTest, OnlyTheLastZeroHeightFrameIsDropped) {
  // After the trailer, "x" starts a frame of height 0, then another image.
  GifBuilder b;
  b.Header().Screen(3, 2, 1).Image(0, 0, 3, 2, kPixels6).Trailer().Raw({'x'});
  b.Image(0, 0, 3, 2, kPixels6).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  ASSERT_EQ(decoder->FrameCount(), 4);  // image, trailer frame, "x" frame, image
  EXPECT_EQ(decoder->GetFrame(1)->ImageHeight, 0);
  EXPECT_EQ(decoder->GetFrame(2)->ImageHeight, 0);
  EXPECT_EQ(decoder->GetFrame(3)->ImageHeight, 2);
}

TEST_F(ReadingTest, ZeroByteAtTopLevelEndsTheLoad) {
  GifBuilder b;
  b.Header().Screen(3, 2, 1).Image(0, 0, 3, 2, kPixels6).Raw({0}).Image(0, 0, 3, 2, kPixels6).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  EXPECT_EQ(decoder->FrameCount(), 1);
}

TEST_F(ReadingTest, CommentsSurviveALoadWithoutFrames) {
  // A comment but no image: the comment stays, the frame that read it is
  // dropped, and the next file's comments are appended.
  GifBuilder first;
  first.Header().Screen(3, 2, 1).Comment({"kept"}).Trailer();
  ASSERT_EQ(Load(first.bytes()), "");
  EXPECT_EQ(decoder->FrameCount(), 0);
  EXPECT_EQ(decoder->Comment().Lines(), std::vector<std::string>{"kept"});

  GifBuilder second;
  second.Header().Screen(3, 2, 1).Comment({"new"}).Image(0, 0, 3, 2, kPixels6).Trailer();
  ASSERT_EQ(Load(second.bytes()), "");
  EXPECT_EQ(decoder->Comment().Lines(), (std::vector<std::string>{"kept", "new"}));

  // A load that had frames clears the comments.
  GifBuilder third;
  third.Header().Screen(3, 2, 1).Comment({"third"}).Image(0, 0, 3, 2, kPixels6).Trailer();
  ASSERT_EQ(Load(third.bytes()), "");
  EXPECT_EQ(decoder->Comment().Lines(), std::vector<std::string>{"third"});
}

TEST_F(ReadingTest, ColorTablesAreConvertedWithNoCollapseFlags) {
  GifBuilder b;
  b.Header().Screen(3, 2, 1, 0, {{10, 20, 30}, {40, 50, 60}, {1, 2, 3}, {4, 5, 6}});
  b.Descriptor(0, 0, 3, 2, 0x80).ColorTable(0, {{200, 201, 202}, {9, 8, 7}});
  b.ImageData(2, gifwriter::LzwEncode(kPixels6, 2)).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  const PaletteEntry& g1 = decoder->GlobalColors()[1];
  EXPECT_EQ((std::vector<int>{g1.Red, g1.Green, g1.Blue, g1.Flags}), (std::vector<int>{40, 50, 60, 4}));
  const TGifImage& f = *decoder->GetFrame(0);
  EXPECT_FALSE(f.UsesGlobalColors);
  EXPECT_EQ(f.LocalColorCount, 2);
  EXPECT_EQ((std::vector<int>{f.LocalColors[0].Red, f.LocalColors[0].Blue, f.LocalColors[0].Flags}),
            (std::vector<int>{200, 202, 4}));
  EXPECT_EQ(f.LocalColors[2].Flags, 0);  // beyond the table: untouched
}

TEST_F(ReadingTest, BufferHoldsTheFrameAloneFilledWithTheBackgroundIndex) {
  // A 2 x 1 frame on a 5 x 3 screen with background index 3: one row of the
  // frame's own width rounded up to 4, its padding at the background.
  GifBuilder b;
  b.Header().Screen(5, 3, 1, 3).Image(0, 0, 2, 1, {1, 2}).Trailer();
  ASSERT_EQ(Load(b.bytes()), "");
  const TGifImage& f = *decoder->GetFrame(0);
  ASSERT_EQ(f.PixelBytes(), 4u);
  EXPECT_EQ((std::vector<uint8_t>(f.Pixels, f.Pixels + 4)), (std::vector<uint8_t>{1, 2, 3, 3}));
}

TEST_F(ReadingTest, ManySmallFramesOnAHugeScreenTakeOnlyTheirOwnMemory) {
  // A tiny file declaring a 65535 x 65535 screen and thousands of 1 x 1
  // frames: each holds 4 bytes, not a screen.
  GifBuilder b;
  b.Header().Screen(65535, 65535, 1);
  for (int i = 0; i < 5000; ++i) b.Descriptor(0, 0, 1, 1).ImageData(2, gifwriter::LzwEncode({1}, 2));
  EXPECT_EQ(Load(b.Trailer().bytes()), "");
  EXPECT_EQ(decoder->FrameCount(), 5000);
}

TEST_F(ReadingTest, PixelBudgetEndsALoadWithOutOfMemoryKeepingTheFramesBefore) {
  // The budget counts each frame itself and its image data too: within a
  // budget of 64 KiB, a file of a thousand 1 x 1 frames runs out part way.
  decoder->SetPixelBudget(size_t{64} << 10);
  GifBuilder tiny;
  tiny.Header().Screen(8, 8, 1);
  for (int i = 0; i < 1000; ++i) tiny.Descriptor(0, 0, 1, 1).ImageData(2, gifwriter::LzwEncode({1}, 2));
  EXPECT_EQ(Load(tiny.Trailer().bytes()), "Out of memory");
  EXPECT_GT(decoder->FrameCount(), 0);
  EXPECT_LT(decoder->FrameCount(), 1000);

  // The shipped budget: a second frame of 256 MiB does not fit beside the
  // first. A 32-bit process runs out of address space before the budget does.
  if (sizeof(void*) < 8) return;
  decoder->SetPixelBudget(TGifDecoder::kPixelBudget);
  decoder->Clear();
  GifBuilder large;
  large.Header().Screen(16384, 16384, 1);
  for (int i = 0; i < 3; ++i) large.Descriptor(0, 0, 16384, 16384).ImageData(2, gifwriter::LzwEncode({1}, 2));
  EXPECT_EQ(Load(large.Trailer().bytes()), "Out of memory");
  EXPECT_EQ(decoder->FrameCount(), 1);
}

}  // namespace
