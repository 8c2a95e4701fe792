/*
 * Checks one folder, writes the result as a report and hands that to the shell, turning exceptions
 * into text for the caller's message box.
 */
#include "tools/gifinfo/dropped_report.h"

#include <windows.h>
#include <shellapi.h>

#include "base/win32/file_names.h"
#include "tools/common/batch.h"
#include "tools/gifinfo/check_batch.h"
#include "tools/gifinfo/report_html.h"

std::optional<std::string> ReportOfDroppedFolder(const std::string& folder, const std::string& out, bool alone) {
  const std::string failed = alone ? "No report written.\n\n" : "No report written for " + folder + ": ";
  try {
    const CheckBatch batch = CheckMany({folder}, {false, std::nullopt, false, out, DefaultJobs()});
    std::string error;
    if (!WriteReport(batch, out, error)) return failed + error;
    // The returned handle is really a number: above 32 means the shell accepted the file, anything
    // lower is an error code, hence the cast to an integer.
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", WideFileName(out).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (opened <= 32)
      return "Wrote " + out + ", but Windows has no program to open it with (error " + std::to_string(opened) + ")." +
             (alone ? "\n\n" + SummaryText(batch) : "");
    return std::nullopt;
  } catch (const std::exception& e) {
    return failed + e.what();
  }
}
