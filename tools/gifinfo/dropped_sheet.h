// gifinfo.exe with a GIF dropped on it: writes NAME-sheet.png beside it and
// opens it with the program Windows opens PNG files with.
#pragma once

#include <string>

// Writes the sheet as `gifinfo --sheet NAME-sheet.png FILE` does, asking
// before it replaces a file of that name; a failure shows in a message box.
// Returns the exit status.
int SheetOfDroppedFile(const std::string& file);
