// The frame record: its memory, and its pixel buffer as placement leaves it
// (gif/format/row_writer.h places the indices).
#include "gif/format/gif_image.h"

#include "base/exceptions.h"

// A frame without an image costs its record and its list entry: 1 million of
// them must stay well within what a 32-bit host can spare.
static_assert(sizeof(TGifImage) <= (sizeof(void*) == 8 ? 96 : 80), "a frame's record has grown");

const PaletteEntry TGifImage::kNoColors[256] = {};

void* TGifImage::operator new(size_t bytes, TFrameMemory& memory) {
  void* const room = memory.Allocate(bytes);
  if (!room) throw EOutOfMemory();
  return room;
}

uint8_t TGifImage::KeyIndex() const {
  // A held bottom row starts the buffer; a frame taller than the screen
  // keeps its bottom-left index apart, as its placement passes it by.
  return BufferRows_ == ImageHeight && Pixels ? Pixels[0] : Placed.KeyIndex;
}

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
  layout.Background = Background_;
  return layout;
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
