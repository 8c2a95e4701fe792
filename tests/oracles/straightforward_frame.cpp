#include "tests/oracles/straightforward_frame.h"

#include <memory>
#include <new>

#include "base/exceptions.h"
#include "gif/format/egif.h"

namespace oracle {
namespace {

// Codes least significant bit first from the frame's data sub-blocks, which
// the code stream runs across without a gap, one byte at a time.
class ByteWiseReader {
 public:
  explicit ByteWiseReader(const TDataBlocks& blocks) : blocks_(blocks) {}
  // False when the data end first; a partly read code is dropped.
  bool operator()(uint32_t bits, uint32_t& code) {
    code = 0;
    uint32_t taken = 0;
    while (taken < bits) {
      if (count_ == 0 && !NextByte()) return false;
      const uint32_t want = bits - taken;
      const uint32_t n = want < count_ ? want : count_;
      code |= static_cast<uint32_t>(byte_ & ((1u << n) - 1)) << taken;
      byte_ = static_cast<uint8_t>(byte_ >> n);
      count_ -= n;
      taken += n;
    }
    return true;
  }

 private:
  bool NextByte() {
    if (blocks_.Count() == 0) throw EListError();  // no sub-block to start from
    if (at_ == blocks_.Size()) return false;
    byte_ = blocks_.Data()[at_++];
    count_ = 8;
    return true;
  }

  const TDataBlocks& blocks_;
  size_t at_ = 0;
  uint8_t byte_ = 0;
  uint32_t count_ = 0;
};

}  // namespace

void DecodeImageStraightforward(gifformat::ImageDecoding& image) {
  std::unique_ptr<StringTable> table(new (std::nothrow) StringTable);
  if (!table) throw EOutOfMemory();
  const bool decodes = image.Begin();
  image.FillBackground();
  if (!decodes) {
    image.CheckStreamPastTheTable();
    return;
  }
  struct Placement {
    gifformat::RowWriter& Rows;
    void Put(uint8_t index) { Rows.Put(index); }
    bool Done() const { return !Rows.More(); }
  };
  gifformat::RowWriter rows = image.Rows();
  const lzw::Stop stop = DecodeCodes(image.MinCodeSize(), *table, ByteWiseReader(image.Data()), Placement{rows},
                                     image.GrowsAfterFirstCode());
  // Any other stop keeps what came before it, as when the data end early.
  if (stop == lzw::Stop::FirstCodeNotClear) throw EGif(GifError::FirstCodeNotClear);
}

void UseDecoding(TGifDecoder& decoder, Decoding decoding) {
  decoder.SetImageDecoder(decoding == Decoding::Straightforward ? DecodeImageStraightforward : nullptr);
  decoder.SetDecoding(decoding == Decoding::Fast32 ? lzw::Path::Fast32 : lzw::Path::Fast64);
}

}  // namespace oracle
