// The fast path of the LZW decoder. It decodes exactly as the straightforward
// path does (same codes, same table, same row test, same placement, same
// message processing), but:
// - reads the sub-blocks as one run of bytes through a 64-bit bit buffer;
// - keeps each code's length and first index, so that a string is written
//   straight into its row, from its end backwards, without recursion and
//   without a call per index;
// - takes that shortcut only while the whole string lies inside the current
//   row and does not complete it; row ends, interlace passes, clipping and
//   the rows past the last go through PutPixel, index by index.
#include <cstring>
#include <memory>
#include <new>

#include "gif/animated_gif.h"
#include "gif/egif.h"
#include "gif/gif_image.h"

namespace {

constexpr uint16_t kTableSize = 4096;
constexpr uint16_t kNoCode = 4096;
constexpr uint8_t kMaxCodeSize = 12;

struct FastTable {
  // The whole string of a code of up to 8 indices, first index lowest.
  uint64_t Short[kTableSize];
  uint16_t Prefix[kTableSize];
  uint16_t Length[kTableSize];
  uint8_t Suffix[kTableSize];
  uint8_t First[kTableSize];
};

// Codes least significant bit first from a run of bytes.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : start_(data), p_(data), end_(data + size) {}
  // The next code of n bits, or none (false) when the data end first; then
  // the partial code's bits count as consumed.
  bool Read(unsigned n, uint32_t& code) {
    if (count_ < n) {
      Refill();
      if (count_ < n) {
        p_ = end_;
        bits_ = 0;
        count_ = 0;
        return false;
      }
    }
    code = static_cast<uint32_t>(bits_) & ((1u << n) - 1);
    bits_ >>= n;
    count_ -= n;
    return true;
  }
  size_t BitsConsumed() const { return static_cast<size_t>(p_ - start_) * 8 - count_; }

 private:
  void Refill() {
    if (end_ - p_ >= 8) {
      uint64_t word;
      std::memcpy(&word, p_, 8);  // little-endian hosts only, like the file format
      bits_ |= word << count_;
      p_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56 && p_ < end_) {
      bits_ |= static_cast<uint64_t>(*p_++) << count_;
      count_ += 8;
    }
  }
  const uint8_t* start_;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

}  // namespace

