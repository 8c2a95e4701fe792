// The folders and files the many-file modes walk, make and compare, by the
// tools' UTF-8 names (path_text.h). Natively through std::filesystem; on
// Windows through the wide calls with WideFileName's names, which reach a
// path of any length: std::filesystem's MinGW implementation stops at
// MAX_PATH (its folder listing takes the full path into a MAX_PATH buffer),
// so a folder whose tree goes deeper read as missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// Whether path names a folder (a link to one included).
bool IsFolder(const std::string& path);

struct FolderEntry {
  std::string Name;
  bool Folder = false;  // a folder to walk: not a link to one, which could lead back up and never end
  bool File = false;    // a regular file, a link to one included
};

// The entries of folder, without "." and "..". A folder the system refuses
// to open gives none and no error, so that a walk passes over it; any other
// failure is the error.
std::error_code ReadFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// The size of a file; nothing when it is not a file or cannot be reached.
std::optional<uintmax_t> FileSize(const std::string& path);

// Makes the folder and those above it that are missing; whether it exists
// as a folder afterwards.
bool CreateFolders(const std::string& path);

// Removes a file; whether it did.
bool RemoveFile(const std::string& path);

// What names one file, whatever name reaches it (a link, a name of another
// letter case where the system ignores case, "." or ".."): its volume and
// its number there. Nothing when the name reaches no file.
struct FileIdentity {
  uint64_t Volume = 0, Index = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& path);
