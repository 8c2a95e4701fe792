#include "tools/gifwriter/lzw_fast_encode.h"

#include <algorithm>
#include <array>
#include <memory>

namespace gifwriter {
namespace {

constexpr uint32_t kMaxCodes = 4096;
constexpr int kSlotBits = 13;  // twice the table: probe chains stay short
constexpr uint32_t kSlots = 1u << kSlotBits;

// The strings added since the last Clear, keyed by (prefix code, next index).
class StringTable {
 public:
  StringTable() : keys_(new uint32_t[kSlots]), codes_(new uint16_t[kSlots]) { Clear(); }
  void Clear() { std::fill_n(keys_.get(), kSlots, 0u); }
  // The slot of the key: it holds the key's code, or is free for it.
  uint32_t Find(uint32_t key) const {
    uint32_t slot = (key * 2654435761u) >> (32 - kSlotBits);
    while (keys_[slot] != 0 && keys_[slot] != key + 1) slot = (slot + 1) & (kSlots - 1);
    return slot;
  }
  bool Holds(uint32_t slot) const { return keys_[slot] != 0; }
  uint16_t Code(uint32_t slot) const { return codes_[slot]; }
  void Add(uint32_t slot, uint32_t key, uint16_t code) {
    keys_[slot] = key + 1;  // 0 marks a free slot
    codes_[slot] = code;
  }

 private:
  std::unique_ptr<uint32_t[]> keys_;
  std::unique_ptr<uint16_t[]> codes_;
};

class Packer {
 public:
  explicit Packer(size_t expected) { bytes_.reserve(expected); }
  void Code(uint32_t code, int width) {
    buffer_ |= uint64_t{code} << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  Bytes Finish() {
    if (bits_ > 0) bytes_.push_back(static_cast<uint8_t>(buffer_));
    return std::move(bytes_);
  }

 private:
  Bytes bytes_;
  uint64_t buffer_ = 0;
  int bits_ = 0;
};

}  // namespace

Bytes LzwEncodeFast(const uint8_t* indices, size_t count, int min_code_size) {
  const uint32_t clear = 1u << min_code_size;
  const uint32_t end = clear + 1;
  Packer out(count / 2 + 16);
  StringTable table;
  // The encoder's next free code runs one ahead of the decoder's, which
  // adds no entry for the first code after a Clear; the width follows the
  // decoder's.
  uint32_t encoder_next = end + 1;
  uint32_t decoder_next = end + 1;
  int width = min_code_size + 1;
  bool first_after_clear = true;

  auto emit = [&](uint32_t code) {
    out.Code(code, width);
    if (first_after_clear) {
      first_after_clear = false;
      return;
    }
    if (decoder_next < kMaxCodes && ++decoder_next == (1u << width) && width < 12) ++width;
  };
  auto reset = [&] {
    out.Code(clear, width);
    table.Clear();
    encoder_next = decoder_next = end + 1;
    width = min_code_size + 1;
    first_after_clear = true;
  };

  reset();
  if (count == 0) {
    out.Code(end, width);
    return out.Finish();
  }
  uint32_t current = indices[0];
  for (size_t i = 1; i < count; ++i) {
    const uint32_t key = current << 8 | indices[i];
    const uint32_t slot = table.Find(key);
    if (table.Holds(slot)) {
      current = table.Code(slot);
      continue;
    }
    emit(current);
    table.Add(slot, key, static_cast<uint16_t>(encoder_next++));
    if (encoder_next == kMaxCodes) reset();
    current = indices[i];
  }
  emit(current);
  out.Code(end, width);
  return out.Finish();
}

}  // namespace gifwriter
