// How a browser reads a GIF's timing and disposal, once for the browser
// family (TBrowserGif, the compositor, gifinfo's frame report) and the
// reference view, its oracle. Nothing here knows a decoder or a window, so
// that either side includes it without the other.
#pragma once

#include <cstdint>

// What a frame asks of the screen after it has shown. None and Keep draw
// the next frame over this one alike; they stay apart as the file names
// them.
enum class TBrowserDisposal : uint8_t { None, Keep, Background, Previous };

// The disposal method as written (the graphic control's flags, bits 2-4,
// 0 to 7) as a browser reads it: 4 is a common misreading of "restore to
// previous" (the bit above it) and is taken as that; 5 to 7 mean nothing
// and keep.
constexpr TBrowserDisposal BrowserDisposalOf(int method) {
  return method == 4 ? TBrowserDisposal::Previous
         : method >= 0 && method <= 3 ? static_cast<TBrowserDisposal>(method)
                                      : TBrowserDisposal::Keep;
}

// How long a browser shows a frame of this delay (hundredths), in ms:
// delays of 0 and 1 are raised to 100 ms, as such files were made for
// viewers that could not go faster.
constexpr int BrowserDelayMs(int delay_cs) { return delay_cs <= 1 ? 100 : delay_cs * 10; }

// The passes a browser plays for a looping block's count (-1: the file has
// none): 0 for forever, one pass without a looping block, otherwise the
// count of passes after the first, and the first.
constexpr int BrowserPasses(int loop_count) { return loop_count < 0 ? 1 : loop_count == 0 ? 0 : loop_count + 1; }
