// The browser's way of showing an animation: each frame drawn over what the
// frames before it left, GIF89a fashion, into one canvas of the logical
// screen. It knows frames only as plain views of their indices and colours
// (browser_frames.h fills them from the decoder's frames), so that it holds
// no picture per frame: the canvas, and the part of it a frame that restores
// what was below it covers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif/format/interlace.h"
#include "base/colors.h"
#include "base/rect.h"
#include "gif/browser/browser_rules.h"

// One frame as the compositor reads it.
struct TBrowserFrameView {
  // The image as the file places it.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  // Its indices: the image's top-left HeldColumns x HeldRows pixels, row 0
  // (the top one) at Indices, each next row Stride bytes on (negative for a
  // bottom-up buffer). Null when none are held.
  const uint8_t* Indices = nullptr;
  ptrdiff_t Stride = 0;
  int HeldColumns = 0, HeldRows = 0;
  // Of an image whose data broke off: the rows placed whole, counted in the
  // order the data give them (interlaced or not), and the pixels placed of
  // the next one. Height for a whole image.
  int PlacedRows = 0;
  int PlacedColumns = 0;
  bool Interlaced = false;
  // Of the image's row y (top row 0), how many of its first columns pixels
  // the data placed.
  int PlacedIn(int y, int columns) const {
    if (PlacedRows >= Height) return columns;
    const int rank = StreamRank(y, Height, Interlaced);
    return rank < PlacedRows ? columns : rank == PlacedRows ? std::min(columns, PlacedColumns) : 0;
  }
  // Rows the data never reached show the decoded rows above them repeated
  // down, as Chromium draws the file's first frame while it loads
  // (RepeatedRowSource): set for a first frame that is interlaced and has
  // no transparent index.
  bool RepeatsRows = false;
  // The row whose indices show past PlacedIn(y) in row y, or -1 for none
  // (the pixels keep what was below).
  int RepeatedFrom(int y) const {
    if (!RepeatsRows || PlacedRows >= Height) return -1;
    return RepeatedRowSource(y, [this](int row) { return StreamRank(row, Height, Interlaced) < PlacedRows; });
  }
  // Drawn on its own rather than over what the frames before it left
  // (TFrameDependence, gif/browser/frame_dependence.h): when its data broke off, the
  // canvas is cleared before it, so that the pixels the data never reached
  // show clear, as Chromium shows them.
  bool StandsAlone = false;
  // The colour table that applies and how many entries the file gives;
  // an index at or past ColorCount shows opaque black.
  const PaletteEntry* Colors = nullptr;
  int ColorCount = 0;
  int TransparentIndex = -1;  // none: -1
  TBrowserDisposal Dispose = TBrowserDisposal::None;
};

class TBrowserCompositor {
 public:
  // A canvas for a screen of width x height, over the background, and
  // room to keep saved_pixels of it for the frames that restore what was
  // below them (made now: a tick allocates nothing). False, with no canvas,
  // when the memory is not to be had.
  bool Reset(int width, int height, size_t saved_pixels);
  // What Reset takes.
  static uint64_t BytesFor(int width, int height, size_t saved_pixels) {
    return (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) + saved_pixels) * sizeof(uint32_t);
  }
  // The pixels of the screen a frame covers (those it keeps when it restores).
  static size_t ShownPixels(const TBrowserFrameView& frame, int width, int height);
  // A canvas pixel with these bits set is clear: no frame shows there, and
  // with a clear background (colour 0) neither does the window. Its low
  // bits hold the colour, for whoever paints the canvas whole.
  static constexpr uint32_t kClear = 0xFF000000u;
  static bool IsClear(uint32_t pixel) { return (pixel & kClear) != 0; }
  // What shows where no frame has drawn or a disposal cleared: colour
  // (0x00RRGGBB), marked kClear when clear. The canvas starts again from it
  // (Clear).
  void SetBackground(uint32_t colour, bool clear);
  // The colour alone, for what is filled from now on.
  void SetColour(uint32_t colour) { background_ = (background_ & kClear) | (colour & 0xFFFFFFu); }
  // The whole canvas back to the background, as before the first frame.
  void Clear();

  // Draws a frame over the canvas, keeping what it covers when it asks for
  // that back. Returns the part of the canvas that may have changed.
  TRect Draw(const TBrowserFrameView& frame);
  // Applies the disposal of the frame drawn last. Returns the part changed.
  TRect Dispose(const TBrowserFrameView& frame);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The canvas, 0x00RRGGBB (kClear marks where the background is clear),
  // top row first.
  const uint32_t* Pixels() const { return canvas_.data(); }
  const std::vector<uint32_t>& Canvas() const { return canvas_; }

 private:
  // The part of the screen the frame covers.
  static TRect ShownRect(const TBrowserFrameView& frame, int width, int height);
  void FillBackground(const TRect& part);
  // Row y's pixels from `from` to columns, of a frame that repeats its rows
  // (TBrowserFrameView::RepeatedFrom), into out, the row's first pixel.
  static void DrawRepeated(const TBrowserFrameView& f, int y, int from, int columns, const uint32_t (&colours)[256],
                           uint32_t* out);

  int width_ = 0, height_ = 0;
  std::vector<uint32_t> canvas_;
  // What the last frame asking for it covered, row by row, and where.
  std::vector<uint32_t> saved_;
  TRect saved_rect_;
  // The background's pixel, kClear with it when clear.
  uint32_t background_ = 0;
};
