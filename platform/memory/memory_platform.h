// The in-memory backend: surfaces of RGB pixels, windows (forms, panels and
// stand-ins for the host's) with parents and handles, a message queue,
// timers on a virtual clock that tests advance, and a record of what the
// control and the host interface asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/drawing.h"
#include "platform/graphic_control.h"
#include "platform/messages.h"
#include "platform/windowing.h"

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
  void TransferRgb(const uint32_t* pixels, int width, int height, const TRect& part) override;

 private:
  TRect Visible(const TRect& r) const;

  Pixels* target_;
  int origin_x_, origin_y_;
  TRect clip_;
  const Palette* palette_ = nullptr;
};

// A window with a client area that holds graphic controls. Repaints fill the
// area to be repainted with the panel's colour, then paint the controls.
class Panel final : public TPanelWindow {
 public:
  // A panel on no window (tests and tools draw on it directly), or a child
  // of parent.
  Panel(int width, int height, TColor color = clBtnFace);
  Panel(TWindowHandle parent, TColor color);
  ~Panel() override;

  // TPanelWindow
  TWindowHandle Handle() const override { return handle_; }
  void OnWindowGone(TWindowGoneHandler handler) override;
  void SetBounds(int left, int top, int width, int height) override;
  TRect BoundsRect() const override;
  void SetParentWindow(TWindowHandle parent) override;

  // TControlParent
  void InvalidateRect(const TRect& area) override;
  void Update() override;
  void ValidateClient() override;
  TSurface& ControlCanvas(TGraphicControl& control) override;
  // Kept as given, after a check of the order the Win32 backend hands the
  // window system (Exception otherwise: a fault of the caller's).
  void SetRegion(const std::vector<TRect>* rects) override;

  // The window's region: where it is there over its parent; none: whole.
  const std::optional<std::vector<TRect>>& Region() const { return region_; }
  // Whether the window is there at x, y (client coordinates), as far as
  // its region goes.
  bool Shows(int x, int y) const;
  // How often the region was set.
  int RegionChanges() const { return region_changes_; }

  // What the message loop does for a window with an area to repaint.
  void PaintPending();
  bool NeedsPaint() const { return !invalid_.IsEmpty(); }
  const Pixels& Image() const { return pixels_; }
  // A resized window shows its new area only after it has been painted.
  void Resize(int width, int height);

 private:
  void ControlRemoved(TGraphicControl& control) override;

  TWindowHandle handle_;
  int left_ = 0, top_ = 0;
  Pixels pixels_;
  TColor color_;
  TRect invalid_;
  bool painting_ = false;
  TRect paint_clip_;
  std::map<TGraphicControl*, std::unique_ptr<Surface>> canvases_;
  std::optional<std::vector<TRect>> region_;
  int region_changes_ = 0;
};

// What tests can see of a window.
struct WindowInfo {
  enum class TKind { Form, Panel, Utility, Host };
  TKind Kind = TKind::Form;
  TWindowHandle Parent = 0;
  TRect Bounds;
  std::string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  // Its place among its siblings, the higher over the lower: a new window
  // goes beneath them all (as a new child window does on Win32), one given
  // another parent over them all (as SetParent puts it).
  int64_t Stack = 0;
};

// A message sent to a window, as SendToWindow received it.
struct SentMessage {
  TWindowHandle Window = 0;
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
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
  // How late each timer message arrives after its timer falls due, as on a
  // busy machine (0: on time).
  int64_t TickLatency = 0;
  // Time of the next timer tick, or -1 when no timer runs.
  int64_t NextTick() const;
  // Moves the clock to the next timer tick and delivers it; false, and the
  // clock where it was, when no timer runs.
  bool AdvanceToNextTick();
  // Sends a message to a utility window directly.
  void Send(TUtilityWindow& window, TMessage& message);

