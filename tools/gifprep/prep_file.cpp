// Reading the input and preparing it (write_whole_*.cpp writes the output).
#include "base/files.h"
#include "tools/gifprep/prep.h"

namespace gifprep {

Prepared PrepareFile(const std::string& in, const std::string& out, const Options& options) {
  // A FIFO or a device would be read for ever, a directory not at all; and
  // the rename that writes out would put a file in place of a device.
  if (NameExists(in) && !FileExists(in)) throw PrepError(in + " is not a regular file");
  if (NameExists(out) && !FileExists(out)) throw PrepError("cannot write " + out + ": it is not a regular file");
  std::string error;
  reference::ReadFailure failure = reference::ReadFailure::Unreadable;
  const std::optional<std::vector<uint8_t>> bytes = reference::ReadFileBytes(in, &error, &failure);
  // "Cannot open file NAME": the name is the cause, not the GIF.
  if (!bytes && failure == reference::ReadFailure::Unopened) throw PrepError(error);
  const std::optional<reference::Animation> animation =
      bytes ? reference::ReadAnimation(bytes->data(), bytes->size(), &error) : std::nullopt;
  if (!animation) throw PrepError("cannot read " + in + ": " + error);
  Prepared prepared = Prepare(*animation, options);
  prepared.InputBytes = bytes->size();
  // Read whole before anything is written: in may be out itself, and the
  // rename replaces it in one step.
  WriteWhole(out, prepared.Gif);
  return prepared;
}

}  // namespace gifprep
