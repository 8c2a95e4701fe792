// The fast path of the LZW decoder. It decodes exactly as the straightforward
// path does (same codes, same table, same row test, same placement, same
// message processing), but:
// - reads the sub-blocks as one run of bytes through a 64-bit bit buffer;
// - keeps each code's length and first index (and its whole string when it
//   is short), so that a string is written straight into its row, from its
//   end backwards, without recursion and without a call per index;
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

// A code's string: its prefix's string followed by its suffix. An entry is
// 8 bytes, so that the whole table (32 KiB) can stay in the first-level
// cache.
struct Entry {
  // The whole string when it has up to 4 indices, first index lowest;
  // otherwise the first index alone.
  uint32_t Short;
  // Prefix code (bits 0-11), length (bits 12-23), suffix (bits 24-31).
  uint32_t Packed;
  uint32_t Prefix() const { return Packed & 0xFFF; }
  int32_t Length() const { return static_cast<int32_t>((Packed >> 12) & 0xFFF); }
  uint8_t Suffix() const { return static_cast<uint8_t>(Packed >> 24); }
  uint8_t First() const { return static_cast<uint8_t>(Short); }
};
static_assert(sizeof(Entry) == 8);
constexpr int32_t kShortLength = 4;

// One spare slot past the 4096 codes takes the entries a full table would
// add, so that adding needs no test.
struct FastTable {
  Entry E[kTableSize + 1];
};

