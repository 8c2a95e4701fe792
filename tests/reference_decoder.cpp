/*
 * Walks a GIF record by record through libgif, skipping extension blocks and turning each image
 * into a Frame of palette indices. A failure at any point ends the walk but keeps the frames
 * gathered so far, and its text goes into the error field beside them.
 */
#include "tests/reference_decoder.h"

#include <gif_lib.h>

namespace reference {

Decoded DecodeFile(const std::string& path) {
  Decoded out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    out.error = GifErrorString(error);
    return out;
  }
  out.screen_width = gif->SWidth;
  out.screen_height = gif->SHeight;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  while (out.error.empty()) {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
      while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) break;
      // A failed read above leaves only the inner loop; the error libgif recorded ends the walk
      // here.
      if (gif->Error != 0) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) break;
    Frame f;
    f.left = gif->Image.Left;
    f.top = gif->Image.Top;
    f.width = gif->Image.Width;
    f.height = gif->Image.Height;
    // Rows that are never reached stay index 0.
    f.indices.assign(static_cast<size_t>(f.width) * f.height, 0);
    // Lines arrive in stream order; interlaced ones in the four passes.
    std::vector<int> order;
    if (gif->Image.Interlace) {
      // Ten rows arrive as 0 8, then 4, then 2 6, then 1 3 5 7 9.
      const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = starts[p]; y < f.height; y += steps[p]) order.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) order.push_back(y);
    }
    f.complete = true;
    for (int y : order)
      if (DGifGetLine(gif, f.indices.data() + static_cast<size_t>(y) * f.width, f.width) == GIF_ERROR) {
        f.complete = false;
        break;
      }
    out.frames.push_back(std::move(f));
    if (!out.frames.back().complete) break;
  }
  // Read before the close, which frees gif.
  if (gif->Error != 0) out.error = GifErrorString(gif->Error);
  DGifCloseFile(gif, &error);
  return out;
}

}  // namespace reference
