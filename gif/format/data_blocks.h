// The image data sub-blocks of a frame, in file order, held end to end in one
// buffer: the code stream runs across sub-block boundaries without a gap, so
// the decoder can read it as one run of bytes. The buffer, the table of
// sub-block ends and their sizes are the frame's memory (TFrameMemory), made
// once the frame knows their sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "base/exceptions.h"
#include "gif/format/frame_memory.h"

class TDataBlocks {
 public:
  // Bytes readable past the end of the data, so that a wide read near the
  // end stays inside the buffer; they are zero and never used as data.
  static constexpr size_t kPadding = 8;

  // What Reserve takes of the frame memory for size bytes in count sub-blocks.
  static constexpr size_t Footprint(size_t size, size_t count) {
    return sizeof(Run) + size + kPadding + count * sizeof(size_t);
  }
  // Room for up to size bytes in up to count sub-blocks, from memory; out of
  // memory raises the allocation error.
  void Reserve(TFrameMemory& memory, size_t size, size_t count) {
    void* const room = memory.Allocate(sizeof(Run));
    if (!room) throw EOutOfMemory();
    run_ = new (room) Run{};
    run_->Bytes = memory.Allocate(size + kPadding);
    run_->Ends = reinterpret_cast<size_t*>(memory.Allocate(count * sizeof(size_t)));
    if (!run_->Bytes || (count > 0 && !run_->Ends)) throw EOutOfMemory();
    std::memset(run_->Bytes, 0, kPadding);
  }
  // Appends a sub-block; the reserved room holds it. The padding follows
  // the data at every step.
  void Add(const uint8_t* bytes, size_t size) {
    Run& run = *run_;
    std::memcpy(run.Bytes + run.Size, bytes, size);
    run.Size += size;
    std::memset(run.Bytes + run.Size, 0, kPadding);
    run.Ends[run.Count++] = run.Size;
  }
  int Count() const { return run_ ? static_cast<int>(run_->Count) : 0; }
  // Sub-block i; outside 0 to count - 1, the list's index error.
  std::string_view Strings(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    const size_t start = Start(index);
    return {reinterpret_cast<const char*>(run_->Bytes) + start, run_->Ends[static_cast<size_t>(index)] - start};
  }
  // Where sub-block i starts in the run of bytes.
  size_t Start(int index) const { return index == 0 ? 0 : run_->Ends[static_cast<size_t>(index) - 1]; }
  // All the data, followed by kPadding zero bytes.
  const uint8_t* Data() const { return run_ ? run_->Bytes : kNone; }
  size_t Size() const { return run_ ? run_->Size : 0; }

 private:
  // What the frame's record holds of its image data is one pointer, null
  // for a frame without any: the rest lies in the frame memory with them.
  struct Run {
    uint8_t* Bytes = nullptr;
    size_t* Ends = nullptr;
    size_t Size = 0;
    size_t Count = 0;
  };
  static constexpr uint8_t kNone[kPadding] = {};
  Run* run_ = nullptr;
};
