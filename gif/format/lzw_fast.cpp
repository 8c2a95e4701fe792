// The fast paths of the LZW decoder. They decode exactly as the
// straightforward rules do (tests/oracles/: same codes, same table rule,
// same placement, same repaints and message processing), but:
// - read the sub-blocks as one run of bytes through a bit buffer of a machine
//   word (lzw::WordBitReader; 64 bits, or 32 in the i686 build);
// - write a string 8 indices at a time, without recursion and without a
//   call per index (README.md beside this file works examples).
// Every one places its indices through the frame's row writer
// (gif/format/row_writer.h). Three placements:
// - a large plain frame that the buffer holds whole is decoded into its own
//   buffer as one run of indices, where every string the table names is a
//   copy of indices already written (lzw::HistoryDecoder), then put in row
//   order in place;
// - another frame that the buffer holds whole is decoded the same way into
//   the control's run buffer, and every so many indices the rows are filled
//   from the run. A run stops at the end of an interlace pass, where the
//   owner is told (it repaints and processes messages), so that everything
//   a handler can see is as the straightforward rules leave it;
// - a frame that overhangs its buffer (wider than the screen's row stride,
//   or taller than the screen), or too large for the run buffer, keeps its
//   strings in chunks (lzw::ChunkedTable), writes them straight into the row
//   while they stay inside it, puts them in runs at row ends, and skips by
//   arithmetic what the buffer does not hold, so that work is bounded by
//   what can be shown, whatever the data declare.
#include "gif/format/gif_decoder.h"
#include "gif/format/egif.h"
#include "gif/format/gif_image.h"
#include "gif/format/lzw.h"

namespace {
// Reads the first code, which must be the Clear code unless the quirks let
// decoding start without one.
template <class Word>
void StartDecoding(lzw::HistoryDecoder<Word>& decoder, const GifQuirks& quirks) {
  if (decoder.Start()) return;
  if (quirks.FirstCodeMustBeClear) throw EGif(GifError::FirstCodeNotClear);
  decoder.StartWithoutClear();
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
  lzw::HistoryDecoder<Word> decoder(Owner.FastTable<lzw::HistoryTable>(), MinCodeSize, DataBlocks.Data(),
                                    DataBlocks.Size(), Pixels, GrowsAfterFirstCode());
  StartDecoding(decoder, Owner.Quirks());
  const size_t area = size_t{ImageWidth} * size_t{ImageHeight};
  lzw::Stop stopped;
  // The code after the image's last string is read, and stops decoding.
  if (decoder.Run(area, stopped)) decoder.ReadLast();
  Rows().PlacePackedRun(decoder.Written() < area ? decoder.Written() : area);
}

template <class Word>
void TGifImage::DecodeHeld(uint8_t* run) {
  lzw::HistoryDecoder<Word> decoder(Owner.FastTable<lzw::HistoryTable>(), MinCodeSize, DataBlocks.Data(),
                                    DataBlocks.Size(), run, GrowsAfterFirstCode());
  StartDecoding(decoder, Owner.Quirks());
  gifformat::RowWriter rows = Rows();
  // Rows are filled every so many indices, while the run's end is still in
  // the cache, and a run ends where anything else must happen.
  constexpr size_t kPlaceEvery = 16384;
  size_t placed = 0;
  for (;;) {
    const size_t want = rows.Wanted();
    lzw::Stop stopped = lzw::Stop::SinkDone;
    const bool reached = decoder.Run(placed + (want < kPlaceEvery ? want : kPlaceEvery), stopped);
    rows.PutRun(run + placed, decoder.Written() - placed);
    placed = decoder.Written();
    if (!reached) break;
    if (!rows.More()) {
      // The code after the image's last string is read, and stops decoding.
      decoder.ReadLast();
      break;
    }
  }
  if (!Interlaced) rows.FillUnplaced();
}

template <class Word>
void TGifImage::DecodeClipped() {
  lzw::ChunkedTable<Word>& tab = Owner.FastTable<lzw::ChunkedTable<Word>>();

  lzw::Codes codes(MinCodeSize, GrowsAfterFirstCode());
  tab.SetRoots(codes.ClearCode);
  lzw::WordBitReader<Word> reader(DataBlocks.Data(), DataBlocks.Size());
  auto next = [&]() -> uint32_t {
    uint32_t c;
    return reader.Read(codes.Width, c) ? c : codes.EndCode;
  };
  auto chunked = [](int32_t length) { return lzw::ChunkedLength<Word>(length); };
  gifformat::RowWriter rows = Rows();
  rows.EnterRow();
  uint8_t* const scratch = tab.Scratch;

  uint32_t code = next();
  if (code != codes.ClearCode) {
    if (Owner.Quirks().FirstCodeMustBeClear) throw EGif(GifError::FirstCodeNotClear);
    codes.Clear();  // the first code is decoded as after a Clear
  }
  // The row test comes before every code: the image's end (or a row of no
  // pixels) ends it at the code just read.
  while (code != codes.EndCode && rows.More()) {
    if (code == codes.ClearCode) {
      codes.Clear();
      code = next();
      continue;
    }
    if (codes.NamesNoString(code)) break;
    codes.AddAndGrow(tab, code);

    const int32_t length = tab.Length[code];
    if (rows.Fits(length, chunked(length))) {
      // In chunks of 8. The bytes past the string lie ahead in this row,
      // where the next strings write; what is left of them when decoding
      // ends is put back below.
      tab.WriteChunks(code, rows.Column());
      rows.Advance(length);
    } else if (rows.Skippable(static_cast<size_t>(length)) == static_cast<size_t>(length)) {
      rows.Skip(length);  // none of it can be shown
    } else {
      // The string completes its row, or meets clipping or the rows past
      // the last: written whole first, then placed in runs.
      tab.WriteChunks(code, scratch);
      rows.PutRun(scratch, static_cast<size_t>(length));
      rows.EnterRow();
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
      if (!rows.Fits(length, chunked(length))) break;
      codes.AddAndGrow(tab, code);
      tab.WriteChunks(code, rows.Column());
      rows.Advance(length);
      code = next();
    }
  }
  // Pixels ahead of the last one placed in the current row were never
  // placed: they keep the background, whatever a chunk left past its string.
  rows.ClearOverrun();
}
