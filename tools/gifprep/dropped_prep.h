// gifprep.exe with a GIF dropped on it: writes NAME-prepared.gif beside it.
#pragma once

#include <string>

// Prepares in as `gifprep IN NAME-prepared.gif` does, asking before it
// replaces a file of that name, and says what it did in a message box.
// Returns the exit status.
int PrepareDroppedFile(const std::string& in);

// gifprep.exe with a folder dropped on it: prepares it as `gifprep --out
// FOLDER-prepared FOLDER` does, into FOLDER-prepared beside it, asking
// before it writes into a folder of that name that exists already; the
// summary in a message box.
int PrepareDroppedFolder(const std::string& folder);
