// Plays a GIF in the control as `gifinfo --render` does (in-memory backend,
// one pass) and compares every step with the reference view of a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/colors.h"
#include "reference/reference_view.h"
#include "tools/gifwriter/gif_writer.h"

namespace gifpreptest {

struct Comparison {
  std::optional<std::string> Error;  // the control's, when it refused the file
  int Steps = 0;
  std::vector<long> Differing;       // a step's pixels unlike the browser's
  std::vector<double> MeanError;     // a step's mean difference per channel
  std::vector<std::string> Problems;  // steps, frames and timing unlike the browser's
  bool Alike() const;
  std::string Describe() const;
};

// The control, with its colour, plays gif for one pass. Step k must show
// frame k of the browser's view of `browser` over the control's colour, for
// that frame's time; after the last frame the control shows frame 0 again
// (a looping file starts over; a once-only one rests there, as the control
// does whatever the file).
Comparison CompareWithBrowser(const gifwriter::Bytes& gif, const reference::Animation& browser, TColor color);

// Frame 0: 256 colours on a 32 x 16 screen, each in both halves. Frame 1
// turns two opposite corners to new colours: its changed area is the whole
// screen, of 258 colours, more than one table holds.
gifwriter::GifBuilder MoreColoursThanATable();

// The colour a control colour is on the in-memory backend, as 0xRRGGBB.
uint32_t PageRgb(TColor color);

}  // namespace gifpreptest
