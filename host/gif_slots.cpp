#include "host/gif_slots.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "host/browser_form.h"
#include "host/color_codes.h"
#include "host/gif_callbacks.h"

TGifSlots GifSlots;

namespace {

// The colour code for none: where the animation is transparent its window
// is not there, and the host's window shows through, whatever it draws.
constexpr uint32_t kTransparent = 0;

}  // namespace

int32_t TGifSlots::Show(uint32_t window_handle, const char* file_name, int32_t left, int32_t top, uint32_t color) {
  if (HostState.LoadRunning()) throw Exception("Another animated Gif is still loading");
  const int index = FreeSlot();
  if (index < 0) throw Exception("No more than 64 animated Gifs can be shown at once");
  if (module_path_.empty()) module_path_ = ModuleFileName();
  // Until it takes its slot the form is this call's alone: no call or
  // notification reaches it, and a failure destroys it at once.
  auto form = std::make_unique<TBrowserForm>(window_handle, [this](TBrowserForm* gone) { WindowGone(gone); });
  const std::string name = file_name != nullptr ? file_name : "";
  if (!FileExists(name)) return 0;
  if (const auto value = ColorOfCode(color)) form->Gif().SetColor(*value);
  if (color == kTransparent) form->Gif().SetTransparent();
  {
    // One load at a time, of either family.
    TLoadingMark<TBrowserForm> loading(HostState.LoadingBrowserForm, *form);
    form->Load(name);
  }
  if (form->LoadCancelled()) return 0;
  form->MoveTo(left, top);

  TSlot& slot = slots_[index];
  slot.Form = form.release();
  slot.Id = ++last_id_;
  slot.Attached = false;
  slot.HostHolds = true;
  return Register(slot, window_handle);
}

int32_t TGifSlots::Register(TSlot& slot, uint32_t window_handle) {
  const int32_t id = slot.Id;
  FillRegistration(slot.Record, module_path_, kGifCallbacks[&slot - slots_].Name, slot.Form->Bounds());
  const intptr_t answer =
      SendToWindow(window_handle, UCDM_REGISTEROBJECT, 0, reinterpret_cast<intptr_t>(&slot.Record));
  // Erased or closed by the host meanwhile, or its window destroyed: there
  // is nothing to answer for.
  if (slot.Form == nullptr || slot.Id != id) return 0;
  if (answer == 0) {
    // Refused: the host holds no object, and nothing is left.
    Empty(slot);
    slot.HostHolds = false;
    return 0;
  }
  return id;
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

int32_t TGifSlots::Notify(int index, const TNotifyRecord* record, uint32_t code) {
  if (index < 0 || index >= kGifSlots) return 0;
  TSlot& slot = slots_[index];
  switch (static_cast<uint16_t>(code)) {
    case ObjAttach:
      if (record == nullptr || slot.Form == nullptr) return 0;
      slot.Form->AttachTo(record->ObjectWindow);
      slot.Attached = true;
      return 0;
    case ObjErase:
    case ObjClose:
      // The animation goes at once, frames and all; the host lets go of
      // the object, so the slot is free again.
      if (slot.Form != nullptr) Empty(slot);
      slot.HostHolds = false;
      if (record != nullptr)
        SendToWindow(record->ObjectWindow, UCDM_NOTIFYDONE, 0, static_cast<intptr_t>(record->ReplyParam));
      return 0;
    default:  // ObjQuery and codes without a meaning
      return 0;
  }
}

void TGifSlots::DestroyAll() {
  for (TSlot& slot : slots_)
    if (slot.Form != nullptr) Empty(slot);
  for (TSlot& slot : slots_) slot = TSlot{};
  last_id_ = 0;
  emptied_ = 0;
  module_path_.clear();
}

int TGifSlots::SlotOfRecord(const TRegistrationRecord* record) const {
  for (int i = 0; i < kGifSlots; ++i)
    if (&slots_[i].Record == record) return i;
  return -1;
}

int TGifSlots::FreeSlot() const {
  int oldest = -1;
  for (int i = 0; i < kGifSlots; ++i) {
    const TSlot& slot = slots_[i];
    if (slot.Form != nullptr) continue;
    if (!slot.HostHolds) return i;
    if (oldest < 0 || slot.EmptiedAt < slots_[oldest].EmptiedAt) oldest = i;
  }
  return oldest;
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
  slot.EmptiedAt = ++emptied_;
  delete form;
}

void TGifSlots::WindowGone(TBrowserForm* form) {
  // A form still loading is destroyed by its ShowGif once the load returns.
  if (HostState.LoadingBrowserForm == form) {
    form->CancelLoad();
  } else if (TSlot* slot = SlotOf(form)) {
    Empty(*slot);
  } else {
    form->CancelLoad();  // loaded, not yet in its slot: its ShowGif fails
  }
}
