// The frame record and the GIF block parser.
#include "gif/format/gif_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "gif/format/gif_decoder.h"
#include "gif/format/block_flags.h"
#include "gif/format/egif.h"

namespace {
constexpr uint8_t kExtensionIntroducer = 0x21;  // '!'
constexpr uint8_t kImageSeparator = 0x2C;    // ','
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kApplicationLabel = 0xFF;
}  // namespace

// A frame without an image costs its record and its list entry: 1 million of
// them must stay well within what a 32-bit host can spare.
static_assert(sizeof(TGifImage) <= (sizeof(void*) == 8 ? 96 : 80), "a frame's record has grown");

const PaletteEntry TGifImage::kNoColors[256] = {};

void* TGifImage::operator new(size_t bytes, TFrameMemory& memory) {
  void* const room = memory.Allocate(bytes);
  if (!room) throw EOutOfMemory();
  return room;
}

TGifImage::TGifImage(TGifDecoder& owner) : Owner(owner) {
  // What a frame costs before it holds anything counts against the budget
  // too, with its entry in the frame list: a file of a million tiny frames
  // is no cheaper for the host.
  Reserve(sizeof(TGifImage) + sizeof(std::unique_ptr<TGifImage>));
}

TGifImage::~TGifImage() { Owner.ReleasePixels(Reserved_); }

void TGifImage::Reserve(size_t bytes) {
  // A frame's share is held in 32 bits: a frame of 4 GiB is more than the
  // 32-bit host has.
  if (bytes > UINT32_MAX - Reserved_) throw EOutOfMemory();
  Owner.ReservePixels(bytes);
  Reserved_ += static_cast<uint32_t>(bytes);
}

bool TGifImage::GrowsAfterFirstCode() const { return !Owner.Quirks().SmallCodeSizesKeepTheirWidth; }

const PaletteEntry* TGifImage::Colors() const { return UsesGlobalColors ? Owner.GlobalColors() : LocalColors; }

uint16_t TGifImage::ColorCount() const { return UsesGlobalColors ? Owner.GlobalColorCount() : LocalColorCount; }

int TGifImage::HeldColumns() const {
  return ImageWidth < Owner.CanvasStride() ? ImageWidth : static_cast<int>(Owner.CanvasStride());
}

int TGifImage::HeldRows() const { return std::min<int>(ImageHeight, Owner.CanvasHeight()); }

void TGifImage::AllocatePixels(size_t slack) {
  // The buffer holds the frame's own rows, as far as the logical screen can
  // show them: its top-left BufferColumns x BufferRows pixels, each row
  // rounded up to 4 bytes for the bitmap transfer. Its bytes are set when
  // decoding starts (FillBackground), or where it leaves them unplaced.
  BufferColumns_ = static_cast<uint16_t>(HeldColumns());
  BufferRows_ = static_cast<uint16_t>(HeldRows());
  RowStride_ = (static_cast<uint32_t>(BufferColumns_) + 3) & ~uint32_t{3};
  Placed.KeyIndex = Owner.ScreenInfo().BackgroundIndex;
  const size_t size = static_cast<size_t>(BufferRows_) * RowStride_;
  if (size == 0) {
    BufferColumns_ = BufferRows_ = 0;
    return;
  }
  Reserve(size + slack);
  Pixels = Owner.FrameMemory().Allocate(size + slack);
  if (!Pixels) throw EOutOfMemory();
}

void TGifImage::FillBackground(size_t bytes) {
  if (bytes > 0) std::memset(Pixels, Owner.ScreenInfo().BackgroundIndex, bytes);
}

bool TGifImage::OversizedCodeSize() const { return MinCodeSize > 8 && !Owner.Quirks().KeepOversizedCodeSize; }

void TGifImage::Read(uint8_t introducer) {
  ReadBlocks(introducer);
  if (Delay == 0) Delay = Owner.FallbackDelay();
}

