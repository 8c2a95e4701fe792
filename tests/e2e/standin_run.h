// Runs the stand-in host under Wine with a list of commands and reads its
// log, for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// The path as Wine sees it.
std::string WinePath(const std::string& path);
// Quoted for the shell.
std::string Quote(const std::string& s);

// The stand-in's log of every call and message, a line each.
struct Log {
  std::vector<std::string> lines;
  int status = -1;  // the stand-in's exit status
  bool Has(const std::string& line) const;
  // Lines that start with prefix: how many, the first one's index (-1 for
  // none), the first one ("" for none), all of them.
  int Count(const std::string& prefix) const;
  int Find(const std::string& prefix) const;
  std::string First(const std::string& prefix) const;
  std::vector<std::string> Lines(const std::string& prefix) const;
  std::string Text() const;
};

// Runs a stand-in (the build's, or a copy) with the library named as given.
Log Standin(const std::string& commands, const std::string& library = WinePath(GIFSTAGE_U32),
            const std::string& standin = STANDIN_EXE);

}  // namespace e2e
