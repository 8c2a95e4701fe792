// TAnimatedGif: the classic family's control (DisplayAnimatedGif's), which
// holds one GIF file and shows it: the decoder (TGifDecoder, gif/format/)
// with a palette, a timer and painting. Writing FileName loads the whole
// file synchronously into a list of frames; the animation timer then
// switches frames with each frame's own delay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/lists.h"
#include "base/memory_stream.h"
#include "gif/format/decoder_observer.h"
#include "gif/format/gif_decoder.h"
#include "platform/drawing.h"
#include "platform/graphic_control.h"
#include "platform/messages.h"

class TGifImage;

// The module-wide bitmap header shared by every control (animated_gif.cpp).
TDibHeader& DibHeader();

class TAnimatedGif : public TGraphicControl, private gifformat::DecoderObserver {
 public:
  TAnimatedGif();
  ~TAnimatedGif() override;

  // The decoder that reads the control's files: its settings (budget,
  // quirks, decoding) are set there.
  TGifDecoder& Decoder() { return Decoder_; }
  const TGifDecoder& Decoder() const { return Decoder_; }

  // Published properties.
  const std::string& Version() const { return Decoder_.Version(); }
  const std::string& FileName() const { return GifFile; }
  void SetFileName(const std::string& name);
  const TStringList& Comment() const { return Decoder_.Comment(); }
  TColor Color() const { return BackColor; }
  void SetColor(TColor color);

  void LoadGif(const std::string& name);
  // LoadGif with the file's bytes already in memory (benchmarks, fuzzing).
  void LoadGifFromMemory(const std::string& name, const uint8_t* data, size_t size);
  void ClearGif();

  TGifImage* GetFrame(int index) const { return Decoder_.GetFrame(index); }
  int FrameCount() const { return Decoder_.FrameCount(); }

  // Read-only views of the state, for painting, tools and tests.
  const TScreenInfo& ScreenInfo() const { return Decoder_.ScreenInfo(); }
  uint16_t GlobalColorCount() const { return Decoder_.GlobalColorCount(); }
  const PaletteEntry (&GlobalColors() const)[256] { return Decoder_.GlobalColors(); }
  uint32_t RowStride() const { return Decoder_.RowStride(); }
  int FrameIndex() const { return FrameIndex_; }
  int TimerInterval() const { return TimerInterval_; }
  int FallbackDelay() const { return Decoder_.FallbackDelay(); }
  bool Looping() const { return Decoder_.Looping(); }
  int LoopCount() const { return Decoder_.LoopCount(); }
  TGifImage* CurrentFrame() const { return CurrentFrame_; }
  TPalette& PaletteHandle() const { return *PaletteHandle_; }
  TUtilityWindow& TimerWindow() const { return *TimerWindow_; }
  // What the frames now take out of the budget.
  size_t BudgetUsed() const { return Decoder_.BudgetUsed(); }

  // Display operations.
  void Paint() override;
  void SetTimerInterval(int interval);
  void TimerWndProc(TMessage& message);

 protected:
  void WndProc(TMessage& message) override;

 private:
  // The decoder's news: the screen sizes the control; at an interlace
  // pass's end what the frame holds is shown (a repaint request after the
  // first pass, an update after the others), and the thread's other
  // handlers run.
  void ScreenRead(const TScreenInfo& screen) override;
  void PassDone(const TGifImage& frame, int pass) override;
  void ReadGifData();
  void InitPalette();
  void LoadFrameColors(const TGifImage& frame);
  void DrawFrame(const uint8_t* pixels);
  void Tick();
  // The timer starts for frame 0, shown now for delay ms.
  void StartFrameClock(int delay);

  TMemoryStream GifData;  // the file's bytes, which the decoder reads
  TGifDecoder Decoder_;
  TColor BackColor = clBtnFace;
  std::string GifFile;
  std::unique_ptr<TPalette> PaletteHandle_;
  // The palette's entries as the frames have loaded them.
  PaletteEntry Colors_[256] = {};
  int FrameIndex_ = 0;
  std::unique_ptr<TUtilityWindow> TimerWindow_;
  int TimerInterval_ = 0;
  // When the frame shown was due, on TickCount's clock, and its delay.
  uint32_t FrameDue_ = 0;
  int FrameDelay_ = 0;
  TGifImage* CurrentFrame_ = nullptr;
  bool PaintFailureShown_ = false;  // since the last load
};
