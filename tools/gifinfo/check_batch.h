// gifinfo --check over many files and folders: each file checked in a child
// process (`gifinfo --check --json FILE`, the one-file report), on the
// machine's cores; a line per file, in the order given, and a summary of the
// whole set, or one JSON document, or an HTML report for the author.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/common/inputs.h"
#include "tools/gifinfo/check.h"

struct CheckBatchOptions {
  bool Browser = false;  // judge by ShowGif's display, not DisplayAnimatedGif's
  std::optional<uint32_t> ColorCode;
  bool Json = false;
  std::string ReportPath;  // the HTML report, when not empty
  int Jobs = 1;
};

struct CheckedFile {
  InputFile In;
  // As --check exits for the file: 0 shows as in a browser, 3 otherwise,
  // 1 cannot be read (or the check itself failed: Failure says how).
  int Status = 1;
  nlohmann::ordered_json Report;  // the file's --check --json; null when the check gave none
  std::string Failure;
  std::string PicturePng;  // the report's picture, for a file that differs
  // The differences' causes (as CauseName gives them), each once.
  std::vector<std::string> Causes() const;
};

struct CheckBatch {
  CheckBatchOptions Options;
  std::vector<std::string> Arguments;
  Inputs Given;
  std::vector<CheckedFile> Files;
  std::string PageName, Page;  // the colour the files were checked over
  int Alike = 0, Differ = 0, Unreadable = 0;
  // Each cause of a difference with the number of files it appears in,
  // most files first.
  std::vector<std::pair<std::string, int>> CauseCounts;
  // 0 when every file shows as in a browser; 1 when one cannot be read (or
  // an argument named nothing); otherwise 3.
  int Status() const;
  // The command that prepares the whole set.
  std::string FixAll() const;
};

// One phrase in an author's words for a cause's name, for summaries that
// group files by cause.
std::string CausePhrase(const std::string& cause_name, bool browser);
// The command that prepares one file beside itself, as NAME-prepared.gif.
std::string FixCommand(const std::string& file, std::optional<uint32_t> color_code);

// Checks every file (folders walked), printing each file's line and the
// summary, or the JSON document, to stdout as it goes, and writes the
// report when asked. Returns the batch.
CheckBatch CheckMany(const std::vector<std::string>& arguments, const CheckBatchOptions& options);

// The summary's lines, as printed after the files' lines.
std::string SummaryText(const CheckBatch& batch);
