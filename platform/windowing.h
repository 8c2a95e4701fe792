// Real windows of the hosting form: the form's own window, the panel that
// holds the control, messages to other windows, the module's own path, and
// (files.h) files by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/files.h"
#include "platform/control_host.h"
#include "platform/messages.h"

using TWindowHandle = uintptr_t;

// A window the system would not create (a parent that is not a window, say).
class EWindowError : public Exception {
 public:
  EWindowError() : Exception(ErrorKind::Window, MessageOf(ErrorKind::Window)) {}
};

// Window styles the hosting form's creation parameters are made of (the
// system's own definitions where its headers are included first).
#ifndef WS_CHILD
constexpr uint32_t WS_CHILD = 0x40000000;
#endif
#ifndef WS_VISIBLE
constexpr uint32_t WS_VISIBLE = 0x10000000;
#endif
#ifndef WS_CLIPSIBLINGS
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
#endif
#ifndef WS_CLIPCHILDREN
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
#endif
#ifndef WS_CAPTION
constexpr uint32_t WS_CAPTION = 0x00C00000;
#endif
#ifndef WS_SYSMENU
constexpr uint32_t WS_SYSMENU = 0x00080000;
#endif
#ifndef WS_MINIMIZEBOX
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
#endif
#ifndef WS_MAXIMIZEBOX
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
#endif
#ifndef WS_EX_WINDOWEDGE
constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100;
#endif

// The parameters a window is created with.
struct TCreateParams {
  std::string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  TWindowHandle Parent = 0;
};

// Told when the window system destroys a window that its owner still holds
// (its parent was destroyed, say). From then on the object has no window:
// its calls do nothing, and its owner may destroy it inside the handler.
using TWindowGoneHandler = std::function<void()>;

// A top-level or child window whose messages go to its owner's handler.
class TFormWindow {
 public:
  virtual ~TFormWindow() = default;
  virtual TWindowHandle Handle() const = 0;
  virtual void OnWindowGone(TWindowGoneHandler handler) = 0;
  // Posts a message to the window; the message loop delivers it later.
  virtual void Post(uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  virtual TRect BoundsRect() const = 0;
};

std::unique_ptr<TFormWindow> CreateFormWindow(const TCreateParams& params, TMessageHandler handler);

// A borderless child window that paints its colour and its graphic controls.
class TPanelWindow : public TControlHost {
 public:
  virtual TWindowHandle Handle() const = 0;
  virtual void OnWindowGone(TWindowGoneHandler handler) = 0;
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  virtual TRect BoundsRect() const = 0;
  virtual void SetParentWindow(TWindowHandle parent) = 0;
};

std::unique_ptr<TPanelWindow> CreatePanelWindow(TWindowHandle parent, TColor color);

// What a window shows in area (its client coordinates): area.Width() x
// area.Height() pixels, 0x00RRGGBB, top row first. False, with out left
// empty, when there is no such window or the pixels cannot be had.
bool CaptureWindowPixels(TWindowHandle window, const TRect& area, std::vector<uint32_t>& out);

// Sends a message to a window and waits for its answer.
intptr_t SendToWindow(TWindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The whole path of the module that holds this code, in the code page of
// the system's ANSI file calls, whatever its length. Raises Exception when
// the path cannot be had whole (characters that code page lacks): a path
// cut or altered would name another file.
std::string ModuleFileName();

// Unregisters the window classes this module registered; the library calls
// it when it is unloaded, after its windows are gone.
void UnregisterWindowClasses();
