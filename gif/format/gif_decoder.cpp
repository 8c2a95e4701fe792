// The file's reading: header, logical screen, the list of frames (each
// frame's blocks: frame_reading.cpp), and the budget they take.
#include "gif/format/gif_decoder.h"

#include <algorithm>
#include <cstring>

#include "gif/format/block_flags.h"
#include "gif/format/egif.h"
#include "gif/format/gif_image.h"

TGifDecoder::TGifDecoder() = default;

TGifDecoder::~TGifDecoder() { Clear(); }

void TGifDecoder::Read(const uint8_t* data, size_t size) {
  Cursor_ = TByteCursor(data, size);
  // The run buffer serves this load only, however it ends.
  struct ReleaseRunBuffer {
    TGifDecoder& Decoder;
    ~ReleaseRunBuffer() {
      Decoder.RunBuffer_.reset();
      Decoder.RunBufferSize_ = 0;
    }
  } release{*this};
  // The first frame is known for sure once the list is final (empty frames
  // dropped), or the load failed.
  struct MarkFirst {
    TGifDecoder& Decoder;
    ~MarkFirst() { Decoder.MarkFirstFrame(); }
  } mark{*this};
  ReadHeader();
  ReadScreenDescriptor();
  ReadFrames();
  DropEmptyFrames();
}

void TGifDecoder::MarkFirstFrame() {
  // Only the first frame read is marked as it is added; it may have been
  // dropped since.
  if (Frames_.Count() > 0) Frames_.Items(0)->FirstFrame_ = true;
}

void TGifDecoder::ReadFrames() {
  while (Cursor_.Position() < Cursor_.Size()) {
    const uint8_t introducer = ReadByte();
    if (introducer == 0) break;
    TGifImage& frame = Frames_.Add(std::unique_ptr<TGifImage>(new (FrameMemory_) TGifImage));
    frame.FirstFrame_ = Frames_.Count() == 1;
    try {
      ReadFrame(frame, introducer);
    } catch (...) {
      RemoveFrame(&frame);
      throw;
    }
  }
}

void TGifDecoder::DropEmptyFrames() {
  // The trailer, and whatever else ends the data, leaves a frame that met no
  // image; only the last one is dropped (GifQuirks::DropOnlyLastEmptyFrame),
  // and no frame at all raises the list's index error here. Off, every
  // empty one goes, and no frame at all is none.
  const auto empty = [this](const TGifImage* frame) {
    return Quirks_.ZeroHeightImageIsEmpty ? frame->ImageHeight == 0 : !frame->MetImage;
  };
  if (Quirks_.DropOnlyLastEmptyFrame) {
    TGifImage* last = GetFrame(Frames_.Count() - 1);
    if (empty(last)) RemoveFrame(last);
  } else {
    // In one pass, as a file may hold a million empty frames.
    Frames_.RemoveIf([this, &empty](const TGifImage* frame) {
      if (!empty(frame)) return false;
      Release(*frame);
      return true;
    });
  }
}

void TGifDecoder::Release(const TGifImage& frame) { BudgetUsed_ -= frame.Reserved(); }

void TGifDecoder::RemoveFrame(TGifImage* frame) {
  Release(*frame);
  Frames_.Remove(frame);
}

bool TGifDecoder::ImageBefore(const TGifImage& frame) const {
  for (int i = 0; i < Frames_.Count() && Frames_.Items(i) != &frame; ++i)
    if (Frames_.Items(i)->MetImage) return true;
  return false;
}

void TGifDecoder::Clear() {
  FallbackDelay_ = 0;
  Looping_ = false;
  LoopCount_ = -1;
  if (Frames_.Count() == 0) {
    FrameMemory_.Clear();
    return;  // the comment lines stay
  }
  Frames_.Clear();
  BudgetUsed_ = 0;  // every byte of the budget is a frame's (Reserve)
  FrameMemory_.Clear();
  CommentLines_.Clear();
}

void TGifDecoder::ReadHeader() {
  char header[6] = {};
  Cursor_.Read(header, sizeof header);
  if (std::memcmp(header, "GIF", 3) != 0) throw EGif(GifError::NotAGifFile);
  if (!Quirks_.AnyVersion && std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0)
    throw EGif(GifError::NotAGifFile);
  Version_.assign(header + 3, strnlen(header + 3, 3));
}

