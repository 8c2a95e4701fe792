// A tool run over many files plays each file in a child process of its own:
// the in-memory window system the control draws on is one per process, and
// a file that brings a child down costs that file alone. Natively through
// posix_spawn, on Windows through CreateProcessW; safe to call from several
// threads at once (each child gets its own pipe and no other's).
#pragma once

#include <string>
#include <vector>

struct ChildResult {
  int Status = -1;      // the exit status, when the child exited
  bool Exited = false;  // false: it could not start, or was stopped (Failure says how)
  std::string Out;      // what it wrote to its standard output
  std::string Failure;
};

// Runs this program itself with arguments (without the program's name);
// its standard input is empty, its errors go where this process's go.
ChildResult RunSelf(const std::vector<std::string>& arguments);
