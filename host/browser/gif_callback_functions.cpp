// The callbacks as functions of their own, each a call of GifNotify with
// its number: what the native build's hosts call. Nothing in the library
// refers to them, so it links none.
#include "host/browser/gif_callbacks.h"

#define GIFSTAGE_DEFINE_GIF_CALLBACK(n)                                                     \
  int32_t GIFSTAGE_STDCALL GifNotifications##n(const TNotifyRecord* record, uint32_t code) { \
    return GifNotify(n - 1, record, code);                                                  \
  }
extern "C" {
GIFSTAGE_FOR_EACH_GIF_CALLBACK(GIFSTAGE_DEFINE_GIF_CALLBACK)
}

#define GIFSTAGE_GIF_CALLBACK_FUNCTION(n) &GifNotifications##n,
const TNotifyCallback kGifCallbackFunctions[kGifCallbacks] = {GIFSTAGE_FOR_EACH_GIF_CALLBACK(GIFSTAGE_GIF_CALLBACK_FUNCTION)};
