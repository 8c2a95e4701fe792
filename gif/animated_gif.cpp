// State and file loading of the control.
#include "gif/animated_gif.h"

#include <cstring>
#include <new>

#include "gif/block_flags.h"
#include "gif/egif.h"
#include "gif/gif_image.h"
#include "platform/application.h"

TAnimatedGif::TAnimatedGif() {
  InitPalette();
  BackColor = clBtnFace;
  TimerInterval_ = 0;
  // The callback captures this, so the window must not outlive the control; the destructor drops
  // it explicitly.
  TimerWindow_ = AllocateUtilityWindow([this](TMessage& message) { TimerWndProc(message); });
}

// The timer is stopped while its window still exists. ClearGif then calls SetTimerInterval(0) a
// second time, so that method also runs with TimerWindow_ null.
TAnimatedGif::~TAnimatedGif() {
  SetTimerInterval(0);
  TimerWindow_.reset();
  ClearGif();
  PaletteHandle_.reset();
}

void TAnimatedGif::SetFileName(const std::string& name) {
  // Writing the name already held does not read the file again; LoadGif, which has no such test,
  // does.
  if (name == GifFile) return;
  if (name.empty())
    ClearGif();
  else
    LoadGif(name);
}

void TAnimatedGif::SetColor(TColor color) {
  if (color == BackColor) return;
  // Stored before the message goes out, so that its handlers read the new colour.
  BackColor = color;
  TMessage changed{CM_COLORCHANGED, 0, 0, 0};
  Perform(changed);
}

void TAnimatedGif::LoadGif(const std::string& name) {
  ClearGif();
  GifFile = name;
  GifData.LoadFromFile(name);
  ReadGifData();
}

void TAnimatedGif::LoadGifFromMemory(const std::string& name, const uint8_t* data, size_t size) {
  ClearGif();
  GifFile = name;
  GifData.LoadFromMemory(data, size);
  ReadGifData();
}

// The buffer only grows within a load: after a request for 1000 bytes, one for 600 gets the same
// memory, with whatever the earlier frame left in it.
uint8_t* TAnimatedGif::RunBuffer(size_t bytes) {
  if (bytes > RunBufferLimit_) return nullptr;
  if (bytes > RunBufferSize_) {
    // The old buffer goes first, so the two never take memory together; the size is zeroed with
    // it, so a failed allocation leaves a consistent empty state.
    RunBuffer_.reset();
    RunBufferSize_ = 0;
    RunBuffer_.reset(new (std::nothrow) uint8_t[bytes]);
    if (!RunBuffer_) return nullptr;
    RunBufferSize_ = bytes;
  }
  return RunBuffer_.get();
}

void TAnimatedGif::ReadGifData() {
  // The run buffer serves this load only, however it ends.
  struct ReleaseRunBuffer {
    TAnimatedGif& Control;
    ~ReleaseRunBuffer() {
      Control.RunBuffer_.reset();
      Control.RunBufferSize_ = 0;
    }
  } release{*this};
  ReadHeader();
  ReadScreenDescriptor();
  while (GifData.Position() < GifData.Size()) {
    const uint8_t introducer = ReadByte();
    // A zero introducer also stands for the end of the data, since ReadByte yields 0 there.
    if (introducer == 0) break;
    // The record is placed in FrameMemory_ and joins the list before it is read, so GetFrame
    // already finds it during decoding.
    TGifImage& frame = FrameList.Add(std::unique_ptr<TGifImage>(new (FrameMemory_) TGifImage(*this)));
    try {
      frame.Read(introducer);
    } catch (...) {
      // Only the frame that failed is taken out; those read before it stay in the list.
      FrameList.Remove(&frame);
      throw;
    }
  }
  // The trailer, and whatever else ends the data, leaves a frame that met no
  // image; only the last one is dropped (GifQuirks::DropOnlyLastEmptyFrame).
  // No frame at all raises the list's index error here.
  const auto empty = [this](const TGifImage* frame) {
    return Quirks_.ZeroHeightImageIsEmpty ? frame->ImageHeight == 0 : !frame->MetImage;
  };
  TGifImage* last = GetFrame(FrameList.Count() - 1);
  if (Quirks_.DropOnlyLastEmptyFrame) {
    if (empty(last)) FrameList.Remove(last);
  } else {
    // Counts down because a removal shifts the later entries: dropping frame 2 of 5 leaves 1 and 0
    // where they were.
    for (int i = FrameList.Count(); i-- > 0;)
      if (empty(GetFrame(i))) FrameList.Remove(GetFrame(i));
  }

  Application().SetCursor(TCursor::crHourGlass);
  FrameIndex_ = 0;
  // A single frame needs no timer, only a repaint; with none left after the removal, neither
  // happens.
  if (FrameList.Count() > 1) {
    SetTimerInterval(GetFrame(0)->Delay);
    StartFrameClock(GetFrame(0)->Delay);
  }
  else if (FrameList.Count() == 1)
    Invalidate();
  Application().SetCursor(TCursor::crDefault);
}

