/*
 * Runs WriteSheet without a colour code and then hands the PNG to the Windows shell, returning 0
 * only when both succeed; declining to replace an existing file returns 1 as well.
 */
#include "tools/gifinfo/dropped_sheet.h"

#include <windows.h>
#include <shellapi.h>

#include "tools/common/dropped_file.h"
#include "tools/gifinfo/sheet.h"

int SheetOfDroppedFile(const std::string& file) {
  const std::string out = Beside(file, "-sheet.png");
  if (Exists(out) && !AskYesNo("gifinfo", out + " already exists.\n\nReplace it?")) return 1;
  try {
    const SheetResult sheet = WriteSheet(file, std::nullopt, out);
    if (!sheet.Written) {
      ShowMessage("gifinfo", "No sheet written.\n\n" + sheet.Message, true);
      return 1;
    }
    const auto opened = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", out.c_str(), nullptr, nullptr,
                                                                SW_SHOWNORMAL));
    // ShellExecuteA signals success with a value above 32, and smaller values are error codes. The
    // sheet is already on disk here, so the message says it was written.
    if (opened <= 32) {
      ShowMessage("gifinfo", "Wrote " + out + ", but Windows has no program to open it with (error " +
                                 std::to_string(opened) + ").",
                  true);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    ShowMessage("gifinfo", "No sheet written.\n\n" + std::string(e.what()), true);
    return 1;
  }
}
