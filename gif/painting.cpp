// Painting of the current frame.
//
// Only the frame's rectangle is drawn; what earlier frames left outside it
// stays until the parent repaints. A transparent frame is drawn with every
// pixel of its key colour (the colour of its bottom-left pixel) in the
// control's background colour; it is not blended with what lies behind.
#include "gif/animated_gif.h"
#include "gif/block_flags.h"
#include "gif/gif_image.h"

void TAnimatedGif::Paint() {
  const int count = FrameList.Count();
  if (count == 0) return;
  try {
    CurrentFrame_ = GetFrame(count == 1 ? 0 : FrameIndex_);
    LoadFrameColors(*CurrentFrame_);
    if (Parent() != nullptr) Parent()->ValidateClient();
    DrawFrame(CurrentFrame_->Pixels.get());
  } catch (...) {
    // A frame that cannot be painted fails every repaint and every tick
    // after it: the animation stops, and the failure is shown once a load.
    SetTimerInterval(0);
    if (PaintFailureShown_) return;
    PaintFailureShown_ = true;
    throw;
  }
}

void TAnimatedGif::DrawFrame(const uint8_t* pixels) {
  if (FrameList.Count() == 0) return;
  const TGifImage& frame = *CurrentFrame_;
  TSurface& canvas = Canvas();
  canvas.SelectPalette(*PaletteHandle_, true);

  // Transfers read only what the buffer holds, and describe it with this
  // control's own width: another control may have loaded a file of another
  // width since.
  TDibHeader& dib = DibHeader();
  const int width = frame.BufferColumns() < Width() ? frame.BufferColumns() : Width();
  const int height = frame.BufferRows();
  dib.biWidth = Width();
  dib.biHeight = height;
  if (pixels == nullptr || width <= 0 || height <= 0) return;

  if ((frame.ControlBlock.ControlFlags & kControlTransparent) == 0) {
    canvas.TransferIndices(dib, pixels, frame.ImageLeft, frame.ImageTop, width, height);
    return;
  }
  TBitmap& work = *WorkBitmap_;
  work.SetWidth(width);
  work.SetHeight(height);
  work.Canvas().SetFillColor(BackColor);
  canvas.SetFillColor(BackColor);
  work.Canvas().SelectPalette(*PaletteHandle_, false);
  work.Canvas().TransferIndices(dib, pixels, 0, 0, width, height);
  const TColor key = work.TransparentColor();
  canvas.KeyedCopy(work, TRect{0, 0, width, height},
                   TRect{frame.ImageLeft, frame.ImageTop, frame.ImageLeft + width,
                         frame.ImageTop + height},
                   key);
}

void TAnimatedGif::WndProc(TMessage& message) {
  if (message.Msg == CM_COLORCHANGED) Invalidate();
}
