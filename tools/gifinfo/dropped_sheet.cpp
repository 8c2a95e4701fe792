/*
 * Turns a drop into sheets and reports, one after another, and opens each as soon as it is
 * written. Output names are worked out first, so that a single question can cover every file about
 * to be replaced. After that each item stands alone: what goes wrong becomes a line of text, and
 * the lines are shown together at the end and decide the exit status.
 */
#include "tools/gifinfo/dropped_sheet.h"

#include <windows.h>
#include <shellapi.h>

#include "base/win32/file_names.h"
#include "tools/gifinfo/dropped_report.h"
#include "tools/gifinfo/sheet.h"

int SheetsOfDrop(const Drop& drop) {
  const bool one = drop.Files.size() + drop.Folders.size() == 1;
  const size_t windows = drop.Files.size() + drop.Folders.size();
  if (windows > kMostDroppedSheets) {
    ShowMessage("gifinfo",
                drop.Folders.empty()
                    ? "No sheet written: " + std::to_string(drop.Files.size()) + " files were dropped, and each " +
                          "sheet opens in a window of its own. Drop at most " + std::to_string(kMostDroppedSheets) +
                          " GIF files at once."
                    : "Nothing written: " + std::to_string(windows) + " files and folders were dropped, and each " +
                          "sheet or report opens in a window of its own. Drop at most " +
                          std::to_string(kMostDroppedSheets) + " at once.",
                true);
    return 1;
  }
  std::vector<std::string> lines;

  // sheets and reports run parallel to drop.Files and drop.Folders; the loops below rely on the
  // same index meaning the same item.
  std::vector<std::string> sheets, reports, existing;
  for (const std::string& file : drop.Files) {
    sheets.push_back(Beside(file, "-sheet.png"));
    if (Exists(sheets.back())) existing.push_back(sheets.back());
  }
  for (const std::string& folder : drop.Folders) {
    reports.push_back(BesideFolder(folder, "-report.html"));
    if (Exists(reports.back())) existing.push_back(reports.back());
  }
  // With nothing to replace, no question is asked. A no spares only the outputs that exist; the
  // others are still written.
  const bool replace = existing.empty() || AskToReplace("gifinfo", existing);
  // A lone item that was declined ends without a box, as the user has just given that answer.
  if (!replace && one) return 1;
  for (size_t i = 0; i < drop.Files.size(); ++i) {
    const std::string& file = drop.Files[i];
    const std::string& out = sheets[i];
    if (!replace && Exists(out)) {
      lines.push_back(out + " kept as it was.");
      continue;
    }
    const std::string failed = one ? "No sheet written.\n\n" : "No sheet written for " + file + ": ";
    // The try sits inside the loop so that one file's exception costs only its own sheet.
    try {
      const SheetResult sheet = WriteSheet(file, std::nullopt, out);
      if (!sheet.Written) {
        lines.push_back(failed + sheet.Message);
        continue;
      }
      const auto opened = reinterpret_cast<INT_PTR>(
          ShellExecuteW(nullptr, L"open", WideFileName(out).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
      if (opened <= 32)
        lines.push_back("Wrote " + out + ", but Windows has no program to open it with (error " +
                        std::to_string(opened) + ").");
    } catch (const std::exception& e) {
      lines.push_back(failed + e.what());
    }
  }
  for (size_t i = 0; i < drop.Folders.size(); ++i) {
    if (!replace && Exists(reports[i])) {
      lines.push_back(reports[i] + " kept as it was.");
      continue;
    }
    // With a single item, one also asks for the fuller wording with the summary.
    if (const std::optional<std::string> said = ReportOfDroppedFolder(drop.Folders[i], reports[i], one))
      lines.push_back(*said);
  }
  // The sheets and reports that opened say it all; a box only for what did not.
  if (lines.empty()) return 0;
  // Kept outputs have lines too, so a declined replacement among several items also returns 1.
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  ShowMessage("gifinfo", text, true);
  return 1;
}
