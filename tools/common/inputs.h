// The files a tool run over many paths takes: each argument that names a
// folder gives the GIF files below it (any depth, ".gif" in any letter
// case), any other argument is a file as given. A word with * or ? that
// names nothing is matched against the names of its folder, as a Windows
// command prompt leaves such words to the program.
#pragma once

#include <string>
#include <vector>

struct InputFile {
  std::string Path;      // to open: the argument, or the folder argument joined with Relative
  std::string Relative;  // below its folder argument; for a file argument, its name
  bool FromFolder = false;
};

struct Inputs {
  std::vector<InputFile> Files;  // each folder's files sorted by their path below it
  std::vector<std::string> Folders;  // the arguments that named folders
  std::vector<std::string> Problems;  // arguments that gave nothing, and why
};

Inputs CollectInputs(const std::vector<std::string>& arguments);

// Whether a name ends in ".gif", in any letter case.
bool IsGifName(const std::string& name);
