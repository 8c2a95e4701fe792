// The memory of one load's frames: their records, colour tables, pixel
// buffers and image data, carved out of a few large blocks and freed together
// when the frames go. A file of hundreds of small frames would otherwise make
// three or four heap blocks a frame, and a heap call costs more than decoding
// a small frame (about a microsecond a kilobyte under Wine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class TFrameMemory {
 public:
  // Room for bytes (8-aligned), kept until Clear; null when the memory is
  // not to be had.
  uint8_t* Allocate(size_t bytes) {
    bytes = (bytes + 7) & ~size_t{7};
    if (bytes > kShared) return NewBlock(bytes);
    if (bytes > left_) {
      // Blocks grow from small, so that a small file takes little.
      size_t size = next_block_;
      while (size < bytes) size *= 2;
      at_ = NewBlock(size);
      if (!at_) return nullptr;
      left_ = size;
      next_block_ = size * 2 < kBlock ? size * 2 : kBlock;
    }
    uint8_t* const room = at_;
    at_ += bytes;
    left_ -= bytes;
    return room;
  }
  void Clear() {
    blocks_.clear();
    at_ = nullptr;
    left_ = 0;
    next_block_ = kFirstBlock;
  }

 private:
  // Requests up to kShared bytes share blocks of kFirstBlock doubling up to
  // kBlock; larger ones have a block of their own, so that no more than
  // kShared bytes of a block can go unused.
  static constexpr size_t kFirstBlock = size_t{8} << 10;
  static constexpr size_t kBlock = size_t{256} << 10;
  static constexpr size_t kShared = size_t{64} << 10;

  uint8_t* NewBlock(size_t bytes) {
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes]);
    if (!block) return nullptr;
    try {
      blocks_.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return blocks_.back().get();
  }

  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  uint8_t* at_ = nullptr;
  size_t left_ = 0;
  size_t next_block_ = kFirstBlock;
};
