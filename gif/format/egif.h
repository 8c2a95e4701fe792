// The error raised on malformed GIF data, by kind. Each kind has the
// system's own message; whoever decides what to do with an error decides
// by its kind (EGif::GifKind), not by the text.
#pragma once

#include "base/exceptions.h"

enum class GifError {
  NotAGifFile,          // the data do not start with "GIF" (or a version the reading takes)
  NoGlobalColorMap,     // the logical screen has no global colour table
  InvalidControlBlock,  // a graphic control extension's block size is not 4
  FirstCodeNotClear,    // an image's first code is not the Clear code
};

constexpr const char* MessageOf(GifError kind) {
  switch (kind) {
    case GifError::NotAGifFile: return "Not a GIF File";
    case GifError::NoGlobalColorMap: return "No global color map";
    case GifError::InvalidControlBlock: return "Invalide Control Block";
    case GifError::FirstCodeNotClear: return "FirstCode is not a ClearCode";
  }
  return "";
}

class EGif : public Exception {
 public:
  explicit EGif(GifError kind) : Exception(ErrorKind::Gif, MessageOf(kind)), kind_(kind) {}
  GifError GifKind() const noexcept { return kind_; }

 private:
  GifError kind_;
};

// The messages as text, for those that show or compare them.
inline constexpr const char* kNotAGifFile = MessageOf(GifError::NotAGifFile);
inline constexpr const char* kNoGlobalColorMap = MessageOf(GifError::NoGlobalColorMap);
inline constexpr const char* kInvalidControlBlock = MessageOf(GifError::InvalidControlBlock);
inline constexpr const char* kFirstCodeNotClear = MessageOf(GifError::FirstCodeNotClear);
