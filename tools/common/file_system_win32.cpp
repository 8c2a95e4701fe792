// The many-file modes' folders and files on Windows: the wide calls with
// WideFileName's names (base/win32/file_names.h), so that a folder whose
// tree goes past MAX_PATH is walked, mirrored and compared as a short one.
#include <windows.h>

#include "base/win32/file_names.h"
#include "tools/common/file_system.h"

namespace {

std::error_code LastError() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); }

class FindCloser {
 public:
  explicit FindCloser(HANDLE find) : find_(find) {}
  ~FindCloser() { FindClose(find_); }
  FindCloser(const FindCloser&) = delete;
  FindCloser& operator=(const FindCloser&) = delete;

 private:
  HANDLE find_;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFileName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::error_code ReadFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
  // "D:" is the drive's current folder, and "D:\*" its root: no separator
  // after a drive, nor a second one.
  std::string pattern = folder;
  if (!pattern.empty() && !IsSeparator(pattern.back()) && pattern.back() != ':') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(WideFileName(pattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    // Refused: passed over, as natively; nothing found: a drive's empty root.
    if (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_FILE_NOT_FOUND) return {};
    return LastError();
  }
  FindCloser closer(find);
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    FolderEntry e;
    e.Name = Utf8OfWide(name);
    // A junction or a link to a folder is a reparse point whose tag stands
    // for another name: not walked, as natively. Other reparse points (a
    // cloud drive's folders) are folders as any. Wine gives no tag, so
    // under Wine links are walked.
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(found.dwReserved0);
    e.Folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link;
    e.File = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    entries.push_back(std::move(e));
  } while (FindNextFileW(find, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) return LastError();
  return {};
}

std::optional<uintmax_t> FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideFileName(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;
  return uintmax_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

bool CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  // The parent first, up to a drive or a name without one: "a\b\" is a\b,
  // "a\\b" a\b.
  size_t cut = path.find_last_of("\\/");
  while (cut != std::string::npos && cut > 0 && IsSeparator(path[cut - 1])) --cut;
  if (cut != std::string::npos && cut > 0 && path[cut - 1] != ':') CreateFolders(path.substr(0, cut));
  return CreateDirectoryW(WideFileName(path).c_str(), nullptr) || IsFolder(path);
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WideFileName(path).c_str()) != 0; }

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  // Opened for neither reading nor writing, shared every way; a folder
  // opens with FILE_FLAG_BACKUP_SEMANTICS alone.
  const HANDLE file = CreateFileW(WideFileName(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}
