// The frame's LZW decoding: the choice of decoding, and what every decoding
// starts from.
//
// Codes are read least significant bit first from the frame's data
// sub-blocks, which the code stream runs across without a gap; gif/lzw.h
// holds the codes' rules.
#include "base/exceptions.h"
#include "gif/format/gif_decoder.h"
#include "gif/format/egif.h"
#include "gif/format/gif_image.h"
#include "gif/format/lzw.h"

void TGifImage::DecodeImage() {
  if (const TGifDecoder::ImageDecoder decoding = Owner.ReplacedDecoding())
    decoding(*this);
  else
    DecodeImageFast(Owner.Decoding());
}

bool TGifImage::BeginDecoding(size_t slack) {
  Placed = gifformat::Placement{};
  AllocatePixels(slack);
  // A minimum code size past 11 leaves no room in the table for a single
  // entry: such data are not decoded, and the frame keeps its background.
  return MinCodeSize <= lzw::kMaxMinCodeSize;
}

void TGifImage::CheckStreamPastTheTable() {
  // Not decoded, but held to the rules every stream is: there must be data
  // (a sub-block, or the list's error), and the first code, of
  // MinCodeSize + 1 bits (of which 32 are read), must be the Clear code.
  // Data that end before it are data that end early.
  if (DataBlocks.Count() == 0) throw EListError();
  const uint32_t width = MinCodeSize + 1u;
  const uint32_t bits = width < 32 ? width : 32;
  if (DataBlocks.Size() * 8 < bits) return;
  uint64_t code = 0;
  for (uint32_t i = 0; i * 8 < bits; ++i) code |= uint64_t{DataBlocks.Data()[i]} << (8 * i);
  code &= (uint64_t{1} << bits) - 1;
  if ((width > 32 || code != (uint64_t{1} << MinCodeSize)) && Owner.Quirks().FirstCodeMustBeClear)
    throw EGif(GifError::FirstCodeNotClear);
}
