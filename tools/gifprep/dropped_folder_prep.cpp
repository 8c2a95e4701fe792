/*
 * Turns one batch run over a folder into message box text. PrepareMany does the work; its status
 * decides failed, and its lines for unprepared files and its summary are joined with separators
 * that depend on whether the folder was dropped alone. PrepareDrop shows the returned text.
 */
#include <algorithm>

#include "tools/common/batch.h"
#include "tools/gifprep/dropped_prep.h"
#include "tools/gifprep/prep_batch.h"

std::string PrepareDroppedFolder(const std::string& folder, const std::string& out, const std::string& between,
                                 bool& failed) {
  // The separator doubles as the flag for a lone drop, so it must stay the exact string
  // PrepareDrop passes.
  const bool alone = between == "\n\n";
  const std::string nothing = alone ? "Nothing written" : "Nothing written for " + folder;
  // Set first, so the early return and the exception path both report failure.
  failed = true;
  try {
    const gifprep::BatchResult r = gifprep::PrepareMany(
        {folder}, {std::nullopt, out, DefaultJobs(),
                   "To choose the page colour for it, drop the file on gifprep.exe by itself."});
    if (r.Status == 2) return nothing + ": " + out + " cannot take the prepared files.";
    failed = r.Status != 0;
    std::string text = "Prepared " + folder + " into " + out + ":";
    // The summary's "why, above": the box shows no other lines. A few, and
    // how many more.
    constexpr size_t kMostLines = 10;
    for (size_t i = 0; i < r.NotPreparedLines.size() && i < kMostLines; ++i)
      text += (i == 0 ? between : alone ? "\n" : between) + r.NotPreparedLines[i];
    if (r.NotPreparedLines.size() > kMostLines)
      text += (alone ? "\n" : between) + std::string("and ") + std::to_string(r.NotPreparedLines.size() - kMostLines) +
              " more not prepared";
    std::string summary = r.Summary;
    while (!summary.empty() && summary.back() == '\n') summary.pop_back();
    // With "a\nb", start goes 0, 2, 4 and the loop ends past size 3; an empty summary still adds
    // one empty line.
    for (size_t start = 0, first = 1; start <= summary.size(); first = 0) {
      const size_t end = std::min(summary.find('\n', start), summary.size());
      text += (first ? between : alone ? "\n" : between) + summary.substr(start, end - start);
      start = end + 1;
    }
    return text;
  } catch (const std::exception& e) {
    return nothing + (alone ? ".\n\n" : ": ") + e.what();
  }
}
