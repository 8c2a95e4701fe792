/*
 * Output is drained to its end before pclose waits, so the command cannot stall on a full pipe.
 */
#include "tests/run_command.h"

#include <sys/wait.h>

#include <cstdio>

CommandResult RunCommand(const std::string& command_line) {
  CommandResult r;
  FILE* pipe = popen(command_line.c_str(), "r");
  if (pipe == nullptr) return r;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) r.out.append(chunk, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Quote(const std::string& word) {
  std::string out = "'";
  // Closes the quotes, adds an escaped quote, reopens them: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
