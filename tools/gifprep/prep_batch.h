// gifprep --out DIR PATH...: every GIF of the files and folders given,
// prepared into DIR, which mirrors them: a file argument goes to DIR/NAME, a
// folder argument's files to DIR/their path below it. Each file is checked
// first: one the control shows as a browser does already is copied
// unchanged, byte for byte; the others are prepared. Each runs in a child
// process of gifprep (`--batch-worker IN OUT`, one JSON object on stdout),
// on the machine's cores. No input is ever written: an output that is an
// input, DIR inside a folder given (the next run would read its files as
// inputs), or two inputs for one output stop the run before anything is
// written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/gifprep/prep.h"

namespace gifprep {

struct BatchOptions {
  std::optional<uint32_t> ColorCode;
  std::string OutDir;
  int Jobs = 1;
  // What a file that needs the page colour is told to do.
  std::string PageColourAdvice = kPageColourOnTheCommandLine;
};

struct BatchResult {
  // 0: every file copied or prepared; 1: some file not prepared or not
  // read (the others are written); 2: the outputs refused, nothing written.
  int Status = 0;
  int Copied = 0, Prepared = 0, NotPrepared = 0, Unreadable = 0, Warned = 0;
  std::string Summary;  // the lines printed after the files' lines
  // The lines of the files not prepared or not read, for a reader who sees
  // the summary alone (a dropped folder's box).
  std::vector<std::string> NotPreparedLines;
};

// Prepares every file, printing a line per file in the order given, then
// the summary, to stdout; a refusal of the outputs to stderr.
BatchResult PrepareMany(const std::vector<std::string>& arguments, const BatchOptions& options);

// One file of a batch, in the child: checks in, copies it to out when it
// shows right, prepares it otherwise. The outcome, as the child prints it.
nlohmann::ordered_json PrepareAsPart(const std::string& in, const std::string& out,
                                     std::optional<uint32_t> color_code);

}  // namespace gifprep
