// gifinfo.exe with GIF files and folders dropped on it: writes
// NAME-sheet.png beside each file and FOLDER-report.html beside each
// folder, and opens each with the program Windows opens its kind with.
#pragma once

#include "tools/common/dropped_file.h"

// At most this many files and folders at once: each sheet and each report
// opens in a window of its own.
constexpr size_t kMostDroppedSheets = 8;

// Writes each sheet as `gifinfo --sheet NAME-sheet.png FILE` does and each
// report as `gifinfo --check --report FOLDER-report.html FOLDER` does,
// asking once before it replaces files of those names; what failed shows in
// one message box, a line a file or folder. More than kMostDroppedSheets
// are refused in a box. Returns the exit status: 0 when every sheet and
// report opened.
int SheetsOfDrop(const Drop& drop);
