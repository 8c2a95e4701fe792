// The notification callbacks of the browser family: GifNotifications1
// to GifNotifications<kGifCallbacks>, far more than the animations live at
// once. Each registration names one that the host may hold for no other
// object (gif_slots.h), so a notification reaches only the animation it was
// registered for. None is in the catalogue: the host calls them, not the
// author.
#pragma once

#include <cstdint>

#include "gif_callback_list.h"
#include "host/protocol.h"

using TNotifyCallback = int32_t(GIFSTAGE_STDCALL*)(const TNotifyRecord* record, uint32_t code);

constexpr int kGifCallbacks = GIFSTAGE_GIF_CALLBACKS;

// Callback k's exported name (k from 0: GifNotifications<k + 1>), a text
// that stays while the library is loaded.
const char* GifCallbackName(int k);

extern "C" {
// What callback k's export does with the host's notification.
int32_t GIFSTAGE_STDCALL GifNotify(int32_t k, const TNotifyRecord* record, uint32_t code);

// The callbacks as functions of their own, for the native build's hosts
// (gif_callback_functions.cpp): callback k is kGifCallbackFunctions[k]. The
// library exports thunks that call GifNotify instead (library/
// pinned_exports.cpp), and links none of these.
#define GIFSTAGE_DECLARE_GIF_CALLBACK(n) \
  int32_t GIFSTAGE_STDCALL GifNotifications##n(const TNotifyRecord* record, uint32_t code);
GIFSTAGE_FOR_EACH_GIF_CALLBACK(GIFSTAGE_DECLARE_GIF_CALLBACK)
#undef GIFSTAGE_DECLARE_GIF_CALLBACK
}
extern const TNotifyCallback kGifCallbackFunctions[kGifCallbacks];
