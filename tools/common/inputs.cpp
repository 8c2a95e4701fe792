/*
 * Turns the arguments into one list of files, kept in argument order, with a problem noted for an
 * argument that yields nothing or fails part way. CollectInputs tries a folder first, then a plain
 * name, and last a pattern for the names of one folder. Folders go through a recursive walk that
 * gathers into a list of its own, so that sorting it leaves the files of earlier arguments where
 * they are. A file reached through two arguments is listed twice.
 */
#include "tools/common/inputs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "tools/common/file_system.h"
#include "tools/common/path_text.h"

namespace fs = std::filesystem;

namespace {

// tolower is undefined for a negative char, which a UTF-8 byte can be; hence the cast first.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// * any run of characters, ? one; letter case counts as the file system
// counts it.
bool Matches(const std::string& pattern, const std::string& name) {
#ifdef _WIN32
  auto same = [](char a, char b) { return Folded(a) == Folded(b); };
#else
  auto same = [](char a, char b) { return a == b; };
#endif
  size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      // On a mismatch the last * takes one more character and matching resumes behind it. "*b" on
      // "abb": the * takes "a", b matches, the pattern ends too early, so the * takes "ab" and the
      // last b matches. Going back to the latest * is enough; earlier ones need no retry.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Adds the GIF files below relative (a path below root) to found, depth
// first; false, with the error, when a folder cannot be read (what was found
// before it stays).
bool Walk(const fs::path& root, const fs::path& relative, std::vector<InputFile>& found, std::error_code& ec) {
  std::vector<FolderEntry> entries;
  // The error waits in read until the entries that did arrive are handled; a failure deeper down
  // returns at once with ec already set.
  const std::error_code read = ReadFolder(FromPath(relative.empty() ? root : root / relative), entries);
  for (const FolderEntry& e : entries) {
    const fs::path below = relative / ToPath(e.Name);
    if (e.Folder && !Walk(root, below, found, ec)) return false;
    if (!e.File || !IsGifName(e.Name)) continue;
    InputFile f;
    f.Relative = FromPath(below);
    f.Path = FromPath(root / below);
    f.FromFolder = true;
    found.push_back(std::move(f));
  }
  ec = read;
  return !read;
}

void AddFolder(const std::string& folder, Inputs& inputs) {
  std::vector<InputFile> found;
  std::error_code ec;
  Walk(ToPath(folder), fs::path(), found, ec);
  // A failed walk is reported, yet the files found before the failure are still added below.
  if (ec)
    inputs.Problems.push_back("cannot read the folder " + folder + ": " + ec.message());
  else if (found.empty())
    inputs.Problems.push_back(folder + " holds no GIF file");
  std::sort(found.begin(), found.end(), [](const InputFile& a, const InputFile& b) { return a.Relative < b.Relative; });
  inputs.Folders.push_back(folder);
  inputs.Files.insert(inputs.Files.end(), found.begin(), found.end());
}

void AddFile(const std::string& path, Inputs& inputs) {
  inputs.Files.push_back({path, FromPath(ToPath(path).filename()), false});
}

}  // namespace

bool IsGifName(const std::string& name) {
  return name.size() >= 4 && name[name.size() - 4] == '.' && Folded(name[name.size() - 3]) == 'g' &&
         Folded(name[name.size() - 2]) == 'i' && Folded(name[name.size() - 1]) == 'f';
}

Inputs CollectInputs(const std::vector<std::string>& arguments) {
  Inputs inputs;
  for (const std::string& argument : arguments) {
    if (IsFolder(argument)) {
      AddFolder(argument, inputs);
      continue;
    }
    const fs::path given = ToPath(argument);
    const std::string pattern = FromPath(given.filename());
    // The existing name comes first, so a file whose own name holds a ? is taken as given and not
    // as a pattern.
    if (NameExists(argument) || pattern.find_first_of("*?") == std::string::npos) {
      // A missing file is the check's to report, in its own words.
      AddFile(argument, inputs);
      continue;
    }
    const fs::path folder = given.parent_path();
    std::vector<FolderEntry> entries;
    // The result is ignored: a folder that cannot be read leaves no entries and ends as "matches
    // no file".
    ReadFolder(folder.empty() ? "." : FromPath(folder), entries);
    std::vector<std::string> matched;
    for (const FolderEntry& e : entries)
      if (e.File && Matches(pattern, e.Name)) matched.push_back(FromPath(folder / ToPath(e.Name)));
    std::sort(matched.begin(), matched.end());
    if (matched.empty()) inputs.Problems.push_back(argument + " matches no file");
    for (const std::string& path : matched) AddFile(path, inputs);
  }
  return inputs;
}
