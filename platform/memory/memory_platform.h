// The in-memory backend: surfaces of RGB pixels, a panel that paints its
// background and then its controls, a message queue, timers on a virtual
// clock that tests advance, and a record of what the control asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/drawing.h"
#include "platform/graphic_control.h"
#include "platform/messages.h"

namespace memory {

// An RGB image; each pixel is a colour value without the system flag.
struct Pixels {
  int Width = 0;
  int Height = 0;
  std::vector<TColor> Data;
  void Resize(int width, int height, TColor fill = 0);
  TColor At(int x, int y) const { return Data[static_cast<size_t>(y) * Width + x]; }
  TColor& At(int x, int y) { return Data[static_cast<size_t>(y) * Width + x]; }
};

class Palette final : public TPalette {
 public:
  explicit Palette(const PaletteEntry (&entries)[256]);
  ~Palette() override;
  void SetEntries(int start, int count, const PaletteEntry* entries) override;
  TColor ColorOf(int index) const;
  PaletteEntry Entries[256];
};

// A surface over an image, drawing at an origin and clipped to a rectangle
// of the image.
class Surface final : public TSurface {
 public:
  Surface(Pixels& target, int origin_x, int origin_y, TRect clip)
      : target_(&target), origin_x_(origin_x), origin_y_(origin_y), clip_(clip) {}
  void Retarget(int origin_x, int origin_y, TRect clip);

  void SelectPalette(TPalette& palette, bool realize) override;
  void TransferIndices(const TDibHeader& header, const uint8_t* bits, int x, int y, int width,
                       int height) override;
  void SetFillColor(TColor color) override { fill_ = color; }
  void KeyedCopy(TBitmap& source, const TRect& source_rect, const TRect& dest_rect,
                 TColor key) override;

  TColor FillColor() const { return fill_; }
  const Palette* SelectedPalette() const { return palette_; }

 private:
  void Put(int x, int y, TColor color);
  TRect Visible(const TRect& r) const;

  Pixels* target_;
  int origin_x_, origin_y_;
  TRect clip_;
  const Palette* palette_ = nullptr;
  TColor fill_ = 0xFFFFFF;
};

class Bitmap final : public TBitmap {
 public:
  Bitmap() : surface_(pixels_, 0, 0, TRect{}) {}
  int Width() const override { return pixels_.Width; }
  int Height() const override { return pixels_.Height; }
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  TSurface& Canvas() override { return surface_; }
  TColor TransparentColor() override;
  const Pixels& Image() const { return pixels_; }
  int Reallocations() const { return reallocations_; }

 private:
  void Resized();
  Pixels pixels_;
  Surface surface_;
  int reallocations_ = 0;
};

// A window with a client area that holds graphic controls. Repaints fill the
// area to be repainted with the panel's colour, then paint the controls.
class Panel final : public TControlParent {
 public:
  Panel(int width, int height, TColor color = clBtnFace);
  ~Panel() override;

  void InsertControl(TGraphicControl& control) override;
  void RemoveControl(TGraphicControl& control) override;
  void InvalidateRect(const TRect& area) override;
  void Update() override;
  void ValidateClient() override;
  TSurface& ControlCanvas(TGraphicControl& control) override;

  // What the message loop does for a window with an area to repaint.
  void PaintPending();
  bool NeedsPaint() const { return !invalid_.IsEmpty(); }
  const Pixels& Image() const { return pixels_; }
  void Resize(int width, int height);

 private:
  Pixels pixels_;
  TColor color_;
  TRect invalid_;
  bool painting_ = false;
  TRect paint_clip_;
  std::vector<TGraphicControl*> controls_;
  std::map<TGraphicControl*, std::unique_ptr<Surface>> canvases_;
};

class UtilityWindow;

// Everything the backend records and drives. One per process; tests Reset()
// it between cases.
class System final : public TApplication {
 public:
  static System& Instance();
  void Reset();

  // TApplication
  void ProcessMessages() override;
  void ShowException(const std::exception& error) override;
  void SetCursor(TCursor cursor) override;

  // What happened, in order: "Invalidate L,T,R,B", "Update", "ProcessMessages",
  // "SetTimer N", "KillTimer", "Cursor HourGlass", "Cursor Default",
  // "Exception MESSAGE", "DefaultHandling MSG".
  std::vector<std::string> Log;
  std::vector<std::string> ShownExceptions;
  TCursor Cursor = TCursor::crDefault;
  // Run by each ProcessMessages before the queue is dispatched.
  std::function<void()> OnProcessMessages;
  // Run by each palette-index transfer, before it draws.
  std::function<void()> OnTransfer;
  // Run by the exception display, after it has recorded the exception.
  std::function<void()> OnException;
  // What the default window procedure answers.
  intptr_t DefaultResult = 0;
  std::map<int, TColor> SystemColors;

  // Messages posted to the thread's queue, dispatched by ProcessMessages.
  void Post(std::function<void()> message);

  // The virtual clock, in milliseconds.
  int64_t Now() const { return now_; }
  // Moves the clock on, delivering each timer tick when it falls due and
  // processing the queue after each, as a message loop would.
  void AdvanceClock(int64_t milliseconds);
  // Time of the next timer tick, or -1 when no timer runs.
  int64_t NextTick() const;
  // Sends a message to a utility window directly.
  void Send(TUtilityWindow& window, TMessage& message);

  void AddPanel(Panel* panel) { panels_.push_back(panel); }
  void RemovePanel(Panel* panel);
  void AddWindow(UtilityWindow* window) { windows_.push_back(window); }
  void RemoveWindow(UtilityWindow* window);

 private:
  friend class UtilityWindow;
  void PaintPending();
  std::vector<std::function<void()>> posted_;
  std::vector<Panel*> panels_;
  std::vector<UtilityWindow*> windows_;
  int64_t now_ = 0;
};

class UtilityWindow final : public TUtilityWindow {
 public:
  explicit UtilityWindow(TMessageHandler handler);
  ~UtilityWindow() override;
  void SetTimer(uintptr_t id, uint32_t interval_ms) override;
  void KillTimer(uintptr_t id) override;
  intptr_t DefaultHandling(const TMessage& message) override;
  void Dispatch(TMessage& message) { handler_(message); }

  struct Timer {
    uintptr_t Id;
    uint32_t Interval;
    int64_t Due;
  };
  std::vector<Timer> Timers;

 private:
  TMessageHandler handler_;
};

}  // namespace memory
