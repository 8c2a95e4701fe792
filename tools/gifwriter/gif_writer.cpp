/*
 * Builds GIF data in memory: each block method appends its bytes to one shared buffer and returns
 * the builder, so calls chain in the order the blocks take in the file. That order is the caller's
 * to choose: header, screen, images, trailer for an ordinary file. Image is the composite path,
 * going from descriptor and optional local table through row interlacing and LzwEncode to
 * sub-blocks. LzwEncode in turn hands its variable-width codes to a CodePacker, which turns them
 * into bytes.
 */
#include "tools/gifwriter/gif_writer.h"

#include <fstream>
#include <map>
#include <stdexcept>

#include "gif/format/interlace.h"

namespace gifwriter {

// New codes go in above the bits still waiting, and whole bytes leave from the bottom. Codes 4, 1,
// 5 at width 3 make 4 + 8 + 320 = 0x14C: byte 0x4C goes out and one bit waits. The code is not
// masked, so it must fit its width or it would spill into the next one.
CodePacker& CodePacker::Code(uint32_t code, int width) {
  buffer_ |= code << bits_;
  bits_ += width;
  while (bits_ >= 8) {
    bytes_.push_back(static_cast<uint8_t>(buffer_));
    buffer_ >>= 8;
    bits_ -= 8;
  }
  return *this;
}

// Works on a copy, so the packer's own state stays as it was.
Bytes CodePacker::Finish() const {
  Bytes out = bytes_;
  if (bits_ > 0) out.push_back(static_cast<uint8_t>(buffer_));
  return out;
}

// Indices must be below the Clear code. With min_code_size 2, Clear is 4, End is 5, the first free
// code is 6 and codes start 3 bits wide.
Bytes LzwEncode(const std::vector<uint8_t>& indices, int min_code_size, EncodeOptions options) {
  const uint32_t clear = 1u << min_code_size;
  const uint32_t end = clear + 1;
  CodePacker out;
  std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
  // What the decoder knows: its next free code and its code width.
  uint32_t decoder_next = end + 1;
  int width = min_code_size + 1;
  bool first_after_clear = true;
  uint32_t encoder_next = end + 1;

  auto reset = [&] {
    // Clear goes out at the old width, which the decoder is still reading, before the width drops
    // back.
    out.Code(clear, width);
    table.clear();
    decoder_next = end + 1;
    width = min_code_size + 1;
    first_after_clear = true;
    encoder_next = end + 1;
  };
  auto emit = [&](uint32_t code) {
    out.Code(code, width);
    if (first_after_clear) {
      first_after_clear = false;
      return;
    }
    // The decoder adds an entry for every code but the first after a Clear. With min_code_size 2
    // it goes from 6 to 7 on the second code and to 8 on the third, so the fourth is written with
    // 4 bits. Width stops at 12.
    if (decoder_next < 4096) {
      ++decoder_next;
      if (decoder_next == (1u << width) && width < 12) ++width;
    }
  };

  reset();
  if (indices.empty()) {
    if (options.end_code) out.Code(end, width);
    return out.Finish();
  }
  // current is the code of the longest known string so far. Indices 1,1,1,1 with min_code_size 2
  // give Clear, 1, 6, 1, End: 6 is the pair 1,1, added when the first 1 was emitted.
  uint32_t current = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const uint8_t next = indices[i];
    auto it = table.find({current, next});
    if (it != table.end()) {
      current = it->second;
      continue;
    }
    emit(current);
    if (encoder_next < 4096) table[{current, next}] = encoder_next++;
    // The string restarts from next, a plain index, which stays valid after the Clear.
    if (encoder_next == 4096 && options.clear_when_full) reset();
    current = next;
  }
  // The last string is still pending here. Emitting it may widen the code, so End takes the width
  // left afterwards.
  emit(current);
  if (options.end_code) out.Code(end, width);
  return out.Finish();
}

GifBuilder& GifBuilder::Raw(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes);
  return *this;
}

