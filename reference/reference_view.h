// The GIF as a browser shows it: read leniently, so that files the classic
// control refuses can still be read, and composited the GIF89a way onto a
// transparent screen. Tools compare the classic control with it and rewrite
// files to match it, and it is the browser family's oracle. The native
// build reads with libgif, apart from the plug-in's code; the win32 build,
// for which libgif is not packaged, reads with the project's own decoder by
// the browser's rules (kBrowserQuirks), which the native tests hold to
// libgif's reading file for file. The rules of delays, passes and disposal
// are the browser family's own (gif/browser/browser_rules.h).
//
// It keeps the plug-in's bounds, since the tools read whatever authors
// download: each frame is clipped to the canvas (the logical screen, widened
// to the first frame) before it is decoded and kept as its indices; screens
// are composited one at a time into one canvas (Compositor); and what a
// file takes is held to kBudget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/browser/browser_rules.h"
#include "gif/format/gif_decoder.h"

namespace reference {

// The most one animation may take, in bytes: the decoder's budget, which
// both families hold an animation to (TGifDecoder::kPixelBudget, where its
// reason stands). The frames' indices, the canvas and the canvas kept for
// restoring count against it, and so do the indices libgif decodes outside
// the screen, which it must write to reach the next ones.
constexpr size_t kBudget = TGifDecoder::kPixelBudget;

// The most screen pixels a tool goes through for one file, frame after
// frame: a whole screen composited, compared or written for each frame
// costs its size every time, however small the frames are.
constexpr size_t kScreenWork = size_t{512} << 20;
// Whether going through frames screens of width x height stays within it.
bool WithinScreenWork(size_t frames, int width, int height);

// Why a file goes past kBudget or kScreenWork, in words for the author.
std::string BudgetMessage();
std::string ScreenWorkMessage(size_t frames, int width, int height);

// Why a file was not read, for the tools to decide by: libgif could not read
// it (or it is no regular file, or holds no image), the name cannot be
// opened (the error is the class library's "Cannot open file NAME": the
// cause is the name, not the GIF), or it goes past one of the tools' bounds.
enum class ReadFailure { Unreadable, Unopened, OverBudget, OverScreenWork };

// A screen pixel: 0xAARRGGBB with alpha 0 (nothing drawn, the page shows
// through) or 255.
using Rgba = uint32_t;
constexpr Rgba kTransparent = 0;
constexpr Rgba Opaque(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// What a frame's graphic control extension asks of the screen after it, as
// a browser reads the method (BrowserDisposalOf).
using Disposal = TBrowserDisposal;

struct Frame {
  // The image as the file places it, before clipping to the screen.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Interlaced = false;
  bool LocalColorTable = false;
  // From the graphic control extension (none: -1, Disposal::None, 0).
  int TransparentIndex = -1;
  Disposal Dispose = Disposal::None;
  int DelayCs = 0;  // as written, in hundredths of a second
  int ShownMs = 0;  // as browsers show it (BrowserDelayMs)
  // False when the data broke off inside the part of this image on the
  // screen: the pixels decoded before the break are drawn, the rest keep
  // what was below, or show clear when a browser draws the frame on its own
  // (Compositor).
  bool Complete = true;

  // The part of the image on the screen: its top-left ShownWidth x
  // ShownHeight pixels (the image's own origin at Left, Top), its indices
  // row by row, and the colour table that applies (local, else global).
  int ShownWidth = 0, ShownHeight = 0;
  std::vector<uint8_t> Indices;
  std::shared_ptr<const std::vector<Rgba>> Colors;
  // Of an incomplete frame, 1 for each pixel of that part (ShownWidth x
  // ShownHeight, top row first) that was decoded; empty when complete.
  std::vector<uint8_t> Decoded;

  // A frame made as its whole screen rather than read from a file (tests,
  // generated animations): the screen while it shows, Width x Height of the
  // animation; the compositor takes it as it stands.
  std::vector<Rgba> Screen;
};

struct Animation {
  // The canvas: the logical screen, widened to the first frame's right and
  // bottom edges as Chromium widens it.
  int Width = 0, Height = 0;
  bool GlobalColorTable = false;
  std::vector<Frame> Frames;
  // The looping block's count, when the file has one (0: forever).
  std::optional<int> LoopCount;
  // Passes a browser plays (BrowserPasses): 0 for forever, 1 without a
  // looping block, otherwise the count plus the first pass.
  int Passes = 1;
  // What the frames and the canvases of a Compositor take out of kBudget.
  size_t BudgetUsed = 0;
};

// Reads a file, or bytes in memory. On failure returns nothing and sets
// *error to why the file could not be read, or to BudgetMessage(), and
// *failure (when given) to which. A file whose data end early keeps the
// frames a browser would show. A path that names no regular file (a FIFO, a
// device, a directory) is refused unopened.
std::optional<Animation> ReadAnimation(const std::string& path, std::string* error, ReadFailure* failure = nullptr);
std::optional<Animation> ReadAnimation(const uint8_t* data, size_t size, std::string* error,
                                       ReadFailure* failure = nullptr);
// The two readings ReadAnimation is one of: libgif's (native builds only)
// and the project's decoder by the browser's rules (both builds); neither
// repeats rows down (RepeatRowsDown).
std::optional<Animation> ReadWithLibgif(const uint8_t* data, size_t size, std::string* error,
                                        ReadFailure* failure = nullptr);
std::optional<Animation> ReadLeniently(const uint8_t* data, size_t size, std::string* error,
                                       ReadFailure* failure = nullptr);

// The file's first frame, interlaced, without a transparent index and broken
// off, as Chromium draws it: the rows the data never reached take the
// decoded rows above them repeated down (RepeatedRowSource in
// gif/format/interlace.h) and count as decoded. ReadAnimation applies it to
// what either reading gives, which is the file's own decoding.
void RepeatRowsDown(Animation& animation);

// A file's bytes, or nothing with *error set (and *failure, when given); a
// path that names no regular file is refused unopened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string* error,
                                                  ReadFailure* failure = nullptr);

// The frames as libgif decodes them, for holding a decoder to it: whole,
// not clipped to the screen (ShownWidth x ShownHeight is the image's own
// size), up to and with the one the data broke off in, which is not
// Complete and has no Decoded map (but for an image of a minimum code size
// past 8, which libgif gives up on before any pixel: nothing of it is
// decoded); not composited. Error is libgif's text
// where it gave up (or why the file could not be read), "" when it read the
// whole file.
struct RawFrames {
  int Width = 0, Height = 0;  // the logical screen
  std::vector<Frame> Frames;
  std::string Error;
};
// Native builds only.
RawFrames ReadRawFrames(const std::string& path);

// The screens of an animation in turn, composited into one canvas (and one
// kept for frames that restore what was before them).
class Compositor {
 public:
  explicit Compositor(const Animation& animation);
  // The whole screen while frame i shows. Going forwards draws the frames
  // between; going back starts again from frame 0.
  const std::vector<Rgba>& Show(size_t i);

 private:
  void Draw(const Frame& frame);
  void Dispose(const Frame& frame);

  const Animation& animation_;
  // Per frame, 1 when a browser draws it on its own (gif/browser/frame_dependence.h):
  // broken off, it is drawn onto a clear screen.
  std::vector<uint8_t> alone_;
  std::vector<Rgba> canvas_, before_;
  size_t next_ = 0;  // the frame to draw next
};

// The screen while frame i shows (a Compositor of its own: for one frame
// now and then, or tests).
std::vector<Rgba> ScreenOf(const Animation& animation, size_t i);

// A screen over the page colour (0xRRGGBB): what a browser shows on a page
// of that colour, one 0xRRGGBB value a pixel.
std::vector<uint32_t> OverPage(const std::vector<Rgba>& screen, uint32_t page_rgb);
// A made frame's screen (Frame::Screen) over the page colour.
std::vector<uint32_t> OverPage(const Frame& frame, uint32_t page_rgb);
// A screen over a backdrop of its size (0x00RRGGBB, top row first): what a
// browser shows over a picture beneath.
std::vector<uint32_t> OverBackdrop(const std::vector<Rgba>& screen, const std::vector<uint32_t>& backdrop);

}  // namespace reference
