// gifinfo --check's report for the author: the verdict, each difference
// with its fix, and the notes; with --verbose, the causes' keys and the
// file's own terms.
#include <algorithm>
#include <sstream>

#include "tools/gifinfo/check.h"
#include "tools/gifinfo/check_words.h"

std::string CheckText(const CheckReport& r, bool verbose) {
  std::ostringstream out;
  out << r.File << " over " << r.PageName;
  // Colour 0 is no colour: what shows beneath is named instead.
  if (r.ColorCode != 0u) out << " (" << HexColor(r.Page) << ")";
  out << ", judged for " << FamilyName(r) << ":\n";
  if (r.Status == 1 && r.StoppedAtBounds()) {
    out << "  " << *r.ReferenceError << "\n";
    return out.str();
  }
  if (r.Status == 1) {
    out << "  " << UnreadText(r) << "\n";
    if (verbose) {
      out << "  the browser's reading: " << r.ReferenceError.value_or("") << "\n";
      if (r.ControlError) out << "  the control: " << *r.ControlError << "\n";
    }
    return out.str();
  }
  const std::string family = r.Browser ? "ShowGif" : "the control";
  const bool quantised = std::any_of(r.Notes.begin(), r.Notes.end(), [](const Finding& f) { return f.Why == Cause::Quantised; });
  if (r.Differences.empty() && quantised)
    out << "  " << family << " shows every frame of the first pass as a browser shows this file, but not every "
        << "frame as the original (see the note)\n";
  else if (r.Differences.empty())
    out << "  " << family << " shows every frame of the first pass as a browser does\n";
  else
    out << "  " << family << " shows it otherwise than a browser:\n";
  // A finding's lines: what the author sees, its key and the file's terms
  // when asked for, and what to do.
  const auto finding = [&](const Finding& f, const char* lead, const char* fix_lead) {
    out << lead << f.Text << ".\n";
    if (verbose) out << "    [" << CauseName(f.Why) << "]" << (f.Detail.empty() ? "" : " " + f.Detail) << "\n";
    out << "    " << fix_lead << f.Fix << "\n";
  };
  for (const Finding& f : r.Differences) finding(f, "  - ", "fix: ");
  for (const Finding& f : r.Notes) finding(f, "  note: ", "");
  return out.str();
}
