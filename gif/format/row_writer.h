// Placement of decoded colour indices in a frame's pixel buffer, written once
// for every decoding: the straightforward rules put an index at a time, the
// fast paths runs of them, the row path strings straight into the open row.
//
// The buffer is a bottom-up 8-bit bitmap: the frame's row y (0 = top) starts
// at byte Stride * (BufferRows - 1 - y), so the transfer to the screen reads
// it without conversion. Interlaced frames receive their rows in the four
// passes of GIF (kPassStart, kPassStep). The buffer holds the frame's top-left
// BufferColumns x BufferRows pixels; what lies past them is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gif/format/decoder_observer.h"
#include "gif/format/hot_inline.h"
#include "gif/format/interlace.h"

namespace gifformat {

// The frame's buffer and image as placement sees them.
struct RowLayout {
  uint8_t* Pixels = nullptr;
  uint32_t Stride = 0;
  int32_t Width = 0;  // of the image
  int32_t Height = 0;
  int32_t BufferColumns = 0;
  int32_t BufferRows = 0;
  bool Interlaced = false;
  // A transparent frame's last row holds its key, held or not, so that its
  // image ends with the image's last row, not the buffer's.
  bool Keyed = false;
  uint8_t Background = 0;
};

// Where placement stands, kept in the frame's record: the next index's
// column and row, the interlace pass, the row last written to and its offset
// in the buffer, and the index of the image's bottom-left pixel.
struct Placement {
  int32_t PixelX = 0;
  int32_t PixelY = 0;
  int32_t Pass = 0;
  int32_t CachedRow = -1;
  int32_t CachedRowOffset = 0;
  uint8_t KeyIndex = 0;
};

// Everything the writer does is inline, and it works on its own copy of
// the placement, written back to the record when it goes (and before the
// observer is told): held in a decoding loop it stays in registers, where
// stores through the pixel pointer could otherwise reach it.
class RowWriter {
 public:
  // observer may be null: nothing is told.
  RowWriter(const RowLayout& layout, Placement& record, const TGifImage* frame, DecoderObserver* observer)
      : l_(layout), record_(record), at_(record), frame_(frame), observer_(observer),
        plain_end_(PlainEnd(layout)),
        row_end_held_(layout.Width <= layout.BufferColumns),
        plain_whole_(!layout.Interlaced && layout.Width > 0 && layout.Width <= layout.BufferColumns &&
                     layout.Height <= layout.BufferRows) {}
  ~RowWriter() { record_ = at_; }
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // More indices are wanted: the image's rows are not done (all four passes
  // of an interlaced one), and what is left is not all past the held rows.
  // A frame of rows without pixels wants none.
  GIFSTAGE_HOT_INLINE bool More() const { return Wants(l_, at_, plain_end_); }
  static bool Wants(const RowLayout& layout, const Placement& at) { return Wants(layout, at, PlainEnd(layout)); }

  // Indices up to the next point where anything else happens: the end of the
  // interlace pass, or of the image. Only while More().
  GIFSTAGE_HOT_INLINE size_t Wanted() const {
    const int32_t step = l_.Interlaced ? kPassStep[at_.Pass] : 1;
    const size_t rows = static_cast<size_t>((l_.Height - 1 - at_.PixelY) / step + 1);
    return rows * static_cast<size_t>(l_.Width) - static_cast<size_t>(at_.PixelX);
  }

  // One index. Past the end of the image it changes nothing: the image ends
  // there, as when the data end early.
  GIFSTAGE_HOT_INLINE void Put(uint8_t index) {
    if (!More()) return;
    Store(at_.PixelX, at_.PixelY, index);
    if (++at_.PixelX != l_.Width) return;
    at_.PixelX = 0;
    ++at_.PixelY;
    if (!l_.Interlaced) return;
    if (at_.Pass < 4) at_.PixelY += kPassStep[at_.Pass] - 1;
    if (at_.PixelY < l_.Height) return;
    FinishPass();
  }

