// The application object: pending-message processing, the exception display
// and the application-wide cursor. Each backend provides the one instance.
#pragma once

#include <exception>

enum class TCursor { crDefault, crHourGlass };

class TApplication {
 public:
  virtual ~TApplication() = default;
  // Dispatches every message waiting in the thread's queue, then returns.
  virtual void ProcessMessages() = 0;
  // Shows a failure to the user as the application's standard error display.
  virtual void ShowException(const std::exception& error) = 0;
  virtual void SetCursor(TCursor cursor) = 0;
};

TApplication& Application();

// Hands the exception being handled to the exception display. For catch blocks
// at the boundaries that no exception may cross.
void HandleCurrentException();
// Hands a failure kept for later to the exception display; none does nothing.
void ShowFailure(const std::exception_ptr& failure);
