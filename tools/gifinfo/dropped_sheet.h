// gifinfo.exe with GIF files dropped on it: writes NAME-sheet.png beside
// each and opens it with the program Windows opens PNG files with.
#pragma once

#include "tools/common/dropped_file.h"

// At most this many files at once: each sheet opens in a window of its own.
constexpr size_t kMostDroppedSheets = 8;

// Writes each sheet as `gifinfo --sheet NAME-sheet.png FILE` does, asking
// once before it replaces files of those names; what failed shows in one
// message box, a line a file. More files than kMostDroppedSheets are
// refused in a box. Returns the exit status: 0 when every sheet opened.
int SheetsOfDrop(const Drop& drop);
