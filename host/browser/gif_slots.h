// The browser family's animations: up to kGifSlots at once, each its
// own display object with the host. Each registration names a callback
// export (gif_callbacks.h) that the host may hold for no other object: one
// is given again only once the host has closed the object it last named,
// or refused its registration. The host may erase an object and close it
// later, re-attach it, or send either long after the piece erased the
// animation or its window went; none of that reaches a later animation.
// When every callback is still held, ShowGif refuses rather than give one
// twice. The piece knows an animation by its id, never reused while the
// library is loaded: an erased id stays unknown.
#pragma once

#include <cstdint>
#include <string>

#include "host/browser/gif_callbacks.h"
#include "host/protocol.h"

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
  // The host's notification through callback k (GifNotify): it
  // acts on the animation that callback was last registered for, if that
  // one is still shown, and on no other.
  int32_t Notify(int callback, const TNotifyRecord* record, uint32_t code);
  // Every animation goes, as when the library is unloaded; then the table
  // is as when the library loads.
  void DestroyAll();

  // The callback a slot's registration record names, -1 when the record
  // is none of theirs (for a host that cannot follow the record's 32-bit
  // pointers).
  int CallbackOfRecord(const TRegistrationRecord* record) const;
  // The library's path, as the registration records name it.
  const std::string& ModulePath() const { return module_path_; }

 private:
  struct TSlot {
    TBrowserForm* Form = nullptr;  // owned; null while the slot is empty
    int32_t Id = 0;
    bool Attached = false;
    int Callback = -1;  // the callback its registration names
    TRegistrationRecord Record = {};
  };
  struct TCallback {
    int32_t Id = 0;  // the animation it was last registered for
    // From its registration until the host closes that object or refuses
    // the registration: the host's erase of the object, the piece's, or its
    // window gone, leave the host holding it.
    bool HostHolds = false;
  };
  // The slot the next animation takes, -1 when all are in use.
  int FreeSlot() const;
  // The callback the next registration names, -1 when the host holds all.
  int FreeCallback() const;
  TSlot* SlotOf(int32_t id);
  const TSlot* SlotOf(int32_t id) const;
  TSlot* SlotOf(const TBrowserForm* form);
  // The slot's animation goes at once, windows, timer and frames.
  void Empty(TSlot& slot);
  // Its window went: an animation goes at once; a load is abandoned.
  void WindowGone(TBrowserForm* form);
  int32_t Register(TSlot& slot, uint32_t window_handle);

  TSlot slots_[kGifSlots];
  TCallback callbacks_[kGifCallbacks];
  // The form whose load runs, while a ShowGif runs it (TLoadingMark): its
  // window gone meanwhile abandons that load.
  TBrowserForm* loading_ = nullptr;
  int32_t last_id_ = 0;
  std::string module_path_;
};

// One table for the library. Its forms are destroyed by DestroyAll alone:
// never at process exit, when the windows go with the process.
extern TGifSlots GifSlots;
