// Reading the input and preparing it (write_whole_*.cpp writes the output).
#include <algorithm>
#include <utility>
#include <vector>

#include "base/files.h"
#include "tools/gifprep/prep.h"
#include "tools/play/load_error.h"

namespace gifprep {

Prepared PrepareFile(const std::string& in, const std::string& out, const Options& options) {
  // A FIFO or a device would be read for ever, a directory not at all; and
  // the rename that writes out would put a file in place of a device.
  if (NameExists(in) && !FileExists(in)) throw PrepError(in + " is not a regular file");
  if (NameExists(out) && !FileExists(out)) throw PrepError("cannot write " + out + ": it is not a regular file");
  std::string error;
  reference::ReadFailure failure = reference::ReadFailure::Unreadable;
  std::optional<std::vector<uint8_t>> bytes = reference::ReadFileBytes(in, &error, &failure);
  // "Cannot open file NAME", and why: the name is the cause, not the GIF.
  if (!bytes && failure == reference::ReadFailure::Unopened) throw PrepError(CannotOpenText(in));
  const std::optional<reference::Animation> animation =
      bytes ? reference::ReadAnimation(bytes->data(), bytes->size(), &error) : std::nullopt;
  if (!animation) {
    if (const std::optional<std::string> words = NotAGifWords(in)) throw PrepError(in + " is no GIF file: " + *words);
    throw PrepError("cannot read " + in + ": " + error);
  }
  const size_t input_bytes = bytes->size();
  Prepared prepared;
  // A file the control shows right already is copied as it is: rewriting
  // it would only risk what it gets right (and its size).
  if (ShowsAsInABrowser(in, *animation, options)) {
    prepared.Gif = std::move(*bytes);
    prepared.Frames = static_cast<int>(animation->Frames.size());
    prepared.Unchanged = true;
    if (animation->Frames.size() > 1 && !animation->LoopCount) {
      reference::Compositor screens(*animation);
      const std::vector<reference::Rgba> first = screens.Show(0);
      prepared.Warnings = PassWarnings(*animation, screens.Show(animation->Frames.size() - 1) != first);
    } else {
      prepared.Warnings = PassWarnings(*animation, false);
    }
  } else {
    prepared = Prepare(*animation, options);
  }
  prepared.InputBytes = input_bytes;
  // Growth is said with its reason: the control needs every changed area
  // opaque, and a quantised one takes its new colours' noise along.
  constexpr size_t kGrowth = 3;
  if (!prepared.Unchanged && prepared.Gif.size() > kGrowth * std::max<size_t>(prepared.InputBytes, 1)) {
    const size_t times = prepared.Gif.size() / std::max<size_t>(prepared.InputBytes, 1);
    prepared.Warnings.push_back(
        "the output is " + std::to_string(times) + " times the input's size: " +
        (prepared.QuantisedFrames.empty()
             ? std::string("the control needs what changes in each frame written opaque, where the input lets "
                           "the frame below show through or is cleared by the browser")
             : std::string("frames need more colours than one colour table holds, and their changed areas are "
                           "written opaque with the colours they were reduced to")));
  }
  // Read whole before anything is written: in may be out itself, and the
  // rename replaces it in one step.
  WriteWhole(out, prepared.Gif);
  return prepared;
}

}  // namespace gifprep
