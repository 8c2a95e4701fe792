#include "platform/memory_stream.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/exceptions.h"

namespace {
// No file larger than this can be held beside its pixels in a 32-bit host.
constexpr size_t kMaxFileBytes = size_t{1} << 30;
}  // namespace

void TMemoryStream::LoadFromFile(const std::string& file_name) {
  // A directory opens as a file on some systems, and a device (/dev/zero)
  // reads without end: neither is a file to read.
  struct stat info {};
  if (stat(file_name.c_str(), &info) != 0) throw EFOpenError(file_name);
  const auto kind = info.st_mode & S_IFMT;
  if (kind == S_IFDIR || kind == S_IFCHR || kind == S_IFBLK) throw EFOpenError(file_name);
  std::FILE* file = std::fopen(file_name.c_str(), "rb");
  if (file == nullptr) throw EFOpenError(file_name);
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
  if (failed) throw EFOpenError(file_name);
  data_ = std::move(contents);
  position_ = 0;
}

void TMemoryStream::LoadFromMemory(const uint8_t* data, size_t size) {
  data_.assign(data, data + size);
  position_ = 0;
}

size_t TMemoryStream::Read(void* destination, size_t count) {
  const size_t n = count < Remaining() ? count : Remaining();
  if (n > 0) std::memcpy(destination, data_.data() + position_, n);
  position_ += n;
  return n;
}

void TMemoryStream::ReadBuffer(void* destination, size_t count) {
  if (count > Remaining()) throw EReadError();
  Read(destination, count);
}
