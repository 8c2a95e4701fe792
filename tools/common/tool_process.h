// What a tool's process starts with, in UTF-8 on every system. On Windows
// the command line is read wide (GetCommandLineW), so that a name of any
// kind reaches the tool whatever the system's code page, the class
// library's files take the tools' names as UTF-8, and text written to a
// console goes through WriteConsoleW, which shows any character; written to
// a file or a pipe it stays UTF-8 bytes, which is what other programs that
// read it take (and what the tests read). Natively argv passes as it is.
#pragma once

#include <string>
#include <vector>

class ToolProcess {
 public:
  ToolProcess(int argc, char** argv);
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // The arguments, the program's name first, for the command-line parser.
  int Count() const { return static_cast<int>(words_.size()); }
  char** Values() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// How many of the first size bytes of text end whole UTF-8 sequences: a
// sequence cut by the end waits for the rest of it.
size_t WholeUtf8Prefix(const char* text, size_t size);