  // n indices, as n Puts leave them: runs inside a held row are copied, what
  // the buffer does not hold is skipped by arithmetic, and the index that
  // completes a row goes through Put (which moves to the next row or pass).
  GIFSTAGE_HOT_INLINE void PutRun(const uint8_t* from, size_t n) {
    if (plain_whole_) {
      // The usual frame, plain and held whole: row after row, nothing
      // between them.
      while (n > 0 && at_.PixelY < l_.Height) {
        const size_t room = static_cast<size_t>(l_.Width - at_.PixelX);
        const size_t k = n < room ? n : room;
        CopyIndices(OpenRow() + at_.PixelX, from, k);
        from += k;
        n -= k;
        at_.PixelX += static_cast<int32_t>(k);
        if (at_.PixelX == l_.Width) {
          at_.PixelX = 0;
          ++at_.PixelY;
        }
      }
      return;
    }
    while (n > 0 && More()) {
      const size_t skip = Skippable(n);
      if (skip > 0) {
        at_.PixelX += static_cast<int32_t>(skip);
        from += skip;
        n -= skip;
        continue;
      }
      int32_t end = DirectEnd();
      // A held row's last index goes in with the run, but for a pass's last
      // row, whose end the observer is told of.
      const bool row_end = end == l_.Width - 1 && row_end_held_ && !PassEndsHere();
      if (row_end) end = l_.Width;
      if (at_.PixelX < end) {
        const size_t room = static_cast<size_t>(end - at_.PixelX);
        const size_t k = n < room ? n : room;
        CopyIndices(OpenRow() + at_.PixelX, from, k);
        at_.PixelX += static_cast<int32_t>(k);
        from += k;
        n -= k;
        if (at_.PixelX == l_.Width) {
          // On to the next row, as Put goes.
          at_.PixelX = 0;
          at_.PixelY += l_.Interlaced ? kPassStep[at_.Pass] : 1;
        }
        continue;
      }
      Put(*from++);
      --n;
    }
  }

  // n indices that go nowhere the buffer holds and complete no row (the row
  // path's strings past the buffer): only the column moves. Skippable(n)
  // says whether a string of n may be skipped whole.
  GIFSTAGE_HOT_INLINE void Skip(int32_t n) { at_.PixelX += n; }
  // How many of the next n indices none of which can be shown nor completes
  // its row nor is the image's key: they lie past the held rows or columns.
  GIFSTAGE_HOT_INLINE size_t Skippable(size_t n) const {
    const int32_t x = at_.PixelX, y = at_.PixelY;
    if (y < l_.BufferRows && x < l_.BufferColumns) return 0;
    if (x == 0 && y == l_.Height - 1) return 0;  // the key, held or not
    const size_t before_end = static_cast<size_t>(l_.Width - 1 - x);
    return n < before_end ? n : before_end;
  }

  // The open row, for a decoder that writes strings straight into it with a
  // chunk's overrun (the row path): a string of length that takes chunked
  // bytes goes in at Column() when Fits(length, chunked); then Advance.
  GIFSTAGE_HOT_INLINE bool Fits(int32_t length, int32_t chunked) const {
    return at_.PixelX + length <= direct_end_ && at_.PixelX + chunked <= row_limit_;
  }
  // Where the next index goes in the open row (only where Fits).
  GIFSTAGE_HOT_INLINE uint8_t* Column() { return OpenRow() + at_.PixelX; }
  GIFSTAGE_HOT_INLINE void Advance(int32_t n) { at_.PixelX += n; }
  // Sets up the open row's bounds; again after anything but Advance moved
  // placement to another row.
  GIFSTAGE_HOT_INLINE void EnterRow() {
    direct_end_ = DirectEnd();
    row_limit_ = l_.Width < l_.BufferColumns ? l_.Width : l_.BufferColumns;
  }
  int32_t Row() const { return at_.PixelY; }

  // A plain frame held whole whose first placed indices were written packed,
  // rows top-down, from the buffer's start (decoded as one run in place):
  // the rest is filled with the background, the rows turned bottom-up and
  // spread to the stride, placement left as Puts leave it.
  void PlacePackedRun(size_t placed) { at_ = PlacePacked(l_, at_, placed); }
  // The background where a plain frame held whole was not placed (its rows
  // were put as runs of a buffer filled only now): each row's padding, and
  // what follows the last index placed.
  void FillUnplaced() const { FillUnplaced(l_, at_); }
  // The background ahead of the last index placed in the open row, where the
  // row path's last chunk may have written past its string.
  void ClearOverrun() const {
    const int32_t x = at_.PixelX, limit = l_.Width < l_.BufferColumns ? l_.Width : l_.BufferColumns;
    if (at_.PixelY < l_.BufferRows && at_.PixelY == at_.CachedRow && x < limit)
      std::memset(l_.Pixels + at_.CachedRowOffset + x, l_.Background, static_cast<size_t>(limit - x < 8 ? limit - x : 8));
  }