// Writes the string of code, length indices, from its end backwards along
// the prefix chain.
inline void WriteString(const FastTable& tab, uint32_t code, int32_t length, uint8_t* out) {
  for (int32_t i = length - 1; i > 0; --i) {
    out[i] = tab.E[code].Suffix();
    code = tab.E[code].Prefix();
  }
  out[0] = tab.E[code].Suffix();
}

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
  FastTable& tab = *t;

  const uint32_t clear_code = 1u << MinCodeSize;
  const uint32_t end_code = clear_code + 1;
  for (uint32_t c = 0; c < clear_code; ++c)
    tab.E[c] = Entry{c & 0xFF, (1u << 12) | (c & 0xFF) << 24};
  uint32_t code_size = MinCodeSize + 1u, code_limit = 0, next_code = 0, old_code = kNoCode;
  BitReader reader(DataBlocks.Data(), DataBlocks.Size());
  auto next = [&]() -> uint32_t {
    uint32_t c;
    return reader.Read(code_size, c) ? c : end_code;
  };

  // Placement lives in locals: stores through a byte pointer may alias any
  // member, so members would be reloaded after each. They are written back
  // whenever PutPixel takes over, and at the end.
  const int32_t width = ImageWidth, height = ImageHeight;
  const int32_t buffer_rows = BufferRows_, buffer_columns = BufferColumns_;
  const uint32_t stride = RowStride_;
  uint8_t* const pixels = Pixels.get();
  int32_t x = 0, y = 0, cached_row = CachedRow, cached_offset = 0;
  // Four-byte writes stay inside the image's part of the row.
  const int32_t row_limit = width < buffer_columns ? width : buffer_columns;
  // Per row: a string goes straight in while x + length <= direct_end (it
  // then neither completes the row nor leaves the buffer), in one 4-byte
  // write while x <= chunk_end as well.
  int32_t direct_end = -1, chunk_end = -1, row_offset = 0;
  auto enter_row = [&] {
    if (y < buffer_rows) {
      direct_end = width - 1 < buffer_columns ? width - 1 : buffer_columns;
      chunk_end = row_limit - kShortLength;
      row_offset = static_cast<int32_t>(stride * static_cast<uint32_t>(buffer_rows - 1 - y));
    } else {
      direct_end = chunk_end = -1;
    }
  };
  auto put_pixel = [&](uint8_t index) {
    PixelX = x;
    PixelY = y;
    CachedRow = cached_row;
    CachedRowOffset = cached_offset;
    PutPixel(index);
    x = PixelX;
    cached_row = CachedRow;
    cached_offset = CachedRowOffset;
    if (PixelY != y) {
      y = PixelY;
      enter_row();
    }
  };
  enter_row();
  uint8_t scratch[kTableSize];

  uint32_t code = next();
  if (code != clear_code) throw EGif(kFirstCodeNotClear);
  // The row test comes before every code: y == height (or a row of no
  // pixels) ends the image at the code just read.
  while (code != end_code && y != height && width != 0) {
    if (code == clear_code) {
      next_code = end_code + 1;
      code_size = MinCodeSize + 1u;
      code_limit = 1u << code_size;
      old_code = kNoCode;
      code = next();
      continue;
    }
    // A code that names no string: beyond the next free entry, or any
    // table code right after a Clear.
    if (code > end_code && (code > next_code || old_code == kNoCode)) break;
    if (old_code != kNoCode) {
      // The previous string followed by the first index of this one (for the
      // code not yet in the table, the previous string's first). A full
      // table writes into the spare slot, which nothing reads.
      const uint32_t slot = next_code < kTableSize ? next_code : kTableSize;
      const Entry old = tab.E[old_code];
      const int32_t old_length = old.Length();
      const uint32_t suffix = code < next_code ? tab.E[code].First() : old.First();
      Entry& e = tab.E[slot];
      e.Short = old_length < kShortLength ? old.Short | suffix << (8 * old_length) : old.First();
      e.Packed = old_code | static_cast<uint32_t>(old_length + 1) << 12 | suffix << 24;
    }

    const int32_t length = tab.E[code].Length();
    if (x + length <= direct_end) {
      uint8_t* out = pixels + row_offset + x;
      cached_row = y;
      cached_offset = row_offset;
      if (length <= kShortLength && x <= chunk_end) {
        // All 4 bytes at once. Those past the string lie ahead in this row,
        // where the next strings write; what is left of them when decoding
        // ends is put back below.
        std::memcpy(out, &tab.E[code].Short, 4);
      } else {
        WriteString(tab, code, length, out);
      }
      x += length;
    } else {
      // The string completes its row, or meets clipping or the rows past
      // the last: runs that stay inside the row go straight in, the index
      // that completes a row through PutPixel, which moves to the next row
      // or pass.
      WriteString(tab, code, length, scratch);
      SyncReader(reader.BitsConsumed());  // handlers may look at the frame
      for (int32_t i = 0; i < length;) {
        const int32_t run = direct_end - x < length - i ? direct_end - x : length - i;
        if (run > 0) {
          cached_row = y;
          cached_offset = row_offset;
          std::memcpy(pixels + row_offset + x, scratch + i, static_cast<size_t>(run));
          x += run;
          i += run;
          if (i == length) break;
        }
        put_pixel(scratch[i++]);
      }
    }
    if (old_code != kNoCode && next_code < kTableSize && ++next_code == code_limit && code_size < kMaxCodeSize) {
      ++code_size;
      code_limit *= 2;
    }
    old_code = code;
    code = next();

    // The common case, kept tight: an ordinary code (a root, or a table code
    // up to the next free one) whose string stays inside the current row.
    // Any other code goes back to the steps above, unprocessed.
    for (;;) {
      if (code - clear_code <= 1 || code > next_code) break;
      const Entry old = tab.E[old_code];
      const bool known = code < next_code;
      const int32_t length = known ? tab.E[code].Length() : old.Length() + 1;
      if (x + length > direct_end) break;
      const uint32_t slot = next_code < kTableSize ? next_code : kTableSize;
      const int32_t old_length = old.Length();
      const uint32_t suffix = known ? tab.E[code].First() : old.First();
      Entry& e = tab.E[slot];
      e.Short = old_length < kShortLength ? old.Short | suffix << (8 * old_length) : old.First();
      e.Packed = old_code | static_cast<uint32_t>(old_length + 1) << 12 | suffix << 24;
      uint8_t* out = pixels + row_offset + x;
      cached_row = y;
      cached_offset = row_offset;
      if (length <= kShortLength && x <= chunk_end)
        std::memcpy(out, &tab.E[code].Short, 4);
      else
        WriteString(tab, code, length, out);
      x += length;
      if (next_code < kTableSize && ++next_code == code_limit && code_size < kMaxCodeSize) {
        ++code_size;
        code_limit *= 2;
      }
      old_code = code;
      code = next();
    }
  }
  PixelX = x;
  PixelY = y;
  CachedRow = cached_row;
  CachedRowOffset = cached_offset;
  // Pixels ahead of the last one placed in the current row were never
  // placed: they keep the background, whatever a four-byte write left.
  if (y < buffer_rows && y == cached_row && x < row_limit)
    std::memset(pixels + cached_offset + x, Owner.ScreenInfo().BackgroundIndex,
                static_cast<size_t>(row_limit - x < kShortLength ? row_limit - x : kShortLength));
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
