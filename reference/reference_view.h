// The GIF as a browser shows it: decoded by libgif (lenient, so that files
// the control refuses can still be read) and composited the GIF89a way onto
// a transparent screen. Independent of the control's code: tools compare the
// control with it and rewrite files to match it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reference {

// A screen pixel: 0xAARRGGBB with alpha 0 (nothing drawn, the page shows
// through) or 255.
using Rgba = uint32_t;
constexpr Rgba kTransparent = 0;
constexpr Rgba Opaque(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// What a frame's graphic control extension asks of the screen after it.
enum class Disposal { None = 0, Keep = 1, Background = 2, Previous = 3 };

struct Frame {
  // The whole logical screen while this frame is shown, top row first.
  std::vector<Rgba> Screen;
  // The image as the file places it, before clipping to the screen.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Interlaced = false;
  bool LocalColorTable = false;
  // From the graphic control extension (none: -1, Disposal::None, 0).
  int TransparentIndex = -1;
  Disposal Dispose = Disposal::None;
  int DelayCs = 0;  // as written, in hundredths of a second
  int ShownMs = 0;  // as browsers show it: 0 or 1 hundredths become 100 ms
  // False when the data broke off inside this image: the pixels decoded
  // before the break are drawn, the rest keep what was below.
  bool Complete = true;
  // Of an incomplete frame, 1 for each pixel of the image (Width x Height,
  // top row first) that was decoded; empty when the frame is complete.
  std::vector<uint8_t> Decoded;
};

struct Animation {
  int Width = 0, Height = 0;  // the logical screen
  bool GlobalColorTable = false;
  std::vector<Frame> Frames;
  // The looping block's count, when the file has one (0: forever).
  std::optional<int> LoopCount;
  // Passes a browser plays: 0 for forever, 1 without a looping block,
  // otherwise the count plus the first pass.
  int Passes = 1;
};

// Reads a file. On failure returns nothing and sets *error to why libgif
// could not read it. A file whose data end early keeps the frames a browser
// would show.
std::optional<Animation> ReadAnimation(const std::string& path, std::string* error);
std::optional<Animation> ReadAnimation(const uint8_t* data, size_t size, std::string* error);

// How long a browser shows a frame of this delay (hundredths), in ms.
int ShownMs(int delay_cs);

// A frame's screen over the page colour (0xRRGGBB): what a browser shows on
// a page of that colour, one 0xRRGGBB value a pixel.
std::vector<uint32_t> OverPage(const Frame& frame, uint32_t page_rgb);

}  // namespace reference
