// The many-file modes' folders and files natively: std::filesystem, and
// stat for a file's identity; they reach any path the system does.
#include <sys/stat.h>

#include <filesystem>

#include "tools/common/file_system.h"
#include "tools/common/path_text.h"

namespace fs = std::filesystem;

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(ToPath(path), ec);
}

// Entries are appended, so whatever the caller's vector held stays, as do those read before an
// error. A folder that may not be opened reads as empty, without an error.
std::error_code ReadFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
  std::error_code ec;
  fs::directory_iterator it(ToPath(folder), fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so that an entry whose type cannot be told leaves both flags false and
    // the loop goes on.
    std::error_code type_error;
    FolderEntry e;
    e.Name = FromPath(it->path().filename());
    // A link to a folder is not a Folder, so a walk cannot circle through it; a link to a regular
    // file still counts as File.
    e.Folder = it->is_directory(type_error) && !it->is_symlink(type_error);
    e.File = it->is_regular_file(type_error);
    entries.push_back(std::move(e));
  }
  return ec;
}

std::optional<uintmax_t> FileSize(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(ToPath(path), ec);
  if (ec) return std::nullopt;
  return size;
}

bool CreateFolders(const std::string& path) {
  std::error_code ec;
  fs::create_directories(ToPath(path), ec);
  // create_directories returns false for a folder already there, so the answer comes from looking
  // again.
  return IsFolder(path);
}

bool RemoveFile(const std::string& path) {
  std::error_code ec;
  return fs::remove(ToPath(path), ec);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}
