// The frame's pixel buffer as placement leaves it (gif/format/row_writer.h
// places the indices).
#include "gif/format/gif_decoder.h"
#include "gif/format/block_flags.h"
#include "gif/format/gif_image.h"

uint8_t TGifImage::KeyIndex() const {
  // A held bottom row starts the buffer; a frame taller than the screen
  // keeps its bottom-left index apart, as its placement passes it by.
  return BufferRows_ == ImageHeight && Pixels ? Pixels[0] : Placed.KeyIndex;
}

bool TGifImage::Keyed() const { return (ControlBlock.ControlFlags & kControlTransparent) != 0; }

gifformat::RowLayout TGifImage::Layout() const {
  gifformat::RowLayout layout;
  layout.Pixels = Pixels;
  layout.Stride = RowStride_;
  layout.Width = ImageWidth;
  layout.Height = ImageHeight;
  layout.BufferColumns = BufferColumns_;
  layout.BufferRows = BufferRows_;
  layout.Interlaced = Interlaced;
  layout.Keyed = Keyed();
  layout.Background = Owner.ScreenInfo().BackgroundIndex;
  return layout;
}

gifformat::DecoderObserver* TGifImage::Observer() const { return Owner.Observer(); }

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