  // Windows. Each window's owner creates and destroys its record; handles
  // are never reused, so a message to a destroyed window reaches nobody.
  using TWindowProc = std::function<intptr_t(uint32_t, uintptr_t, intptr_t)>;
  TWindowHandle CreateWindowRecord(const WindowInfo& info, TWindowProc procedure = nullptr);
  void DestroyWindowRecord(TWindowHandle window);
  // Who is told when the window system destroys the window under its owner.
  void SetWindowGone(TWindowHandle window, TWindowGoneHandler handler);
  // Destroys a window as the window system does, with every window inside
  // it, parents first; an owner still holding one of them is told.
  void DestroyWindow(TWindowHandle window);
  bool IsWindow(TWindowHandle window) const { return windows_by_handle_.count(window) != 0; }
  WindowInfo& Window(TWindowHandle window);
  // The window's record, or null once the window is gone.
  WindowInfo* FindWindow(TWindowHandle window);
  // Live windows of a kind (all kinds when none is given), in creation order.
  std::vector<TWindowHandle> Windows(std::optional<WindowInfo::TKind> kind = std::nullopt) const;
  std::vector<TWindowHandle> Children(TWindowHandle parent) const;
  // A window standing for the host's: what is sent to it goes to procedure.
  // Reset destroys it.
  TWindowHandle CreateHostWindow(TWindowProc procedure);
  // Delivers a message to a window at once, as SendMessage does; 0 for a
  // window that does not exist.
  intptr_t SendToWindow(TWindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
  // Puts a window over its siblings.
  void Raise(TWindowHandle window);
  // Queues a message for a window; dropped if the window is gone by then.
  void PostToWindow(TWindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
  // Every message sent to a window, in order.
  std::vector<SentMessage> Sent;
  // What ModuleFileName answers.
  std::string ModulePath;
  // What windows other than panels show (the host's, say), for
  // CaptureWindowPixels: tests paint them here. Reset clears it.
  std::map<TWindowHandle, Pixels> WindowPixels;
  // What a window paints itself: a panel's image, or its WindowPixels;
  // null for a window with neither.
  const Pixels* WindowImage(TWindowHandle window) const;
  // What is seen of a window in area (its client coordinates), as on a
  // screen: its own pixels (black where it has none), and over them each
  // visible child window at its bounds, clipped to its parent, where its
  // region lets it be, in their stacking order (WindowInfo::Stack), each
  // with its own children over it. 0x00RRGGBB, top row first.
  std::vector<uint32_t> Seen(TWindowHandle window, const TRect& area) const;
  const Panel* FindPanel(TWindowHandle window) const;

  void AddPanel(Panel* panel) { panels_.push_back(panel); }
  void RemovePanel(Panel* panel);
  void AddTimerWindow(UtilityWindow* window) { timer_windows_.push_back(window); }
  void RemoveTimerWindow(UtilityWindow* window);

 private:
  friend class UtilityWindow;
  struct WindowRecord {
    WindowInfo Info;
    TWindowProc Procedure;
    TWindowGoneHandler Gone;
  };
  void PaintPending();
  // Draws window's children into out (area's size, top-level coordinates
  // less area's corner), their client origin at x, y there, within clip.
  void DrawChildren(TWindowHandle window, int x, int y, const TRect& clip, const TRect& area,
                    std::vector<uint32_t>& out) const;
  std::vector<std::function<void()>> posted_;
  std::vector<Panel*> panels_;
  std::vector<UtilityWindow*> timer_windows_;
  std::map<TWindowHandle, WindowRecord> windows_by_handle_;
  TWindowHandle next_handle_ = 0x1000;
  int64_t next_stack_ = 1;
  int64_t now_ = 0;
};

// A form's window: messages sent or posted to it go to the form's handler,
// with every failure handed to the exception display.
class FormWindow final : public TFormWindow {
 public:
  FormWindow(const TCreateParams& params, TMessageHandler handler);
  ~FormWindow() override;
  TWindowHandle Handle() const override { return handle_; }
  void OnWindowGone(TWindowGoneHandler handler) override;
  void Post(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void SetBounds(int left, int top, int width, int height) override;
  TRect BoundsRect() const override;

 private:
  TWindowHandle handle_ = 0;
  TMessageHandler handler_;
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
  TWindowHandle handle_;
  TMessageHandler handler_;
};

}  // namespace memory
