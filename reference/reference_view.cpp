// Reading goes through libgif's record interface, one image line at a time,
// so that a file that breaks off keeps what it decoded before the break, as
// browsers keep it; DGifSlurp would drop the whole file.
#include "reference/reference_view.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace reference {
namespace {

// The file's bytes, and past their end, when asked for, padding: libgif
// reads a data sub-block whole or not at all, where a browser decodes the
// part of a sub-block that a file cut short still holds.
struct MemorySource {
  const uint8_t* data;
  size_t size;
  std::optional<uint8_t> pad;
  size_t at = 0;
  size_t pad_left = size_t{1} << 16;  // enough to finish any image's sub-blocks
};

int ReadFromMemory(GifFileType* gif, GifByteType* into, int wanted) {
  auto* source = static_cast<MemorySource*>(gif->UserData);
  const size_t asked = static_cast<size_t>(wanted < 0 ? 0 : wanted);
  const size_t n = std::min(asked, source->size - source->at);
  if (n > 0) std::memcpy(into, source->data + source->at, n);
  source->at += n;
  size_t padded = 0;
  if (source->pad && n < asked) {
    padded = std::min(asked - n, source->pad_left);
    std::memset(into + n, *source->pad, padded);
    source->pad_left -= padded;
  }
  return static_cast<int>(n + padded);
}

// One image as the file holds it, before compositing.
struct RawImage {
  Frame Info;
  std::vector<Rgba> Colors;      // the table that applies: local, else global
  std::vector<uint8_t> Indices;  // row order, top row first
  std::vector<int> RowOrder;     // the rows in the order the data fill them
  // Pixels decoded, counted along RowOrder: all of them unless the data
  // broke off inside this image.
  size_t Decoded = 0;
};

struct RawFile {
  int Width = 0, Height = 0;
  bool GlobalColorTable = false;
  std::optional<int> LoopCount;
  std::vector<RawImage> Images;
  // Where the data broke off inside an image: that image's row (in stream
  // order) whose line the decoder gave up on. -1 when none did.
  int BrokenRow = -1;
  std::string OpenError;
};

std::vector<Rgba> TableOf(const ColorMapObject* map) {
  std::vector<Rgba> colors;
  if (map == nullptr) return colors;
  for (int i = 0; i < map->ColorCount; ++i)
    colors.push_back(Opaque(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
  return colors;
}

std::vector<int> RowsInStreamOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(height));
  if (interlaced) {
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
  } else {
    for (int y = 0; y < height; ++y) order.push_back(y);
  }
  return order;
}

// The graphic control extension's 4 bytes: flags (bits 2-4 disposal, bit 0
// transparency), delay in hundredths (16 bits), transparent index.
void ReadGraphicControl(const GifByteType* block, Frame& pending) {
  if (block[0] < 4) return;  // too short to mean anything; browsers skip it too
  const int flags = block[1];
  const int disposal = (flags >> 2) & 7;
  // 4 is a common misreading of "restore to previous" (the bit above it),
  // and browsers treat it as that; 5 to 7 mean nothing and keep.
  pending.Dispose = disposal == 4 ? Disposal::Previous
                    : disposal <= 3 ? static_cast<Disposal>(disposal)
                                    : Disposal::None;
  pending.DelayCs = block[2] | block[3] << 8;
  pending.TransparentIndex = (flags & 1) ? block[4] : -1;
}

// Reads the whole file once. Lines start filled with fill, so that two reads
// with different fills and paddings tell which pixels of a broken image the
// file's own bytes decode.
RawFile ReadRaw(const uint8_t* data, size_t size, uint8_t fill, std::optional<uint8_t> pad) {
  RawFile file;
  MemorySource source{data, size, pad};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
  if (gif == nullptr) {
    file.OpenError = GifErrorString(error);
    return file;
  }
  file.Width = gif->SWidth;
  file.Height = gif->SHeight;
  file.GlobalColorTable = gif->SColorMap != nullptr;
  const std::vector<Rgba> global = TableOf(gif->SColorMap);

  // A graphic control extension applies to the next image only; of several
  // before one image, the last counts (what decoders do).
  Frame pending;
  bool broken = false;
  while (!broken) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    // Whatever cannot be read as a block ends the file: what came before
    // stays, as browsers show it.
    if (DGifGetRecordType(gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
      if (block != nullptr && code == GRAPHICS_EXT_FUNC_CODE) ReadGraphicControl(block, pending);
      const bool looping = block != nullptr && code == APPLICATION_EXT_FUNC_CODE && block[0] == 11 &&
                           (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                            std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
      bool first_sub_block = true;
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
          broken = true;
          break;
        }
        // Sub-block 1 of the looping block: 1, then the count (16 bits).
        // The first looping block counts; browsers differ on later ones.
        if (looping && first_sub_block && block != nullptr && block[0] >= 3 && block[1] == 1 &&
            !file.LoopCount)
          file.LoopCount = block[2] | block[3] << 8;
        first_sub_block = false;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) break;

    RawImage image;
    image.Info = pending;
    pending = Frame{};
    image.Info.Left = gif->Image.Left;
    image.Info.Top = gif->Image.Top;
    image.Info.Width = gif->Image.Width;
    image.Info.Height = gif->Image.Height;
    image.Info.Interlaced = gif->Image.Interlace;
    image.Info.LocalColorTable = gif->Image.ColorMap != nullptr;
    image.Colors = gif->Image.ColorMap != nullptr ? TableOf(gif->Image.ColorMap) : global;
    const int width = image.Info.Width, height = image.Info.Height;
    image.RowOrder = RowsInStreamOrder(height, image.Info.Interlaced);
    image.Indices.assign(static_cast<size_t>(width) * height, fill);

    if (width == 0 || height == 0) {
      // No line to ask for: pass over the data sub-blocks.
      int code_size = 0;
      GifByteType* block = nullptr;
      if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) broken = true;
      while (!broken && block != nullptr)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) broken = true;
    } else {
      for (size_t r = 0; r < image.RowOrder.size(); ++r) {
        uint8_t* line = image.Indices.data() + static_cast<size_t>(image.RowOrder[r]) * width;
        if (DGifGetLine(gif, line, width) == GIF_ERROR) {
          file.BrokenRow = static_cast<int>(r);
          broken = true;
          break;
        }
        image.Decoded += static_cast<size_t>(width);
      }
    }
    file.Images.push_back(std::move(image));
  }
  DGifCloseFile(gif, &error);
  return file;
}

