// The classic family's exports: DisplayAnimatedGif and its two companions,
// and ObjNotifications, the callback every one of its registrations names.
// None lets an exception out.
#pragma once

#include <cstdint>

#include "host/protocol.h"

extern "C" {
int32_t GIFSTAGE_STDCALL DisplayAnimatedGif(uint32_t window_handle, const char* file_name, int32_t left,
                                            int32_t top, uint32_t color);
int32_t GIFSTAGE_STDCALL EraseAnimatedGif();
int32_t GIFSTAGE_STDCALL AnimatedGifExists();
int32_t GIFSTAGE_STDCALL ObjNotifications(const TNotifyRecord* record, uint32_t code);
}
