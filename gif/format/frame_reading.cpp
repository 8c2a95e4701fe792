// A frame's blocks as the decoder reads them: the extensions in front of an
// image (graphic control, comment, application), the image descriptor with
// its colour table, and the image data's sub-blocks, by the decoder's quirks.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "gif/format/block_flags.h"
#include "gif/format/egif.h"
#include "gif/format/gif_decoder.h"
#include "gif/format/gif_image.h"
#include "gif/format/image_decoding.h"

namespace {
constexpr uint8_t kExtensionIntroducer = 0x21;  // '!'
constexpr uint8_t kImageSeparator = 0x2C;       // ','
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kApplicationLabel = 0xFF;
}  // namespace

void TGifDecoder::ReadFrame(TGifImage& frame, uint8_t introducer) {
  // What a frame costs before it holds anything counts against the budget
  // too, with its entry in the frame list: a file of a million tiny frames
  // is no cheaper for the host.
  Reserve(frame, sizeof(TGifImage) + sizeof(std::unique_ptr<TGifImage>));
  frame.Background_ = ScreenInfo_.BackgroundIndex;
  ReadBlocks(frame, introducer);
  if (frame.Delay == 0) frame.Delay = FallbackDelay_;
}

bool TGifDecoder::OversizedCodeSize(const TGifImage& frame) const {
  return frame.MinCodeSize > 8 && !Quirks_.KeepOversizedCodeSize;
}

void TGifDecoder::ReadBlocks(TGifImage& frame, uint8_t introducer) {
  for (uint8_t b = introducer;; b = ReadByte()) {
    if (b == kExtensionIntroducer) {
      switch (ReadByte()) {
        case kGraphicControlLabel: ReadControlExtension(frame); break;
        case kCommentLabel: ReadCommentExtension(); break;
        case kApplicationLabel: ReadApplicationExtension(); break;
        default: SkipSubBlocks(); break;
      }
    } else if (b == kImageSeparator) {
      frame.MetImage = true;
      ReadImageDescriptor(frame);
      if (!ReadImageData(frame)) return;
      if (!OversizedCodeSize(frame) && (frame.DataBlocks.Count() > 0 || Quirks_.ImageWithoutDataFails)) {
        DecodeImage(frame);
      } else {
        // No code to decode (GifQuirks::ImageWithoutDataFails,
        // KeepOversizedCodeSize): the background, and nothing placed.
        gifformat::ImageDecoding image = DecodingOf(frame);
        image.Begin();
        image.FillBackground();
      }
      if (!Quirks_.ReadPastBrokenImage && !frame.ImageComplete()) Cursor_.SetPosition(Cursor_.Size());
      return;
    } else {
      // The trailer, or a byte that starts no block: consumed.
      if (!Quirks_.ReadPastTheTrailer) Cursor_.SetPosition(Cursor_.Size());
      return;
    }
  }
}

void TGifDecoder::ReadControlExtension(TGifImage& frame) {
  TControlBlock& block = frame.ControlBlock;
  if (!Quirks_.FixedControlBlock) {
    ReadBrowserControlBlock(frame);
    return;
  }
  // A block cut short by the end of the data keeps its earlier bytes.
  uint8_t raw[5] = {block.BlockSize, block.ControlFlags, static_cast<uint8_t>(block.DelayTime),
                    static_cast<uint8_t>(block.DelayTime >> 8), block.TransparentIndex};
  Cursor_.Read(raw, sizeof raw);
  block.BlockSize = raw[0];
  block.ControlFlags = raw[1];
  block.DelayTime = static_cast<uint16_t>(raw[2] | raw[3] << 8);
  block.TransparentIndex = raw[4];
  if (block.BlockSize != 4) throw EGif(GifError::InvalidControlBlock);
  frame.Delay = block.DelayTime * 10;
  uint8_t terminator;
  if (Quirks_.StrictControlTerminator)
    Cursor_.ReadExactly(&terminator, 1);
  else
    Cursor_.Read(&terminator, 1);
}

void TGifDecoder::ReadBrowserControlBlock(TGifImage& frame) {
  // One sub-block of 4 bytes, then the terminator, as Chromium's decoder
  // reads it.
  const uint8_t* at = Cursor_.Data() + Cursor_.Position();
  const size_t left = Cursor_.Remaining();
  if (left >= 6 && at[0] == 4 && at[5] == 0) {
    TControlBlock& block = frame.ControlBlock;
    block.BlockSize = 4;
    block.ControlFlags = at[1];
    block.DelayTime = static_cast<uint16_t>(at[2] | at[3] << 8);
    block.TransparentIndex = at[4];
    frame.Delay = block.DelayTime * 10;
    Cursor_.SetPosition(Cursor_.Position() + 6);
    return;
  }
  // Any other block, or one the data cut short, ends the data here; before
  // any image, the file is none to show.
  const bool cut = left < 6 && (left == 0 || at[0] == 4);
  Cursor_.SetPosition(Cursor_.Size());
  if (!cut && !ImageBefore(frame)) throw EGif(GifError::InvalidControlBlock);
}

void TGifDecoder::ReadCommentExtension() {
  std::string block;
  for (ReadSubBlock(block); !block.empty(); ReadSubBlock(block)) CommentLines_.Add(block);
}