void TGifImage::ReadBlocks(uint8_t introducer) {
  for (uint8_t b = introducer;; b = Owner.ReadByte()) {
    if (b == kExtensionIntroducer) {
      switch (Owner.ReadByte()) {
        case kGraphicControlLabel: ReadControlExtension(); break;
        case kCommentLabel: ReadCommentExtension(); break;
        case kApplicationLabel: ReadApplicationExtension(); break;
        default: SkipSubBlocks(); break;
      }
    } else if (b == kImageSeparator) {
      MetImage = true;
      ReadImageDescriptor();
      if (!ReadImageData()) return;
      if (!OversizedCodeSize() && (DataBlocks.Count() > 0 || Owner.Quirks().ImageWithoutDataFails)) {
        DecodeImage();
      } else {
        // No code to decode (GifQuirks::ImageWithoutDataFails,
        // KeepOversizedCodeSize): the background, and nothing placed.
        BeginDecoding();
        FillBackground();
      }
      if (!Owner.Quirks().ReadPastBrokenImage && !ImageComplete())
        Owner.Cursor().SetPosition(Owner.Cursor().Size());
      return;
    } else {
      // The trailer, or a byte that starts no block: consumed.
      if (!Owner.Quirks().ReadPastTheTrailer) Owner.Cursor().SetPosition(Owner.Cursor().Size());
      return;
    }
  }
}

void TGifImage::SkipSubBlocks() {
  std::string block;
  do Owner.ReadSubBlock(block);
  while (!block.empty());
}

void TGifImage::ReadControlExtension() {
  if (!Owner.Quirks().FixedControlBlock) {
    ReadBrowserControlBlock();
    return;
  }
  // A block cut short by the end of the data keeps its earlier bytes.
  uint8_t raw[5] = {ControlBlock.BlockSize, ControlBlock.ControlFlags,
                    static_cast<uint8_t>(ControlBlock.DelayTime),
                    static_cast<uint8_t>(ControlBlock.DelayTime >> 8),
                    ControlBlock.TransparentIndex};
  Owner.Cursor().Read(raw, sizeof raw);
  ControlBlock.BlockSize = raw[0];
  ControlBlock.ControlFlags = raw[1];
  ControlBlock.DelayTime = static_cast<uint16_t>(raw[2] | raw[3] << 8);
  ControlBlock.TransparentIndex = raw[4];
  if (ControlBlock.BlockSize != 4) throw EGif(GifError::InvalidControlBlock);
  Delay = ControlBlock.DelayTime * 10;
  uint8_t terminator;
  if (Owner.Quirks().StrictControlTerminator)
    Owner.Cursor().ReadExactly(&terminator, 1);
  else
    Owner.Cursor().Read(&terminator, 1);
}

void TGifImage::ReadBrowserControlBlock() {
  // One sub-block of 4 bytes, then the terminator, as Chromium's decoder
  // reads it.
  const TByteCursor& cursor = Owner.Cursor();
  const uint8_t* at = cursor.Data() + cursor.Position();
  const size_t left = cursor.Remaining();
  if (left >= 6 && at[0] == 4 && at[5] == 0) {
    ControlBlock.BlockSize = 4;
    ControlBlock.ControlFlags = at[1];
    ControlBlock.DelayTime = static_cast<uint16_t>(at[2] | at[3] << 8);
    ControlBlock.TransparentIndex = at[4];
    Delay = ControlBlock.DelayTime * 10;
    Owner.Cursor().SetPosition(cursor.Position() + 6);
    return;
  }
  // Any other block, or one the data cut short, ends the data here; before
  // any image, the file is none to show.
  const bool cut = left < 6 && (left == 0 || at[0] == 4);
  Owner.Cursor().SetPosition(cursor.Size());
  if (!cut && !Owner.ImageBefore(*this)) throw EGif(GifError::InvalidControlBlock);
}

void TGifImage::ReadCommentExtension() {
  std::string block;
  for (Owner.ReadSubBlock(block); !block.empty(); Owner.ReadSubBlock(block))
    Owner.AddCommentLine(block);
}

