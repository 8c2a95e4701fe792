// The classic control's painting of the current frame.
//
// Only the frame's rectangle is drawn; what earlier frames left outside it
// stays until the parent repaints. A transparent frame is drawn with every
// pixel of its key colour (the colour of its bottom-left pixel) in the
// control's background colour; it is not blended with what lies behind.
#include "gif/classic/animated_gif.h"
#include "gif/format/gif_image.h"

void TAnimatedGif::Paint() {
  const int count = FrameCount();
  if (count == 0) return;
  try {
    CurrentFrame_ = GetFrame(count == 1 ? 0 : FrameIndex_);
    LoadFrameColors(*CurrentFrame_);
    if (Parent() != nullptr) Parent()->ValidateClient();
    DrawFrame(CurrentFrame_->Pixels);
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
  if (FrameCount() == 0) return;
  const TGifImage& frame = *CurrentFrame_;
  TSurface& canvas = Canvas();
  canvas.SelectPalette(*PaletteHandle_, true);

  // Transfers read only what the buffer holds, and describe it with the
  // frame's own size: the module's header with that size, for this transfer
  // alone, as the module's is shared by every control and frame.
  TDibHeader dib = DibHeader();
  const int width = frame.BufferColumns() < Width() ? frame.BufferColumns() : Width();
  const int height = frame.BufferRows();
  dib.biWidth = frame.BufferColumns();
  dib.biHeight = height;
  if (pixels == nullptr || width <= 0 || height <= 0) return;

  if (!frame.Keyed()) {
    canvas.TransferIndices(dib, pixels, frame.ImageLeft, frame.ImageTop, width, height);
    return;
  }
  // Keyed: every pixel of the key colour, the colour of the frame's bottom-
  // left pixel (KeyIndex: held or not), comes out in the background colour.
  // Every palette entry of that colour takes the background's for one opaque
  // transfer: the same pixels as composing the frame in a work bitmap and
  // copying it keyed, at the cost of an opaque frame.
  const PaletteEntry key = Colors_[frame.KeyIndex()];
  const TColor fill = ColorToRGB(BackColor);
  const PaletteEntry background{RedOf(fill), GreenOf(fill), BlueOf(fill), PC_NOCOLLAPSE};
  PaletteEntry keyed[256];
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& e = Colors_[i];
    keyed[i] = e.Red == key.Red && e.Green == key.Green && e.Blue == key.Blue ? background : e;
  }
  PaletteHandle_->SetEntries(0, 256, keyed);
  canvas.TransferIndices(dib, pixels, frame.ImageLeft, frame.ImageTop, width, height);
  PaletteHandle_->SetEntries(0, 256, Colors_);
}

void TAnimatedGif::WndProc(TMessage& message) {
  if (message.Msg == CM_COLORCHANGED) Invalidate();
}