void TGifImage::DecodeImageFast() {
  if (!BeginDecoding()) return;
  // With no sub-block the first byte cannot be fetched: the list's error.
  if (DataBlocks.Count() == 0) throw EListError();
  std::unique_ptr<FastTable> t(new (std::nothrow) FastTable);
  if (!t) throw EOutOfMemory();

  const uint16_t clear_code = static_cast<uint16_t>(1u << MinCodeSize);
  const uint16_t end_code = static_cast<uint16_t>(clear_code + 1);
  for (uint32_t c = 0; c < clear_code; ++c) {
    t->Suffix[c] = t->First[c] = static_cast<uint8_t>(c);
    t->Length[c] = 1;
    t->Short[c] = static_cast<uint8_t>(c);
  }
  uint8_t code_size = static_cast<uint8_t>(MinCodeSize + 1);
  uint16_t code_limit = 0, next_code = 0, old_code = kNoCode;
  BitReader reader(DataBlocks.Data(), DataBlocks.Size());
  auto next = [&]() -> uint32_t {
    uint32_t c;
    return reader.Read(code_size, c) ? c : end_code;
  };

  uint8_t scratch[kTableSize];
  // The loop keeps placement in locals: its stores go through a byte
  // pointer, which the compiler must assume may alias any member. They are
  // written back whenever PutPixel takes over, and at the end.
  FastTable& tab = *t;
  const int32_t width = ImageWidth, height = ImageHeight;
  const int32_t buffer_rows = BufferRows_, buffer_columns = BufferColumns_;
  const uint32_t stride = RowStride_;
  uint8_t* const pixels = Pixels.get();
  int32_t x = 0, y = 0, cached_row = CachedRow, cached_offset = 0;
  // Eight-byte writes stay inside the image's part of the row.
  const int32_t row_limit = width < buffer_columns ? width : buffer_columns;

  uint32_t code = next();
  if (code != clear_code) throw EGif(kFirstCodeNotClear);
  while (code != end_code) {
    if (y == height || width == 0) break;
    if (code == clear_code) {
      next_code = static_cast<uint16_t>(end_code + 1);
      code_size = static_cast<uint8_t>(MinCodeSize + 1);
      code_limit = static_cast<uint16_t>(1u << code_size);
      old_code = kNoCode;
    } else {
      if (code > end_code && (code > next_code || old_code == kNoCode)) break;
      const bool adds_entry = old_code != kNoCode && next_code < kTableSize;
      if (adds_entry) {
        // The previous string followed by the first index of this one; for
        // the code not yet in the table that is the previous string's first.
        tab.Prefix[next_code] = old_code;
        tab.Suffix[next_code] = code < next_code ? tab.First[code] : tab.First[old_code];
        tab.First[next_code] = tab.First[old_code];
        const uint16_t old_length = tab.Length[old_code];
        tab.Length[next_code] = static_cast<uint16_t>(old_length + 1);
        if (old_length < 8)
          tab.Short[next_code] = tab.Short[old_code] | uint64_t{tab.Suffix[next_code]} << (8 * old_length);
      }
      const int32_t length = tab.Length[code];
      if (y < buffer_rows && x + length < width && x + length <= buffer_columns) {
        if (y != cached_row) {
          cached_row = y;
          cached_offset = static_cast<int32_t>(stride * static_cast<uint32_t>(buffer_rows - 1 - y));
        }
        uint8_t* out = pixels + cached_offset + x;
        if (length <= 8 && x + 8 <= row_limit) {
          // All 8 bytes at once. Those past the string lie ahead in this
          // row, where the next strings write; what is left of them when
          // decoding ends is put back below.
          std::memcpy(out, &tab.Short[code], 8);
          x += length;
          goto placed;
        }
        uint32_t c = code;
        for (int32_t i = length - 1; i > 0; --i) {
          out[i] = tab.Suffix[c];
          c = tab.Prefix[c];
        }
        out[0] = tab.Suffix[c];
        x += length;
      } else {
        uint32_t c = code;
        for (int32_t i = length - 1; i > 0; --i) {
          scratch[i] = tab.Suffix[c];
          c = tab.Prefix[c];
        }
        scratch[0] = tab.Suffix[c];
        PixelX = x;
        PixelY = y;
        CachedRow = cached_row;
        CachedRowOffset = cached_offset;
        SyncReader(reader.BitsConsumed());  // handlers may look at the frame
        for (int32_t i = 0; i < length; ++i) PutPixel(scratch[i]);
        x = PixelX;
        y = PixelY;
        cached_row = CachedRow;
        cached_offset = CachedRowOffset;
      }
    placed:
      if (adds_entry) {
        ++next_code;
        if (next_code == code_limit && code_size < kMaxCodeSize) {
          ++code_size;
          code_limit = static_cast<uint16_t>(code_limit * 2);
        }
      }
      old_code = static_cast<uint16_t>(code);
    }
    code = next();
  }
  PixelX = x;
  PixelY = y;
  CachedRow = cached_row;
  CachedRowOffset = cached_offset;
  // Pixels ahead of the last one placed in the current row were never
  // placed: they keep the background, whatever an eight-byte write left.
  if (y < buffer_rows && y == cached_row && x < row_limit)
    std::memset(pixels + cached_offset + x, Owner.ScreenInfo().BackgroundIndex,
                static_cast<size_t>(row_limit - x < 8 ? row_limit - x : 8));
  SyncReader(reader.BitsConsumed());
}

// Leaves the byte-wise reader's fields as the straightforward path would:
// it fetches a byte only when it needs one of its bits. The position only
// moves forward, so the search for its sub-block starts where it stands.
void TGifImage::SyncReader(size_t bits_consumed) {
  const size_t bytes = (bits_consumed + 7) / 8;
  BitCount = static_cast<uint8_t>(bytes * 8 - bits_consumed);
  BitBuffer = BitCount > 0 ? static_cast<uint8_t>(DataBlocks.Data()[bytes - 1] >> (8 - BitCount)) : 0;
  if (bytes == 0) return;
  while (BlockIndex + 1 < DataBlocks.Count() && DataBlocks.Start(BlockIndex + 1) < bytes) ++BlockIndex;
  BytePos = static_cast<uint8_t>(bytes - DataBlocks.Start(BlockIndex));
}
