// The browser-rule family's animations: up to kGifSlots at once, each its
// own display object with the host. Slot k registers with its own callback
// export (gif_callbacks.h), so a notification reaches only the animation
// that slot holds. The piece knows an animation by its id, never reused
// while the library is loaded: an erased id stays unknown.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_state.h"

class TBrowserForm;

constexpr int kGifSlots = 64;

class TGifSlots {
 public:
  // ShowGif: an id >= 1, or 0 when nothing is shown (and nothing is left).
  int32_t Show(uint32_t window_handle, const char* file_name, int32_t left, int32_t top, uint32_t color);
  // The animation shown under id, attached or not; null for an unknown id.
  TBrowserForm* Find(int32_t id);
  // Whether the host has attached that animation.
  bool Attached(int32_t id) const;
  bool Erase(int32_t id);
  // The host's notification through slot's callback.
  int32_t Notify(int slot, const TNotifyRecord* record, uint32_t code);
  // Every animation goes, as when the library is unloaded; then the table
  // is as when the library loads.
  void DestroyAll();

  // The slot whose registration record this is, -1 for none (for a host
  // that cannot follow the record's 32-bit pointers).
  int SlotOfRecord(const TRegistrationRecord* record) const;
  // The library's path, as the registration records name it.
  const std::string& ModulePath() const { return module_path_; }

 private:
  struct TSlot {
    TBrowserForm* Form = nullptr;  // owned; null while the slot is empty
    int32_t Id = 0;
    bool Attached = false;
    // The host may still hold the object this slot last registered: the
    // piece erased the animation, or its window went, and the host has not
    // erased or closed the object since. Such a slot is taken again only
    // when no other is free, the longest emptied first.
    bool HostHolds = false;
    uint32_t EmptiedAt = 0;
    TRegistrationRecord Record = {};
  };
  // The slot the next animation takes, -1 when all are in use.
  int FreeSlot() const;
  TSlot* SlotOf(int32_t id);
  const TSlot* SlotOf(int32_t id) const;
  TSlot* SlotOf(const TBrowserForm* form);
  // The slot's animation goes at once, windows, timer and frames.
  void Empty(TSlot& slot);
  // Its window went: an animation goes at once; a load is abandoned.
  void WindowGone(TBrowserForm* form);
  int32_t Register(TSlot& slot, uint32_t window_handle);

  TSlot slots_[kGifSlots];
  int32_t last_id_ = 0;
  uint32_t emptied_ = 0;
  std::string module_path_;
};

// One table for the library. Its forms are destroyed by DestroyAll alone:
// never at process exit, when the windows go with the process.
extern TGifSlots GifSlots;
