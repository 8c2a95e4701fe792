// What the end-to-end tests share: the stand-in host run under Wine with a
// list of commands, its log, and the patterned files they display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gifwriter/gif_writer.h"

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

// One frame of w x h in diagonal bands band pixels wide, over the first
// colours of a four-colour table: a picture in which a misplaced pixel shows.
gifwriter::GifBuilder Diagonals(uint16_t w, uint16_t h, int band, int colors);

}  // namespace e2e
