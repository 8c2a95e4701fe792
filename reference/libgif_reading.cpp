// Reading goes through libgif's record interface, one image line at a time,
// so that a file that breaks off keeps what it decoded before the break, as
// browsers keep it (DGifSlurp would drop the whole file), and so that only
// the part of a frame on the screen is kept: the lines below the screen are
// not decoded at all, their data sub-blocks stepped over.
#include "reference/reference_view.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "gif/format/block_flags.h"
#include "gif/format/egif.h"
#include "gif/format/interlace.h"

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

// Steps over an image's remaining data sub-blocks without decoding them.
// libgif reads sub-blocks whole, so the source stands at one's size byte.
// False when the file ends first, or when an image of pixels that was not
// decoded at all (no_data_fails) has no data: libgif fails on that at once.
bool SkipSubBlocks(MemorySource& source, bool no_data_fails) {
  if (no_data_fails && source.at < source.size && source.data[source.at] == 0) return false;
  while (source.at < source.size) {
    const size_t n = source.data[source.at++];
    if (n == 0) return true;
    if (n > source.size - source.at) break;
    source.at += n;
  }
  source.at = source.size;
  return false;
}

// Whether the image descriptor at `at` (past its separator) is followed by
// a minimum code size past 8, on which libgif gives up at once.
bool OversizedCodeSizeAt(const MemorySource& source, size_t at) {
  if (at + 9 > source.size) return false;
  const uint8_t flags = source.data[at + 8];
  const size_t table = (flags & 0x80) != 0 ? size_t{3} << ((flags & 7) + 1) : 0;
  const size_t code_size = at + 9 + table;
  return code_size < source.size && source.data[code_size] > 8;
}

// One image as the file holds it, before compositing.
struct RawImage {
  Frame Info;
};

struct RawFile {
  int Width = 0, Height = 0;
  bool GlobalColorTable = false;
  std::optional<int> LoopCount;
  std::vector<RawImage> Images;
  // Where the data broke off inside an image's part on the screen: that
  // image's row (in stream order) whose line the decoder gave up on. -1
  // when none did.
  int BrokenRow = -1;
  std::string OpenError;
  std::string Error;  // libgif's, where it gave up
  // A graphic control block Chromium does not read ended the file before
  // any image.
  bool BadControlBlock = false;
  bool OverBudget = false;
  size_t BudgetUsed = 0;
};

