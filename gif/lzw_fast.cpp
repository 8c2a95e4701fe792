// The fast paths of the LZW decoder. They decode exactly as the
// straightforward rules do (tests/oracles/: same codes, same table rule,
// same placement, same repaints and message processing), but:
// - read the sub-blocks as one run of bytes through a bit buffer of a machine
//   word (lzw::WordBitReader; 64 bits, or 32 in the i686 build);
// - write a string 8 indices at a time, without recursion and without a
//   call per index (README.md beside this file works examples).
// Three placements:
// - a large plain frame that the buffer holds whole is decoded into its own
//   buffer as one run of indices, where every string the table names is a
//   copy of indices already written (lzw::HistoryDecoder), then put in row
//   order in place;
// - another frame that the buffer holds whole is decoded the same way into
//   the control's run buffer, and every so many indices the rows are filled
//   from the run. A run stops at the end of an interlace pass, whose last
//   index goes through PutPixel (it repaints and processes messages), so
//   that everything a handler can see is as the straightforward rules leave
//   it;
// - a frame that overhangs its buffer (wider than the screen's row stride,
//   or taller than the screen), or too large for the run buffer, keeps its
//   strings in chunks (lzw::ChunkedTable), writes them straight into the row
//   while they stay inside it, goes through PutPixel at row ends, and skips
//   by arithmetic what the buffer does not hold, so that work is bounded by
//   what can be shown, whatever the data declare.
#include <cstring>
#include <memory>
#include <new>

#include "gif/animated_gif.h"
#include "gif/egif.h"
#include "gif/gif_image.h"
#include "gif/lzw.h"

namespace {
// Copies n indices that do not overlap. Short rows are the rule in animation
// frames, and in the i686 DLL every memcpy is a call into the C library's
// DLL: short copies stay inline, 8 bytes at a time.
inline void CopyIndices(uint8_t* to, const uint8_t* from, size_t n) {
  if (n >= 64) {
    std::memcpy(to, from, n);
    return;
  }
  for (; n >= 8; n -= 8, to += 8, from += 8) std::memcpy(to, from, 8);
  for (; n > 0; --n) *to++ = *from++;
}

// Reads the first code, which must be the Clear code unless the quirks let
// decoding start without one.
template <class Word>
void StartDecoding(lzw::HistoryDecoder<Word>& decoder, const GifQuirks& quirks) {
  if (decoder.Start()) return;
  if (quirks.FirstCodeMustBeClear) throw EGif(GifError::FirstCodeNotClear);
  decoder.StartWithoutClear();
}

// A row's padding, 1 to 3 bytes, likewise (a loop would become a call).
inline void FillPadding(uint8_t* to, uint8_t index, size_t n) {
  to[0] = index;
  if (n > 1) to[1] = index;
  if (n > 2) to[2] = index;
}
}  // namespace

void TGifImage::DecodeImageFast(lzw::Path path) {
  const size_t area = size_t{ImageWidth} * size_t{ImageHeight};
  const bool held = area > 0 && HeldColumns() == ImageWidth && HeldRows() == ImageHeight;
  const bool in_place = held && !Interlaced && area >= Owner.InPlaceMinimum();
  const bool decodes = BeginDecoding(in_place ? lzw::kRunSlack : 0);
  uint8_t* const run = decodes && held && !in_place ? Owner.RunBuffer(area + lzw::kRunSlack) : nullptr;
  // A plain frame decoded as a run is filled once decoded, where it is left
  // unplaced; other frames can be seen while decoding, or skip pixels.
  if (!decodes || !(in_place || run) || Interlaced) FillBackground();
  if (!decodes) {
    CheckStreamPastTheTable();
    return;
  }
  // With no sub-block the first byte cannot be fetched: the list's error.
  if (DataBlocks.Count() == 0) throw EListError();
  if (path == lzw::Path::Fast) path = sizeof(lzw::NativeWord) == 8 ? lzw::Path::Fast64 : lzw::Path::Fast32;
  if (path == lzw::Path::Fast64)
    DecodePlaced<uint64_t>(in_place, run);
  else
    DecodePlaced<uint32_t>(in_place, run);
}

template <class Word>
void TGifImage::DecodePlaced(bool in_place, uint8_t* run) {
  if (in_place)
    DecodeInPlace<Word>();
  else if (run)
    DecodeHeld<Word>(run);
  else
    DecodeClipped<Word>();
}

