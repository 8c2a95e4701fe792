// The decoder's reading position in the file's bytes, which it does not own:
// whoever loads the file keeps them as long as the load runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/exceptions.h"

class TByteCursor {
 public:
  TByteCursor() = default;
  TByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Reads up to count bytes; returns how many it read and moves on by that
  // many. Bytes of the destination past those read are left as they were.
  size_t Read(void* destination, size_t count) {
    const size_t n = count < Remaining() ? count : Remaining();
    if (n > 0) std::memcpy(destination, data_ + position_, n);
    position_ += n;
    return n;
  }
  // The next byte, 0 at the end of the data: that ends every loop that reads
  // introducers, labels or sub-block lengths.
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  // Reads exactly count bytes or raises EReadError (and reads nothing).
  void ReadExactly(void* destination, size_t count) {
    if (count > Remaining()) throw EReadError();
    Read(destination, count);
  }

  size_t Position() const { return position_; }
  void SetPosition(size_t position) { position_ = position < size_ ? position : size_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return size_ - position_; }
  const uint8_t* Data() const { return data_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
};