std::shared_ptr<const std::vector<Rgba>> TableOf(const ColorMapObject* map) {
  auto colors = std::make_shared<std::vector<Rgba>>();
  if (map == nullptr) return colors;
  for (int i = 0; i < map->ColorCount; ++i)
    colors->push_back(Opaque(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
  return colors;
}

// The graphic control extension's 4 bytes (block[0] is 4): flags, delay in
// hundredths (16 bits), transparent index.
void ReadGraphicControl(const GifByteType* block, Frame& pending) {
  const uint8_t flags = block[1];
  pending.Dispose = BrowserDisposalOf(ControlDisposal(flags));
  pending.DelayCs = block[2] | block[3] << 8;
  pending.TransparentIndex = (flags & kControlTransparent) ? block[4] : -1;
}

// The canvas reaches the first image's right and bottom edges where they lie
// past the logical screen's, as Chromium widens it; what the wider canvas
// takes more comes out of the budget (take). False when it does not fit.
template <class Take>
bool WidenToTheFirstImage(RawFile& file, const GifImageDesc& image, size_t& canvas, Take& take) {
  file.Width = std::max(file.Width, image.Left + image.Width);
  file.Height = std::max(file.Height, image.Top + image.Height);
  const size_t wider = size_t{4} * static_cast<size_t>(file.Width) * static_cast<size_t>(file.Height);
  if (wider > canvas && !take(wider - canvas)) return false;
  canvas = wider;
  return true;
}

// How ReadRaw reads. Lines start filled with Fill, so that two reads with
// different fills and paddings tell which pixels of a broken image the
// file's own bytes decode; such a read (Only >= 0) decodes that image alone
// and steps over the data of the ones before it. Without Clip, images are
// decoded whole, as libgif gives them.
struct ReadMode {
  uint8_t Fill = 0;
  std::optional<uint8_t> Pad;
  int Only = -1;
  bool Clip = true;
};

// Reads the whole file once.
RawFile ReadRaw(const uint8_t* data, size_t size, const ReadMode& mode) {
  RawFile file;
  // libgif takes "GIF" and any version; Chromium's decoder, 87a and 89a
  // (refused in the words of the project's own reading).
  if (size >= 6 && std::memcmp(data, "GIF", 3) == 0 && std::memcmp(data + 3, "87a", 3) != 0 &&
      std::memcmp(data + 3, "89a", 3) != 0) {
    file.OpenError = kNotAGifFile;
    return file;
  }
  const uint8_t fill = mode.Fill;
  const int only = mode.Only;
  MemorySource source{data, size, mode.Pad};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
  if (gif == nullptr) {
    file.OpenError = GifErrorString(error);
    return file;
  }
  file.Width = gif->SWidth;
  file.Height = gif->SHeight;
  file.GlobalColorTable = gif->SColorMap != nullptr;
  const auto global = TableOf(gif->SColorMap);

  // The canvas, and the one kept for restoring once a frame asks for it.
  size_t canvas = size_t{4} * static_cast<size_t>(file.Width) * static_cast<size_t>(file.Height);
  bool restoring = false;
  auto take = [&](size_t bytes) {
    if (bytes > kBudget - file.BudgetUsed) {
      file.OverBudget = true;
      return false;
    }
    file.BudgetUsed += bytes;
    return true;
  };
  take(canvas);

  // A graphic control extension applies to the next image only; of several
  // before one image, the last counts (what decoders do).
  Frame pending;
  bool broken = file.OverBudget;
  std::vector<uint8_t> line;
  while (!broken) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    // Whatever cannot be read as a block ends the file: what came before
    // stays, as browsers show it.
    if (DGifGetRecordType(gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
      if (code == GRAPHICS_EXT_FUNC_CODE) {
        // One sub-block of 4 bytes and the terminator, as Chromium reads
        // the block: any other ends the file there, and with no image
        // before it, the file is none to show.
        bool whole = block != nullptr && block[0] == 4;
        if (whole) {
          ReadGraphicControl(block, pending);
          whole = DGifGetExtensionNext(gif, &block) != GIF_ERROR && block == nullptr;
        }
        if (!whole) {
          file.BadControlBlock = file.Images.empty();
          break;
        }
        continue;
      }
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
        // The last looping block counts, wherever it stands, as Chromium
        // counts it.
        if (looping && first_sub_block && block != nullptr && block[0] >= 3 && block[1] == 1)
          file.LoopCount = block[2] | block[3] << 8;
        first_sub_block = false;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    // An image whose minimum code size is past 8: libgif gives up on it,
    // Chromium counts it as a frame with nothing decoded and reads no
    // further. libgif has read its descriptor and table by then.
    const size_t descriptor = source.at;
    bool oversized = false;
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
      if (!OversizedCodeSizeAt(source, descriptor)) break;
      oversized = true;
    }
    // libgif keeps a record of every image descriptor it reads, its list
    // grown by one each time (a copy of the whole list where the allocator
    // cannot grow it in place: a file of many frames would take time in the
    // square of their number). This reading keeps its own: libgif's goes
    // at once, and the next descriptor starts it again.
    GifFreeSavedImages(gif);
    gif->ImageCount = 0;

    if (file.Images.empty() && !WidenToTheFirstImage(file, gif->Image, canvas, take)) break;
    RawImage image;
    Frame& f = image.Info;
    f = pending;
    pending = Frame{};
    f.Left = gif->Image.Left;
    f.Top = gif->Image.Top;
    f.Width = gif->Image.Width;
    f.Height = gif->Image.Height;
    f.Interlaced = gif->Image.Interlace;
    f.LocalColorTable = gif->Image.ColorMap != nullptr;
    f.Colors = gif->Image.ColorMap != nullptr ? TableOf(gif->Image.ColorMap) : global;
    f.ShownWidth = mode.Clip ? std::clamp(file.Width - f.Left, 0, f.Width) : f.Width;
    f.ShownHeight = mode.Clip ? std::clamp(file.Height - f.Top, 0, f.Height) : f.Height;
    const size_t shown = static_cast<size_t>(f.ShownWidth) * f.ShownHeight;
    const bool decoding = only < 0 || static_cast<int>(file.Images.size()) == only;
    if (f.Dispose == Disposal::Previous && !restoring) {
      restoring = true;
      if (!take(canvas)) break;
    }
    if (!take(sizeof(Frame) + (f.LocalColorTable ? f.Colors->size() * sizeof(Rgba) : 0) +
              (decoding ? shown : 0)))
      break;
    // The lines to decode: up to the last one on the screen in stream order.
    // (The order is made for a frame on the screen alone: a file of many
    // tall frames off it would otherwise hold one for each.)
    std::vector<int> order;
    size_t rows = 0;
    if (decoding && shown > 0) {
      f.Indices.assign(shown, fill);
      order = RowsInStreamOrder(f.Height, f.Interlaced);
      for (size_t r = 0; r < order.size(); ++r)
        if (order[r] < f.ShownHeight) rows = r + 1;
      line.resize(static_cast<size_t>(f.Width));
    }
    if (oversized) {
      if (shown > 0) {
        f.Complete = false;
        f.Decoded.assign(shown, 0);
      }
      file.Images.push_back(std::move(image));
      break;
    }
    for (size_t r = 0; r < rows; ++r) {
      // libgif writes every index of a line, those off the screen too.
      if (!take(static_cast<size_t>(f.Width) - (order[r] < f.ShownHeight ? f.ShownWidth : 0))) break;
      std::fill(line.begin(), line.end(), fill);
      const bool failed = DGifGetLine(gif, line.data(), f.Width) == GIF_ERROR;
      const int y = order[r];
      if (y < f.ShownHeight)
        std::copy_n(line.begin(), f.ShownWidth, f.Indices.begin() + static_cast<ptrdiff_t>(y) * f.ShownWidth);
      if (failed) {
        f.Complete = false;
        file.BrokenRow = static_cast<int>(r);
        broken = true;
        break;
      }
    }
    if (file.OverBudget) break;
    // Once the lines are all asked for, libgif has passed the data itself.
    const bool passed = rows > 0 && rows == order.size();
    if (!broken && !passed && !SkipSubBlocks(source, rows == 0 && f.Width > 0 && f.Height > 0)) broken = true;
    file.Images.push_back(std::move(image));
  }
  if (gif->Error != 0) file.Error = GifErrorString(gif->Error);
  DGifCloseFile(gif, &error);
  return file;
}

}  // namespace

std::optional<Animation> ReadWithLibgif(const uint8_t* data, size_t size, std::string* error,
                                       ReadFailure* failure) {
  if (failure) *failure = ReadFailure::Unreadable;
  RawFile file = ReadRaw(data, size, {});
  if (!file.OpenError.empty()) {
    if (error) *error = file.OpenError;
    return std::nullopt;
  }
  if (file.OverBudget) {
    if (error) *error = BudgetMessage();
    if (failure) *failure = ReadFailure::OverBudget;
    return std::nullopt;
  }
  if (file.Images.empty()) {
    if (error) *error = file.BadControlBlock ? kInvalidControlBlock : "no image in the file";
    return std::nullopt;
  }
  if (file.BrokenRow >= 0) {
    // The image the data broke off in, read twice more, past the break with
    // different fills and paddings: the pixels that the file's own bytes
    // decode come first and read the same in both, the rest do not.
    Frame& f = file.Images.back().Info;
    const std::vector<int> order = RowsInStreamOrder(f.Height, f.Interlaced);
    const int k = static_cast<int>(file.Images.size()) - 1;
    const RawFile low = ReadRaw(data, size, {.Fill = 0x00, .Pad = 0x00, .Only = k, .Clip = true});
    const RawFile high = ReadRaw(data, size, {.Fill = 0xFF, .Pad = 0xFF, .Only = k, .Clip = true});
    f.Decoded.assign(f.Indices.size(), 0);
    if (low.Images.size() > static_cast<size_t>(k) && high.Images.size() > static_cast<size_t>(k)) {
      const std::vector<uint8_t>& a = low.Images[k].Info.Indices;
      const std::vector<uint8_t>& b = high.Images[k].Info.Indices;
      const size_t width = static_cast<size_t>(f.ShownWidth);
      for (const int y : order) {
        if (y >= f.ShownHeight) continue;
        const size_t row = static_cast<size_t>(y) * width;
        size_t x = 0;
        while (x < width && a[row + x] == b[row + x]) ++x;
        std::fill_n(f.Decoded.begin() + static_cast<ptrdiff_t>(row), x, 1);
        if (x < width) break;
      }
      f.Indices = a;
    } else {
      // Without the two reads: the lines before the break.
      for (int r = 0; r < file.BrokenRow; ++r)
        if (order[r] < f.ShownHeight)
          std::fill_n(f.Decoded.begin() + static_cast<ptrdiff_t>(order[r]) * f.ShownWidth, f.ShownWidth, 1);
    }
    f.Complete = std::all_of(f.Decoded.begin(), f.Decoded.end(), [](uint8_t d) { return d != 0; });
    if (f.Complete) f.Decoded.clear();
    file.BudgetUsed += f.Decoded.size();
  }

  Animation animation;
  animation.Width = file.Width;
  animation.Height = file.Height;
  animation.GlobalColorTable = file.GlobalColorTable;
  animation.LoopCount = file.LoopCount;
  animation.Passes = BrowserPasses(file.LoopCount.value_or(-1));
  animation.BudgetUsed = file.BudgetUsed;
  animation.Frames.reserve(file.Images.size());
  for (RawImage& image : file.Images) {
    image.Info.ShownMs = BrowserDelayMs(image.Info.DelayCs);
    animation.Frames.push_back(std::move(image.Info));
  }
  return animation;
}

RawFrames ReadRawFrames(const std::string& path) {
  RawFrames out;
  const std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, &out.Error);
  if (!bytes) return out;
  RawFile file = ReadRaw(bytes->data(), bytes->size(), {.Fill = 0x00, .Pad = std::nullopt, .Only = -1, .Clip = false});
  out.Width = file.Width;
  out.Height = file.Height;
  out.Error = !file.OpenError.empty() ? file.OpenError : file.OverBudget ? BudgetMessage() : file.Error;
  for (RawImage& image : file.Images) out.Frames.push_back(std::move(image.Info));
  return out;
}

}  // namespace reference
