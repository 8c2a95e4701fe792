#include "host/browser/gif_slots.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "host/browser/browser_form.h"
#include "host/browser/gif_callbacks.h"

TGifSlots GifSlots;

int32_t TGifSlots::Show(uint32_t window_handle, const char* file_name, int32_t left, int32_t top, uint32_t color) {
  RefuseWhileLoading();
  const int index = FreeSlot();
  if (index < 0) throw Exception("No more than 64 animated Gifs can be shown at once");
  const int callback = FreeCallback();
  if (callback < 0) throw Exception("No more animated Gifs can be shown until the host closes those it still holds");
  if (module_path_.empty()) module_path_ = ModuleFileName();
  // Until it takes its slot the form is this call's alone: no call or
  // notification reaches it, and a failure destroys it at once.
  auto form = std::make_unique<TBrowserForm>(window_handle, [this](TBrowserForm* gone) { WindowGone(gone); });
  const std::string name = file_name != nullptr ? file_name : "";
  if (!FileExists(name)) return 0;
  form->SetBackground(color);
  {
    TLoadingMark<TBrowserForm> loading(loading_, *form);
    form->Load(name);
  }
  if (form->LoadCancelled()) return 0;
  form->MoveTo(left, top);

  TSlot& slot = slots_[index];
  slot.Form = form.release();
  slot.Id = ++last_id_;
  slot.Attached = false;
  slot.Callback = callback;
  return Register(slot, window_handle);
}

int32_t TGifSlots::Register(TSlot& slot, uint32_t window_handle) {
  const int32_t id = slot.Id;
  TCallback& named = callbacks_[slot.Callback];
  // Held from before the host sees the record: the host may call it, or
  // show another animation, while it handles the registration.
  named = TCallback{id, true};
  FillRegistration(slot.Record, module_path_, GifCallbackName(slot.Callback), slot.Form->Bounds());
  const intptr_t answer =
      SendToWindow(window_handle, UCDM_REGISTEROBJECT, 0, reinterpret_cast<intptr_t>(&slot.Record));
  TSlot* still = SlotOf(id);
  if (answer == 0) {
    // Refused: the host holds no object, and nothing is left.
    if (named.Id == id) named.HostHolds = false;
    if (still != nullptr) Empty(*still);
    return 0;
  }
  // Erased or closed by the host meanwhile, or its window destroyed: there
  // is nothing to answer for.
  return still != nullptr ? id : 0;
}

TBrowserForm* TGifSlots::Find(int32_t id) {
  TSlot* slot = SlotOf(id);
  return slot != nullptr ? slot->Form : nullptr;
}

bool TGifSlots::Attached(int32_t id) const {
  const TSlot* slot = SlotOf(id);
  return slot != nullptr && slot->Attached;
}

bool TGifSlots::Erase(int32_t id) {
  TSlot* slot = SlotOf(id);
  if (slot == nullptr) return false;
  Empty(*slot);
  return true;
}

int32_t TGifSlots::Notify(int callback, const TNotifyRecord* record, uint32_t code) {
  if (callback < 0 || callback >= kGifCallbacks) return 0;
  TCallback& named = callbacks_[callback];
  // Ids are never given twice: a later animation never answers to this one.
  TSlot* slot = named.HostHolds ? SlotOf(named.Id) : nullptr;
  switch (static_cast<uint16_t>(code)) {
    case ObjAttach:
      if (record == nullptr || slot == nullptr) return 0;
      slot->Form->AttachTo(record->ObjectWindow);
      slot->Attached = true;
      return 0;
    case ObjErase:
    case ObjClose:
      // The animation goes at once, frames and all. Only a close lets go
      // of the object: after an erase the host may still close or
      // re-attach it.
      if (slot != nullptr) Empty(*slot);
      if (static_cast<uint16_t>(code) == ObjClose) named.HostHolds = false;
      if (record != nullptr) NotifyDone(*record);
      return 0;
    default:  // ObjQuery and codes without a meaning
      return 0;
  }
}

void TGifSlots::DestroyAll() {
  for (TSlot& slot : slots_)
    if (slot.Form != nullptr) Empty(slot);
  for (TSlot& slot : slots_) slot = TSlot{};
  for (TCallback& callback : callbacks_) callback = TCallback{};
  last_id_ = 0;
  module_path_.clear();
}

int TGifSlots::CallbackOfRecord(const TRegistrationRecord* record) const {
  for (const TSlot& slot : slots_)
    if (&slot.Record == record) return slot.Callback;
  return -1;
}

int TGifSlots::FreeSlot() const {
  for (int i = 0; i < kGifSlots; ++i)
    if (slots_[i].Form == nullptr) return i;
  return -1;
}

int TGifSlots::FreeCallback() const {
  for (int i = 0; i < kGifCallbacks; ++i)
    if (!callbacks_[i].HostHolds) return i;
  return -1;
}

TGifSlots::TSlot* TGifSlots::SlotOf(int32_t id) {
  return const_cast<TSlot*>(static_cast<const TGifSlots*>(this)->SlotOf(id));
}

const TGifSlots::TSlot* TGifSlots::SlotOf(int32_t id) const {
  if (id <= 0) return nullptr;
  for (const TSlot& slot : slots_)
    if (slot.Form != nullptr && slot.Id == id) return &slot;
  return nullptr;
}

TGifSlots::TSlot* TGifSlots::SlotOf(const TBrowserForm* form) {
  for (TSlot& slot : slots_)
    if (slot.Form == form) return &slot;
  return nullptr;
}

void TGifSlots::Empty(TSlot& slot) {
  TBrowserForm* form = slot.Form;
  slot.Form = nullptr;
  slot.Attached = false;
  delete form;
}

void TGifSlots::WindowGone(TBrowserForm* form) {
  // A form still loading is destroyed by its ShowGif once the load returns.
  if (loading_ == form) {
    form->CancelLoad();
  } else if (TSlot* slot = SlotOf(form)) {
    Empty(*slot);
  } else {
    form->CancelLoad();  // loaded, not yet in its slot: its ShowGif fails
  }
}
