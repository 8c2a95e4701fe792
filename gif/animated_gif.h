// TAnimatedGif: the control that holds one GIF file and shows it. Writing
// FileName loads the whole file synchronously into a list of frames; the
// animation timer then switches frames with each frame's own delay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <tuple>

#include "base/exceptions.h"
#include "base/lists.h"
#include "base/memory_stream.h"
#include "gif/format/quirks.h"
#include "gif/format/row_writer.h"
#include "gif/frame_memory.h"
#include "gif/format/lzw.h"
#include "platform/drawing.h"
#include "platform/graphic_control.h"
#include "platform/messages.h"

class TGifImage;

// The logical screen descriptor, 7 bytes, little-endian:
//   0  2  ScreenWidth
//   2  2  ScreenHeight
//   4  1  ScreenFlags: bit 7 global colour table follows, bits 0-2 its size n
//                      (2^(n+1) entries)
//   5  1  BackgroundIndex: the index every frame buffer is filled with
//   6  1  AspectRatio (kept, not interpreted)
struct TScreenInfo {
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  uint8_t ScreenFlags = 0;
  uint8_t BackgroundIndex = 0;
  uint8_t AspectRatio = 0;
};

// The module-wide bitmap header shared by every control (see palette.cpp).
TDibHeader& DibHeader();

class TAnimatedGif : public TGraphicControl, public gifformat::FrameObserver {
 public:
  // Together, the frames of one load (their records and list entries,
  // colour tables, image data and pixel buffers) may take at most this many
  // bytes; a frame that would go past it fails as an allocation does. The
  // host is a 32-bit process that shares its 2 GB with Authorware: a quarter
  // of that is what one animation may take.
  static constexpr size_t kPixelBudget = size_t{512} << 20;

  TAnimatedGif();
  ~TAnimatedGif() override;

  // The budget of this control's loads, kPixelBudget unless set (fuzzing
  // takes a small one, so that legal files stay small).
  void SetPixelBudget(size_t bytes) { PixelBudget_ = bytes; }
  // The word its loads' fast paths decode with, the build's own unless set
  // (tests of both words).
  void SetDecoding(lzw::Path path) { Decoding_ = path; }
  lzw::Path Decoding() const { return Decoding_; }
  // A decoding of each frame's image in place of the fast paths, none
  // unless set: the tests and the benchmark run the straightforward rules
  // through it (tests/oracles/).
  using ImageDecoder = void (*)(TGifImage& frame);
  void SetImageDecoder(ImageDecoder decoder) { ImageDecoder_ = decoder; }
  ImageDecoder ReplacedDecoding() const { return ImageDecoder_; }
  // How its loads read what a general decoder reads otherwise: the
  // control's own way (kControlQuirks) unless set.
  void SetQuirks(const GifQuirks& quirks) { Quirks_ = quirks; }
  const GifQuirks& Quirks() const { return Quirks_; }
  // A fast path's string table (lzw::ChunkedTable of either word, or
  // lzw::HistoryTable), made once for all the frames of all the loads of
  // this control: each decoding sets up what it reads.
  template <class Table>
  Table& FastTable() {
    auto& table = std::get<std::unique_ptr<Table>>(FastTables_);
    if (!table) {
      table.reset(new (std::nothrow) Table);
      if (!table) throw EOutOfMemory();
    }
    return *table;
  }
  // Where the frames of a load keep their records, colour tables, pixels and
  // image data.
  TFrameMemory& FrameMemory() { return FrameMemory_; }
  // The run a frame held whole is decoded into before its rows are filled
  // (the fast paths): bytes of it, made for the largest such frame of a load
  // and freed when the load ends. Null past kRunBufferLimit, or when the
  // memory is not to be had: the frame then decodes straight into its rows.
  static constexpr size_t kRunBufferLimit = size_t{32} << 20;
  uint8_t* RunBuffer(size_t bytes);
  // Plain frames of this many pixels or more are decoded in their own
  // buffer instead, as one run, then put in row order there: a large buffer
  // costs its first touch of every page, a second one as much again.
  static constexpr size_t kInPlaceMinimum = size_t{64} << 10;
  // Other limits (tests: a run buffer limit of 0 takes every frame straight
  // into its rows, an in-place minimum of 0 decodes every plain frame in
  // place).
  void SetRunBufferLimit(size_t bytes) { RunBufferLimit_ = bytes; }
  void SetInPlaceMinimum(size_t pixels) { InPlaceMinimum_ = pixels; }
  size_t InPlaceMinimum() const { return InPlaceMinimum_; }

  // Published properties.
  const std::string& Version() const { return GifVersion; }
  const std::string& FileName() const { return GifFile; }
  void SetFileName(const std::string& name);
  const TStringList& Comment() const { return CommentLines; }
  TColor Color() const { return BackColor; }
  void SetColor(TColor color);

  void LoadGif(const std::string& name);
  // LoadGif with the file's bytes already in memory (benchmarks, fuzzing).
  void LoadGifFromMemory(const std::string& name, const uint8_t* data, size_t size);
  void ClearGif();

