// Window messages and the hidden utility window that receives timer ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#ifndef WM_TIMER  // the system's own where its headers come first
constexpr uint32_t WM_TIMER = 0x0113;
#endif
constexpr uint32_t CM_COLORCHANGED = 0xB00D;
constexpr uint32_t CM_RELEASE = 0xB021;

struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// A hidden window whose messages go to a handler of its owner.
class TUtilityWindow {
 public:
  virtual ~TUtilityWindow() = default;
  // Starts (or restarts) timer id with the interval: WM_TIMER messages then
  // reach the handler from the message loop.
  virtual void SetTimer(uintptr_t id, uint32_t interval_ms) = 0;
  virtual void KillTimer(uintptr_t id) = 0;
  // The system's default handling of a message for this window.
  virtual intptr_t DefaultHandling(const TMessage& message) = 0;
};

using TMessageHandler = std::function<void(TMessage&)>;

// Milliseconds on the clock the timers run by (wrapping at 2^32).
uint32_t TickCount();

// Calls a window's handler with a message and answers its result. A failure
// goes to the exception display instead of leaving: no exception may cross a
// window procedure. The handler may destroy its own window.
intptr_t DeliverMessage(const TMessageHandler& handler, uint32_t message, uintptr_t wparam, intptr_t lparam);

std::unique_ptr<TUtilityWindow> AllocateUtilityWindow(TMessageHandler handler);
