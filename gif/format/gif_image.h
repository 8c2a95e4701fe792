// TGifImage: one frame, that is one image with the extension blocks in front
// of it, as its decoder (TGifDecoder) reads it: the block parser, and the
// plain record it leaves (position, size, interlacing, colour table, the
// graphic control's fields, the indices as placed in its pixel buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/colors.h"
#include "gif/format/block_records.h"
#include "gif/format/data_blocks.h"
#include "gif/format/frame_memory.h"
#include "gif/format/row_writer.h"

class TGifDecoder;

namespace lzw {
enum class Path;
}

class TGifImage {
 public:
  // A frame of owner's, holding nothing yet. The owner's loader adds the
  // frame to its list and then has it read its blocks (Read); it removes the
  // frame when that fails. Everything the frame holds (its record and the
  // list's entry for it, its colour table, image data and pixel buffer)
  // comes out of owner's pixel budget.
  explicit TGifImage(TGifDecoder& owner);
  ~TGifImage();
  // Records live in their load's frame memory, as their buffers do: a heap
  // block each would cost a heap call a frame and the heap's own header.
  // Deleting one runs its destructor only; the memory goes with the load's.
  static void* operator new(size_t bytes, TFrameMemory& memory);
  static void operator delete(void*, TFrameMemory&) noexcept {}
  static void operator delete(void*) noexcept {}
  // Reads the frame's blocks, starting with introducer, and decodes its image.
  void Read(uint8_t introducer);
  TGifImage(const TGifImage&) = delete;
  TGifImage& operator=(const TGifImage&) = delete;

  TGifDecoder& Owner;
  // The pixel buffer (below), in the owner's frame memory: it lasts as long
  // as the frame.
  uint8_t* Pixels = nullptr;
  // The frame's own colour table where it has one: 256 entries in the
  // owner's frame memory, the file's first LocalColorCount and black past
  // them. A frame without one points at 256 black entries shared by all.
  const PaletteEntry* LocalColors = kNoColors;
  TDataBlocks DataBlocks;
  bool Interlaced = false;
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
  bool UsesGlobalColors = false;
  // An image separator was read: the frame has an image, of any size.
  bool MetImage = false;

  // The colours the frame's indices show: the global table's unless it has
  // its own, and how many of them the file gives.
  const PaletteEntry* Colors() const;
  uint16_t ColorCount() const;

  // The part of the image that the buffer holds: the frame's top-left
  // BufferColumns x BufferRows pixels (all of it unless the frame is wider
  // than the canvas's row stride or taller than the canvas: the logical
  // screen, unless the first frame widened it). Its
  // rows lie bottom-up from the start of Pixels, RowStride bytes apart
  // (BufferColumns rounded up to 4). A frame without an image holds none.
  int BufferColumns() const { return BufferColumns_; }
  int BufferRows() const { return BufferRows_; }
  uint32_t RowStride() const { return RowStride_; }
  // The index of the frame's bottom-left pixel, held or not (the background
  // index until it is decoded): the key of a transparent frame.
  uint8_t KeyIndex() const;
  size_t PixelBytes() const { return size_t{BufferRows_} * RowStride_; }
  // The indices the buffer holds, top row first, each row left to right.
  std::vector<uint8_t> HeldIndices() const;

  bool Keyed() const;  // the transparency flag is set
  // A minimum code size past 8 that the reading does not decode
  // (GifQuirks::KeepOversizedCodeSize off).
  bool OversizedCodeSize() const;
  // Every index the image can show is placed (RowWriter::More).
  bool ImageComplete() const { return !gifformat::RowWriter::Wants(Layout(), Placed); }

  // What every decoding of the image does, the fast paths' and one that
  // replaces them (TGifDecoder::SetImageDecoder). First: placement back at
  // the start and the buffer made, with slack bytes past its rows for
  // decoding in place; false when the minimum code size leaves the table no
  // room, and the data are then only checked (CheckStreamPastTheTable).
  bool BeginDecoding(size_t slack = 0);
  // The writer every decoding places its indices through; its owner is told
  // at each interlace pass's end. Inline, so that a decoding holds the
  // writer in registers: made by a call, its address would escape.
  gifformat::RowWriter Rows() { return gifformat::RowWriter(Layout(), Placed, this, Observer()); }
  void CheckStreamPastTheTable();
  // Whether the codes' width grows at the first code after a Clear when it
  // must (GifQuirks::SmallCodeSizesKeepTheirWidth off): every decoding of
  // the image reads its codes by the same widths.
  bool GrowsAfterFirstCode() const;
  // Sets the buffer's first bytes (all of it by default) to the background.
  void FillBackground(size_t bytes);
  void FillBackground() { FillBackground(PixelBytes()); }

 private:
  void ReadBlocks(uint8_t introducer);
  void ReadControlExtension();
  void ReadBrowserControlBlock();
  void ReadCommentExtension();
  void ReadApplicationExtension();
  void ReadImageDescriptor();
  // False when the data end before the image (an oversized code size).
  bool ReadImageData();
  void SkipSubBlocks();
  void DecodeImage();
  void DecodeImageFast(lzw::Path path);
  template <class Word>
  void DecodePlaced(bool in_place, uint8_t* run);
  template <class Word>
  void DecodeHeld(uint8_t* run);
  template <class Word>
  void DecodeClipped();
  template <class Word>
  void DecodeInPlace();
  gifformat::RowLayout Layout() const;
  gifformat::DecoderObserver* Observer() const;
  void Reserve(size_t bytes);
  void AllocatePixels(size_t slack);
  // The part of the image the buffer holds: all of it unless the frame is
  // wider than the screen's row stride or taller than the screen.
  int HeldColumns() const;
  int HeldRows() const;

  static const PaletteEntry kNoColors[256];

  // Narrow where the range allows, and ordered to pack: a file may hold a
  // million frames, and an empty one holds nothing but this record.
  uint32_t RowStride_ = 0;
  uint32_t Reserved_ = 0;  // of the owner's budget
  uint16_t BufferColumns_ = 0;
  uint16_t BufferRows_ = 0;
};
