// The frame's LZW decoding: the choice of path, the state both paths start
// from, and the straightforward path with its byte-wise reader.
//
// Codes are read least significant bit first from the frame's data
// sub-blocks, which the code stream runs across without a gap; gif/lzw.h
// holds the codes' rules.
#include <memory>
#include <new>

#include "gif/animated_gif.h"
#include "gif/egif.h"
#include "gif/gif_image.h"
#include "gif/lzw.h"

void TGifImage::DecodeImage(lzw::Path path) {
  if (path == lzw::Path::Straightforward)
    DecodeImageStraightforward();
  else
    DecodeImageFast(path);
}

bool TGifImage::BeginDecoding(size_t slack) {
  BitCount = 0;
  BitBuffer = 0;
  BlockIndex = 0;
  BytePos = 0;
  PixelX = 0;
  PixelY = 0;
  Pass = 0;
  CachedRow = -1;
  AllocatePixels(slack);
  // A minimum code size past 11 leaves no room in the table for a single
  // entry: such data are not decoded, and the frame keeps its background.
  return MinCodeSize <= lzw::kMaxMinCodeSize;
}

void TGifImage::CheckStreamPastTheTable() {
  // Not decoded, but held to the rules every stream is: there must be data
  // (the reader's first byte, or the list's error), and the first code, of
  // MinCodeSize + 1 bits, must be the Clear code. Data that end before it
  // are data that end early.
  const uint32_t width = MinCodeSize + 1u;
  uint32_t code = 0;
  if (!ReadCode(width < 32 ? width : 32, code)) return;
  if (width > 32 || code != (1u << MinCodeSize)) throw EGif(kFirstCodeNotClear);
}

// The reference decoder: each code read through ReadCode and NextByte, each
// index placed through PutPixel. The fast path must give the same result.
void TGifImage::DecodeImageStraightforward() {
  std::unique_ptr<lzw::StringTable> table(new (std::nothrow) lzw::StringTable);
  if (!table) throw EOutOfMemory();
  const bool decodes = BeginDecoding();
  FillBackground();
  if (!decodes) {
    CheckStreamPastTheTable();
    return;
  }
  struct Placement {
    TGifImage& Frame;
    void Put(uint8_t index) { Frame.PutPixel(index); }
    bool Done() const { return Frame.ImageComplete(); }
  };
  const lzw::Stop stop = lzw::DecodeCodes(
      MinCodeSize, *table, [this](uint32_t width, uint32_t& code) { return ReadCode(width, code); },
      Placement{*this});
  // Any other stop keeps what came before it, as when the data end early.
  if (stop == lzw::Stop::FirstCodeNotClear) throw EGif(kFirstCodeNotClear);
}

bool TGifImage::ReadCode(uint32_t bits, uint32_t& code) {
  code = 0;
  uint32_t taken = 0;
  while (taken < bits) {
    if (BitCount == 0) {
      NextByte();
      // The data are exhausted; a partly read code is dropped.
      if (BitCount == 0) return false;
    }
    const uint32_t want = bits - taken;
    const uint32_t n = want < BitCount ? want : BitCount;
    code |= static_cast<uint32_t>(BitBuffer & ((1u << n) - 1)) << taken;
    BitBuffer = static_cast<uint8_t>(BitBuffer >> n);
    BitCount = static_cast<uint8_t>(BitCount - n);
    taken += n;
  }
  return true;
}

void TGifImage::NextByte() {
  const std::string_view block = DataBlocks.Strings(BlockIndex);  // none: list error
  if (block.size() <= BytePos) {
    if (BlockIndex == DataBlocks.Count() - 1) return;  // no byte left
    ++BlockIndex;
    BytePos = 0;
  }
  ++BytePos;
  BitBuffer = static_cast<uint8_t>(DataBlocks.Strings(BlockIndex)[BytePos - 1]);
  BitCount = 8;
}
