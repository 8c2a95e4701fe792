// A whole file's bytes held in memory: what the classic control loads and
// its decoder reads, with a cursor of its own (gif/format/byte_cursor.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TMemoryStream {
 public:
  // Replaces the contents with the whole file.
  // Raises EFOpenError when the file cannot be opened or read.
  void LoadFromFile(const std::string& file_name);
  // Replaces the contents with a copy of the given bytes.
  void LoadFromMemory(const uint8_t* data, size_t size);

  size_t Size() const { return data_.size(); }
  const uint8_t* Data() const { return data_.data(); }

 private:
  std::vector<uint8_t> data_;
};
