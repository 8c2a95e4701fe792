// Files by name on the native build: the system's own files, through POSIX.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/exceptions.h"
#include "base/files.h"

bool FileExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

bool NameExists(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0;
}

std::FILE* OpenFile(const std::string& name, const char* mode) { return std::fopen(name.c_str(), mode); }

std::vector<uint8_t> ReadWholeFile(const std::string& name) {
  // A directory opens as a file on some systems, and a device (/dev/zero)
  // reads without end: neither is a file to read.
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) throw EFOpenError(name);
  const auto kind = info.st_mode & S_IFMT;
  if (kind == S_IFDIR || kind == S_IFCHR || kind == S_IFBLK) throw EFOpenError(name);
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) throw EFOpenError(name);
  std::vector<uint8_t> contents;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (got > kMaxFileBytes - contents.size()) {
      std::fclose(file);
      throw EOutOfMemory();
    }
    contents.insert(contents.end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw EFOpenError(name);
  return contents;
}