// Paints the decoded pixels of an image onto the screen, clipped to it.
void Draw(const RawImage& image, int screen_width, int screen_height, std::vector<Rgba>& screen) {
  const Frame& f = image.Info;
  size_t left = image.Decoded;
  for (const int y : image.RowOrder) {
    if (left == 0) break;
    const size_t count = std::min(left, static_cast<size_t>(f.Width));
    left -= count;
    const int sy = f.Top + y;
    if (sy >= screen_height) continue;
    const uint8_t* row = image.Indices.data() + static_cast<size_t>(y) * f.Width;
    Rgba* out = screen.data() + static_cast<size_t>(sy) * screen_width;
    const int end = std::min(static_cast<int>(count), screen_width - f.Left);
    for (int x = 0; x < end; ++x) {
      const int index = row[x];
      if (index == f.TransparentIndex) continue;
      // An index beyond the table, or an image with no table at all, shows
      // opaque black, as browsers show it (Chrome's decoder pads every
      // table with opaque black).
      out[f.Left + x] = static_cast<size_t>(index) < image.Colors.size() ? image.Colors[index]
                                                                        : Opaque(0, 0, 0);
    }
  }
}

void ClearRect(const Frame& f, int screen_width, int screen_height, std::vector<Rgba>& screen) {
  const int right = std::min(f.Left + f.Width, screen_width);
  const int bottom = std::min(f.Top + f.Height, screen_height);
  for (int y = f.Top; y < bottom; ++y)
    for (int x = f.Left; x < right; ++x) screen[static_cast<size_t>(y) * screen_width + x] = kTransparent;
}

}  // namespace

