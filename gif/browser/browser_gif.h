// TBrowserGif: a control that shows one GIF the way a browser does: frames
// composited GIF89a fashion (disposal methods, the transparent index,
// frames clipped to the logical screen), browsers' delays and loop counts.
// The frames come from the decoder with the browser's reading of the file
// and stay indices in their buffers; one canvas holds what the screen shows,
// and each tick redraws only the part that changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/colors.h"
#include "gif/browser/browser_compositor.h"
#include "gif/browser/browser_shape.h"
#include "gif/format/gif_decoder.h"
#include "platform/graphic_control.h"
#include "platform/messages.h"

class TBrowserGif : public TGraphicControl, private gifformat::DecoderObserver {
 public:
  // Together, an animation's frames and its canvas may take this much (or
  // the smaller budget set on its decoder, Decoder().SetPixelBudget).
  static constexpr size_t kPixelBudget = TGifDecoder::kPixelBudget;

  TBrowserGif();
  ~TBrowserGif() override;

  // Loads a file and starts playing it from frame 0. Raises what
  // TAnimatedGif's load raises for what both refuse (a missing file, data
  // that are no GIF, out of memory: an animation whose frames and canvas
  // take more than kPixelBudget); on failure the control holds nothing.
  // The file's bytes serve the load only: the frames keep what they show.
  void LoadGif(const std::string& name);
  // The same with the file's bytes in memory (the name is the file's, for
  // the caller: nothing here reads it), which need outlast the call only.
  void LoadGifFromMemory(const std::string& name, const uint8_t* data, size_t size);
  void ClearGif();

  // The background: a colour (a colour code's TColor, or a system colour),
  // or transparent (colour 0): where the canvas is clear the control's window is
  // not there (its parent's region, TControlParent::SetRegion), so that
  // what lies beneath it shows, as beneath a browser's transparent pixels.
  // Each sets the other aside; the frame shown stays. SetTransparent raises
  // EOutOfMemory, changing nothing, when the shape's room does not fit the
  // budget beside the animation loaded.
  void SetColor(TColor color);
  TColor Color() const { return Color_; }
  void SetTransparent();
  bool Transparent() const { return Transparent_; }

  // Playing: the timer runs. Pause answers whether it was playing, Resume
  // whether it was paused (it then goes on from the frame shown, which
  // shows its whole delay again).
  bool Playing() const { return TimerRunning_; }
  bool Paused() const { return Paused_; }
  bool Pause();
  bool Resume();
  // Shows frame (0-based) as a browser shows it there and pauses on it;
  // false, changing nothing, when there is no such frame.
  bool ShowFrame(int frame);

  int FrameIndex() const { return FrameIndex_; }
  int FrameCount() const { return Decoder_.FrameCount(); }
  int ScreenWidth() const { return Compositor_.Width(); }
  int ScreenHeight() const { return Compositor_.Height(); }
  // Passes the file asks for: 0 forever, 1 without a looping block,
  // otherwise its loop count and the first pass.
  int Passes() const { return Passes_; }
  // The pass shown, 0 first.
  int Pass() const { return Pass_; }
  // How long the frame shown stays, ms (as a browser shows its delay).
  int FrameDelay() const;

  // The decoder and its load, for tools and tests (its quirks, budget,
  // frames).
  TGifDecoder& Decoder() { return Decoder_; }
  const TGifDecoder& Decoder() const { return Decoder_; }
  // What the screen shows, 0x00RRGGBB, top row first; over a clear
  // background, TBrowserCompositor::kClear marks where nothing shows.
  const std::vector<uint32_t>& Screen() const { return Compositor_.Canvas(); }
  // What an animation takes: its frames (the decoder's budget), canvas and,
  // transparent, the room its shape may take.
  size_t BytesUsed() const { return Decoder_.BudgetUsed() + CanvasBytes_ + ShapeBytes_; }
  // The window's shape when transparent, for tests and tools.
  const TBrowserShape& Shape() const { return Shape_; }

  void Paint() override;
  // The timer's messages (the benchmark delivers ticks through it).
  void TimerWndProc(TMessage& message);

 private:
  // Reads the data into frames and shows the first; on failure the control
  // holds nothing.
  void Load(const uint8_t* data, size_t size);
  void Loaded();
  void Tick();
  // The timer for the frame shown, due in delay ms from now.
  void StartTimer(int delay);
  void SetTimerInterval(int interval);
  void StopTimer();
  // While a file loads, the thread's other handlers run at each interlace
  // pass's end, as they do while the classic control loads: a long load of
  // a large interlaced file does not freeze the piece. Nothing shows before
  // the load is done.
  void ScreenRead(const TScreenInfo&) override {}
  void PassDone(const TGifImage&, int) override;
  // Frame i as the compositor reads it.
  TBrowserFrameView View(int i) const;
  // Composites frame i into the canvas, from the frame shown, and with
  // paint draws the part that changed; returns that part.
  TRect Composite(int i, bool paint = false);
  // The background set anew: the canvas made again up to the frame shown.
  void SetBackground();
  // Transparent, the shape read again where the canvas changed
  // and, when it changed or the parent is another, handed to the parent;
  // the part paint of the canvas drawn with it.
  void Reshape(const TRect& changed, const TRect& paint = TRect{});
  // The parent's window whole again, if it holds the shape.
  void Unshape();
  // Draws part of the canvas at once.
  void PaintPart(const TRect& part);

  // The file's frames as indices with their colours, and its loop count,
  // read the browser's way (kBrowserQuirks).
  TGifDecoder Decoder_;
  TBrowserCompositor Compositor_;
  // Per frame, 1 when a browser draws it on its own (TFrameDependence).
  std::vector<uint8_t> StandsAlone_;
  size_t CanvasBytes_ = 0;
  TBrowserShape Shape_;
  size_t ShapeBytes_ = 0;
  // The parent that holds the shape; null when none does.
  TControlParent* Shaped_ = nullptr;
  std::unique_ptr<TUtilityWindow> TimerWindow_;
  TColor Color_ = clBtnFace;
  bool Transparent_ = false;
  int FrameIndex_ = -1;  // the frame the canvas shows; -1 none yet
  int Passes_ = 1;
  int Pass_ = 0;
  bool TimerRunning_ = false;
  int TimerInterval_ = 0;
  bool Paused_ = false;
  // When the frame shown was due, on TickCount's clock.
  uint32_t FrameDue_ = 0;
};
