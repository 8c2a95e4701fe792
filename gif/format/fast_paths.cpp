// The fast paths of the LZW decoder. They decode exactly as the
// straightforward rules do (tests/oracles/: same codes, same table rule,
// same placement, same repaints and message processing), but:
// - read the sub-blocks as one run of bytes through a bit buffer of a machine
//   word (lzw::WordBitReader; 64 bits, or 32 in the i686 build);
// - write a string 8 indices at a time, without recursion and without a
//   call per index (gif/README.md works examples).
// Every one places its indices through the frame's row writer
// (gif/format/row_writer.h). Three placements, of which the decoder
// chooses one (image_decoding.cpp):
// - a large plain frame that the buffer holds whole is decoded into its own
//   buffer as one run of indices, where every string the table names is a
//   copy of indices already written (lzw::HistoryDecoder), then put in row
//   order in place;
// - another frame that the buffer holds whole is decoded the same way into
//   the decoder's run buffer, and every so many indices the rows are filled
//   from the run. A run stops at the end of an interlace pass, where the
//   observer is told (the classic control repaints and processes messages),
//   so that everything a handler can see is as the straightforward rules
//   leave it;
// - a frame that overhangs its buffer (wider than the screen's row stride,
//   or taller than the screen), or too large for the run buffer, keeps its
//   strings in chunks (lzw::ChunkedTable), writes them straight into the row
//   while they stay inside it, puts them in runs at row ends, and skips by
//   arithmetic what the buffer does not hold, so that work is bounded by
//   what can be shown, whatever the data declare.
#include "gif/format/fast_paths.h"

#include "gif/format/egif.h"

namespace gifformat {
namespace {
// Reads the first code, which must be the Clear code unless the rules let
// decoding start without one.
template <class Word>
void StartDecoding(lzw::HistoryDecoder<Word>& decoder, const ImageDecoding& image) {
  if (decoder.Start()) return;
  if (image.FirstCodeMustBeClear()) throw EGif(GifError::FirstCodeNotClear);
  decoder.StartWithoutClear();
}

}  // namespace

// A plain frame held whole, decoded as one run into its own buffer: rows
// top-down and packed, the buffer's slack taking the last string's overrun.
// No handler runs while a plain frame decodes, so only the end is seen: the
// rows are then turned bottom-up and spread to the row stride, as placement
// leaves them.
template <class Word>
void DecodeInPlace(ImageDecoding& image, lzw::HistoryTable& table) {
  const TDataBlocks& data = image.Data();
  lzw::HistoryDecoder<Word> decoder(table, image.MinCodeSize(), data.Data(), data.Size(), image.Pixels(),
                                    image.GrowsAfterFirstCode());
  StartDecoding(decoder, image);
  const size_t area = image.Area();
  lzw::Stop stopped;
  // The code after the image's last string is read, and stops decoding.
  if (decoder.Run(area, stopped)) decoder.ReadLast();
  image.Rows().PlacePackedRun(decoder.Written() < area ? decoder.Written() : area);
}

template <class Word>
void DecodeHeld(ImageDecoding& image, lzw::HistoryTable& table, uint8_t* run) {
  const TDataBlocks& data = image.Data();
  lzw::HistoryDecoder<Word> decoder(table, image.MinCodeSize(), data.Data(), data.Size(), run,
                                    image.GrowsAfterFirstCode());
  StartDecoding(decoder, image);
  RowWriter rows = image.Rows();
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
  if (!image.Interlaced()) rows.FillUnplaced();
}

template <class Word>
void DecodeClipped(ImageDecoding& image, lzw::ChunkedTable<Word>& tab) {
  lzw::Codes codes(image.MinCodeSize(), image.GrowsAfterFirstCode());
  tab.SetRoots(codes.ClearCode);
  lzw::WordBitReader<Word> reader(image.Data().Data(), image.Data().Size());
  auto next = [&]() -> uint32_t {
    uint32_t c;
    return reader.Read(codes.Width, c) ? c : codes.EndCode;
  };
  auto chunked = [](int32_t length) { return lzw::ChunkedLength<Word>(length); };
  RowWriter rows = image.Rows();
  rows.EnterRow();
  uint8_t* const scratch = tab.Scratch;

  uint32_t code = next();
  if (code != codes.ClearCode) {
    if (image.FirstCodeMustBeClear()) throw EGif(GifError::FirstCodeNotClear);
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

template void DecodeInPlace<uint64_t>(ImageDecoding&, lzw::HistoryTable&);
template void DecodeInPlace<uint32_t>(ImageDecoding&, lzw::HistoryTable&);
template void DecodeHeld<uint64_t>(ImageDecoding&, lzw::HistoryTable&, uint8_t*);
template void DecodeHeld<uint32_t>(ImageDecoding&, lzw::HistoryTable&, uint8_t*);
template void DecodeClipped<uint64_t>(ImageDecoding&, lzw::ChunkedTable<uint64_t>&);
template void DecodeClipped<uint32_t>(ImageDecoding&, lzw::ChunkedTable<uint32_t>&);

}  // namespace gifformat
