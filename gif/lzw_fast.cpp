// The fast path of the LZW decoder. It decodes exactly as the straightforward
// path does (same codes, same table rule, same row test, same placement, same
// message processing), but:
// - reads the sub-blocks as one run of bytes through a 64-bit bit buffer;
// - keeps each code's length, first index and string in chunks of 8
//   (lzw::ChunkedTable; README.md beside this file works an example), so
//   that a string is written straight into its row, 8 indices at a time
//   from its end backwards, without recursion and without a call per index;
// - takes that shortcut only while the whole string lies inside the current
//   row and does not complete it; row ends and interlace passes go through
//   PutPixel, index by index;
// - skips by arithmetic what the buffer does not hold (columns past it, rows
//   of an interlaced frame below it), and stops once the image is complete,
//   so that work is bounded by what can be shown, whatever the data declare.
#include <cstring>
#include <memory>
#include <new>

#include "gif/animated_gif.h"
#include "gif/egif.h"
#include "gif/gif_image.h"
#include "gif/lzw.h"

void TGifImage::DecodeImageFast() {
  if (!BeginDecoding()) {
    CheckStreamPastTheTable();
    return;
  }
  // With no sub-block the first byte cannot be fetched: the list's error.
  if (DataBlocks.Count() == 0) throw EListError();
  lzw::ChunkedTable& tab = Owner.FastTable();

  lzw::Codes codes(MinCodeSize);
  tab.SetRoots(codes.ClearCode);
  lzw::BitReader reader(DataBlocks.Data(), DataBlocks.Size());
  auto next = [&]() -> uint32_t {
    uint32_t c;
    return reader.Read(codes.Width, c) ? c : codes.EndCode;
  };
  using lzw::ChunkedLength;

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
  // Per row: the last column a string may end before and still go straight
  // in (it then neither completes the row nor leaves the buffer).
  int32_t direct_end = -1, row_offset = 0;
  auto enter_row = [&] {
    if (y < buffer_rows) {
      direct_end = width - 1 < buffer_columns ? width - 1 : buffer_columns;
      row_offset = static_cast<int32_t>(stride * static_cast<uint32_t>(buffer_rows - 1 - y));
    } else {
      direct_end = -1;
    }
  };
  auto write_back = [&] {
    PixelX = x;
    PixelY = y;
    CachedRow = cached_row;
    CachedRowOffset = cached_offset;
  };
  auto put_pixel = [&](uint8_t index) {
    write_back();
    PutPixel(index);
    x = PixelX;
    cached_row = CachedRow;
    cached_offset = CachedRowOffset;
    if (PixelY != y) {
      y = PixelY;
      enter_row();
    }
  };
  // A string goes straight into the row while it ends before the row's
  // last pixel and its chunks stay inside the row.
  auto fits_in_row = [&](int32_t length) {
    return x + length <= direct_end && x + ChunkedLength(length) <= row_limit;
  };
  auto write_in_row = [&](uint32_t code, int32_t length) {
    cached_row = y;
    cached_offset = row_offset;
    tab.WriteChunks(code, pixels + row_offset + x);
    x += length;
  };
  // The image ends once every index it can show is placed (ImageComplete).
  const int32_t plain_end = height < buffer_rows || Keyed() ? height : buffer_rows;
  const bool interlaced = Interlaced;
  auto complete = [&] { return width == 0 || (interlaced ? Pass > 3 : y >= plain_end); };
  // Indices that land outside what the buffer holds (a row it does not hold,
  // or past its columns) and do not complete their row are skipped by
  // arithmetic: placing them would change nothing but the column.
  // The last row's first index is the key, held or not.
  auto skippable = [&](int32_t count) {
    return (y >= buffer_rows || x >= buffer_columns) && x + count < width && (x > 0 || y != height - 1);
  };
  enter_row();
  uint8_t* const scratch = tab.Scratch;

  uint32_t code = next();
  if (code != codes.ClearCode) throw EGif(kFirstCodeNotClear);
  // The row test comes before every code: y == height (or a row of no
  // pixels) ends the image at the code just read.
  while (code != codes.EndCode && !complete()) {
    if (code == codes.ClearCode) {
      codes.Clear();
      code = next();
      continue;
    }
    if (codes.NamesNoString(code)) break;
    codes.AddAndGrow(tab, code);

    const int32_t length = tab.E[code].Length;
    if (fits_in_row(length)) {
      // In chunks of 8. The bytes past the string lie ahead in this row,
      // where the next strings write; what is left of them when decoding
      // ends is put back below.
      write_in_row(code, length);
    } else if (skippable(length)) {
      x += length;  // none of it can be shown
    } else {
      // The string completes its row, or meets clipping or the rows past
      // the last: runs that stay inside the row go straight in, the index
      // that completes a row through PutPixel, which moves to the next row
      // or pass.
      tab.WriteChunks(code, scratch);
      SyncReader(reader.BitsConsumed());  // handlers may look at the frame
      for (int32_t i = 0; i < length && !complete();) {
        if (skippable(1)) {
          const int32_t skip = width - 1 - x < length - i ? width - 1 - x : length - i;
          x += skip;
          i += skip;
          if (i == length) break;
        }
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
    code = next();

    // The common case, kept tight: an ordinary code (a root, or a table code
    // up to the next free one) whose string stays inside the current row.
    // Any other code goes back to the steps above, unprocessed.
    for (;;) {
      if (code - codes.ClearCode <= 1 || code > codes.Next) break;
      // The string's length before its entry is added: the code not yet in
      // the table is the previous string and one index more.
      const int32_t length = code < codes.Next ? tab.E[code].Length : tab.E[codes.Old].Length + 1;
      if (!fits_in_row(length)) break;
      codes.AddAndGrow(tab, code);
      write_in_row(code, length);
      code = next();
    }
  }
  write_back();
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
