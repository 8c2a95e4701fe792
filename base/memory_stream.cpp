/*
 * Fills a byte buffer from a file or caller's memory and copies it out in sequence.
 */
#include "base/memory_stream.h"

#include <cstring>

#include "base/exceptions.h"
#include "base/files.h"

void TMemoryStream::LoadFromFile(const std::string& file_name) {
  // If ReadWholeFile raises, nothing is assigned, so the old contents and position remain.
  data_ = ReadWholeFile(file_name);
  position_ = 0;
}

void TMemoryStream::LoadFromMemory(const uint8_t* data, size_t size) {
  data_.assign(data, data + size);
  position_ = 0;
}

size_t TMemoryStream::Read(void* destination, size_t count) {
  // With 10 bytes left, a request for 16 gives 10.
  const size_t n = count < Remaining() ? count : Remaining();
  if (n > 0) std::memcpy(destination, data_.data() + position_, n);
  position_ += n;
  return n;
}

void TMemoryStream::ReadBuffer(void* destination, size_t count) {
  if (count > Remaining()) throw EReadError();
  Read(destination, count);
}
