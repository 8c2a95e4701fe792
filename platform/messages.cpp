/*
 * Runs one message through a handler, catching what it throws.
 */
#include "platform/messages.h"

#include "platform/application.h"

intptr_t DeliverMessage(const TMessageHandler& handler, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  TMessage m{message, wparam, lparam, 0};
  try {
    TMessageHandler keep = handler;  // the handler may destroy its owner
    keep(m);
  } catch (...) {
    HandleCurrentException();
  }
  // Still 0 when the handler throws before setting it.
  return m.Result;
}
