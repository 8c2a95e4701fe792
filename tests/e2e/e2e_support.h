// What the end-to-end tests share: the stand-in host run under Wine with a
// list of commands, its log and its counts of windows and memory, and the
// patterned files they display.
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

// An interlaced file: its load processes messages after each pass, so the
// host's requests posted before it run in the middle of the load.
gifwriter::GifBuilder Interlaced(uint16_t w, uint16_t h, int frames = 1);

// "count inside N top-level M private-kb K" as three numbers.
struct Counts {
  int inside = -1, top_level = -1;
  long private_kb = -1;
};
std::vector<Counts> CountsOf(const Log& log);
// The log's two counts, before and after a sequence named what: the windows
// in the presentation window and at the top level are back, and the private
// bytes within what the heap may keep (a stranded animation keeps its
// frames, 16 MB in the tests' large file). Prints the counts.
void ExpectNothingLeft(const Log& log, const std::string& what);

// A host sequence: the stand-in's commands, and the answers they get in the
// order the stand-in gives them.
struct HostSequence {
  const char* name;
  std::string commands;
  std::vector<std::string> answers;
};
// Plays each sequence between two counts. Its answers that start with the
// prefixes, grouped by prefix in the order given, are the sequence's answers
// grouped the same way, and nothing is left (ExpectNothingLeft).
void ExpectSequencesLeaveNothing(const std::vector<HostSequence>& sequences,
                                 const std::vector<std::string>& answer_prefixes);

}  // namespace e2e
