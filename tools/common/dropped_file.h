// A file dropped on a tool in Explorer (Windows only): Explorer starts the
// tool with the file's path as its one argument and a console of its own,
// which closes with it, so the tool answers in message boxes instead. Started
// from a console, a tool takes its command line as ever.
#pragma once

#include <optional>
#include <string>

// The dropped file's path, or none: more or fewer arguments than one, an
// option, a console that other processes share (a command prompt), or
// output to a file or a pipe.
std::optional<std::string> DroppedFile(int argc, char** argv);

// NAME.EXT's NAME with suffix, beside it: "C:\art\logo.gif", "-sheet.png"
// gives "C:\art\logo-sheet.png".
std::string Beside(const std::string& path, const std::string& suffix);

// Message boxes, titled with the tool's name.
void ShowMessage(const std::string& tool, const std::string& text, bool failed);
bool AskYesNo(const std::string& tool, const std::string& question);

// Whether path names something already (to ask before writing over it).
bool Exists(const std::string& path);
