/*
 * Runs gifprep::PrepareFile on one dropped file without a console: the question, the result with
 * its warnings, and errors all go through dialogs.
 */
#include "tools/gifprep/dropped_prep.h"

#include "tools/common/dropped_file.h"
#include "tools/gifprep/prep.h"

int PrepareDroppedFile(const std::string& in) {
  const std::string out = Beside(in, "-prepared.gif");
  if (Exists(out) && !AskYesNo("gifprep", out + " already exists.\n\nReplace it?")) return 1;
  try {
    // Empty options leave PageRgb unset, so a GIF whose page cannot stay transparent throws here
    // and ends in the handler below.
    const gifprep::Prepared p = gifprep::PrepareFile(in, out, {});
    std::string text = "Wrote " + out + ": " + std::to_string(p.Frames) + (p.Frames == 1 ? " frame, " : " frames, ") +
                       std::to_string(p.Gif.size()) + " bytes (" + in + ": " + std::to_string(p.InputBytes) +
                       " bytes).";
    for (const std::string& w : p.Warnings) text += "\n\nWarning: " + w + ".";
    ShowMessage("gifprep", text, false);
    return 0;
  } catch (const std::exception& e) {
    ShowMessage("gifprep", "Nothing written.\n\n" + std::string(e.what()), true);
    return 1;
  }
}
