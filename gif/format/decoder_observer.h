// What whoever shows a GIF is told while the decoder reads it. The decoder
// calls no window function itself: the classic control sizes itself when
// the screen is known and repaints at each interlace pass's end; the
// browser family's only runs the thread's messages there.
#pragma once

#include "gif/format/block_records.h"

class TGifImage;

namespace gifformat {

class DecoderObserver {
 public:
  // The logical screen descriptor is read, before its colour table (whose
  // absence may still fail the load).
  virtual void ScreenRead(const TScreenInfo& screen) = 0;
  // An interlace pass of frame is done (every pass in turn, the empty ones
  // too), and what it holds can be shown.
  virtual void PassDone(const TGifImage& frame, int pass) = 0;

 protected:
  ~DecoderObserver() = default;
};

}  // namespace gifformat
