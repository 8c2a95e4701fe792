// TGifDecoder: GIF data in, frames out. It reads the file's bytes (which its
// caller keeps) with its own cursor into a list of frame records (TGifImage,
// which hold what they are and read nothing), and owns what reading and
// decoding them takes: the quirks, the pixel budget, the frames' memory, the
// fast paths' string tables and the run buffer. It knows no window: the
// caller is told of the screen and of each interlace pass through a
// gifformat::DecoderObserver, and shows what it likes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <tuple>

#include "base/colors.h"
#include "base/exceptions.h"
#include "base/lists.h"
#include "gif/format/block_records.h"
#include "gif/format/byte_cursor.h"
#include "gif/format/decoder_observer.h"
#include "gif/format/frame_memory.h"
#include "gif/format/lzw.h"
#include "gif/format/quirks.h"

class TGifImage;

namespace gifformat {
class ImageDecoding;
}

class TGifDecoder {
 public:
  // Together, the frames of one load (their records and list entries,
  // colour tables, image data and pixel buffers) may take at most this many
  // bytes; a frame that would go past it fails as an allocation does. The
  // host is a 32-bit process that shares its 2 GB with Authorware: a quarter
  // of that is what one animation may take.
  static constexpr size_t kPixelBudget = size_t{512} << 20;
  // The run a frame held whole is decoded into before its rows are filled
  // (the fast paths) is made for the largest such frame of a load, up to
  // this size, and freed when the load ends; a larger frame decodes straight
  // into its rows.
  static constexpr size_t kRunBufferLimit = size_t{32} << 20;
  // Plain frames of this many pixels or more are decoded in their own
  // buffer instead, as one run, then put in row order there: a large buffer
  // costs its first touch of every page, a second one as much again.
  static constexpr size_t kInPlaceMinimum = size_t{64} << 10;

  TGifDecoder();
  ~TGifDecoder();
  TGifDecoder(const TGifDecoder&) = delete;
  TGifDecoder& operator=(const TGifDecoder&) = delete;

  // Who is told of the screen and of interlace passes; none by default.
  void SetObserver(gifformat::DecoderObserver* observer) { Observer_ = observer; }
  gifformat::DecoderObserver* Observer() const { return Observer_; }

  // Settings, kept from load to load.
  // The budget of the loads, kPixelBudget unless set (fuzzing takes a small
  // one, so that legal files stay small).
  void SetPixelBudget(size_t bytes) { PixelBudget_ = bytes; }
  size_t PixelBudget() const { return PixelBudget_; }
  // The word the fast paths decode with, the build's own unless set (tests
  // of both words).
  void SetDecoding(lzw::Path path) { Decoding_ = path; }
  lzw::Path Decoding() const { return Decoding_; }
  // A decoding of each frame's image in place of the fast paths, none
  // unless set: the tests and the benchmark run the straightforward rules
  // through it (tests/oracles/).
  using ImageDecoder = void (*)(gifformat::ImageDecoding& image);
  void SetImageDecoder(ImageDecoder decoder) { ImageDecoder_ = decoder; }
  ImageDecoder ReplacedDecoding() const { return ImageDecoder_; }
  // How the loads read what a general decoder reads otherwise: the
  // classic family's way (kClassicQuirks) unless set.
  void SetQuirks(const GifQuirks& quirks) { Quirks_ = quirks; }
  const GifQuirks& Quirks() const { return Quirks_; }
  // Other limits (tests: a run buffer limit of 0 takes every frame straight
  // into its rows, an in-place minimum of 0 decodes every plain frame in
  // place).
  void SetRunBufferLimit(size_t bytes) { RunBufferLimit_ = bytes; }
  void SetInPlaceMinimum(size_t pixels) { InPlaceMinimum_ = pixels; }
  size_t InPlaceMinimum() const { return InPlaceMinimum_; }

  // Reads a whole file: header, logical screen, then frame after frame to
  // the end of the data, the frames that met no image dropped by the quirks.
  // An error ends the load where it is raised; the frames before it stay.
  // data must outlast the call only.
  void Read(const uint8_t* data, size_t size);
  // Frees the frames, and forgets what the last load found (but its comment
  // lines when it kept no frame).
  void Clear();

  // What the last load found.
  const std::string& Version() const { return Version_; }
  const TScreenInfo& ScreenInfo() const { return ScreenInfo_; }
  uint16_t GlobalColorCount() const { return GlobalColorCount_; }
  const PaletteEntry (&GlobalColors() const)[256] { return GlobalColors_; }
  // Bytes per row of a buffer as wide as the screen: its width rounded up
  // to a multiple of 4. Held in 32 bits so that widths of 65533 to 65535 get
  // a stride that holds the row.
  uint32_t RowStride() const { return RowStride_; }
  // The canvas the frames are shown on: the logical screen, or its union
  // with the first image (GifQuirks::ScreenIsTheCanvas), from the screen's
  // top-left corner; and a row of it rounded up to a multiple of 4. The
  // frames' buffers hold what of each frame the canvas can show.
  int CanvasWidth() const { return CanvasWidth_; }
  int CanvasHeight() const { return CanvasHeight_; }
  uint32_t CanvasStride() const { return CanvasStride_; }
  const TStringList& Comment() const { return CommentLines_; }
  int FallbackDelay() const { return FallbackDelay_; }
  bool Looping() const { return Looping_; }
  // The looping block's count as written (0: for ever): the first one's,
  // or the last one's (GifQuirks::FirstLoopCountKept); -1 when the file has
  // none or no count sub-block.
  int LoopCount() const { return LoopCount_; }
  TGifImage* GetFrame(int index) const { return Frames_.Items(index); }
  int FrameCount() const { return Frames_.Count(); }
  // What the frames now take out of the budget.
  size_t BudgetUsed() const { return BudgetUsed_; }

