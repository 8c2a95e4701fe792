// The control's own readings of a GIF, where a general decoder (libgif,
// a browser's) reads the file otherwise: each named here, with why, and
// switchable. The control keeps every one (kControlQuirks): the pieces made
// for it rely on what it shows. A reading by the browser's rules is a set of
// these turned off, not a second decoder.
#pragma once

struct GifQuirks {
  // The looping block (NETSCAPE2.0) is read as it is usually written: four
  // bytes (length 3, sub-block 1, the loop count) and a terminator byte
  // that is neither examined nor required. Off: its sub-blocks are read as
  // sub-blocks up to their terminator, the count from sub-block 1.
  bool FixedLoopingBlock = true;
  // The loop count's low byte is taken as milliseconds: the fallback delay
  // of every later frame without a delay of its own; the count itself plays
  // no part (a looping file loops for ever). Off: the looping block only
  // makes the animation loop, and frames without a delay keep none.
  bool LoopCountLowByteAsDelay = true;
  // The graphic control extension's terminator must be there: a file that
  // ends right before it fails with the stream's read error. Off: a file
  // that ends there keeps the frame, as the looping block's terminator
  // is read.
  bool StrictControlTerminator = true;
  // An image's first code must be the Clear code ("FirstCode is not a
  // ClearCode"), which some encoders leave out. Off: the codes are decoded
  // from the first as after a Clear.
  bool FirstCodeMustBeClear = true;
  // Of the frames that met no image (a zero-height image, or the trailer's
  // frame), only the last one is dropped; earlier ones stay in the list and
  // show for their delay. Off: every one is dropped.
  bool DropOnlyLastEmptyFrame = true;
};

// The control's reading: every quirk on.
inline constexpr GifQuirks kControlQuirks{};
