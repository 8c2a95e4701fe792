// The shape of a browser family's animation over a clear background
// (colour 0): the canvas's pixels that are not clear, as the window's
// region. GIF transparency is one bit, so the region shows exactly what a
// browser shows: where the canvas is clear, the animation's window is not
// there and what lies beneath it shows, whatever that draws later.
//
// Each row's runs of pixels that show are kept between frames, so that a
// frame that changes a few rows costs those rows to read; the rectangles are
// made again from the runs only when a row's runs changed, rows alike in a
// row joined in one band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/rect.h"

class TBrowserShape {
 public:
  // Runs in all, at most: a shape of more (a file of scattered single
  // clear pixels on a huge screen) is given up, and the window shows whole.
  static constexpr size_t kMaxRuns = size_t{1} << 20;
  // What a run costs at most: itself, its rectangle, and the backend's copy
  // of the rectangle that it hands the window system.
  static constexpr size_t kBytesPerRun = 2 * sizeof(int32_t) + 2 * sizeof(TRect);
  // What the shape of a canvas of width x height may take: as many runs as
  // its rows can hold, up to kMaxRuns.
  static uint64_t BytesFor(int width, int height);

  // No row shows: a canvas of width x height, all clear. A width or height
  // of 0 or less: no canvas.
  void Reset(int width, int height);
  // Reads rows top to bottom - 1 of the canvas again (width pixels a row,
  // the canvas's kClear bit marking a clear pixel). True when the shape
  // changed.
  bool Update(const uint32_t* canvas, int top, int bottom);
  // Given up: more than kMaxRuns runs were asked for since the last Reset.
  bool GaveUp() const { return gave_up_; }
  // The region's rectangles, offset by left, top: bands of rows from the
  // top, each band's rectangles of one height and left to right, none
  // touching another (Win32's region order). Valid until the next Update or
  // Reset.
  const std::vector<TRect>& Rects(int left, int top);
  size_t RunCount() const { return runs_; }

 private:
  int width_ = 0, height_ = 0;
  // Per row, the runs that show: start, end (one past), left to right.
  std::vector<std::vector<int32_t>> rows_;
  size_t runs_ = 0;
  bool gave_up_ = false;
  std::vector<int32_t> scratch_;
  std::vector<TRect> rects_;
  bool rects_current_ = false;
  int rects_left_ = 0, rects_top_ = 0;
};
