// gifinfo.exe with a folder dropped on it: writes FOLDER-report.html beside
// the folder, the report of `gifinfo --check --report`, and opens it with
// the program Windows opens web pages with.
#pragma once

#include <optional>
#include <string>

// Writes the report of folder to out and opens it: nothing to say when it
// opened, or what the box says (after a line of the whole check's summary
// when alone).
std::optional<std::string> ReportOfDroppedFolder(const std::string& folder, const std::string& out, bool alone);
