// gifprep.exe with GIF files dropped on it: writes NAME-prepared.gif beside
// each.
#pragma once

#include "tools/common/dropped_file.h"

// Prepares each dropped file as `gifprep IN NAME-prepared.gif` does, never
// one dropped file over another, asking once before it replaces files of
// those names, and says what it did in one message box, a line a file. A
// file that cannot keep its transparency in the control is prepared over
// the page colour the author chooses from a list. Returns the exit status:
// 0 when every file was prepared.
int PrepareDrop(const Drop& drop);