// A plain frame held whole, decoded as one run into its own buffer: rows
// top-down and packed, the buffer's slack taking the last string's overrun.
// No handler runs while a plain frame decodes, so only the end is seen: the
// rows are then turned bottom-up and spread to the row stride, as placement
// leaves them.
template <class Word>
void TGifImage::DecodeInPlace() {
  uint8_t* const pixels = Pixels;
  lzw::HistoryDecoder<Word> decoder(Owner.FastTable<lzw::HistoryTable>(), MinCodeSize, DataBlocks.Data(),
                                    DataBlocks.Size(), pixels);
  StartDecoding(decoder, Owner.Quirks());
  const size_t width = ImageWidth, height = ImageHeight, stride = RowStride_, area = width * height;
  lzw::Stop stopped;
  // The code after the image's last string is read, and stops decoding.
  if (decoder.Run(area, stopped)) decoder.ReadLast();
  const size_t placed = decoder.Written() < area ? decoder.Written() : area;
  const uint8_t background = Owner.ScreenInfo().BackgroundIndex;
  std::memset(pixels + placed, background, area - placed);
  // Row by row from both ends, a block at a time through a buffer that
  // stays in the cache.
  uint8_t block[4096];
  for (size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    for (size_t at = 0; at < width; at += sizeof block) {
      const size_t n = width - at < sizeof block ? width - at : sizeof block;
      uint8_t* const a = pixels + top * width + at;
      uint8_t* const b = pixels + bottom * width + at;
      std::memcpy(block, a, n);
      std::memcpy(a, b, n);
      std::memcpy(b, block, n);
    }
  }
  if (stride > width) {
    // From the last row down, so that no row is overwritten before it moves.
    for (size_t row = height; row-- > 0;) {
      std::memmove(pixels + row * stride, pixels + row * width, width);
      FillPadding(pixels + row * stride + width, background, stride - width);
    }
  }
  PixelX = static_cast<int32_t>(placed % width);
  PixelY = static_cast<int32_t>(placed / width);
  if (placed > 0) {
    CachedRow = static_cast<int32_t>((placed - 1) / width);
    CachedRowOffset = static_cast<int32_t>(stride * (height - 1 - static_cast<size_t>(CachedRow)));
  }
}

template <class Word>
void TGifImage::DecodeHeld(uint8_t* run) {
  lzw::HistoryDecoder<Word> decoder(Owner.FastTable<lzw::HistoryTable>(), MinCodeSize, DataBlocks.Data(),
                                    DataBlocks.Size(), run);
  StartDecoding(decoder, Owner.Quirks());

  // Placement lives in locals, written back whenever PutPixel takes over
  // and at the end. The frame has rows and columns, all held.
  const int32_t width = ImageWidth, height = ImageHeight;
  const uint32_t stride = RowStride_;
  uint8_t* const pixels = Pixels;
  const bool interlaced = Interlaced;
  int32_t x = 0, y = 0;
  int32_t cached_row = CachedRow, cached_offset = CachedRowOffset;
  int32_t row_offset = static_cast<int32_t>(stride * static_cast<uint32_t>(height - 1));
  auto enter_row = [&] { row_offset = static_cast<int32_t>(stride * static_cast<uint32_t>(height - 1 - y)); };
  auto complete = [&] { return interlaced ? Pass > 3 : y >= height; };
  // Indices up to the next point where something else happens: the end of
  // the interlace pass, or of the image.
  auto wanted = [&]() -> size_t {
    const int32_t step = interlaced ? kPassStep[Pass] : 1;
    const size_t rows = static_cast<size_t>((height - 1 - y) / step + 1);
    return rows * static_cast<size_t>(width) - static_cast<size_t>(x);
  };
  auto put_pixel = [&](uint8_t index) {
    PixelX = x;
    PixelY = y;
    CachedRow = cached_row;
    CachedRowOffset = cached_offset;
    PutPixel(index);
    x = PixelX;
    y = PixelY;
    cached_row = CachedRow;
    cached_offset = CachedRowOffset;
    if (y < height) enter_row();
  };
  // Copies indices into the rows from (x, y) on; indices past the image's
  // end are dropped.
  auto place = [&](const uint8_t* from, size_t n) {
    if (!interlaced) {
      // Row after row, nothing between them.
      while (n > 0 && y < height) {
        const size_t room = static_cast<size_t>(width - x);
        const size_t k = n < room ? n : room;
        CopyIndices(pixels + row_offset + x, from, k);
        from += k;
        n -= k;
        cached_row = y;
        cached_offset = row_offset;
        x += static_cast<int32_t>(k);
        if (x == width) {
          x = 0;
          ++y;
          row_offset -= static_cast<int32_t>(stride);
        }
      }
      return;
    }
    while (n > 0 && !complete()) {
      const size_t room = static_cast<size_t>(width - x);
      uint8_t* const row = pixels + row_offset;
      cached_row = y;
      cached_offset = row_offset;
      if (n < room) {
        CopyIndices(row + x, from, n);
        x += static_cast<int32_t>(n);
        return;
      }
      // The indices complete the row.
      CopyIndices(row + x, from, room - 1);
      from += room - 1;
      n -= room;
      const int32_t step = interlaced ? kPassStep[Pass] : 1;
      if (interlaced && y + step >= height) {
        x = width - 1;
        put_pixel(*from++);  // the pass ends here
        continue;
      }
      row[width - 1] = *from++;
      x = 0;
      y += step;
      if (y < height) enter_row();
    }
  };

  // Rows are filled every so many indices, while the run's end is still in
  // the cache.
  constexpr size_t kPlaceEvery = 16384;
  size_t placed = 0;
  for (;;) {
    const size_t want = wanted();
    lzw::Stop stopped = lzw::Stop::SinkDone;
    const bool reached = decoder.Run(placed + (want < kPlaceEvery ? want : kPlaceEvery), stopped);
    place(run + placed, decoder.Written() - placed);
    placed = decoder.Written();
    if (!reached) break;
    if (complete()) {
      // The code after the image's last string is read, and stops decoding.
      decoder.ReadLast();
      break;
    }
  }
  PixelX = x;
  PixelY = y;
  CachedRow = cached_row;
  CachedRowOffset = cached_offset;
  if (!interlaced) FillUnplaced();
}

