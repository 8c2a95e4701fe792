#include "gif/browser/browser_frames.h"

#include <algorithm>

#include "gif/format/interlace.h"
#include "gif/format/gif_decoder.h"
#include "gif/format/gif_image.h"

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
  // How far placement went, in the order the data give the rows: all of it
  // unless the data broke off. Rows it stopped short of past the held ones
  // are not shown anyway.
  const gifformat::Placement& at = frame.Placed;
  if (!frame.Interlaced) {
    v.PlacedRows = std::min<int>(at.PixelY, v.Height);
    v.PlacedColumns = at.PixelX;
  } else if (at.Pass > 3) {
    v.PlacedRows = v.Height;
  } else {
    const int pass = std::max<int>(at.Pass, 0);
    int before = 0;
    for (int p = 0; p < pass; ++p) before += RowsInPass(v.Height, p);
    const int in_pass = (at.PixelY - kPassStart[pass]) / kPassStep[pass];
    v.PlacedRows = before + std::clamp(in_pass, 0, RowsInPass(v.Height, pass));
    v.PlacedColumns = in_pass < RowsInPass(v.Height, pass) ? at.PixelX : 0;
  }
  v.Colors = frame.Colors();
  v.ColorCount = frame.ColorCount();
  v.TransparentIndex = frame.TransparentIndex();
  v.Dispose = BrowserDisposalOf(frame.Disposal());
  // The file's first frame, interlaced and opaque, as Chromium draws it.
  v.RepeatsRows = frame.Interlaced && v.TransparentIndex < 0 && frame.FirstFrame();
  return v;
}

TFrameFootprint FootprintOf(const TBrowserFrameView& v, int width, int height) {
  TFrameFootprint f;
  f.Left = v.Left;
  f.Top = v.Top;
  f.Right = std::min(v.Left + v.Width, width);
  f.Bottom = std::min(v.Top + v.Height, height);
  f.HasTransparentIndex = v.TransparentIndex >= 0;
  f.ClearsToBackground = v.Dispose == TBrowserDisposal::Background;
  f.RestoresPrevious = v.Dispose == TBrowserDisposal::Previous;
  return f;
}