 private:
  friend class gifformat::ImageDecoding;

  // The file (gif_decoder.cpp).
  void ReadHeader();
  void ReadScreenDescriptor();
  void ReadFrames();
  void DropEmptyFrames();
  // What a frame took of the budget given back, as it goes.
  void Release(const TGifImage& frame);
  void RemoveFrame(TGifImage* frame);
  // Marks the list's first frame, however the load ends.
  void MarkFirstFrame();

  // The bytes at the cursor.
  uint8_t ReadByte() { return Cursor_.Byte(); }
  // A data sub-block: a length byte L, then L bytes. The empty result is the
  // terminator of a chain of sub-blocks.
  void ReadSubBlock(std::string& block);
  void SkipSubBlocks();
  // A colour table of count entries into destination, which holds 256.
  void ReadColorTable(uint16_t count, PaletteEntry* destination);

  // One frame's blocks (frame_reading.cpp), starting with introducer, up to
  // and with its image, whose data are then decoded.
  void ReadFrame(TGifImage& frame, uint8_t introducer);
  void ReadBlocks(TGifImage& frame, uint8_t introducer);
  void ReadControlExtension(TGifImage& frame);
  void ReadBrowserControlBlock(TGifImage& frame);
  void ReadCommentExtension();
  void ReadApplicationExtension();
  void ReadImageDescriptor(TGifImage& frame);
  // False when the data end before the image (an oversized code size).
  bool ReadImageData(TGifImage& frame);
  // A minimum code size past 8 that the reading does not decode
  // (GifQuirks::KeepOversizedCodeSize off).
  bool OversizedCodeSize(const TGifImage& frame) const;
  // Whether a frame read before this one met an image.
  bool ImageBefore(const TGifImage& frame) const;
  // A looping block: the animation loops, and frames without a delay take
  // fallback_delay (ms). Of the counts (-1: none), the first one written
  // is kept, or the last (GifQuirks::FirstLoopCountKept).
  void SetLooping(int fallback_delay, int loop_count);
  // An image descriptor was read: the first one may widen the canvas.
  void ImagePlaced(uint16_t left, uint16_t top, uint16_t width, uint16_t height);

  // The image's decoding (image_decoding.cpp): a fast path
  // (fast_paths.h), or the one set in its place, given what it decodes.
  gifformat::ImageDecoding DecodingOf(TGifImage& frame);
  void DecodeImage(TGifImage& frame);
  void DecodeImageFast(const TGifImage& frame, gifformat::ImageDecoding& image);
  template <class Word>
  void DecodePlaced(gifformat::ImageDecoding& image, bool in_place, uint8_t* run);
  // The part of the image the buffer holds: all of it unless the frame is
  // wider than the canvas's row stride or taller than the canvas.
  int HeldColumns(const TGifImage& frame) const;
  int HeldRows(const TGifImage& frame) const;
  // The frame's buffer, with slack bytes past its rows.
  void AllocatePixels(TGifImage& frame, size_t slack);

  // bytes more of the budget, for frame (a frame's share is held in 32 bits).
  void Reserve(TGifImage& frame, size_t bytes);
  // A fast path's string table (lzw::ChunkedTable of either word, or
  // lzw::HistoryTable), made once for all the frames of all the loads: each
  // decoding sets up what it reads.
  template <class Table>
  Table& FastTable() {
    auto& table = std::get<std::unique_ptr<Table>>(FastTables_);
    if (!table) {
      table.reset(new (std::nothrow) Table);
      if (!table) throw EOutOfMemory();
    }
    return *table;
  }
  // The run buffer: bytes of it, or null past the limit or when the memory
  // is not to be had (the frame then decodes straight into its rows).
  uint8_t* RunBuffer(size_t bytes);

  gifformat::DecoderObserver* Observer_ = nullptr;
  TByteCursor Cursor_;
  std::string Version_;
  TScreenInfo ScreenInfo_;
  uint16_t GlobalColorCount_ = 0;
  PaletteEntry GlobalColors_[256] = {};
  uint32_t RowStride_ = 0;
  int CanvasWidth_ = 0, CanvasHeight_ = 0;
  uint32_t CanvasStride_ = 0;
  bool MetImage_ = false;  // an image descriptor of this load was read
  TFrameMemory FrameMemory_;  // before Frames_: the frames' memory outlives them
  TObjectList<TGifImage> Frames_;
  TStringList CommentLines_;
  int FallbackDelay_ = 0;
  bool Looping_ = false;
  int LoopCount_ = -1;
  size_t BudgetUsed_ = 0;
  size_t PixelBudget_ = kPixelBudget;
  lzw::Path Decoding_ = lzw::Path::Fast;
  ImageDecoder ImageDecoder_ = nullptr;
  GifQuirks Quirks_ = kClassicQuirks;
  std::tuple<std::unique_ptr<lzw::ChunkedTable<uint64_t>>, std::unique_ptr<lzw::ChunkedTable<uint32_t>>,
             std::unique_ptr<lzw::HistoryTable>>
      FastTables_;
  std::unique_ptr<uint8_t[]> RunBuffer_;
  size_t RunBufferSize_ = 0;
  size_t RunBufferLimit_ = kRunBufferLimit;
  size_t InPlaceMinimum_ = kInPlaceMinimum;
};