void TAnimatedGif::PassDone(const TGifImage&, int pass) {
  if (pass == 0)
    Invalidate();
  else
    Update();
  Application().ProcessMessages();
}

void TAnimatedGif::ClearGif() {
  GifFile.clear();
  PaintFailureShown_ = false;
  SetTimerInterval(0);
  FallbackDelay_ = 0;
  Looping_ = false;
  LoopCount_ = -1;
  if (FrameList.Count() == 0) {
    FrameMemory_.Clear();
    return;  // the comment lines stay
  }
  // Frames are destroyed before the memory that holds their records is cleared.
  FrameList.Clear();
  FrameMemory_.Clear();
  CommentLines.Clear();
}

void TAnimatedGif::ReadHeader() {
  char header[6] = {};
  GifData.Read(header, sizeof header);
  // The zeroed array makes data shorter than three bytes fail here too. The version is not
  // checked: "GIF89a" stores "89a", and data ending after "GIF8" stores "8".
  if (std::memcmp(header, "GIF", 3) != 0) throw EGif(GifError::NotAGifFile);
  GifVersion.assign(header + 3, strnlen(header + 3, 3));
}

void TAnimatedGif::ReadScreenDescriptor() {
  uint8_t raw[7] = {};
  GifData.Read(raw, sizeof raw);
  ScreenInfo_.ScreenWidth = static_cast<uint16_t>(raw[0] | raw[1] << 8);
  ScreenInfo_.ScreenHeight = static_cast<uint16_t>(raw[2] | raw[3] << 8);
  ScreenInfo_.ScreenFlags = raw[4];
  ScreenInfo_.BackgroundIndex = raw[5];
  ScreenInfo_.AspectRatio = raw[6];

  SetWidth(ScreenInfo_.ScreenWidth);
  SetHeight(ScreenInfo_.ScreenHeight);
  // Rounds up to a multiple of 4: a width of 5 gives 8, and 65533 gives 65536, which 16 bits could
  // not hold.
  RowStride_ = (static_cast<uint32_t>(Width()) + 3) & ~uint32_t{3};
  DibHeader().biWidth = Width();
  DibHeader().biHeight = Height();

  if ((ScreenInfo_.ScreenFlags & kScreenGlobalColorTable) == 0) {
    if (Quirks_.GlobalColorTableRequired) throw EGif(GifError::NoGlobalColorMap);
    // The entries of an earlier load stay in GlobalColors_; the zero count is what marks them as
    // not belonging to this file.
    GlobalColorCount_ = 0;
    return;
  }
  GlobalColorCount_ = ColorTableEntries(ScreenInfo_.ScreenFlags, kScreenColorTableSize);
  ReadColorTable(GlobalColorCount_, GlobalColors_);
}

void TAnimatedGif::ReadColorTable(uint16_t count, PaletteEntry* destination) {
  // Colours that the data do not hold (a table cut short) come out black.
  uint8_t rgb[768] = {};
  // The cap keeps the read within rgb and the writes within destination; entries from n on are
  // left as they were.
  const uint16_t n = count <= 256 ? count : 256;
  GifData.Read(rgb, size_t{n} * 3);
  for (int i = 0; i < n; ++i)
    destination[i] = PaletteEntry{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], PC_NOCOLLAPSE};
}

uint8_t TAnimatedGif::ReadByte() {
  uint8_t value = 0;
  GifData.ReadByte(value);
  return value;
}

void TAnimatedGif::ReadSubBlock(std::string& block) {
  // With a length byte of 10 and 4 bytes left, the block ends up 4 long.
  const uint8_t length = ReadByte();
  block.assign(length, '\0');
  // A sub-block cut short by the end of the data keeps only what is there.
  block.resize(GifData.Read(block.data(), length));
}

void TAnimatedGif::ReservePixels(size_t bytes) {
  // Subtracting avoids the overflow that adding bytes to PixelBytes could cause, and relies on
  // PixelBytes not exceeding the budget. With 500 of 512 bytes taken, 12 more pass and 13 throw,
  // leaving the count unchanged.
  if (bytes > PixelBudget_ - PixelBytes) throw EOutOfMemory();
  PixelBytes += bytes;
}