void TGifDecoder::ReadApplicationExtension() {
  std::string identifier;
  ReadSubBlock(identifier);
  const GifQuirks& quirks = Quirks_;
  if (identifier != "NETSCAPE2.0" && (quirks.OnlyNetscapeLoops || identifier != "ANIMEXTS1.0")) {
    // Skip the data sub-blocks up to the terminator. An empty identifier
    // was itself the terminator.
    if (!identifier.empty()) SkipSubBlocks();
    return;
  }
  int count = -1;  // none written
  if (quirks.FixedLoopingBlock) {
    // Usually: sub-block length 3, sub-block number 1, loop count (16 bits).
    uint8_t data[4] = {};
    Cursor_.Read(data, sizeof data);
    count = data[2] | data[3] << 8;
    uint8_t terminator = 0;
    Cursor_.Read(&terminator, 1);
  } else {
    std::string block;
    ReadSubBlock(block);
    if (block.size() >= 3 && block[0] == 1)
      count = static_cast<uint8_t>(block[1]) | static_cast<uint8_t>(block[2]) << 8;
    if (!block.empty()) SkipSubBlocks();
  }
  // The loop count's low byte, taken as ms.
  SetLooping(quirks.LoopCountLowByteAsDelay && count > 0 ? count & 0xFF : 0, count);
}

void TGifDecoder::ReadImageDescriptor(TGifImage& frame) {
  // 9 bytes, little-endian: left, top, width, height (16 bits each), flags:
  // bit 7 local colour table follows, bit 6 interlaced, bits 0-2 table size n.
  uint8_t raw[9] = {};
  Cursor_.Read(raw, sizeof raw);
  const uint8_t flags = raw[8];
  if (flags & kImageLocalColorTable) {
    frame.LocalColorCount = ColorTableEntries(flags, kImageColorTableSize);
    frame.UsesGlobalColors = false;
    // All 256 entries, as an index past the table's reads black.
    constexpr size_t kTableBytes = 256 * sizeof(PaletteEntry);
    Reserve(frame, kTableBytes);
    uint8_t* const room = FrameMemory_.Allocate(kTableBytes);
    if (!room) throw EOutOfMemory();
    PaletteEntry* const table = reinterpret_cast<PaletteEntry*>(room);
    std::uninitialized_fill_n(table, 256, PaletteEntry{});
    ReadColorTable(frame.LocalColorCount, table);
    frame.LocalColors = table;
    frame.Colors_ = table;
    frame.ColorCount_ = frame.LocalColorCount;
  } else {
    // The global table, which stays as it is while the load's frames last.
    frame.UsesGlobalColors = true;
    frame.Colors_ = GlobalColors_;
    frame.ColorCount_ = GlobalColorCount_;
  }
  frame.Interlaced = (flags & kImageInterlaced) != 0;
  frame.ImageLeft = static_cast<uint16_t>(raw[0] | raw[1] << 8);
  frame.ImageTop = static_cast<uint16_t>(raw[2] | raw[3] << 8);
  frame.ImageWidth = static_cast<uint16_t>(raw[4] | raw[5] << 8);
  frame.ImageHeight = static_cast<uint16_t>(raw[6] | raw[7] << 8);
  ImagePlaced(frame.ImageLeft, frame.ImageTop, frame.ImageWidth, frame.ImageHeight);
}

bool TGifDecoder::ReadImageData(TGifImage& frame) {
  const GifQuirks& quirks = Quirks_;
  // Nothing left for the code size: the descriptor, the table or the code
  // size itself was cut short.
  const bool cut = Cursor_.Remaining() == 0;
  frame.MinCodeSize = ReadByte();
  if (cut && !quirks.KeepImageCutBeforeData) {
    // The data end here (GifQuirks::KeepImageCutBeforeData): the frame is
    // left without an image, the last of the load, and so dropped.
    frame.ImageWidth = frame.ImageHeight = 0;
    frame.MetImage = false;
    Cursor_.SetPosition(Cursor_.Size());
    return false;
  }
  if (OversizedCodeSize(frame)) {
    // The data end here (GifQuirks::KeepOversizedCodeSize): the image stays,
    // the last of the load, with no data to decode.
    Cursor_.SetPosition(Cursor_.Size());
    return true;
  }
  // The sub-blocks go straight from the file's copy into one buffer, sized
  // first by a walk over their length bytes.
  const TByteCursor& data = Cursor_;
  size_t total = 0, count = 0;
  for (size_t at = data.Position(); at < data.Size() && data.Data()[at] != 0; at += 1 + data.Data()[at]) {
    total += data.Data()[at];
    ++count;
  }
  Reserve(frame, TDataBlocks::Footprint(total, count));
  frame.DataBlocks.Reserve(FrameMemory_, total, count);
  for (uint8_t length = ReadByte(); length != 0; length = ReadByte()) {
    // A sub-block cut short by the end of the data keeps only what is there.
    const size_t n = std::min<size_t>(length, data.Remaining());
    frame.DataBlocks.Add(data.Data() + data.Position(), n);
    Cursor_.SetPosition(data.Position() + n);
    if (n == 0) break;
  }
  return true;
}
