#include "tools/common/inputs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "tools/common/path_text.h"

namespace fs = std::filesystem;

namespace {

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
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void AddFolder(const std::string& folder, Inputs& inputs) {
  std::vector<InputFile> found;
  std::error_code ec;
  const fs::path root = ToPath(folder);
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_error;
    if (!it->is_regular_file(type_error) || !IsGifName(FromPath(it->path().filename()))) continue;
    InputFile f;
    const fs::path relative = it->path().lexically_relative(root);
    f.Relative = FromPath(relative);
    f.Path = FromPath(root / relative);
    f.FromFolder = true;
    found.push_back(std::move(f));
  }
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

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(ToPath(path), ec);
}

Inputs CollectInputs(const std::vector<std::string>& arguments) {
  Inputs inputs;
  for (const std::string& argument : arguments) {
    std::error_code ec;
    if (fs::is_directory(ToPath(argument), ec)) {
      AddFolder(argument, inputs);
      continue;
    }
    const fs::path given = ToPath(argument);
    const std::string pattern = FromPath(given.filename());
    if (fs::exists(given, ec) || pattern.find_first_of("*?") == std::string::npos) {
      // A missing file is the check's to report, in its own words.
      AddFile(argument, inputs);
      continue;
    }
    const fs::path folder = given.parent_path();
    std::vector<std::string> matched;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::error_code type_error;
      const std::string name = FromPath(it->path().filename());
      if (it->is_regular_file(type_error) && Matches(pattern, name)) matched.push_back(FromPath(folder / it->path().filename()));
    }
    std::sort(matched.begin(), matched.end());
    if (matched.empty()) inputs.Problems.push_back(argument + " matches no file");
    for (const std::string& path : matched) AddFile(path, inputs);
  }
  return inputs;
}
