// The classic control's logical palette and the module-wide bitmap header.
//
// A frame's pixel values are palette indices: the header's colour table maps
// value v to entry v of the palette selected into the target surface, into
// which the frame's colour table has been loaded.
#include <algorithm>
#include <iterator>

#include "gif/classic/animated_gif.h"
#include "gif/format/gif_image.h"

namespace {
// The fields no load or frame changes, set once for the library's life.
constexpr TDibHeader FixedDibHeader() {
  TDibHeader dib{};
  dib.biSize = 40;
  dib.biPlanes = 1;
  dib.biBitCount = 8;
  dib.biCompression = 0;  // BI_RGB
  dib.biClrUsed = 256;
  for (uint16_t i = 0; i < 256; ++i) dib.bmiColors[i] = i;
  return dib;
}
// Lives as long as the library is loaded; every control shares it.
TDibHeader g_dib_header = FixedDibHeader();
}  // namespace

TDibHeader& DibHeader() { return g_dib_header; }

void TAnimatedGif::InitPalette() {
  std::fill(std::begin(Colors_), std::end(Colors_), PaletteEntry{});  // black
  PaletteHandle_ = CreatePalette(Colors_);
}

// Only the table's own entries are loaded; the others keep the colours of
// whichever table last covered them.
void TAnimatedGif::LoadFrameColors(const TGifImage& frame) {
  const uint16_t count = frame.ColorCount();
  const PaletteEntry* colors = frame.Colors();
  std::copy(colors, colors + count, Colors_);
  PaletteHandle_->SetEntries(0, count, colors);
}
