// Runs the project's command-line tools as a user does, for their tests.
#pragma once

#include <string>

struct CommandResult {
  int status = -1;  // the exit status; -1 when the command did not exit
  std::string out;  // what it wrote to standard output
};

// Runs a shell command line and collects its standard output.
CommandResult RunCommand(const std::string& command_line);

// A word for the shell, in single quotes.
std::string Quote(const std::string& word);
