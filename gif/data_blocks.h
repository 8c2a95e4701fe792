// The image data sub-blocks of a frame, in file order, held end to end in one
// buffer: the code stream runs across sub-block boundaries without a gap, so
// the decoder can read it as one run of bytes.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"

class TDataBlocks {
 public:
  // Bytes readable past the end of the data, so that a wide read near the
  // end stays inside the buffer; they are zero and never used as data.
  static constexpr size_t kPadding = 8;

  // Room for this many bytes of data in all, so that adding them does not
  // move the buffer.
  void Reserve(size_t size) { bytes_.reserve(size + kPadding); }
  void Add(const uint8_t* bytes, size_t size) {
    bytes_.resize(size_ + size + kPadding);
    std::copy(bytes, bytes + size, bytes_.begin() + static_cast<long>(size_));
    size_ += size;
    std::fill(bytes_.begin() + static_cast<long>(size_), bytes_.end(), 0);
    ends_.push_back(size_);
  }
  void Clear() {
    bytes_.clear();
    ends_.clear();
    size_ = 0;
  }
  int Count() const { return static_cast<int>(ends_.size()); }
  // Sub-block i; outside 0 to count - 1, the list's index error.
  std::string_view Strings(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    const size_t start = index == 0 ? 0 : ends_[static_cast<size_t>(index) - 1];
    return {reinterpret_cast<const char*>(bytes_.data()) + start, ends_[static_cast<size_t>(index)] - start};
  }
  // Where sub-block i starts in the run of bytes.
  size_t Start(int index) const { return index == 0 ? 0 : ends_[static_cast<size_t>(index) - 1]; }
  // All the data, followed by kPadding zero bytes.
  const uint8_t* Data() const { return bytes_.empty() ? kNone : bytes_.data(); }
  size_t Size() const { return size_; }

 private:
  static constexpr uint8_t kNone[kPadding] = {};
  std::vector<uint8_t> bytes_;
  std::vector<size_t> ends_;
  size_t size_ = 0;
};
