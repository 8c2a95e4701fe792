// The classic family's own readings of a GIF (DisplayAnimatedGif's control,
// TAnimatedGif), where a general decoder (libgif, a browser's) reads the
// file otherwise: each named here, with why, and switchable. The classic
// family keeps every one (kClassicQuirks): the pieces made for it rely on
// what it shows. The browser family's reading (ShowGif's, kBrowserQuirks)
// is a set of these turned off, not a second decoder.
#pragma once

struct GifQuirks {
  // The signature is "GIF" and any three bytes. Off: the version must be
  // 87a or 89a, as Chromium's decoder reads the header; another is no GIF
  // ("Not a GIF File").
  bool AnyVersion = true;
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
  // is read. (Read as sub-blocks, FixedControlBlock off, the block's
  // terminator is read as any other's.)
  bool StrictControlTerminator = true;
  // An image's first code must be the Clear code ("FirstCode is not a
  // ClearCode"), which some encoders leave out. Off: the codes are decoded
  // from the first as after a Clear.
  bool FirstCodeMustBeClear = true;
  // Of the frames that met no image (a zero-height image, or the trailer's
  // frame), only the last one is dropped; earlier ones stay in the list and
  // show for their delay. Off: every one is dropped.
  bool DropOnlyLastEmptyFrame = true;
  // An image of height 0 counts as no image, so it is dropped as the
  // trailer's frame is. Off: it is a frame like any other (libgif gives it
  // as one), and only frames that met no image at all are empty.
  bool ZeroHeightImageIsEmpty = true;
  // A file without a global colour table is refused ("No global color
  // map"): the classic control's palette is made from it. Off: frames
  // without a local table have no colours, and browsers show them black.
  bool GlobalColorTableRequired = true;
  // The graphic control block is its block size 4 and four bytes, then the
  // terminator; any other size fails ("Invalide Control Block"). Off: it
  // must be one sub-block of four bytes and the terminator, as Chromium's
  // decoder reads it: any other (another size, a second sub-block) ends the
  // data there, the frames before it staying, and fails a file that has
  // none before it, which Chromium cannot show.
  bool FixedControlBlock = true;
  // Only NETSCAPE2.0 names the looping block. Off: ANIMEXTS1.0 names it
  // too, which some encoders write and browsers accept.
  bool OnlyNetscapeLoops = true;
  // An image whose minimum code size leaves the table no room (12 and more)
  // is kept with its data only checked. Off: the data end at any size past
  // 8, the bits of an index, where libgif gives up on such an image and
  // Chromium's decoder stops: the image stays with nothing placed (Chromium
  // counts it as a frame and shows it so), and nothing after it is read.
  bool KeepOversizedCodeSize = true;
  // An image whose descriptor, colour table or minimum code size the data
  // cut short reads on as if zeros followed. Off: the data end before it,
  // as libgif gives up on it: it is no frame.
  bool KeepImageCutBeforeData = true;
  // An image whose codes stop before it is complete (its data end, or the
  // End code or a code past the table comes early) keeps what it placed,
  // and the blocks after it are read. Off: the data end there, as libgif
  // ends a file at its first broken image: that image stays, with what it
  // placed, and nothing after it is read.
  bool ReadPastBrokenImage = true;
  // An image without a single data sub-block fails with the list's error
  // ("List index out of bounds"). Off: it keeps its background, an image
  // whose codes stopped at once.
  bool ImageWithoutDataFails = true;
  // The trailer, and a byte that starts no block, end the frame being read,
  // and reading goes on after them: frames after a trailer show, and a stray
  // byte is passed over. Off: they end the data, as libgif and Chromium end
  // the file there (a file of nothing but a screen then holds no frame, and
  // the browser's reading shows its empty canvas).
  bool ReadPastTheTrailer = true;
  // Of several looping blocks, the first one's count is kept. Off: the last
  // one's, wherever it stands (before, between or after the frames), as
  // Chromium keeps it.
  bool FirstLoopCountKept = true;
  // The logical screen is the canvas: a first frame larger than it is
  // clipped to it. Off: the canvas reaches the first frame's right and
  // bottom edges where they lie past the screen's (the union of the screen
  // and the first frame), as Chromium's decoder widens it and its <img>
  // reports it; later frames are clipped to that canvas.
  bool ScreenIsTheCanvas = true;
  // With a minimum code size of 0 or 1, the next free code after a Clear
  // already lies past the first width's limit, and the width grows only
  // when an entry reaches its limit: the codes keep 1 or 2 bits until the
  // next Clear. Off: the width grows as soon as the next free code needs
  // it, after the first code that follows a Clear, as libgif and Chromium
  // read such data (garbage from the first code then soon stops at an end
  // code or a code past the table).
  bool SmallCodeSizesKeepTheirWidth = true;
};

// The classic family's reading: every quirk on.
inline constexpr GifQuirks kClassicQuirks{};

// The browser family's reading: every quirk off. A file that libgif reads gives
// the frames it gives, with their fields as written, and where Chromium
// reads a file otherwise than libgif (the loop count, the canvas), as
// Chromium does.
inline constexpr GifQuirks kBrowserQuirks{.AnyVersion = false,
                                          .FixedLoopingBlock = false,
                                          .LoopCountLowByteAsDelay = false,
                                          .StrictControlTerminator = false,
                                          .FirstCodeMustBeClear = false,
                                          .DropOnlyLastEmptyFrame = false,
                                          .ZeroHeightImageIsEmpty = false,
                                          .GlobalColorTableRequired = false,
                                          .FixedControlBlock = false,
                                          .OnlyNetscapeLoops = false,
                                          .KeepOversizedCodeSize = false,
                                          .KeepImageCutBeforeData = false,
                                          .ReadPastBrokenImage = false,
                                          .ImageWithoutDataFails = false,
                                          .ReadPastTheTrailer = false,
                                          .FirstLoopCountKept = false,
                                          .ScreenIsTheCanvas = false,
                                          .SmallCodeSizesKeepTheirWidth = false};
