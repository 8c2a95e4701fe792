// Frames drawn the GIF89a way. The canvas holds what the screen shows, the
// background included: clearing a frame's area (disposal 2) brings the
// background back there, as a browser's transparent screen shows the page.
#include "gif/browser/browser_compositor.h"

#include <algorithm>
#include <new>

// Keeps one canvas of packed pixels up to date as an animation plays. Reset sizes the canvas, then
// each frame goes through Draw, and through Dispose before the next frame is drawn. Both work on
// the same clipped rectangle. For a frame that restores what was below it, Draw leaves the covered
// pixels in saved_ and their place in saved_rect_, and Dispose copies them back.
TRect TBrowserCompositor::ShownRect(const TBrowserFrameView& f, int width, int height) {
  const TRect r{f.Left, f.Top, std::min(f.Left + f.Width, width), std::min(f.Top + f.Height, height)};
  // A negative Left or Top rejects the frame whole instead of clipping it, so index row 0, column
  // 0 always lands on the rectangle's top-left corner.
  return r.IsEmpty() || f.Left < 0 || f.Top < 0 ? TRect{} : r;
}

size_t TBrowserCompositor::ShownPixels(const TBrowserFrameView& frame, int width, int height) {
  const TRect r = ShownRect(frame, width, height);
  return r.IsEmpty() ? 0 : static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height());
}

bool TBrowserCompositor::Reset(int width, int height, size_t saved_pixels) {
  canvas_.clear();
  canvas_.shrink_to_fit();
  saved_.clear();
  saved_.shrink_to_fit();
  saved_rect_ = TRect{};
  // Zeroed before the allocations, so a failed Reset leaves a 0 x 0 screen on which Draw and
  // Dispose find nothing to touch.
  width_ = height_ = 0;
  try {
    canvas_.resize(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)));
    saved_.reserve(saved_pixels);
  } catch (const std::bad_alloc&) {
    canvas_ = {};
    saved_ = {};
    return false;
  }
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Clear();
  return true;
}

void TBrowserCompositor::SetBackground(uint32_t colour, bool clear) {
  // The top byte carries only the clear mark: 0x336699 marked clear becomes 0xFF336699.
  background_ = (colour & 0xFFFFFFu) | (clear ? kClear : 0u);
  Clear();
}

void TBrowserCompositor::Clear() {
  // Pixels saved from the old canvas must not come back over the new one.
  saved_rect_ = TRect{};
  FillBackground(TRect{0, 0, width_, height_});
}

void TBrowserCompositor::FillBackground(const TRect& part) {
  for (int y = part.Top; y < part.Bottom; ++y) {
    uint32_t* row = canvas_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    std::fill(row + part.Left, row + part.Right, background_);
  }
}

TRect TBrowserCompositor::Draw(const TBrowserFrameView& f) {
  const TRect shown = ShownRect(f, width_, height_);
  if (shown.IsEmpty()) return TRect{};
  // The copy has to be taken before the fill and the drawing below overwrite these pixels.
  if (f.Dispose == TBrowserDisposal::Previous) {
    // Within the room Reset made for it: the rectangle fits.
    saved_.clear();
    for (int y = shown.Top; y < shown.Bottom; ++y) {
      const uint32_t* row = canvas_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
      saved_.insert(saved_.end(), row + shown.Left, row + shown.Right);
    }
    saved_rect_ = shown;
  }
  TRect cleared;
  if (f.StandsAlone && f.PlacedRows < f.Height) {
    cleared = TRect{0, 0, width_, height_};
    FillBackground(cleared);
  }
  if (f.Indices == nullptr) return cleared;
  // Entries past the table show opaque black (a browser pads every table
  // with it); the transparent index is left out of the copy.
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& e = f.Colors != nullptr && i < f.ColorCount ? f.Colors[i] : PaletteEntry{};
    // The top byte stays zero, so a drawn pixel never reads as clear.
    colours[i] = uint32_t{e.Red} << 16 | uint32_t{e.Green} << 8 | e.Blue;
  }
  const int columns = std::min(shown.Width(), f.HeldColumns);
  const int rows = std::min(shown.Height(), f.HeldRows);
  const int transparent = f.TransparentIndex;
  for (int y = 0; y < rows; ++y) {
    // With 5 rows and 3 pixels placed, not interlaced, and 10 columns, row 4 gives 10, row 5 gives
    // 3 and row 6 gives 0.
    const int n = f.PlacedIn(y, columns);
    // The offset is signed because Stride may be negative: at -4, row 2 starts 8 bytes before
    // Indices.
    const uint8_t* in = f.Indices + static_cast<ptrdiff_t>(y) * f.Stride;
    uint32_t* out = canvas_.data() + static_cast<size_t>(shown.Top + y) * static_cast<size_t>(width_) +
                    static_cast<size_t>(shown.Left);
    if (transparent < 0) {
      for (int x = 0; x < n; ++x) out[x] = colours[in[x]];
    } else {
      for (int x = 0; x < n; ++x)
        if (in[x] != transparent) out[x] = colours[in[x]];
    }
    if (n < columns) DrawRepeated(f, y, n, columns, colours, out);
  }
  const TRect drawn{shown.Left, shown.Top, shown.Left + columns, shown.Top + rows};
  // A clear touched the whole canvas, so its rectangle already includes the drawn one.
  return cleared.IsEmpty() ? drawn : cleared;
}

void TBrowserCompositor::DrawRepeated(const TBrowserFrameView& f, int y, int from, int columns,
                                      const uint32_t (&colours)[256], uint32_t* out) {
  // Only a frame without a transparent index repeats its rows.
  const int source = f.RepeatedFrom(y);
  // The source row may lie outside the held rows; the pixels then keep what the canvas had.
  if (source < 0 || source >= f.HeldRows) return;
  const uint8_t* in = f.Indices + static_cast<ptrdiff_t>(source) * f.Stride;
  for (int x = from; x < columns; ++x) out[x] = colours[in[x]];
}

TRect TBrowserCompositor::Dispose(const TBrowserFrameView& f) {
  const TRect shown = ShownRect(f, width_, height_);
  if (shown.IsEmpty()) return TRect{};
  if (f.Dispose == TBrowserDisposal::Background) {
    FillBackground(shown);
    return shown;
  }
  if (f.Dispose == TBrowserDisposal::Previous && !saved_rect_.IsEmpty()) {
    const TRect r = saved_rect_;
    const uint32_t* from = saved_.data();
    for (int y = r.Top; y < r.Bottom; ++y, from += r.Width())
      std::copy_n(from, r.Width(), canvas_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) +
                                       static_cast<size_t>(r.Left));
    // The saved pixels serve once: a second Dispose without a new Draw restores nothing.
    saved_rect_ = TRect{};
    return r;
  }
  return TRect{};
}
