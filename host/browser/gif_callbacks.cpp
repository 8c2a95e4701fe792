#include "host/browser/gif_callbacks.h"

#include <cstdio>

#include "host/browser/gif_slots.h"
#include "platform/application.h"

const char* GifCallbackName(int k) {
  // Written when first asked for: the names cost no bytes of the library.
  static char names[kGifCallbacks][24];
  if (k < 0 || k >= kGifCallbacks) return nullptr;
  if (names[k][0] == 0) std::snprintf(names[k], sizeof names[k], "GifNotifications%d", k + 1);
  return names[k];
}

int32_t GIFSTAGE_STDCALL GifNotify(int32_t k, const TNotifyRecord* record, uint32_t code) {
  try {
    return GifSlots.Notify(k, record, code);
  } catch (...) {
    HandleCurrentException();
    return 0;
  }
}