int ShownMs(int delay_cs) {
  // Browsers raise delays of 0 and 1 hundredths: such files were made for
  // viewers that could not go faster.
  return delay_cs <= 1 ? 100 : delay_cs * 10;
}

std::optional<Animation> ReadAnimation(const uint8_t* data, size_t size, std::string* error) {
  RawFile file = ReadRaw(data, size, 0x00, std::nullopt);
  if (!file.OpenError.empty()) {
    if (error) *error = file.OpenError;
    return std::nullopt;
  }
  if (file.Images.empty()) {
    if (error) *error = "no image in the file";
    return std::nullopt;
  }
  if (file.BrokenRow >= 0) {
    // The image the data broke off in, read twice more, past the break with
    // different fills and paddings: the pixels that the file's own bytes
    // decode come first and read the same in both, the rest do not.
    RawImage& last = file.Images.back();
    const size_t k = file.Images.size() - 1;
    const RawFile low = ReadRaw(data, size, 0x00, 0x00), high = ReadRaw(data, size, 0xFF, 0xFF);
    if (low.Images.size() > k && high.Images.size() > k) {
      const std::vector<uint8_t>& a = low.Images[k].Indices;
      const std::vector<uint8_t>& b = high.Images[k].Indices;
      const size_t width = static_cast<size_t>(last.Info.Width);
      size_t decoded = 0;
      for (const int y : last.RowOrder) {
        const size_t row = static_cast<size_t>(y) * width;
        size_t x = 0;
        while (x < width && a[row + x] == b[row + x]) ++x;
        decoded += x;
        if (x < width) break;
      }
      last.Indices = a;
      last.Decoded = decoded;
    }
  }

  Animation animation;
  animation.Width = file.Width;
  animation.Height = file.Height;
  animation.GlobalColorTable = file.GlobalColorTable;
  animation.LoopCount = file.LoopCount;
  animation.Passes = !file.LoopCount ? 1 : *file.LoopCount == 0 ? 0 : *file.LoopCount + 1;

  // Frames drawn the GIF89a way onto a screen that starts transparent. The
  // screen is the logical screen, and frames are clipped to it; browsers
  // that grow the screen for a first frame larger than it disagree among
  // themselves, and the control clips too.
  const int w = file.Width, h = file.Height;
  std::vector<Rgba> screen(static_cast<size_t>(w) * h, kTransparent);
  for (RawImage& image : file.Images) {
    std::vector<Rgba> before;
    if (image.Info.Dispose == Disposal::Previous) before = screen;
    Draw(image, w, h, screen);
    Frame frame = image.Info;
    frame.ShownMs = ShownMs(frame.DelayCs);
    frame.Complete = image.Decoded == image.Indices.size();
    if (!frame.Complete) {
      frame.Decoded.assign(image.Indices.size(), 0);
      size_t left = image.Decoded;
      for (const int y : image.RowOrder) {
        const size_t count = std::min(left, static_cast<size_t>(frame.Width));
        std::fill_n(frame.Decoded.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * frame.Width), count, 1);
        left -= count;
      }
    }
    frame.Screen = screen;
    animation.Frames.push_back(std::move(frame));
    // What the frame leaves for the next one. Clearing is to transparent,
    // not to the background colour: browsers ignore the background index.
    if (image.Info.Dispose == Disposal::Background)
      ClearRect(image.Info, w, h, screen);
    else if (image.Info.Dispose == Disposal::Previous)
      screen = std::move(before);
  }
  return animation;
}

std::optional<Animation> ReadAnimation(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadAnimation(bytes.data(), bytes.size(), error);
}

std::vector<uint32_t> OverPage(const Frame& frame, uint32_t page_rgb) {
  std::vector<uint32_t> out(frame.Screen.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = (frame.Screen[i] >> 24) != 0 ? (frame.Screen[i] & 0xFFFFFFu) : (page_rgb & 0xFFFFFFu);
  return out;
}

}  // namespace reference
