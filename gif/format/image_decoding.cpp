// A frame's image decoding: the decoder's choice of decoding (a fast path,
// or one a test sets in its place), and what every decoding starts from.
//
// Codes are read least significant bit first from the frame's data
// sub-blocks, which the code stream runs across without a gap;
// gif/format/lzw.h holds the codes' rules.
#include "gif/format/image_decoding.h"

#include <cstring>

#include "base/exceptions.h"
#include "gif/format/egif.h"
#include "gif/format/fast_paths.h"
#include "gif/format/gif_decoder.h"
#include "gif/format/lzw.h"

namespace gifformat {

bool ImageDecoding::Begin(size_t slack) {
  frame_.Placed = Placement{};
  decoder_.AllocatePixels(frame_, slack);
  // A minimum code size past 11 leaves no room in the table for a single
  // entry: such data are not decoded, and the frame keeps its background.
  return frame_.MinCodeSize <= lzw::kMaxMinCodeSize;
}

void ImageDecoding::FillBackground() {
  if (frame_.PixelBytes() > 0) std::memset(frame_.Pixels, frame_.Background_, frame_.PixelBytes());
}

void ImageDecoding::CheckStreamPastTheTable() const {
  // Not decoded, but held to the rules every stream is: there must be data
  // (a sub-block, or the list's error), and the first code, of
  // MinCodeSize + 1 bits (of which 32 are read), must be the Clear code.
  // Data that end before it are data that end early.
  const TDataBlocks& blocks = frame_.DataBlocks;
  if (blocks.Count() == 0) throw EListError();
  const uint32_t width = frame_.MinCodeSize + 1u;
  const uint32_t bits = width < 32 ? width : 32;
  if (blocks.Size() * 8 < bits) return;
  uint64_t code = 0;
  for (uint32_t i = 0; i * 8 < bits; ++i) code |= uint64_t{blocks.Data()[i]} << (8 * i);
  code &= (uint64_t{1} << bits) - 1;
  if ((width > 32 || code != (uint64_t{1} << frame_.MinCodeSize)) && first_code_must_be_clear_)
    throw EGif(GifError::FirstCodeNotClear);
}

}  // namespace gifformat

gifformat::ImageDecoding TGifDecoder::DecodingOf(TGifImage& frame) {
  return gifformat::ImageDecoding(*this, frame, Observer_, !Quirks_.SmallCodeSizesKeepTheirWidth,
                                  Quirks_.FirstCodeMustBeClear);
}

void TGifDecoder::DecodeImage(TGifImage& frame) {
  gifformat::ImageDecoding image = DecodingOf(frame);
  if (ImageDecoder_)
    ImageDecoder_(image);
  else
    DecodeImageFast(frame, image);
}

void TGifDecoder::DecodeImageFast(const TGifImage& frame, gifformat::ImageDecoding& image) {
  const size_t area = image.Area();
  const bool held = area > 0 && HeldColumns(frame) == frame.ImageWidth && HeldRows(frame) == frame.ImageHeight;
  const bool in_place = held && !frame.Interlaced && area >= InPlaceMinimum_;
  const bool decodes = image.Begin(in_place ? lzw::kRunSlack : 0);
  uint8_t* const run = decodes && held && !in_place ? RunBuffer(area + lzw::kRunSlack) : nullptr;
  // A plain frame decoded as a run is filled once decoded, where it is left
  // unplaced; other frames can be seen while decoding, or skip pixels.
  if (!decodes || !(in_place || run) || frame.Interlaced) image.FillBackground();
  if (!decodes) {
    image.CheckStreamPastTheTable();
    return;
  }
  // With no sub-block the first byte cannot be fetched: the list's error.
  if (frame.DataBlocks.Count() == 0) throw EListError();
  lzw::Path path = Decoding_;
  if (path == lzw::Path::Fast) path = sizeof(lzw::NativeWord) == 8 ? lzw::Path::Fast64 : lzw::Path::Fast32;
  if (path == lzw::Path::Fast64)
    DecodePlaced<uint64_t>(image, in_place, run);
  else
    DecodePlaced<uint32_t>(image, in_place, run);
}

template <class Word>
void TGifDecoder::DecodePlaced(gifformat::ImageDecoding& image, bool in_place, uint8_t* run) {
  if (in_place)
    gifformat::DecodeInPlace<Word>(image, FastTable<lzw::HistoryTable>());
  else if (run)
    gifformat::DecodeHeld<Word>(image, FastTable<lzw::HistoryTable>(), run);
  else
    gifformat::DecodeClipped<Word>(image, FastTable<lzw::ChunkedTable<Word>>());
}

int TGifDecoder::HeldColumns(const TGifImage& frame) const {
  return frame.ImageWidth < CanvasStride_ ? frame.ImageWidth : static_cast<int>(CanvasStride_);
}

int TGifDecoder::HeldRows(const TGifImage& frame) const {
  return frame.ImageHeight < CanvasHeight_ ? frame.ImageHeight : CanvasHeight_;
}

void TGifDecoder::AllocatePixels(TGifImage& frame, size_t slack) {
  // The buffer holds the frame's own rows, as far as the canvas can show
  // them: its top-left BufferColumns x BufferRows pixels, each row rounded
  // up to 4 bytes for the bitmap transfer. Its bytes are set when decoding
  // starts (FillBackground), or where it leaves them unplaced.
  frame.BufferColumns_ = static_cast<uint16_t>(HeldColumns(frame));
  frame.BufferRows_ = static_cast<uint16_t>(HeldRows(frame));
  frame.RowStride_ = (static_cast<uint32_t>(frame.BufferColumns_) + 3) & ~uint32_t{3};
  frame.Placed.KeyIndex = frame.Background_;
  const size_t size = static_cast<size_t>(frame.BufferRows_) * frame.RowStride_;
  if (size == 0) {
    frame.BufferColumns_ = frame.BufferRows_ = 0;
    return;
  }
  Reserve(frame, size + slack);
  frame.Pixels = FrameMemory_.Allocate(size + slack);
  if (!frame.Pixels) throw EOutOfMemory();
}
