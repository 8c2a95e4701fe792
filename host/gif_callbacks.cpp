/*
 * Exported callbacks hand the host's record and code to GifSlots with their own slot index, and a
 * table pairs each export's name with its function.
 */
#include "host/gif_callbacks.h"

#include "host/gif_slots.h"
#include "platform/application.h"

namespace {

// One body for every callback: each is a call with its own number.
[[gnu::noinline]] int32_t NotifyThrough(int callback, const TNotifyRecord* record, uint32_t code) {
  try {
    return GifSlots.Notify(callback, record, code);
  } catch (...) {
    // An exception must not unwind into the host's frames, so it ends here and the host gets 0, as
    // from Notify.
    HandleCurrentException();
    return 0;
  }
}

}  // namespace

// Names count from 1, slots from 0: GifNotifications1 reaches slot 0 and GifNotifications64 slot
// 63; Notify ignores higher indexes.
#define GIFSTAGE_DEFINE_GIF_CALLBACK(n)                                                               \
  extern "C" int32_t GIFSTAGE_STDCALL GifNotifications##n(const TNotifyRecord* record, uint32_t code) { \
    return NotifyThrough(n - 1, record, code);                                                        \
  }
GIFSTAGE_FOR_EACH_GIF_CALLBACK(GIFSTAGE_DEFINE_GIF_CALLBACK)

#define GIFSTAGE_GIF_CALLBACK_ENTRY(n) {"GifNotifications" #n, &GifNotifications##n},
const TGifCallback kGifCallbackTable[kGifCallbacks] = {GIFSTAGE_FOR_EACH_GIF_CALLBACK(GIFSTAGE_GIF_CALLBACK_ENTRY)};
