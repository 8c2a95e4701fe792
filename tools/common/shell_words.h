// Commands the tools print for an author to paste: each word quoted for the
// shell the tool runs in, so that a path with spaces or other signs reaches
// the program whole.
#pragma once

#include <string>
#include <vector>

// For a POSIX shell: in single quotes unless it holds only signs no shell
// reads.
std::string PosixShellWord(const std::string& word);
// For a Windows command prompt (cmd.exe) and the C run-time that splits the
// command line: in double quotes, a % outside them (a prompt would expand
// %NAME%, and within quotes nothing stops it) and backslashes before a
// quote doubled.
std::string CmdWord(const std::string& word);
// The word for this build's shell: the command prompt on Windows.
std::string ShellWord(const std::string& word);
// Words joined by spaces, each quoted by ShellWord but the first (the
// program's name).
std::string ShellCommand(const std::vector<std::string>& words);
