/*
 * Turns a decoder frame into the compositor's view, expressing decoding progress as whole rows
 * placed, in data order, plus columns of the row in progress. The view's Indices point into the
 * frame's own buffer, so they last only as long as it does.
 */
#include "gif/browser_frames.h"

#include "gif/block_flags.h"
#include "gif/format/interlace.h"
#include "gif/gif_image.h"

namespace {

// The rows of an image of that height placed whole before interlace pass
// `pass` starts.
int RowsBeforePass(int height, int pass) {
  int rows = 0;
  for (int p = 0; p < pass && p < 4; ++p)
    if (height > kPassStart[p]) rows += (height - kPassStart[p] + kPassStep[p] - 1) / kPassStep[p];
  return rows;
}

}  // namespace

TBrowserFrameView BrowserViewOf(const TGifImage& frame) {
  TBrowserFrameView v;
  v.Left = frame.ImageLeft;
  v.Top = frame.ImageTop;
  v.Width = frame.ImageWidth;
  v.Height = frame.ImageHeight;
  v.HeldColumns = frame.BufferColumns();
  v.HeldRows = frame.BufferRows();
  if (frame.Pixels != nullptr && v.HeldRows > 0) {
    // The buffer is bottom-up: the image's top row is its last.
    v.Stride = -static_cast<ptrdiff_t>(frame.RowStride());
    v.Indices = frame.Pixels + static_cast<ptrdiff_t>(frame.RowStride()) * (v.HeldRows - 1);
  }
  v.Interlaced = frame.Interlaced;
  if (frame.ImageComplete()) {
    v.PlacedRows = v.Height;
  } else if (!frame.Interlaced) {
    v.PlacedRows = frame.PixelY;
    v.PlacedColumns = frame.PixelX;
  } else if (frame.Pass <= 3) {
    // PixelY is an image row, so it becomes a count within the pass: height 10, pass 2, PixelY 6
    // gives 3 + 1 = 4.
    v.PlacedRows = RowsBeforePass(v.Height, frame.Pass) + (frame.PixelY - kPassStart[frame.Pass]) / kPassStep[frame.Pass];
    v.PlacedColumns = frame.PixelX;
  } else {
    v.PlacedRows = v.Height;
  }
  v.Colors = frame.Colors();
  v.ColorCount = frame.ColorCount();
  const uint8_t flags = frame.ControlBlock.ControlFlags;
  // Index 0 can be transparent, so -1 means none.
  v.TransparentIndex = (flags & kControlTransparent) != 0 ? frame.ControlBlock.TransparentIndex : -1;
  v.Dispose = BrowserDisposalOf((flags >> 2) & 7);
  v.DelayMs = BrowserDelayMs(frame.ControlBlock.DelayTime);
  return v;
}
