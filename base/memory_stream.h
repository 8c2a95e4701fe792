// A whole file held in memory, read from a position that every read moves on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TMemoryStream {
 public:
  // Replaces the contents with the whole file; position 0 afterwards.
  // Raises EFOpenError when the file cannot be opened or read.
  void LoadFromFile(const std::string& file_name);
  // Replaces the contents with a copy of the given bytes; position 0.
  void LoadFromMemory(const uint8_t* data, size_t size);

  // Reads up to count bytes; returns how many it read and moves on by that many.
  // Bytes of the destination past those read are left as they were.
  size_t Read(void* destination, size_t count);
  // Reads one byte into value, as Read(&value, 1) does, without a call.
  size_t ReadByte(uint8_t& value) {
    if (position_ >= data_.size()) return 0;
    value = data_[position_++];
    return 1;
  }
  // Reads exactly count bytes or raises EReadError (and reads nothing).
  void ReadBuffer(void* destination, size_t count);

  size_t Position() const { return position_; }
  void SetPosition(size_t position) { position_ = position < data_.size() ? position : data_.size(); }
  size_t Size() const { return data_.size(); }
  size_t Remaining() const { return data_.size() - position_; }
  const uint8_t* Data() const { return data_.data(); }

 private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
};