  // Readers the frames use; they all read at the position of GifData.
  // ReadByte yields 0 at the end of the data, which ends every loop that
  // reads introducers, labels or sub-block lengths.
  uint8_t ReadByte();
  // A data sub-block: a length byte L, then L bytes. The empty result is the
  // terminator of a chain of sub-blocks.
  void ReadSubBlock(std::string& block);
  // A colour table of count entries into destination, which holds 256.
  void ReadColorTable(uint16_t count, PaletteEntry* destination);

  TGifImage* GetFrame(int index) const { return FrameList.Items(index); }
  int FrameCount() const { return FrameList.Count(); }

  // Read-only views of the state, for painting, tools and tests.
  const TScreenInfo& ScreenInfo() const { return ScreenInfo_; }
  uint16_t GlobalColorCount() const { return GlobalColorCount_; }
  const PaletteEntry (&GlobalColors() const)[256] { return GlobalColors_; }
  uint32_t RowStride() const { return RowStride_; }
  int FrameIndex() const { return FrameIndex_; }
  int TimerInterval() const { return TimerInterval_; }
  int FallbackDelay() const { return FallbackDelay_; }
  bool Looping() const { return Looping_; }
  // The first looping block's count as written (0: for ever), -1 when the
  // file has none or its count sub-block is missing.
  int LoopCount() const { return LoopCount_; }
  TGifImage* CurrentFrame() const { return CurrentFrame_; }
  TPalette& PaletteHandle() const { return *PaletteHandle_; }
  TUtilityWindow& TimerWindow() const { return *TimerWindow_; }

  // What the frames' block readers use and report: the file's copy they read,
  // the comment lines and the looping block they find, the pixel budget
  // their buffers take from.
  TMemoryStream& GifStream() { return GifData; }
  void AddCommentLine(const std::string& line) { CommentLines.Add(line); }
  // A looping block: the animation loops, and frames without a delay take
  // fallback_delay (ms). Of the counts (-1: none), the first one written
  // is kept, as browsers keep it.
  void SetLooping(int fallback_delay, int loop_count) {
    FallbackDelay_ = fallback_delay;
    Looping_ = true;
    if (LoopCount_ < 0) LoopCount_ = loop_count;
  }
  void ReservePixels(size_t bytes);
  void ReleasePixels(size_t bytes) { PixelBytes -= bytes; }
  // What the frames now take out of the budget.
  size_t BudgetUsed() const { return PixelBytes; }

  // Display operations.
  void Paint() override;
  // An interlace pass of a frame being decoded is done: what it holds is
  // shown (a repaint request after the first pass, an update after the
  // others), and the thread's other handlers run.
  void PassDone(const TGifImage& frame, int pass) override;
  void SetTimerInterval(int interval);
  void TimerWndProc(TMessage& message);

 protected:
  void WndProc(TMessage& message) override;

 private:
  void ReadGifData();
  void ReadHeader();
  void ReadScreenDescriptor();
  void InitPalette();
  void LoadFrameColors(const TGifImage& frame);
  void DrawFrame(const uint8_t* pixels);
  void Tick();
  // The timer starts for frame 0, shown now for delay ms.
  void StartFrameClock(int delay);

  TScreenInfo ScreenInfo_;
  TMemoryStream GifData;
  TColor BackColor = clBtnFace;
  std::string GifVersion;
  std::string GifFile;
  uint16_t GlobalColorCount_ = 0;
  PaletteEntry GlobalColors_[256] = {};
  TFrameMemory FrameMemory_;  // before FrameList: the frames' memory outlives them
  TObjectList<TGifImage> FrameList;
  std::unique_ptr<TPalette> PaletteHandle_;
  // The palette's entries as the frames have loaded them.
  PaletteEntry Colors_[256] = {};
  // Bytes per row of every frame buffer: the width rounded up to a multiple
  // of 4. Held in 32 bits so that widths of 65533 to 65535 get a stride that
  // holds the row.
  uint32_t RowStride_ = 0;
  int FrameIndex_ = 0;
  std::unique_ptr<TUtilityWindow> TimerWindow_;
  int TimerInterval_ = 0;
  // When the frame shown was due, on TickCount's clock, and its delay.
  uint32_t FrameDue_ = 0;
  int FrameDelay_ = 0;
  TStringList CommentLines;
  int FallbackDelay_ = 0;
  bool Looping_ = false;
  int LoopCount_ = -1;
  TGifImage* CurrentFrame_ = nullptr;
  size_t PixelBytes = 0;
  size_t PixelBudget_ = kPixelBudget;
  lzw::Path Decoding_ = lzw::Path::Fast;
  ImageDecoder ImageDecoder_ = nullptr;
  GifQuirks Quirks_ = kControlQuirks;
  std::tuple<std::unique_ptr<lzw::ChunkedTable<uint64_t>>, std::unique_ptr<lzw::ChunkedTable<uint32_t>>,
             std::unique_ptr<lzw::HistoryTable>>
      FastTables_;
  std::unique_ptr<uint8_t[]> RunBuffer_;
  size_t RunBufferSize_ = 0;
  size_t RunBufferLimit_ = kRunBufferLimit;
  size_t InPlaceMinimum_ = kInPlaceMinimum;
  bool PaintFailureShown_ = false;  // since the last load
};
