// chromium_compare: frames.mjs's frames of each file against gifinfo's
// --render --browser --color 0 steps; prints the table (compare.h).
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>

#include "tools/chromium_frames/compare.h"
#include "tools/common/command_line.h"

// Exit status: 0 when every file agrees, 3 when one differs, 2 for a list that cannot be read or
// has a malformed line.
int main(int argc, char** argv) {
  CLI::App app{"Compare headless Chromium's frames of GIFs with ShowGif's."};
  std::string chromium_dir, ours_dir, list;
  app.add_option("--chromium", chromium_dir, "frames.mjs's output folder")->required();
  app.add_option("--ours", ours_dir, "a folder of gifinfo --render --browser --color 0 folders")->required();
  app.add_option("--list", list, "the files: one KEY<TAB>PATH a line, as frames.mjs took them")->required();
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;

  std::ifstream in(list);
  if (!in) {
    std::cerr << "chromium_compare: cannot read " << list << "\n";
    return 2;
  }
  std::vector<FileComparison> files;
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (line.empty()) continue;
    // A tab in first place means an empty key, which would name the output folders themselves.
    if (tab == std::string::npos || tab == 0) {
      std::cerr << "chromium_compare: " << list << ": not KEY<TAB>PATH: " << line << "\n";
      // The table is printed only after the whole list has been read, so a bad line leaves no
      // partial table.
      return 2;
    }
    // Splits at the first tab, so a path may contain tabs itself.
    files.push_back(CompareFile(line.substr(0, tab), line.substr(tab + 1), chromium_dir, ours_dir));
  }
  std::cout << ComparisonTable(files);
  for (const FileComparison& f : files)
    if (!f.Agrees()) return 3;
  return 0;
}
