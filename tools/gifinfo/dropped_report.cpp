#include "tools/gifinfo/dropped_report.h"

#include <windows.h>
#include <shellapi.h>

#include "tools/common/batch.h"
#include "tools/common/dropped_file.h"
#include "tools/gifinfo/check_batch.h"
#include "tools/gifinfo/report_html.h"

int ReportOfDroppedFolder(const std::string& folder) {
  std::string trimmed = folder;
  while (trimmed.size() > 3 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  const std::string out = trimmed + "-report.html";
  if (Exists(out) && !AskYesNo("gifinfo", out + " already exists.\n\nReplace it?")) return 1;
  try {
    const CheckBatch batch = CheckMany({folder}, {false, std::nullopt, false, out, DefaultJobs()});
    std::string error;
    if (!WriteReport(batch, out, error)) {
      ShowMessage("gifinfo", "No report written.\n\n" + error, true);
      return 1;
    }
    const auto opened = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", out.c_str(), nullptr, nullptr,
                                                                SW_SHOWNORMAL));
    if (opened <= 32) {
      ShowMessage("gifinfo", "Wrote " + out + ", but Windows has no program to open it with (error " +
                                 std::to_string(opened) + ").\n\n" + SummaryText(batch),
                  true);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    ShowMessage("gifinfo", "No report written.\n\n" + std::string(e.what()), true);
    return 1;
  }
}
