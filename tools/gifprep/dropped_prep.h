// gifprep.exe with GIF files and folders dropped on it: writes
// NAME-prepared.gif beside each file and prepares each folder into
// FOLDER-prepared beside it.
#pragma once

#include <string>

#include "tools/common/dropped_file.h"

// Prepares each dropped file as `gifprep IN NAME-prepared.gif` does and
// each dropped folder as `gifprep --out FOLDER-prepared FOLDER` does, never
// one dropped file or folder over another, asking once before it replaces
// files or writes into folders of those names, and says what it did in one
// message box, a paragraph a file or folder (a folder dropped alone: its
// summary). A file that cannot keep its transparency in the control is
// prepared over the page colour the author chooses from a list. Returns the
// exit status: 0 when every file was prepared.
int PrepareDrop(const Drop& drop);

// One dropped folder prepared into out: what the box says of it, each line
// of the summary after between; failed when a file in it was not prepared
// or nothing could be written.
std::string PrepareDroppedFolder(const std::string& folder, const std::string& out, const std::string& between,
                                 bool& failed);