// The background where a plain frame held whole was not placed: each row's
// padding, and what follows the last index placed (the rows below lie
// before it in the bottom-up buffer).
void TGifImage::FillUnplaced() {
  const uint8_t background = Owner.ScreenInfo().BackgroundIndex;
  const int32_t width = ImageWidth, height = ImageHeight;
  const uint32_t stride = RowStride_;
  uint8_t* const pixels = Pixels;
  if (stride > static_cast<uint32_t>(width))
    for (int32_t row = 0; row < height; ++row)
      FillPadding(pixels + size_t{stride} * static_cast<size_t>(row) + width, background, stride - width);
  if (PixelY >= height) return;
  const size_t below = size_t{stride} * static_cast<size_t>(height - 1 - PixelY);
  FillBackground(below);
  std::memset(pixels + below + PixelX, background, static_cast<size_t>(width - PixelX));
}

template <class Word>
void TGifImage::DecodeClipped() {
  lzw::ChunkedTable<Word>& tab = Owner.FastTable<lzw::ChunkedTable<Word>>();

  lzw::Codes codes(MinCodeSize);
  tab.SetRoots(codes.ClearCode);
  lzw::WordBitReader<Word> reader(DataBlocks.Data(), DataBlocks.Size());
  auto next = [&]() -> uint32_t {
    uint32_t c;
    return reader.Read(codes.Width, c) ? c : codes.EndCode;
  };
  auto ChunkedLength = [](int32_t length) { return lzw::ChunkedLength<Word>(length); };

  // Placement lives in locals: stores through a byte pointer may alias any
  // member, so members would be reloaded after each. They are written back
  // whenever PutPixel takes over, and at the end.
  const int32_t width = ImageWidth, height = ImageHeight;
  const int32_t buffer_rows = BufferRows_, buffer_columns = BufferColumns_;
  const uint32_t stride = RowStride_;
  uint8_t* const pixels = Pixels;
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
  if (code != codes.ClearCode) {
    if (Owner.Quirks().FirstCodeMustBeClear) throw EGif(GifError::FirstCodeNotClear);
    codes.Clear();  // the first code is decoded as after a Clear
  }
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

    const int32_t length = tab.Length[code];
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
      const int32_t length = code < codes.Next ? tab.Length[code] : tab.Length[codes.Old] + 1;
      if (!fits_in_row(length)) break;
      codes.AddAndGrow(tab, code);
      write_in_row(code, length);
      code = next();
    }
  }
  write_back();
  // Pixels ahead of the last one placed in the current row were never
  // placed: they keep the background, whatever a chunk left past its string
  // (a chunk is at most 8).
  if (y < buffer_rows && y == cached_row && x < row_limit)
    std::memset(pixels + cached_offset + x, Owner.ScreenInfo().BackgroundIndex,
                static_cast<size_t>(row_limit - x < 8 ? row_limit - x : 8));
}
