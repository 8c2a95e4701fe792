// gifinfo.exe with a folder dropped on it: writes FOLDER-report.html beside
// the folder, the report of `gifinfo --check --report`, and opens it with
// the program Windows opens web pages with.
#pragma once

#include <string>

// Asks before it replaces a file of that name; a failure shows in a message
// box. Returns the exit status.
int ReportOfDroppedFolder(const std::string& folder);
