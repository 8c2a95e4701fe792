// What a decoding of one frame's image is given: the codes to read, the rules
// they are read by, and the frame's buffer to place indices in. The fast
// paths (fast_paths.h) and a decoding that replaces them
// (TGifDecoder::SetImageDecoder: the straightforward rules of tests/oracles/)
// see the frame and its decoder through this alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gif/format/data_blocks.h"
#include "gif/format/decoder_observer.h"
#include "gif/format/gif_image.h"
#include "gif/format/row_writer.h"

class TGifDecoder;

namespace gifformat {

class ImageDecoding {
 public:
  ImageDecoding(const ImageDecoding&) = delete;
  ImageDecoding& operator=(const ImageDecoding&) = delete;

  // The codes: the image data as one run of bytes, and the minimum code size.
  const TDataBlocks& Data() const { return frame_.DataBlocks; }
  uint8_t MinCodeSize() const { return frame_.MinCodeSize; }
  // Whether the codes' width grows at the first code after a Clear when it
  // must (GifQuirks::SmallCodeSizesKeepTheirWidth off): every decoding of
  // the image reads its codes by the same widths.
  bool GrowsAfterFirstCode() const { return grows_after_first_code_; }
  // A first code other than the Clear code fails the image
  // (GifQuirks::FirstCodeMustBeClear); else it is decoded as after a Clear.
  bool FirstCodeMustBeClear() const { return first_code_must_be_clear_; }
  bool Interlaced() const { return frame_.Interlaced; }
  size_t Area() const { return size_t{frame_.ImageWidth} * size_t{frame_.ImageHeight}; }

  // What every decoding does first: placement back at the start and the
  // buffer made, with slack bytes past its rows for decoding in place;
  // false when the minimum code size leaves the table no room, and the data
  // are then only checked (CheckStreamPastTheTable).
  bool Begin(size_t slack = 0);
  // The buffer made by Begin.
  uint8_t* Pixels() const { return frame_.Pixels; }
  // Sets the buffer's bytes to the background.
  void FillBackground();
  void CheckStreamPastTheTable() const;
  // The writer every decoding places its indices through; the observer is
  // told at each interlace pass's end. Inline, so that a decoding holds the
  // writer in registers: made by a call, its address would escape.
  RowWriter Rows() { return RowWriter(frame_.Layout(), frame_.Placed, &frame_, observer_); }

 private:
  friend class ::TGifDecoder;
  ImageDecoding(TGifDecoder& decoder, TGifImage& frame, DecoderObserver* observer, bool grows_after_first_code,
                bool first_code_must_be_clear)
      : decoder_(decoder), frame_(frame), observer_(observer), grows_after_first_code_(grows_after_first_code),
        first_code_must_be_clear_(first_code_must_be_clear) {}

  TGifDecoder& decoder_;  // makes the buffer, from the load's memory and budget
  TGifImage& frame_;
  DecoderObserver* const observer_;
  const bool grows_after_first_code_;
  const bool first_code_must_be_clear_;
};

}  // namespace gifformat
