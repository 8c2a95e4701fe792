// Reading the input and preparing it (write_whole_*.cpp writes the output).
#include <sys/stat.h>

#include "tools/gifprep/prep.h"

namespace gifprep {

Prepared PrepareFile(const std::string& in, const std::string& out, const Options& options) {
  // A FIFO or a device would be read for ever, a directory not at all; and
  // the rename that writes out would put a file in place of a device.
  struct stat st {};
  if (stat(in.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw PrepError(in + " is not a regular file");
  struct stat out_st {};
  if (stat(out.c_str(), &out_st) == 0 && !S_ISREG(out_st.st_mode)) throw PrepError("cannot write " + out + ": it is not a regular file");
  std::string error;
  const std::optional<reference::Animation> animation = reference::ReadAnimation(in, &error);
  if (!animation) throw PrepError("cannot read " + in + ": " + error);
  Prepared prepared = Prepare(*animation, options);
  prepared.InputBytes = static_cast<size_t>(st.st_size);
  // Read whole before anything is written: in may be out itself, and the
  // rename replaces it in one step.
  WriteWhole(out, prepared.Gif);
  return prepared;
}

}  // namespace gifprep
