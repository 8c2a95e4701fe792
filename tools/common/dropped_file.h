// Files dropped on a tool in Explorer (Windows only): Explorer starts the
// tool with every dropped file's and folder's path as an argument and a
// console of its own, which closes with it, so the tool answers in message
// boxes instead. Started from a console, a tool takes its command line as
// ever. Names and texts are UTF-8 (tool_process.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

// What was dropped, each in the order Explorer gave it.
struct Drop {
  std::vector<std::string> Files;
  std::vector<std::string> Folders;
};

// The drop, or none: no argument, an option among them, a name that names
// nothing (Explorer drops what is there: `gifprep IN OUT` with a new OUT is
// a command line wherever it runs), a console that other processes share
// (a command prompt), or output anywhere but that console (a file, a pipe,
// NUL).
std::optional<Drop> DroppedNames(int argc, char** argv);

// NAME.EXT's NAME with suffix, beside it: "C:\art\logo.gif", "-sheet.png"
// gives "C:\art\logo-sheet.png".
std::string Beside(const std::string& path, const std::string& suffix);
// A folder's name with suffix, beside it: "C:\art\", "-prepared" gives
// "C:\art-prepared".
std::string BesideFolder(const std::string& folder, const std::string& suffix);

// Message boxes, titled with the tool's name.
void ShowMessage(const std::string& tool, const std::string& text, bool failed);
bool AskYesNo(const std::string& tool, const std::string& question);
// A box with text above a list of items: the index of the one chosen, or
// none when the author cancels.
std::optional<int> ChooseFromList(const std::string& tool, const std::string& text,
                                  const std::vector<std::string>& items);

// Whether path names something already (to ask before writing over it).
bool Exists(const std::string& path);
// Whether two paths name the same file, as the system compares names
// (letter case aside), whether or not it exists.
bool SameName(const std::string& a, const std::string& b);

// "Replace it?" for one existing file, "Replace them?" for several, each
// named: asked once for the whole drop.
bool AskToReplace(const std::string& tool, const std::vector<std::string>& existing);