void TGifDecoder::ReadScreenDescriptor() {
  uint8_t raw[7] = {};
  Cursor_.Read(raw, sizeof raw);
  ScreenInfo_.ScreenWidth = static_cast<uint16_t>(raw[0] | raw[1] << 8);
  ScreenInfo_.ScreenHeight = static_cast<uint16_t>(raw[2] | raw[3] << 8);
  ScreenInfo_.ScreenFlags = raw[4];
  ScreenInfo_.BackgroundIndex = raw[5];
  ScreenInfo_.AspectRatio = raw[6];
  RowStride_ = (static_cast<uint32_t>(ScreenInfo_.ScreenWidth) + 3) & ~uint32_t{3};
  CanvasWidth_ = ScreenInfo_.ScreenWidth;
  CanvasHeight_ = ScreenInfo_.ScreenHeight;
  CanvasStride_ = RowStride_;
  MetImage_ = false;
  if (Observer_) Observer_->ScreenRead(ScreenInfo_);

  if ((ScreenInfo_.ScreenFlags & kScreenGlobalColorTable) == 0) {
    if (Quirks_.GlobalColorTableRequired) throw EGif(GifError::NoGlobalColorMap);
    GlobalColorCount_ = 0;
    return;
  }
  GlobalColorCount_ = ColorTableEntries(ScreenInfo_.ScreenFlags, kScreenColorTableSize);
  ReadColorTable(GlobalColorCount_, GlobalColors_);
}

void TGifDecoder::ReadColorTable(uint16_t count, PaletteEntry* destination) {
  // Colours that the data do not hold (a table cut short) come out black.
  uint8_t rgb[768] = {};
  const uint16_t n = count <= 256 ? count : 256;
  Cursor_.Read(rgb, size_t{n} * 3);
  for (int i = 0; i < n; ++i)
    destination[i] = PaletteEntry{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], PC_NOCOLLAPSE};
}

void TGifDecoder::ReadSubBlock(std::string& block) {
  const uint8_t length = ReadByte();
  block.assign(length, '\0');
  // A sub-block cut short by the end of the data keeps only what is there.
  block.resize(Cursor_.Read(block.data(), length));
}

void TGifDecoder::SkipSubBlocks() {
  std::string block;
  do ReadSubBlock(block);
  while (!block.empty());
}

void TGifDecoder::SetLooping(int fallback_delay, int loop_count) {
  FallbackDelay_ = fallback_delay;
  Looping_ = true;
  if (LoopCount_ < 0 || (loop_count >= 0 && !Quirks_.FirstLoopCountKept)) LoopCount_ = loop_count;
}

void TGifDecoder::ImagePlaced(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
  if (MetImage_) return;
  MetImage_ = true;
  if (Quirks_.ScreenIsTheCanvas) return;
  CanvasWidth_ = std::max(CanvasWidth_, left + width);
  CanvasHeight_ = std::max(CanvasHeight_, top + height);
  CanvasStride_ = (static_cast<uint32_t>(CanvasWidth_) + 3) & ~uint32_t{3};
}

void TGifDecoder::Reserve(TGifImage& frame, size_t bytes) {
  // A frame's share is held in 32 bits: a frame of 4 GiB is more than the
  // 32-bit host has.
  if (bytes > UINT32_MAX - frame.Reserved_) throw EOutOfMemory();
  if (bytes > PixelBudget_ - BudgetUsed_) throw EOutOfMemory();
  BudgetUsed_ += bytes;
  frame.Reserved_ += static_cast<uint32_t>(bytes);
}

uint8_t* TGifDecoder::RunBuffer(size_t bytes) {
  if (bytes > RunBufferLimit_) return nullptr;
  if (bytes > RunBufferSize_) {
    RunBuffer_.reset();
    RunBufferSize_ = 0;
    RunBuffer_.reset(new (std::nothrow) uint8_t[bytes]);
    if (!RunBuffer_) return nullptr;
    RunBufferSize_ = bytes;
  }
  return RunBuffer_.get();
}
