#include "tools/gifinfo/dropped_sheet.h"

#include <windows.h>
#include <shellapi.h>

#include "base/win32/file_names.h"
#include "tools/gifinfo/sheet.h"
#include "tools/play/load_error.h"

namespace {

// A dropped folder: the place for the folder modes to take it. Returns
// whether they did; none does yet.
bool ReportOnDroppedFolder(const std::string&, std::string&) { return false; }

}  // namespace

int SheetsOfDrop(const Drop& drop) {
  const bool one = drop.Files.size() + drop.Folders.size() + drop.Missing.size() == 1;
  if (drop.Files.size() > kMostDroppedSheets) {
    ShowMessage("gifinfo",
                "No sheet written: " + std::to_string(drop.Files.size()) + " files were dropped, and each sheet " +
                    "opens in a window of its own. Drop at most " + std::to_string(kMostDroppedSheets) +
                    " GIF files at once.",
                true);
    return 1;
  }
  std::vector<std::string> lines;
  for (const std::string& folder : drop.Folders) {
    std::string line;
    if (!ReportOnDroppedFolder(folder, line))
      line = folder + " is a folder: gifinfo writes the sheets of the GIF files dropped on it, not of folders.";
    lines.push_back(line);
  }
  for (const std::string& name : drop.Missing) lines.push_back(CannotOpenText(name));

  std::vector<std::string> sheets, existing;
  for (const std::string& file : drop.Files) {
    sheets.push_back(Beside(file, "-sheet.png"));
    if (Exists(sheets.back())) existing.push_back(sheets.back());
  }
  const bool replace = existing.empty() || AskToReplace("gifinfo", existing);
  if (!replace && one) return 1;
  for (size_t i = 0; i < drop.Files.size(); ++i) {
    const std::string& file = drop.Files[i];
    const std::string& out = sheets[i];
    if (!replace && Exists(out)) {
      lines.push_back(out + " kept as it was.");
      continue;
    }
    const std::string failed = one ? "No sheet written.\n\n" : "No sheet written for " + file + ": ";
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
  // The sheets that opened say it all; a box only for what did not.
  if (lines.empty()) return 0;
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  ShowMessage("gifinfo", text, true);
  return 1;
}
