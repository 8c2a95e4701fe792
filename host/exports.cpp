// The exported functions and the host protocol: registration of the display
// object, and the notifications through which the host attaches, erases and
// closes it.
#include "host/exports.h"

#include <cstring>
#include <string>

#include "host/color_codes.h"
#include "host/main_form.h"
#include "platform/application.h"

TWindowHandle HostWindow = 0;
TMainForm* HostingForm = nullptr;
uint8_t ObjectShown = 0;
TRegistrationRecord RegistrationRecord = {};
std::string ModulePath;

namespace {

const char kCallbackName[] = "ObjNotifications";

// Keeps a form's load marked for as long as the load runs, however it ends.
class LoadingScope {
 public:
  explicit LoadingScope(TMainForm& form) : form_(form) { form_.BeginLoading(); }
  ~LoadingScope() {
    try {
      form_.EndLoading();
    } catch (...) {
      HandleCurrentException();
    }
  }

 private:
  TMainForm& form_;
};

// A display that fails leaves the module as it found it: the form it made is
// destroyed at once (its windows, palette and whatever its control loaded),
// and HostWindow and HostingForm name what they named before, unless a
// display that re-entered during the load has replaced them since.
class FailedDisplayUndo {
 public:
  FailedDisplayUndo() : window_(HostWindow), form_(HostingForm) {}
  ~FailedDisplayUndo() {
    if (made_ == nullptr) return;
    if (HostingForm == made_) {
      HostWindow = window_;
      HostingForm = form_;
    }
    if (TMainForm::IsLive(made_)) delete made_;
  }
  void Made(TMainForm* form) { made_ = form; }
  void Succeeded() { made_ = nullptr; }

 private:
  TWindowHandle window_;
  TMainForm* form_;
  TMainForm* made_ = nullptr;
};

int32_t Display(uint32_t window_handle, const char* file_name, int32_t left, int32_t top, uint32_t color) {
  FailedDisplayUndo undo;
  HostWindow = window_handle;
  // The form this call creates is the one it places and registers, even if
  // a call that re-enters during the load replaces HostingForm.
  TMainForm* form = new TMainForm();
  HostingForm = form;
  undo.Made(form);
  const std::string name = file_name != nullptr ? file_name : "";
  if (!FileExists(name)) return 0;
  if (const auto value = ColorOfCode(color)) form->AnimatedGif().SetColor(*value);
  {
    LoadingScope loading(*form);
    form->AnimatedGif().SetFileName(name);
  }
  TAnimatedGif& gif = form->AnimatedGif();
  form->Panel().SetBounds(left, top, gif.Width(), gif.Height());

  ModulePath = ModuleFileName();
  TRegistrationRecord& r = RegistrationRecord;
  r.RecordSize = sizeof(TRegistrationRecord);
  r.LibraryPath = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ModulePath.c_str()));
  r.CallbackName = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(kCallbackName));
  const TRect bounds = form->Panel().BoundsRect();
  r.Left = bounds.Left;
  r.Top = bounds.Top;
  r.Right = bounds.Right;
  r.Bottom = bounds.Bottom;
  r.Reserved28 = 0;
  r.Reserved32 = 0;
  r.Reserved36 = 0;
  r.Reserved40 = 0;
  // From here the host has the object: whatever it answers, the form stays.
  undo.Succeeded();
  // The window this call was given, even if a display that re-entered
  // during the load has replaced HostWindow since.
  return static_cast<int32_t>(SendToWindow(window_handle, UCDM_REGISTEROBJECT, 0,
                                           reinterpret_cast<intptr_t>(&RegistrationRecord)));
}

void ReleaseHostingForm() {
  if (TMainForm::IsLive(HostingForm)) HostingForm->Release();
}

void NotifyDone(const TNotifyRecord& record) {
  SendToWindow(record.ObjectWindow, UCDM_NOTIFYDONE, 0, static_cast<intptr_t>(record.ReplyParam));
}

int32_t Notify(const TNotifyRecord* record, uint32_t code) {
  switch (static_cast<uint16_t>(code)) {
    case ObjAttach:
      // Nothing to attach when the form is gone (or there never was one).
      if (record == nullptr || !TMainForm::IsLive(HostingForm)) return 0;
      HostingForm->Panel().SetParentWindow(record->ObjectWindow);
      ObjectShown = 1;
      return 0;
    case ObjErase:
      if (ObjectShown == 1) {
        ReleaseHostingForm();
        ObjectShown = 0;
      }
      if (record != nullptr) NotifyDone(*record);
      return 0;
    case ObjClose:
      if (ObjectShown == 1) {
        if (TMainForm::IsLive(HostingForm)) HostingForm->UnloadFile();
        ReleaseHostingForm();
        ObjectShown = 0;
      }
      if (record != nullptr) NotifyDone(*record);
      return 0;
    default:  // ObjQuery and codes without a meaning: 0, as on every path
      return 0;
  }
}

}  // namespace

extern "C" {

int32_t GIFSTAGE_STDCALL DisplayAnimatedGif(uint32_t window_handle, const char* file_name, int32_t left,
                                            int32_t top, uint32_t color) {
  try {
    return Display(window_handle, file_name, left, top, color);
  } catch (...) {
    HandleCurrentException();
    return 0;
  }
}

int32_t GIFSTAGE_STDCALL EraseAnimatedGif() {
  try {
    if (ObjectShown == 1) {
      ReleaseHostingForm();
      ObjectShown = 0;
    }
  } catch (...) {
    HandleCurrentException();
  }
  return 0;
}

int32_t GIFSTAGE_STDCALL AnimatedGifExists() { return ObjectShown == 1 ? 1 : 0; }

int32_t GIFSTAGE_STDCALL ObjNotifications(const TNotifyRecord* record, uint32_t code) {
  try {
    return Notify(record, code);
  } catch (...) {
    HandleCurrentException();
    return 0;
  }
}

}  // extern "C"
