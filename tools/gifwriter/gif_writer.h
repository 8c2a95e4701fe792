// Writes GIF files block by block for test fixtures: any block sequence,
// hand-chosen LZW codes, and chosen sub-block splits, so that each fixture
// shows one behaviour.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace gifwriter {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
};

// Codes of given widths packed least significant bit first, as GIF packs them.
class CodePacker {
 public:
  CodePacker& Code(uint32_t code, int width);
  Bytes Finish() const;  // the partial last byte is padded with zero bits

 private:
  Bytes bytes_;
  uint32_t buffer_ = 0;
  int bits_ = 0;
};

struct EncodeOptions {
  // Emit a Clear code when the table is full (what encoders do); otherwise go
  // on against the full table, a "deferred clear".
  bool clear_when_full = true;
  // Emit the end-of-information code at the end.
  bool end_code = true;
};

// LZW-encodes colour indices with a Clear code first. Code widths follow the
// decoder's table growth, so any conforming decoder reads the stream back.
Bytes LzwEncode(const std::vector<uint8_t>& indices, int min_code_size,
                EncodeOptions options = {});

class GifBuilder {
 public:
  GifBuilder& Raw(std::initializer_list<uint8_t> bytes);
  GifBuilder& Raw(const Bytes& bytes);
  GifBuilder& Header(const std::string& version = "89a");
  // Logical screen with a global colour table of 2^(size_exponent+1) entries
  // (colours taken from the list, the rest grey steps) or none.
  GifBuilder& Screen(uint16_t width, uint16_t height, int size_exponent = 1,
                     uint8_t background = 0, std::vector<Rgb> colors = {});
  GifBuilder& ScreenNoColorTable(uint16_t width, uint16_t height);
  GifBuilder& ColorTable(int size_exponent, std::vector<Rgb> colors = {});
  GifBuilder& GraphicControl(uint8_t flags, uint16_t delay_cs, uint8_t transparent_index = 0,
                             uint8_t block_size = 4);
  GifBuilder& Comment(const std::vector<std::string>& sub_blocks);
  GifBuilder& Application(const std::string& identifier, const std::vector<Bytes>& sub_blocks);
  GifBuilder& Looping(uint16_t loop_count);
  GifBuilder& Extension(uint8_t label, const std::vector<Bytes>& sub_blocks);
  // Image descriptor; flags as in the file (0x80 local table, 0x40 interlaced).
  GifBuilder& Descriptor(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                         uint8_t flags = 0);
  // Image data: minimum code size, then the bytes cut into sub-blocks of the
  // given sizes (the last size repeats; 255 when none is given), then the
  // terminator.
  GifBuilder& ImageData(uint8_t min_code_size, const Bytes& data, std::vector<size_t> splits = {});
  // A whole image: descriptor, optional local table, LZW data of the indices.
  GifBuilder& Image(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                    const std::vector<uint8_t>& indices, int min_code_size = 2,
                    uint8_t flags = 0);
  GifBuilder& Trailer();

  const Bytes& bytes() const { return bytes_; }
  // Writes the file to path and returns the path.
  std::string WriteTo(const std::string& path) const;

 private:
  void Word(uint16_t value);
  Bytes bytes_;
};

// Indices in interlaced stream order for an image given in row order.
std::vector<uint8_t> InterlaceRows(const std::vector<uint8_t>& indices, int width, int height);

}  // namespace gifwriter
