// Placement of decoded colour indices in a frame's pixel buffer.
//
// The buffer is laid out as a bottom-up 8-bit bitmap: the frame's row y
// (0 = top) starts at byte RowStride * (rows - 1 - y), so the transfer to the
// screen reads it without conversion. Interlaced frames receive their rows in
// the four passes of GIF (kPassStart, kPassStep).
#include "gif/animated_gif.h"
#include "gif/block_flags.h"
#include "gif/gif_image.h"
#include "platform/application.h"

uint8_t TGifImage::KeyIndex() const {
  // A held bottom row starts the buffer; a frame taller than the screen
  // keeps its bottom-left index apart, as its placement passes it by.
  return BufferRows_ == ImageHeight && Pixels ? Pixels[0] : KeyIndex_;
}

void TGifImage::StorePixel(int32_t column, int32_t row, uint8_t index) {
  if (column == 0 && row == ImageHeight - 1) KeyIndex_ = index;
  // Rows and columns that the buffer does not hold are dropped: rows at or
  // past the image's height, and the overhang of a frame larger than the
  // logical screen.
  if (row < 0 || row >= BufferRows_ || column >= BufferColumns_) return;
  if (row != CachedRow) {
    CachedRow = row;
    CachedRowOffset = static_cast<int32_t>(RowStride_ * static_cast<uint32_t>(BufferRows_ - 1 - row));
  }
  Pixels[static_cast<size_t>(CachedRowOffset) + static_cast<size_t>(column)] = index;
}

bool TGifImage::Keyed() const { return (ControlBlock.ControlFlags & kControlTransparent) != 0; }

bool TGifImage::ImageComplete() const {
  // A frame without rows, or with rows of no pixels, is complete at once.
  if (ImageWidth == 0) return true;
  if (Interlaced) return Pass > 3;
  // Rows past the ones the buffer holds cannot be shown, but a transparent
  // frame's last row still holds its key.
  return PixelY >= (ImageHeight < BufferRows_ || Keyed() ? ImageHeight : BufferRows_);
}

void TGifImage::PutPixel(uint8_t index) {
  // Indices past the end of the image change nothing: it ends there, as
  // when the data end early.
  if (ImageComplete()) return;
  StorePixel(PixelX, PixelY, index);
  if (++PixelX != ImageWidth) return;
  PixelX = 0;
  ++PixelY;
  if (!Interlaced) return;
  if (Pass < 4) PixelY += kPassStep[Pass] - 1;
  if (PixelY < ImageHeight) return;
  FinishPass();
}

// A pass is complete: show what is there, let the thread's other handlers run,
// and move to the first row of the next pass that has rows in this frame.
void TGifImage::FinishPass() {
  for (;;) {
    if (Pass == 0)
      Owner.Invalidate();
    else
      Owner.Update();
    Application().ProcessMessages();
    ++Pass;
    if (Pass > 3) return;  // the row stays where pass 3 left it
    PixelY = kPassStart[Pass];
    if (PixelY < ImageHeight) return;
  }
}

std::vector<uint8_t> TGifImage::HeldIndices() const {
  std::vector<uint8_t> out;
  if (!Pixels) return out;
  out.reserve(static_cast<size_t>(BufferRows_) * static_cast<size_t>(BufferColumns_));
  for (int32_t y = 0; y < BufferRows_; ++y) {
    const uint8_t* row = Pixels + size_t{RowStride_} * static_cast<size_t>(BufferRows_ - 1 - y);
    out.insert(out.end(), row, row + BufferColumns_);
  }
  return out;
}
