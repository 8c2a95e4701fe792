// The four functions the library exports, with the standard 32-bit Windows
// call convention. None lets an exception out.
#pragma once

#include <cstdint>

#include "host/host_state.h"

#if defined(_WIN32)
#define GIFSTAGE_STDCALL __stdcall
#else
#define GIFSTAGE_STDCALL
#endif

extern "C" {
int32_t GIFSTAGE_STDCALL DisplayAnimatedGif(uint32_t window_handle, const char* file_name, int32_t left,
                                            int32_t top, uint32_t color);
int32_t GIFSTAGE_STDCALL EraseAnimatedGif();
int32_t GIFSTAGE_STDCALL AnimatedGifExists();
int32_t GIFSTAGE_STDCALL ObjNotifications(const TNotifyRecord* record, uint32_t code);
}
