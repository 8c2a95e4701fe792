// State and file loading of the classic control.
#include "gif/classic/animated_gif.h"

#include "gif/format/gif_image.h"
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