void TGifImage::ReadApplicationExtension() {
  std::string identifier;
  Owner.ReadSubBlock(identifier);
  const GifQuirks& quirks = Owner.Quirks();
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
    Owner.Cursor().Read(data, sizeof data);
    count = data[2] | data[3] << 8;
    uint8_t terminator = 0;
    Owner.Cursor().Read(&terminator, 1);
  } else {
    std::string block;
    Owner.ReadSubBlock(block);
    if (block.size() >= 3 && block[0] == 1)
      count = static_cast<uint8_t>(block[1]) | static_cast<uint8_t>(block[2]) << 8;
    if (!block.empty()) SkipSubBlocks();
  }
  // The loop count's low byte, taken as ms.
  Owner.SetLooping(quirks.LoopCountLowByteAsDelay && count > 0 ? count & 0xFF : 0, count);
}

void TGifImage::ReadImageDescriptor() {
  // 9 bytes, little-endian: left, top, width, height (16 bits each), flags:
  // bit 7 local colour table follows, bit 6 interlaced, bits 0-2 table size n.
  uint8_t raw[9] = {};
  Owner.Cursor().Read(raw, sizeof raw);
  const uint8_t flags = raw[8];
  if (flags & kImageLocalColorTable) {
    LocalColorCount = ColorTableEntries(flags, kImageColorTableSize);
    UsesGlobalColors = false;
    // All 256 entries, as an index past the table's reads black.
    constexpr size_t kTableBytes = 256 * sizeof(PaletteEntry);
    Reserve(kTableBytes);
    uint8_t* const room = Owner.FrameMemory().Allocate(kTableBytes);
    if (!room) throw EOutOfMemory();
    PaletteEntry* const table = reinterpret_cast<PaletteEntry*>(room);
    std::uninitialized_fill_n(table, 256, PaletteEntry{});
    Owner.ReadColorTable(LocalColorCount, table);
    LocalColors = table;
  } else {
    UsesGlobalColors = true;
  }
  Interlaced = (flags & kImageInterlaced) != 0;
  ImageLeft = static_cast<uint16_t>(raw[0] | raw[1] << 8);
  ImageTop = static_cast<uint16_t>(raw[2] | raw[3] << 8);
  ImageWidth = static_cast<uint16_t>(raw[4] | raw[5] << 8);
  ImageHeight = static_cast<uint16_t>(raw[6] | raw[7] << 8);
  Owner.ImagePlaced(ImageLeft, ImageTop, ImageWidth, ImageHeight);
}

bool TGifImage::ReadImageData() {
  const GifQuirks& quirks = Owner.Quirks();
  // Nothing left for the code size: the descriptor, the table or the code
  // size itself was cut short.
  const bool cut = Owner.Cursor().Remaining() == 0;
  MinCodeSize = Owner.ReadByte();
  if (cut && !quirks.KeepImageCutBeforeData) {
    // The data end here (GifQuirks::KeepImageCutBeforeData): the frame is
    // left without an image, the last of the load, and so dropped.
    ImageWidth = ImageHeight = 0;
    MetImage = false;
    Owner.Cursor().SetPosition(Owner.Cursor().Size());
    return false;
  }
  if (OversizedCodeSize()) {
    // The data end here (GifQuirks::KeepOversizedCodeSize): the image stays,
    // the last of the load, with no data to decode.
    Owner.Cursor().SetPosition(Owner.Cursor().Size());
    return true;
  }
  // The sub-blocks go straight from the file's copy into one buffer, sized
  // first by a walk over their length bytes.
  const TByteCursor& data = Owner.Cursor();
  size_t total = 0, count = 0;
  for (size_t at = data.Position(); at < data.Size() && data.Data()[at] != 0; at += 1 + data.Data()[at]) {
    total += data.Data()[at];
    ++count;
  }
  Reserve(TDataBlocks::Footprint(total, count));
  DataBlocks.Reserve(Owner.FrameMemory(), total, count);
  for (uint8_t length = Owner.ReadByte(); length != 0; length = Owner.ReadByte()) {
    // A sub-block cut short by the end of the data keeps only what is there.
    const size_t n = std::min<size_t>(length, data.Remaining());
    DataBlocks.Add(data.Data() + data.Position(), n);
    Owner.Cursor().SetPosition(data.Position() + n);
    if (n == 0) break;
  }
  return true;
}
