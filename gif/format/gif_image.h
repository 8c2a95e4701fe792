// TGifImage: one frame, that is one image with the extension blocks in front
// of it, as the decoder (TGifDecoder) leaves it: a plain record of where the
// image lies, its size and interlacing, its colours, the graphic control's
// fields, its image data, and the indices as placed in its pixel buffer. It
// reads nothing: the decoder fills it in (frame_reading.cpp) and decodes
// its image (image_decoding.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/colors.h"
#include "gif/format/block_flags.h"
#include "gif/format/block_records.h"
#include "gif/format/data_blocks.h"
#include "gif/format/frame_memory.h"
#include "gif/format/row_writer.h"

class TGifDecoder;

namespace gifformat {
class ImageDecoding;
}

class TGifImage {
 public:
  TGifImage() = default;
  TGifImage(const TGifImage&) = delete;
  TGifImage& operator=(const TGifImage&) = delete;
  // Records live in their load's frame memory, as their buffers do: a heap
  // block each would cost a heap call a frame and the heap's own header.
  // Deleting one runs its destructor only; the memory goes with the load's.
  static void* operator new(size_t bytes, TFrameMemory& memory);
  static void operator delete(void*, TFrameMemory&) noexcept {}
  static void operator delete(void*) noexcept {}

  // The pixel buffer (below), in the load's frame memory: it lasts as long
  // as the frame.
  uint8_t* Pixels = nullptr;
  // The frame's own colour table where it has one: 256 entries in the
  // load's frame memory, the file's first LocalColorCount and black past
  // them. A frame without one points at 256 black entries shared by all.
  const PaletteEntry* LocalColors = kNoColors;
  TDataBlocks DataBlocks;
  // Where placement stands (RowWriter).
  gifformat::Placement Placed;
  int32_t Delay = 0;
  uint16_t ImageLeft = 0;
  uint16_t ImageTop = 0;
  uint16_t ImageWidth = 0;
  uint16_t ImageHeight = 0;
  uint16_t LocalColorCount = 0;
  TControlBlock ControlBlock;
  uint8_t MinCodeSize = 0;
  bool Interlaced = false;
  bool UsesGlobalColors = false;
  // An image separator was read: the frame has an image, of any size.
  bool MetImage = false;

  // The colours the frame's indices show: the global table's unless it has
  // its own, and how many of them the file gives; set when its descriptor
  // is read.
  const PaletteEntry* Colors() const { return Colors_; }
  uint16_t ColorCount() const { return ColorCount_; }

  // The graphic control's fields, as the flags byte holds them.
  bool Keyed() const { return (ControlBlock.ControlFlags & kControlTransparent) != 0; }
  // The disposal method as written (0 to 7); what each means is the
  // display family's to say.
  uint8_t Disposal() const { return ControlDisposal(ControlBlock.ControlFlags); }
  // The transparent index when the frame is keyed, else -1.
  int TransparentIndex() const { return Keyed() ? ControlBlock.TransparentIndex : -1; }
  // The first of its load's frames, as the list holds them when the load
  // ends.
  bool FirstFrame() const { return FirstFrame_; }

  // The part of the image that the buffer holds: the frame's top-left
  // BufferColumns x BufferRows pixels (all of it unless the frame is wider
  // than the canvas's row stride or taller than the canvas: the logical
  // screen, unless the first frame widened it). Its rows lie bottom-up from
  // the start of Pixels, RowStride bytes apart (BufferColumns rounded up to
  // 4). A frame without an image holds none.
  int BufferColumns() const { return BufferColumns_; }
  int BufferRows() const { return BufferRows_; }
  uint32_t RowStride() const { return RowStride_; }
  // The index every pixel holds until it is placed: the screen's background.
  uint8_t Background() const { return Background_; }
  // The index of the frame's bottom-left pixel, held or not (the background
  // index until it is decoded): the key of a transparent frame.
  uint8_t KeyIndex() const;
  size_t PixelBytes() const { return size_t{BufferRows_} * RowStride_; }
  // The indices the buffer holds, top row first, each row left to right.
  std::vector<uint8_t> HeldIndices() const;
  // Every index the image can show is placed (RowWriter::More).
  bool ImageComplete() const { return !gifformat::RowWriter::Wants(Layout(), Placed); }
  // The buffer and image as placement sees them.
  gifformat::RowLayout Layout() const;
  // What the frame takes out of its load's budget: its record and list
  // entry, colour table, image data and pixel buffer.
  size_t Reserved() const { return Reserved_; }

 private:
  // The decoder fills in what it reads and makes the buffer.
  friend class TGifDecoder;
  friend class gifformat::ImageDecoding;

  static const PaletteEntry kNoColors[256];

  // Narrow where the range allows, and ordered to pack: a file may hold a
  // million frames, and an empty one holds nothing but this record.
  const PaletteEntry* Colors_ = kNoColors;
  uint16_t ColorCount_ = 0;
  uint8_t Background_ = 0;
  bool FirstFrame_ = false;
  uint32_t RowStride_ = 0;
  uint32_t Reserved_ = 0;
  uint16_t BufferColumns_ = 0;
  uint16_t BufferRows_ = 0;
};
