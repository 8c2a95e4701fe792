// TAnimatedGif, the classic family's control: its state and loading, its
// logical palette and the module-wide bitmap header, its animation timer and
// its painting of the current frame.
#include "gif/classic/animated_gif.h"

#include <algorithm>
#include <iterator>

#include "gif/format/gif_image.h"
#include "gif/frame_clock.h"
#include "platform/application.h"

TAnimatedGif::TAnimatedGif() {
  Decoder_.SetObserver(this);
  InitPalette();
  BackColor = clBtnFace;
  TimerInterval_ = 0;
  TimerWindow_ = AllocateUtilityWindow([this](TMessage& message) { TimerWndProc(message); });
}

TAnimatedGif::~TAnimatedGif() {
  SetTimerInterval(0);
  TimerWindow_.reset();
  ClearGif();
  PaletteHandle_.reset();
}

void TAnimatedGif::SetFileName(const std::string& name) {
  if (name == GifFile) return;
  if (name.empty())
    ClearGif();
  else
    LoadGif(name);
}

void TAnimatedGif::SetColor(TColor color) {
  if (color == BackColor) return;
  BackColor = color;
  TMessage changed{CM_COLORCHANGED, 0, 0, 0};
  Perform(changed);
}

void TAnimatedGif::LoadGif(const std::string& name) {
  ClearGif();
  GifFile = name;
  GifData.LoadFromFile(name);
  ReadGifData();
}

void TAnimatedGif::LoadGifFromMemory(const std::string& name, const uint8_t* data, size_t size) {
  ClearGif();
  GifFile = name;
  GifData.LoadFromMemory(data, size);
  ReadGifData();
}

void TAnimatedGif::ReadGifData() {
  Decoder_.Read(GifData.Data(), GifData.Size());
  Application().SetCursor(TCursor::crHourGlass);
  FrameIndex_ = 0;
  if (FrameCount() > 1) {
    SetTimerInterval(GetFrame(0)->Delay);
    StartFrameClock(GetFrame(0)->Delay);
  }
  else if (FrameCount() == 1)
    Invalidate();
  Application().SetCursor(TCursor::crDefault);
}

void TAnimatedGif::ScreenRead(const TScreenInfo& screen) {
  SetWidth(screen.ScreenWidth);
  SetHeight(screen.ScreenHeight);
  DibHeader().biWidth = Width();
  DibHeader().biHeight = Height();
}

void TAnimatedGif::PassDone(const TGifImage&, int pass) {
  if (pass == 0)
    Invalidate();
  else
    Update();
  Application().ProcessMessages();
}

void TAnimatedGif::ClearGif() {
  GifFile.clear();
  PaintFailureShown_ = false;
  SetTimerInterval(0);
  Decoder_.Clear();
}

// The logical palette and the module-wide bitmap header. A frame's pixel
// values are palette indices: the header's colour table maps value v to
// entry v of the palette selected into the target surface, into which the
// frame's colour table has been loaded.

namespace {
// The fields no load or frame changes, set once for the library's life.
constexpr TDibHeader FixedDibHeader() {
  TDibHeader dib{};
  dib.biSize = 40;
  dib.biPlanes = 1;
  dib.biBitCount = 8;
  dib.biCompression = 0;  // BI_RGB
  dib.biClrUsed = 256;
  for (uint16_t i = 0; i < 256; ++i) dib.bmiColors[i] = i;
  return dib;
}
// Lives as long as the library is loaded; every control shares it.
TDibHeader g_dib_header = FixedDibHeader();
}  // namespace

TDibHeader& DibHeader() { return g_dib_header; }

void TAnimatedGif::InitPalette() {
  std::fill(std::begin(Colors_), std::end(Colors_), PaletteEntry{});  // black
  PaletteHandle_ = CreatePalette(Colors_);
}

// Only the table's own entries are loaded; the others keep the colours of
// whichever table last covered them.
void TAnimatedGif::LoadFrameColors(const TGifImage& frame) {
  const uint16_t count = frame.ColorCount();
  const PaletteEntry* colors = frame.Colors();
  std::copy(colors, colors + count, Colors_);
  PaletteHandle_->SetEntries(0, count, colors);
}

// The animation timer: each WM_TIMER on the control's utility window shows
// the next frame and sets the timer to what remains of that frame's own
// delay, counted from when the frame was due.

namespace {
// Set while a tick of any classic control runs; a tick of any of them
// arriving meanwhile is dropped. The guard is the module's, not the
// control's: the classic family hosts one animation at a time, and another
// control's tick that a running tick lets in is dropped with its own (the
// timer tests hold it). The browser family's animations tick each on their
// own.
bool g_timer_busy = false;
}  // namespace

void TAnimatedGif::SetTimerInterval(int interval) { SetAnimationTimer(TimerWindow_.get(), TimerInterval_, interval); }

void TAnimatedGif::TimerWndProc(TMessage& message) {
  HandleTimerMessage(*TimerWindow_, message, &g_timer_busy, [this] { Tick(); }, [this] { SetTimerInterval(0); });
}

void TAnimatedGif::StartFrameClock(int delay) {
  FrameDue_ = TickCount();
  FrameDelay_ = delay;
}

void TAnimatedGif::Tick() {
  const uint32_t now = TickCount();
  if (++FrameIndex_ == FrameCount()) FrameIndex_ = 0;
  // The interval is set before painting.
  if (FrameIndex_ == 0 && !Looping()) {
    SetTimerInterval(0);
  } else {
    const int delay = GetFrame(FrameIndex_)->Delay;
    SetTimerInterval(NextFrameWait(now, FrameDue_, FrameDelay_, delay));
    FrameDelay_ = delay;
  }
  CurrentFrame_ = GetFrame(FrameIndex_);
  LoadFrameColors(*CurrentFrame_);
  if (Parent() != nullptr) Parent()->ValidateClient();
  Paint();
}

// Painting: only the frame's rectangle is drawn; what earlier frames left
// outside it stays until the parent repaints. A transparent frame is drawn with every
// pixel of its key colour (the colour of its bottom-left pixel) in the
// control's background colour; it is not blended with what lies behind.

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
