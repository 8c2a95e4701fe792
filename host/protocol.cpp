#include "host/protocol.h"

#include "platform/windowing.h"

namespace {

// Set while a load of either family runs. Loads never nest: a display
// that would begin one during another is refused first.
bool g_load_running = false;

}  // namespace

void FillRegistration(TRegistrationRecord& r, const std::string& library_path, const char* callback_name,
                      const TRect& bounds) {
  r.RecordSize = sizeof(TRegistrationRecord);
  r.LibraryPath = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(library_path.c_str()));
  r.CallbackName = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(callback_name));
  r.Left = bounds.Left;
  r.Top = bounds.Top;
  r.Right = bounds.Right;
  r.Bottom = bounds.Bottom;
  r.Reserved28 = 0;
  r.Reserved32 = 0;
  r.Reserved36 = 0;
  r.Reserved40 = 0;
}

void NotifyDone(const TNotifyRecord& record) {
  SendToWindow(record.ObjectWindow, UCDM_NOTIFYDONE, 0, static_cast<intptr_t>(record.ReplyParam));
}

void RefuseWhileLoading() {
  if (g_load_running) throw ELoadRunning();
}

TLoadRunning::TLoadRunning() { g_load_running = true; }

TLoadRunning::~TLoadRunning() { g_load_running = false; }