  // Copies n indices that do not overlap. Short rows are the rule in
  // animation frames, and in the i686 DLL every memcpy is a call into the C
  // library's DLL: short copies stay inline. On a 64-bit target, whole
  // moves of one vector register and one more ending at n, or two
  // overlapping moves of 8 or 4, or 1 to 3 bytes as the first, middle and
  // last: no loop by the byte or the word, which the vectorizer at -O3
  // makes vector loops behind a test for overlap, for rows mostly shorter
  // than one vector. The i686 target has no vector registers to be given
  // (and its DLL is built at -O2): words, then bytes.
  GIFSTAGE_HOT_INLINE static void CopyIndices(uint8_t* to, const uint8_t* from, size_t n) {
    if (n >= 64) {
      std::memcpy(to, from, n);
      return;
    }
    if constexpr (kMove == 8) {
      for (; n >= 8; n -= 8, to += 8, from += 8) Move<8>(to, from);
      for (; n > 0; --n) *to++ = *from++;
    } else if (n >= kMove) {
      for (size_t i = 0; i + kMove < n; i += kMove) Move<kMove>(to + i, from + i);
      Move<kMove>(to + n - kMove, from + n - kMove);
    } else if (kMove > 8 && n >= 8) {
      Move<8>(to, from);
      Move<8>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
      Move<4>(to, from);
      Move<4>(to + n - 4, from + n - 4);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }

 private:
  static constexpr size_t kMove = sizeof(void*) >= 8 ? 16 : 8;
  template <size_t kBytes>
  GIFSTAGE_HOT_INLINE static void Move(uint8_t* to, const uint8_t* from) {
    struct {
      uint8_t bytes[kBytes];
    } chunk;
    std::memcpy(&chunk, from, kBytes);
    std::memcpy(to, &chunk, kBytes);
  }
  // Indices of the current row that may go straight in: up to the row's last
  // pixel (which goes through Put), inside the held columns; none in a row
  // the buffer does not hold.
  GIFSTAGE_HOT_INLINE int32_t DirectEnd() const {
    if (at_.PixelY >= l_.BufferRows || at_.PixelY < 0) return -1;
    return l_.Width - 1 < l_.BufferColumns ? l_.Width - 1 : l_.BufferColumns;
  }
  // A plain frame's image ends with the held rows, but for a transparent
  // frame's, whose last row holds its key, held or not.
  static int32_t PlainEnd(const RowLayout& l) {
    return l.Height < l.BufferRows || l.Keyed ? l.Height : l.BufferRows;
  }
  GIFSTAGE_HOT_INLINE static bool Wants(const RowLayout& l, const Placement& at, int32_t plain_end) {
    if (l.Width == 0) return false;
    if (l.Interlaced) return at.Pass <= 3;
    return at.PixelY < plain_end;
  }
  // The current row is the last of its interlace pass.
  GIFSTAGE_HOT_INLINE bool PassEndsHere() const {
    return l_.Interlaced && at_.PixelY + kPassStep[at_.Pass] >= l_.Height;
  }
  // The current row's start, noted as the row last written to.
  GIFSTAGE_HOT_INLINE uint8_t* OpenRow() {
    if (at_.PixelY != at_.CachedRow) {
      at_.CachedRow = at_.PixelY;
      at_.CachedRowOffset = static_cast<int32_t>(l_.Stride * static_cast<uint32_t>(l_.BufferRows - 1 - at_.PixelY));
    }
    return l_.Pixels + at_.CachedRowOffset;
  }
  GIFSTAGE_HOT_INLINE void Store(int32_t column, int32_t row, uint8_t index) {
    if (column == 0 && row == l_.Height - 1) at_.KeyIndex = index;
    // Rows and columns that the buffer does not hold are dropped.
    if (row < 0 || row >= l_.BufferRows || column >= l_.BufferColumns) return;
    OpenRow()[column] = index;
  }
  // A pass is complete: the observer is told, and placement moves to the
  // first row of the next pass that has rows in this frame.
  GIFSTAGE_HOT_INLINE void FinishPass() {
    for (;;) {
      if (observer_) {
        record_ = at_;
        observer_->PassDone(*frame_, at_.Pass);
      }
      ++at_.Pass;
      if (at_.Pass > 3) return;  // the row stays where pass 3 left it
      at_.PixelY = kPassStart[at_.Pass];
      if (at_.PixelY < l_.Height) return;
    }
  }
  // Out of line, and given copies: the writer's own address never leaves it.
  static Placement PlacePacked(RowLayout layout, Placement at, size_t placed);
  static void FillUnplaced(RowLayout layout, Placement at);

  const RowLayout l_;
  Placement& record_;
  Placement at_;
  const TGifImage* const frame_;
  DecoderObserver* const observer_;
  const int32_t plain_end_;
  const bool row_end_held_;  // a held row's last pixel is held too
  const bool plain_whole_;   // a plain frame that the buffer holds whole
  int32_t direct_end_ = -1;
  int32_t row_limit_ = 0;
};

}  // namespace gifformat
