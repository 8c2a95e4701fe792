// Files by name on Win32: through the wide calls, so that a name of any
// length reaches the file, in the host's code page or the tools' UTF-8
// (file_names.h).
#include <windows.h>

#include "base/exceptions.h"
#include "base/files.h"
#include "base/win32/file_names.h"

namespace {

class HandleCloser {
 public:
  explicit HandleCloser(HANDLE handle) : handle_(handle) {}
  ~HandleCloser() { CloseHandle(handle_); }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

bool FileExists(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(WideFileName(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool NameExists(const std::string& name) {
  return GetFileAttributesW(WideFileName(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::FILE* OpenFile(const std::string& name, const char* mode) {
  return _wfopen(WideFileName(name).c_str(), std::wstring(mode, mode + std::char_traits<char>::length(mode)).c_str());
}

std::vector<uint8_t> ReadWholeFile(const std::string& name) {
  // Shared every way: a file that another program holds open, writes to or
  // replaces meanwhile is read as it stands.
  const HANDLE file = CreateFileW(WideFileName(name).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw EFOpenError(name);
  HandleCloser closer(file);
  // Directories do not open without FILE_FLAG_BACKUP_SEMANTICS; a device
  // (NUL, a console, a pipe) does, but reads without end or waits for a
  // writer: not a file to read.
  if (GetFileType(file) != FILE_TYPE_DISK) throw EFOpenError(name);
  std::vector<uint8_t> contents;
  uint8_t chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) throw EFOpenError(name);
    if (got == 0) break;
    if (got > kMaxFileBytes - contents.size()) throw EOutOfMemory();
    contents.insert(contents.end(), chunk, chunk + got);
  }
  return contents;
}
