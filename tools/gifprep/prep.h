// gifprep: rewrites a GIF so that the control shows it as a browser does.
//
// The control applies no disposal, keys out the colour of a frame's
// bottom-left pixel, stops on a zero delay and refuses data without a
// leading Clear code or a global colour table. So each frame is written as
// the browser's composite screen, opaque, cropped to what changed since the
// frame before (the control keeps what lies outside a frame), with delays
// and tables the control takes as a browser does.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "reference/reference_view.h"
#include "tools/gifwriter/gif_writer.h"

namespace gifprep {

struct Options {
  // The page colour (0xRRGGBB) the author shows the file over. Without it
  // the page stays transparent through the control's key rule, so that the
  // file shows right over whatever colour the piece gives the control.
  std::optional<uint32_t> PageRgb;
};

// Why a file cannot be prepared, in words for the author.
class PrepError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Frames show the page where no page pixel can lie at their bottom-left,
// the one colour the control keys out: without a page colour the file
// cannot be written. The message says why; how to give the colour is the
// caller's to say (a flag on the command line, a choice for a dropped file).
class PageColourNeeded : public PrepError {
 public:
  PageColourNeeded(std::vector<int> frames, const std::string& message)
      : PrepError(message), Frames(std::move(frames)) {}
  std::vector<int> Frames;
};
// How the command line gives it.
inline constexpr const char* kPageColourOnTheCommandLine =
    "Give the page colour with --color CODE (1 to 16, as in the piece).";

struct Prepared {
  gifwriter::Bytes Gif;
  int Frames = 0;
  // The size of the input file as it was read (PrepareFile).
  size_t InputBytes = 0;
  // What the control will still show otherwise than a browser.
  std::vector<std::string> Warnings;
  // Frames whose changed area held more colours than one table and were
  // quantised: these cannot show pixel for pixel as in a browser.
  std::vector<int> QuantisedFrames;
  // The control showed the input as a browser does already: Gif holds the
  // input's own bytes (PrepareFile).
  bool Unchanged = false;
};

// What no file can make the control do about its passes: a loop count
// other than once or forever; resting on frame 0 after one pass, where a
// browser rests on the last frame (last_unlike_first: they differ).
std::vector<std::string> PassWarnings(const reference::Animation& animation, bool last_unlike_first);

// Throws PrepError when the animation cannot be written for the control.
Prepared Prepare(const reference::Animation& animation, const Options& options);

// Whether the control shows the file (read as animation) as a browser does
// already, over the page colour, or without one over any: every step of a
// pass, each frame for as long.
bool ShowsAsInABrowser(const std::string& file, const reference::Animation& animation, const Options& options);

// Reads in through the reference view, prepares it and writes out whole. A
// file that shows as in a browser already is written as it is (Unchanged).
// Both must be regular files (out may not exist yet); out may be in itself,
// by the same path or another, and then replaces it whole.
Prepared PrepareFile(const std::string& in, const std::string& out, const Options& options);

// Writes bytes to a temporary file beside path and renames it into place,
// so that path is never left half-written; throws PrepError.
void WriteWhole(const std::string& path, const gifwriter::Bytes& bytes);

}  // namespace gifprep
