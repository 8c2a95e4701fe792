// The library's entry. Loading needs nothing beyond the run-time's own
// initialisation; unloading destroys every hosting form still alive, as the
// application object that owns them does, and every animation of the
// browser family, then unregisters the window classes: a DLL's classes
// would outlive it.
#include <windows.h>

#include "host/browser/gif_slots.h"
#include "host/classic/main_form.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // At process exit (reserved not null) the windows go with the process;
  // destroying them then would run code in a process already shutting down.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    try {
      TMainForm::DestroyAll();
      GifSlots.DestroyAll();
      UnregisterWindowClasses();
    } catch (...) {
    }
  }
  return TRUE;
}
