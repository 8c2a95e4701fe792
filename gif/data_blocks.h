// The image data sub-blocks of a frame, in file order, held end to end in one
// buffer: the code stream runs across sub-block boundaries without a gap, so
// the decoder can read it as one run of bytes. The buffer and the table of
// sub-block ends are the frame's memory (TFrameMemory), made once the frame
// knows their sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "gif/frame_memory.h"
#include "platform/exceptions.h"

class TDataBlocks {
 public:
  // Bytes readable past the end of the data, so that a wide read near the
  // end stays inside the buffer; they are zero and never used as data.
  static constexpr size_t kPadding = 8;

  // Room for up to size bytes in up to count sub-blocks, from memory; out of
  // memory raises the allocation error.
  void Reserve(TFrameMemory& memory, size_t size, size_t count) {
    bytes_ = memory.Allocate(size + kPadding);
    ends_ = reinterpret_cast<size_t*>(memory.Allocate(count * sizeof(size_t)));
    if (!bytes_ || (count > 0 && !ends_)) throw EOutOfMemory();
    std::memset(bytes_, 0, kPadding);
  }
  // Appends a sub-block; the reserved room holds it. The padding follows
  // the data at every step.
  void Add(const uint8_t* bytes, size_t size) {
    std::memcpy(bytes_ + size_, bytes, size);
    size_ += size;
    std::memset(bytes_ + size_, 0, kPadding);
    ends_[count_++] = size_;
  }
  int Count() const { return static_cast<int>(count_); }
  // Sub-block i; outside 0 to count - 1, the list's index error.
  std::string_view Strings(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    const size_t start = Start(index);
    return {reinterpret_cast<const char*>(bytes_) + start, ends_[static_cast<size_t>(index)] - start};
  }
  // Where sub-block i starts in the run of bytes.
  size_t Start(int index) const { return index == 0 ? 0 : ends_[static_cast<size_t>(index) - 1]; }
  // All the data, followed by kPadding zero bytes.
  const uint8_t* Data() const { return bytes_ ? bytes_ : kNone; }
  size_t Size() const { return size_; }

 private:
  static constexpr uint8_t kNone[kPadding] = {};
  uint8_t* bytes_ = nullptr;
  size_t* ends_ = nullptr;
  size_t size_ = 0;
  size_t count_ = 0;
};
