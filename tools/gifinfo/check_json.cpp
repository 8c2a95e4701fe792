// gifinfo --check --json: the report for programs, its keys kept as they
// are; the many-file check and gifprep --out read it back.
#include <algorithm>

#include "tools/gifinfo/check.h"
#include "tools/gifinfo/check_words.h"

// The keys come out in the order they are assigned here, since ordered_json keeps insertion order.
// An absent error is written as null instead of being left out, so a reader finds the same
// top-level keys in every report.
nlohmann::ordered_json CheckJson(const CheckReport& r) {
  nlohmann::ordered_json j;
  j["file"] = r.File;
  j["family"] = FamilyName(r.Browser);
  j["page"] = HexColor(r.Page);
  j["page_name"] = r.PageName;
  j["status"] = r.Status;
  j["alike"] = r.Status == 0;
  j["control_error"] = r.ControlError ? nlohmann::ordered_json(*r.ControlError) : nullptr;
  j["reference_error"] = r.ReferenceError ? nlohmann::ordered_json(*r.ReferenceError) : nullptr;
  // Why nothing was compared, for programs: null when the file was read.
  const char* unread = r.Status != 1        ? nullptr
                       : r.OpenError        ? "cannot_open"
                       : r.NotAGif          ? "not_a_gif"
                       : r.StoppedAtBounds() ? "over_bounds"
                                             : "unreadable";
  // The first reason that holds is the one named, and "unreadable" is what remains of status 1
  // when no other reason does.
  j["unread"] = unread ? nlohmann::ordered_json(unread) : nullptr;
  j["open_error"] = r.OpenError ? nlohmann::ordered_json(*r.OpenError) : nullptr;
  j["width"] = r.Width;
  j["height"] = r.Height;
  j["browser_frames"] = r.BrowserFrames;
  j["control_frames"] = r.ControlFrames;
  j["browser_passes"] = r.BrowserPasses;
  // Widening to double before multiplying keeps a large picture from overflowing int, and the
  // floor of 1 avoids dividing by zero when a side is 0. The share is a fraction: 50 differing
  // pixels of 100 x 50 give 0.01.
  const double pixels = std::max(1.0, static_cast<double>(r.Width) * r.Height);
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  for (const CheckStep& s : r.Steps)
    steps.push_back({{"step", s.Step},
                     {"frame", s.Frame},
                     {"time_ms", s.TimeMs},
                     {"again", s.Again},
                     {"control_ms", s.ControlMs},
                     {"browser_ms", s.BrowserMs},
                     {"differing_pixels", s.Differing},
                     {"share", s.Differing / pixels}});
  j["steps"] = steps;
  // Both lists have one shape, and the key's first letter picks the source: a key not starting
  // with d would be filled from Notes.
  for (const char* key : {"differences", "notes"}) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Finding& f : key[0] == 'd' ? r.Differences : r.Notes)
      list.push_back({{"cause", CauseName(f.Why)}, {"frames", f.Frames}, {"share", f.Share}, {"text", f.Text},
                      {"fix", f.Fix}, {"detail", f.Detail}});
    j[key] = list;
  }
  return j;
}
