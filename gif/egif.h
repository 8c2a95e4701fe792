// The error raised on malformed GIF data. It carries one of four messages.
#pragma once

#include "base/exceptions.h"

class EGif : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr const char* kNotAGifFile = "Not a GIF File";
inline constexpr const char* kNoGlobalColorMap = "No global color map";
inline constexpr const char* kInvalidControlBlock = "Invalide Control Block";
inline constexpr const char* kFirstCodeNotClear = "FirstCode is not a ClearCode";
