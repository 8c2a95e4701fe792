/*
 * Routes caught or stored failures to the application's exception display.
 */
#include "platform/application.h"

#include <new>

#include "base/exceptions.h"

void HandleCurrentException() {
  try {
    // Rethrows to recover the type; outside a catch block this would terminate the process.
    throw;
  } catch (const std::bad_alloc&) {
    Application().ShowException(EOutOfMemory());
  } catch (const std::exception& error) {
    Application().ShowException(error);
  } catch (...) {
    Application().ShowException(Exception("Unknown failure"));
  }
}

void ShowFailure(const std::exception_ptr& failure) {
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (...) {
    HandleCurrentException();
  }
}