GifBuilder& GifBuilder::Raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// Low byte first, as GIF stores its words: 300 becomes 2C 01.
void GifBuilder::Word(uint16_t value) {
  bytes_.push_back(static_cast<uint8_t>(value));
  bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

GifBuilder& GifBuilder::Header(const std::string& version) {
  Raw({'G', 'I', 'F'});
  for (char c : version) bytes_.push_back(static_cast<uint8_t>(c));
  return *this;
}

GifBuilder& GifBuilder::Screen(uint16_t width, uint16_t height, int size_exponent,
                               uint8_t background, std::vector<Rgb> colors) {
  Word(width);
  Word(height);
  // 0x80 announces the global table and the low three bits give its size, so size_exponent must be
  // 0 to 7.
  Raw({static_cast<uint8_t>(0x80 | size_exponent), background, 0});
  return ColorTable(size_exponent, std::move(colors));
}

GifBuilder& GifBuilder::ScreenNoColorTable(uint16_t width, uint16_t height) {
  Word(width);
  Word(height);
  return Raw({0, 0, 0});
}

GifBuilder& GifBuilder::ColorTable(int size_exponent, std::vector<Rgb> colors) {
  const int count = 1 << (size_exponent + 1);
  for (int i = 0; i < count; ++i) {
    // Missing entries get filler from their index, each channel cut to a byte: entry 3 is (3, 252,
    // 21). Colours past count are dropped.
    Rgb c = i < static_cast<int>(colors.size())
                ? colors[i]
                : Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    Raw({c.r, c.g, c.b});
  }
  return *this;
}

GifBuilder& GifBuilder::GraphicControl(uint8_t flags, uint16_t delay_cs, uint8_t transparent_index,
                                       uint8_t block_size) {
  // block_size is only the length byte written; four bytes of payload follow whatever it says.
  Raw({0x21, 0xF9, block_size, flags});
  Word(delay_cs);
  return Raw({transparent_index, 0});
}

GifBuilder& GifBuilder::Comment(const std::vector<std::string>& sub_blocks) {
  std::vector<Bytes> blocks;
  for (const std::string& s : sub_blocks) blocks.emplace_back(s.begin(), s.end());
  return Extension(0xFE, blocks);
}

GifBuilder& GifBuilder::Application(const std::string& identifier,
                                    const std::vector<Bytes>& sub_blocks) {
  // The identifier is itself the first sub-block, so the size limits in Extension hold for it too.
  std::vector<Bytes> blocks{Bytes(identifier.begin(), identifier.end())};
  blocks.insert(blocks.end(), sub_blocks.begin(), sub_blocks.end());
  return Extension(0xFF, blocks);
}

GifBuilder& GifBuilder::Looping(uint16_t loop_count) {
  return Application("NETSCAPE2.0",
                     {Bytes{1, static_cast<uint8_t>(loop_count), static_cast<uint8_t>(loop_count >> 8)}});
}

GifBuilder& GifBuilder::Extension(uint8_t label, const std::vector<Bytes>& sub_blocks) {
  Raw({0x21, label});
  for (const Bytes& b : sub_blocks) {
    // A length of 0 would read as the terminator, and one byte cannot hold more than 255.
    if (b.empty() || b.size() > 255) throw std::invalid_argument("sub-block size");
    bytes_.push_back(static_cast<uint8_t>(b.size()));
    Raw(b);
  }
  return Raw({0});
}

GifBuilder& GifBuilder::Descriptor(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                                   uint8_t flags) {
  Raw({0x2C});
  Word(left);
  Word(top);
  Word(width);
  Word(height);
  return Raw({flags});
}

GifBuilder& GifBuilder::ImageData(uint8_t min_code_size, const Bytes& data,
                                  std::vector<size_t> splits) {
  bytes_.push_back(min_code_size);
  size_t pos = 0, k = 0;
  while (pos < data.size()) {
    // Ten bytes with splits {4, 3} become 4, 3, 3; the last size repeats and the final block is
    // cut to what remains. Empty data leaves just the terminator.
    size_t n = splits.empty() ? 255 : splits[k < splits.size() ? k : splits.size() - 1];
    ++k;
    if (n == 0 || n > 255) throw std::invalid_argument("sub-block size");
    if (n > data.size() - pos) n = data.size() - pos;
    bytes_.push_back(static_cast<uint8_t>(n));
    bytes_.insert(bytes_.end(), data.begin() + static_cast<long>(pos), data.begin() + static_cast<long>(pos + n));
    pos += n;
  }
  return Raw({0});
}

GifBuilder& GifBuilder::Image(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                              const std::vector<uint8_t>& indices, int min_code_size, uint8_t flags) {
  Descriptor(left, top, width, height, flags);
  // No colours are passed, so a local table holds only ColorTable's filler.
  if (flags & 0x80) ColorTable(flags & 7);
  const std::vector<uint8_t> stream =
      (flags & 0x40) ? InterlaceRows(indices, width, height) : indices;
  return ImageData(static_cast<uint8_t>(min_code_size), LzwEncode(stream, min_code_size));
}

GifBuilder& GifBuilder::Trailer() { return Raw({0x3B}); }

std::string GifBuilder::WriteTo(const std::string& path) const {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
  return path;
}

// indices must hold width * height entries. GIF's order for 8 rows is 0, 4, 2, 6, 1, 3, 5, 7.
std::vector<uint8_t> InterlaceRows(const std::vector<uint8_t>& indices, int width, int height) {
  std::vector<uint8_t> out;
  for (const int y : RowsInStreamOrder(height, true))
    out.insert(out.end(), indices.begin() + static_cast<long>(y) * width,
               indices.begin() + static_cast<long>(y + 1) * width);
  return out;
}

}  // namespace gifwriter
