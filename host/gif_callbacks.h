// The notification callbacks of the browser-rule family: GifNotifications1
// to GifNotifications<kGifCallbacks>, far more than the animations live at
// once. Each registration names one that the host may hold for no other
// object (gif_slots.h), so a notification reaches only the animation it was
// registered for. None is in the catalogue: the host calls them, not the
// author.
#pragma once

#include <cstdint>

#include "gif_callback_list.h"
#include "host/exports.h"

using TNotifyCallback = int32_t(GIFSTAGE_STDCALL*)(const TNotifyRecord* record, uint32_t code);

struct TGifCallback {
  const char* Name;  // the exported name
  TNotifyCallback Function;
};

constexpr int kGifCallbacks = GIFSTAGE_GIF_CALLBACKS;

// Callback k's name and function (k from 0: GifNotifications<k + 1>).
extern const TGifCallback kGifCallbackTable[kGifCallbacks];

#define GIFSTAGE_DECLARE_GIF_CALLBACK(n) \
  extern "C" int32_t GIFSTAGE_STDCALL GifNotifications##n(const TNotifyRecord* record, uint32_t code);
GIFSTAGE_FOR_EACH_GIF_CALLBACK(GIFSTAGE_DECLARE_GIF_CALLBACK)
#undef GIFSTAGE_DECLARE_GIF_CALLBACK
