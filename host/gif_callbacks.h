// The notification callbacks of the browser-rule family: one export per
// slot, GifNotifications1 to GifNotifications64, each named in its slot's
// registration record and reaching that slot alone. None is in the
// catalogue: the host calls them, not the author.
#pragma once

#include <cstdint>

#include "host/exports.h"
#include "host/gif_slots.h"

using TNotifyCallback = int32_t(GIFSTAGE_STDCALL*)(const TNotifyRecord* record, uint32_t code);

struct TGifCallback {
  const char* Name;  // the exported name
  TNotifyCallback Function;
};

// Slot k's callback is kGifCallbacks[k].
extern const TGifCallback kGifCallbacks[kGifSlots];
