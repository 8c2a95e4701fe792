// The classic family's exports: registration of its one display object,
// and the notifications through which the host attaches, erases and closes
// it.
#include "host/classic/exports.h"

#include <cstring>
#include <string>

#include "host/classic/color_codes.h"
#include "host/classic/host_state.h"
#include "host/classic/main_form.h"
#include "platform/application.h"

namespace {

const char kCallbackName[] = "ObjNotifications";

// A display that fails leaves the module as it found it: the form it made is
// destroyed at once (its windows, palette and whatever its control loaded),
// and HostWindow and HostingForm name what they named before, unless a
// display begun since (while the host handled the registration) has
// replaced them.
class FailedDisplayUndo {
 public:
  FailedDisplayUndo()
      : window_(HostState.HostWindow), form_(HostState.HostingForm), display_(++HostState.DisplaysBegun) {}
  ~FailedDisplayUndo() {
    if (made_ == nullptr) return;
    if (HostState.DisplaysBegun == display_) {
      HostState.HostWindow = window_;
      // The earlier form may have gone meanwhile (released during the load).
      HostState.HostingForm = TMainForm::IsLive(form_) ? form_ : nullptr;
    }
    if (TMainForm::IsLive(made_)) delete made_;
  }
  void Made(TMainForm* form) { made_ = form; }
  void Succeeded() { made_ = nullptr; }

 private:
  TWindowHandle window_;
  TMainForm* form_;
  uint32_t display_;
  TMainForm* made_ = nullptr;
};

int32_t Display(uint32_t window_handle, const char* file_name, int32_t left, int32_t top, uint32_t color) {
  RefuseWhileLoading();
  FailedDisplayUndo undo;
  HostState.HostWindow = window_handle;
  // Until its load is done the new form is not the current one: what the
  // host and the author call meanwhile speaks of the animation before it.
  TMainForm* form = new TMainForm();
  undo.Made(form);
  const std::string name = file_name != nullptr ? file_name : "";
  if (!FileExists(name)) return 0;
  if (const auto value = ColorOfCode(color)) form->AnimatedGif().SetColor(*value);
  {
    TLoadingMark<TMainForm> loading(HostState.LoadingForm, *form);
    form->AnimatedGif().SetFileName(name);
  }
  // Erased, closed or its window destroyed during the load: nothing to show.
  if (form->LoadCancelled()) return 0;
  TAnimatedGif& gif = form->AnimatedGif();
  form->Panel().SetBounds(left, top, gif.Width(), gif.Height());
  HostState.HostingForm = form;

  HostState.ModulePath = ModuleFileName();
  FillRegistration(HostState.RegistrationRecord, HostState.ModulePath, kCallbackName, form->Panel().BoundsRect());
  // The window this call was given, even if a display begun while the host
  // handles the registration has replaced HostWindow since.
  const auto answer = static_cast<int32_t>(SendToWindow(window_handle, UCDM_REGISTEROBJECT, 0,
                                                        reinterpret_cast<intptr_t>(&HostState.RegistrationRecord)));
  // A refused registration leaves nothing, as every failed display; nor is
  // there anything to answer for when the host destroyed the form's window
  // meanwhile.
  if (answer == 0 || !TMainForm::IsLive(form)) return 0;
  undo.Succeeded();
  return answer;
}

// A call that removes the current animation, made during a load, first
// abandons that load: its display answers 0 and leaves nothing, and the
// call then acts as if that display had never been made.
void CancelLoadInProgress() {
  if (HostState.LoadingForm != nullptr) HostState.LoadingForm->CancelLoad();
}

// The current animation goes whether or not the host has attached it.
void ReleaseHostingForm() {
  if (TMainForm::IsLive(HostState.HostingForm)) HostState.HostingForm->Release();
  HostState.ShownNothing();
}

int32_t Notify(const TNotifyRecord* record, uint32_t code) {
  switch (static_cast<uint16_t>(code)) {
    case ObjAttach:
      // Nothing to attach when the form is gone (or there never was one).
      if (record == nullptr || !TMainForm::IsLive(HostState.HostingForm)) return 0;
      HostState.HostingForm->Panel().SetParentWindow(record->ObjectWindow);
      HostState.Shown(HostState.HostingForm);
      return 0;
    case ObjErase:
      CancelLoadInProgress();
      ReleaseHostingForm();
      if (record != nullptr) NotifyDone(*record);
      return 0;
    case ObjClose:
      CancelLoadInProgress();
      if (TMainForm::IsLive(HostState.HostingForm)) HostState.HostingForm->UnloadFile();
      ReleaseHostingForm();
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
    CancelLoadInProgress();
    ReleaseHostingForm();
  } catch (...) {
    HandleCurrentException();
  }
  return 0;
}

int32_t GIFSTAGE_STDCALL AnimatedGifExists() { return HostState.ObjectShown == 1 ? 1 : 0; }

int32_t GIFSTAGE_STDCALL ObjNotifications(const TNotifyRecord* record, uint32_t code) {
  try {
    return Notify(record, code);
  } catch (...) {
    HandleCurrentException();
    return 0;
  }
}

}  // extern "C"
