// The LZW decoder of GIF image data.
//
// Codes are read least significant bit first from the frame's data
// sub-blocks, which the code stream runs across without a gap. Codes below
// ClearCode stand for themselves; ClearCode resets the table, EndCode ends
// the data; the others name strings of the table, each an earlier string
// followed by one colour index. The code after a Clear adds no entry.
#include <cstring>
#include <memory>
#include <new>

#include "gif/animated_gif.h"
#include "gif/egif.h"
#include "gif/gif_image.h"

namespace {

constexpr uint16_t kTableSize = 4096;
constexpr uint16_t kNoCode = 4096;  // OldCode after a Clear: no previous code
constexpr uint8_t kMaxCodeSize = 12;
// Larger minimum code sizes put the first free code beyond the table.
constexpr uint8_t kMaxMinCodeSize = 11;

// The string table of one DecodeImage call. Each code's string is its
// prefix's string followed by its suffix; its length is kept so that the
// string can be written out from its end, without recursion.
struct StringTable {
  uint16_t Prefix[kTableSize];
  uint16_t Suffix[kTableSize];
  uint16_t Length[kTableSize];
};

}  // namespace

// Writes the string of code through PutPixel, first index to last, and
// returns the string's first index. Roots (codes up to EndCode) stand for
// themselves.
static uint16_t EmitString(TGifImage& frame, const StringTable& table, uint16_t end_code,
                           uint16_t code, uint8_t (&scratch)[kTableSize]) {
  if (code <= end_code) {
    frame.PutPixel(static_cast<uint8_t>(code));
    return code;
  }
  const uint16_t length = table.Length[code];
  uint16_t c = code;
  for (uint16_t i = length; i-- > 1;) {
    scratch[i] = static_cast<uint8_t>(table.Suffix[c]);
    c = table.Prefix[c];
  }
  scratch[0] = static_cast<uint8_t>(c);
  for (uint16_t i = 0; i < length; ++i) frame.PutPixel(scratch[i]);
  return c;
}

namespace {
bool g_straightforward = false;
}  // namespace

void UseStraightforwardDecoding(bool on) { g_straightforward = on; }

void TGifImage::DecodeImage() {
  if (g_straightforward)
    DecodeImageStraightforward();
  else
    DecodeImageFast();
}

bool TGifImage::BeginDecoding() {
  BitCount = 0;
  BitBuffer = 0;
  BlockIndex = 0;
  BytePos = 0;
  PixelX = 0;
  PixelY = 0;
  Pass = 0;
  CachedRow = -1;
  BufferColumns_ = ImageWidth < RowStride_ ? ImageWidth : static_cast<int>(RowStride_);
  BufferRows_ = ImageHeight < Owner.Height() ? ImageHeight : Owner.Height();
  if (!Pixels) BufferColumns_ = BufferRows_ = 0;
  // A minimum code size past 11 leaves no room in the table for a single
  // entry: such data are not decoded, and the frame keeps its background.
  return MinCodeSize <= kMaxMinCodeSize;
}

// The reference decoder: each code read through ReadCode and NextByte, each
// index placed through PutPixel. The fast path must give the same result.
void TGifImage::DecodeImageStraightforward() {
  std::unique_ptr<StringTable> table(new (std::nothrow) StringTable);
  if (!table) throw EOutOfMemory();
  uint8_t scratch[kTableSize];
  if (!BeginDecoding()) return;

  uint8_t code_size = static_cast<uint8_t>(MinCodeSize + 1);
  const uint16_t clear_code = static_cast<uint16_t>(1u << MinCodeSize);
  const uint16_t end_code = static_cast<uint16_t>(clear_code + 1);
  uint16_t code_limit = 0;
  uint16_t next_code = 0;
  uint16_t old_code = kNoCode;
  uint16_t first_pixel = 0;

  uint16_t code = ReadCode(code_size);
  if (code != clear_code) throw EGif(kFirstCodeNotClear);
  while (code != end_code) {
    // A frame without rows, or with rows of no pixels, is complete at once.
    if (PixelY == ImageHeight || ImageWidth == 0) break;
    if (code == clear_code) {
      next_code = static_cast<uint16_t>(end_code + 1);
      code_size = static_cast<uint8_t>(MinCodeSize + 1);
      code_limit = static_cast<uint16_t>(1u << code_size);
      old_code = kNoCode;
    } else {
      // A code that names no string yet (beyond the next free entry, or any
      // table code right after a Clear) ends the image: what came before it
      // stays, as when the data end early.
      if (code > end_code && (code > next_code || old_code == kNoCode)) break;
      // Once the table is full it is used as it stands until the next Clear
      // (a "deferred clear"); nothing is added.
      const bool adds_entry = old_code != kNoCode && next_code < kTableSize;
      if (adds_entry) {
        table->Prefix[next_code] = old_code;
        table->Suffix[next_code] = first_pixel;
        table->Length[next_code] =
            static_cast<uint16_t>((old_code <= end_code ? 1 : table->Length[old_code]) + 1);
      }
      first_pixel = EmitString(*this, *table, end_code, code, scratch);
      if (adds_entry) {
        table->Suffix[next_code] = first_pixel;
        ++next_code;
        if (next_code == code_limit && code_size < kMaxCodeSize) {
          ++code_size;
          code_limit = static_cast<uint16_t>(code_limit * 2);
        }
      }
      old_code = code;
    }
    code = ReadCode(code_size);
  }
}

uint16_t TGifImage::ReadCode(uint8_t bits) {
  const uint16_t end_of_data = static_cast<uint16_t>((1u << MinCodeSize) + 1);
  uint32_t code = 0;
  uint8_t taken = 0;
  while (taken < bits) {
    if (BitCount == 0) {
      NextByte();
      // The data are exhausted; a partly read code is dropped.
      if (BitCount == 0) return end_of_data;
    }
    const uint8_t want = static_cast<uint8_t>(bits - taken);
    const uint8_t n = want < BitCount ? want : BitCount;
    code |= static_cast<uint32_t>(BitBuffer & ((1u << n) - 1)) << taken;
    BitBuffer = static_cast<uint8_t>(BitBuffer >> n);
    BitCount = static_cast<uint8_t>(BitCount - n);
    taken = static_cast<uint8_t>(taken + n);
  }
  return static_cast<uint16_t>(code);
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
