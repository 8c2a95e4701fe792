// The browser family's functions: any number of animations at once,
// each known by the id ShowGif answers. Each is safe with any argument: an
// unknown or erased id answers 0 and changes nothing. None lets an
// exception out.
#pragma once

#include <cstdint>

#include "host/protocol.h"

extern "C" {
int32_t GIFSTAGE_STDCALL ShowGif(uint32_t window_handle, const char* file_name, int32_t left, int32_t top,
                                 uint32_t color);
int32_t GIFSTAGE_STDCALL EraseGif(int32_t id);
int32_t GIFSTAGE_STDCALL GifExists(int32_t id);
int32_t GIFSTAGE_STDCALL PauseGif(int32_t id);
int32_t GIFSTAGE_STDCALL ResumeGif(int32_t id);
int32_t GIFSTAGE_STDCALL ShowGifFrame(int32_t id, int32_t frame);
int32_t GIFSTAGE_STDCALL GifFrame(int32_t id);
int32_t GIFSTAGE_STDCALL GifFrameCount(int32_t id);
int32_t GIFSTAGE_STDCALL MoveGif(int32_t id, int32_t left, int32_t top);
}
