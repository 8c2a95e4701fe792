// The fast path of the LZW decoder. It decodes exactly as the straightforward
// path does (same codes, same table, same row test, same placement, same
// message processing), but:
// - reads the sub-blocks as one run of bytes through a 64-bit bit buffer;
// - keeps each code's length, first index and string in chunks of 8, so that
//   a string is written straight into its row, 8 indices at a time from its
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

// A code's string, kept in chunks of 8 indices so that it is written 8 at a
// time: Tail holds the indices past the string's anchor, the longest prefix
// whose length is a multiple of 8 (1 to 8 indices, first lowest); the anchor
// holds the 8 before those in its own Tail, and so on down.
struct Entry {
  uint64_t Tail;
  uint16_t Anchor;
  uint16_t Length;
  uint8_t First;
};
static_assert(sizeof(Entry) == 16);

// One spare slot past the 4096 codes takes the entries a full table would
// add, so that adding needs no test.
struct FastTable {
  Entry E[kTableSize + 1];

  void SetRoot(uint32_t code) { E[code] = Entry{code & 0xFF, 0, 1, static_cast<uint8_t>(code)}; }
  // Entry slot: the string of old followed by suffix.
  void Add(uint32_t slot, uint32_t old, uint32_t suffix) {
    const Entry o = E[old];
    const uint32_t in_tail = o.Length & 7u;
    Entry& e = E[slot];
    e.Tail = in_tail == 0 ? suffix : o.Tail | uint64_t{suffix} << (8 * in_tail);
    e.Anchor = in_tail == 0 ? static_cast<uint16_t>(old) : o.Anchor;
    e.Length = static_cast<uint16_t>(o.Length + 1);
    e.First = o.First;
  }
};

// Room a string takes when written in chunks: its length rounded up to 8.
constexpr int32_t ChunkedLength(int32_t length) { return (length + 7) & ~7; }

// Writes the string of code at out, 8 indices at a time from its end
// backwards; out must have room for ChunkedLength of it. Bytes past the
// string's end are overwritten.
inline void WriteChunks(const FastTable& tab, uint32_t code, uint8_t* out) {
  int32_t at = (tab.E[code].Length - 1) & ~7;
  for (;;) {
    std::memcpy(out + at, &tab.E[code].Tail, 8);
    if (at == 0) return;
    code = tab.E[code].Anchor;
    at -= 8;
  }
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
  for (uint32_t c = 0; c < clear_code; ++c) tab.SetRoot(c);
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
  // Chunked writes stay inside the image's part of the row.
  const int32_t row_limit = width < buffer_columns ? width : buffer_columns;
  // Per row: a string goes straight in while x + length <= direct_end (it
  // then neither completes the row nor leaves the buffer).
  int32_t direct_end = -1, row_offset = 0;
  auto enter_row = [&] {
    if (y < buffer_rows) {
      direct_end = width - 1 < buffer_columns ? width - 1 : buffer_columns;
      row_offset = static_cast<int32_t>(stride * static_cast<uint32_t>(buffer_rows - 1 - y));
    } else {
      direct_end = -1;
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
  uint8_t scratch[kTableSize + 8];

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
      tab.Add(slot, old_code, code < next_code ? tab.E[code].First : tab.E[old_code].First);
    }

    const int32_t length = tab.E[code].Length;
    if (x + length <= direct_end && x + ChunkedLength(length) <= row_limit) {
      // In chunks of 8. The bytes past the string lie ahead in this row,
      // where the next strings write; what is left of them when decoding
      // ends is put back below.
      cached_row = y;
      cached_offset = row_offset;
      WriteChunks(tab, code, pixels + row_offset + x);
      x += length;
    } else {
      // The string completes its row, or meets clipping or the rows past
      // the last: runs that stay inside the row go straight in, the index
      // that completes a row through PutPixel, which moves to the next row
      // or pass.
      WriteChunks(tab, code, scratch);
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
      const bool known = code < next_code;
      const int32_t length = known ? tab.E[code].Length : tab.E[old_code].Length + 1;
      if (x + length > direct_end || x + ChunkedLength(length) > row_limit) break;
      tab.Add(next_code < kTableSize ? next_code : kTableSize, old_code,
              known ? tab.E[code].First : tab.E[old_code].First);
      cached_row = y;
      cached_offset = row_offset;
      WriteChunks(tab, code, pixels + row_offset + x);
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
  // placed: they keep the background, whatever a chunk left past its string.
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
