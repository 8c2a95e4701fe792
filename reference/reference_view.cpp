// What both readings share: the bounds and their messages, a file's bytes,
// and the compositing of what either reads.
#include "reference/reference_view.h"

#include <algorithm>

#include "base/exceptions.h"
#include "base/files.h"

#include "gif/format/interlace.h"
#include "gif/browser/frame_dependence.h"

namespace reference {
namespace {

void ClearRect(const Frame& f, int screen_width, std::vector<Rgba>& screen) {
  if (f.ShownWidth <= 0) return;  // no row to point into (a screen 0 wide, say)
  for (int y = 0; y < f.ShownHeight; ++y)
    std::fill_n(screen.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(f.Top + y) * screen_width + f.Left),
                f.ShownWidth, kTransparent);
}

}  // namespace

std::string BudgetMessage() {
  return "Out of memory: the file needs more than the " + std::to_string(kBudget >> 20) +
         " MiB the control allows an animation";
}

bool WithinScreenWork(size_t frames, int width, int height) {
  const size_t screen = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  return screen == 0 || frames <= kScreenWork / screen;
}

std::string ScreenWorkMessage(size_t frames, int width, int height) {
  return "Too much to go through: " + std::to_string(frames) + " frames of a " + std::to_string(width) + " x " +
         std::to_string(height) + " screen, more than the " + std::to_string(kScreenWork >> 20) +
         " Mi screen pixels the tools go through for a file";
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string* error,
                                                  ReadFailure* failure) {
  if (failure) *failure = ReadFailure::Unreadable;
  // A FIFO or a device would be read for ever, a directory not at all.
  if (NameExists(path) && !FileExists(path)) {
    if (error) *error = path + " is not a regular file";
    return std::nullopt;
  }
  // Through the class library's files, as both families open them: a name of
  // any kind and length on Windows.
  try {
    return ReadWholeFile(path);
  } catch (const EOutOfMemory&) {
    if (error) *error = BudgetMessage();
    if (failure) *failure = ReadFailure::OverBudget;
  } catch (const Exception& e) {
    if (error) *error = e.Message();
    if (failure) *failure = ReadFailure::Unopened;
  }
  return std::nullopt;
}

std::optional<Animation> ReadAnimation(const uint8_t* data, size_t size, std::string* error, ReadFailure* failure) {
#ifdef GIFSTAGE_REFERENCE_LIBGIF
  std::optional<Animation> animation = ReadWithLibgif(data, size, error, failure);
#else
  std::optional<Animation> animation = ReadLeniently(data, size, error, failure);
#endif
  if (animation) RepeatRowsDown(*animation);
  return animation;
}

std::optional<Animation> ReadAnimation(const std::string& path, std::string* error, ReadFailure* failure) {
  const std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, error, failure);
  if (!bytes) return std::nullopt;
  return ReadAnimation(bytes->data(), bytes->size(), error, failure);
}

void RepeatRowsDown(Animation& animation) {
  if (animation.Frames.empty()) return;
  Frame& f = animation.Frames.front();
  if (!f.Interlaced || f.TransparentIndex >= 0 || f.Complete || f.ShownWidth <= 0) return;
  const size_t width = static_cast<size_t>(f.ShownWidth);
  // Whole rows as decoded, before any is filled: a row filled from another
  // is not itself copied down.
  std::vector<uint8_t> whole(static_cast<size_t>(f.ShownHeight));
  for (size_t y = 0; y < whole.size(); ++y)
    whole[y] = std::all_of(f.Decoded.begin() + static_cast<ptrdiff_t>(y * width),
                           f.Decoded.begin() + static_cast<ptrdiff_t>((y + 1) * width), [](uint8_t d) { return d != 0; });
  for (int y = 0; y < f.ShownHeight; ++y) {
    if (whole[static_cast<size_t>(y)]) continue;
    const int source = RepeatedRowSource(y, [&whole](int row) { return whole[static_cast<size_t>(row)] != 0; });
    if (source < 0) continue;
    const size_t row = static_cast<size_t>(y) * width, from = static_cast<size_t>(source) * width;
    for (size_t x = 0; x < width; ++x) {
      if (f.Decoded[row + x]) continue;
      f.Indices[row + x] = f.Indices[from + x];
      f.Decoded[row + x] = 1;
    }
  }
  f.Complete = std::all_of(f.Decoded.begin(), f.Decoded.end(), [](uint8_t d) { return d != 0; });
  if (f.Complete) f.Decoded.clear();
}

Compositor::Compositor(const Animation& animation) : animation_(animation) {
  TFrameDependence dependence(animation.Width, animation.Height);
  alone_.reserve(animation.Frames.size());
  for (const Frame& f : animation.Frames) {
    TFrameFootprint footprint;
    footprint.Left = f.Left;
    footprint.Top = f.Top;
    footprint.Right = f.Left + f.ShownWidth;
    footprint.Bottom = f.Top + f.ShownHeight;
    footprint.HasTransparentIndex = f.TransparentIndex >= 0;
    footprint.ClearsToBackground = f.Dispose == Disposal::Background;
    footprint.RestoresPrevious = f.Dispose == Disposal::Previous;
    alone_.push_back(dependence.Add(footprint) ? 1 : 0);
  }
}

// Frames drawn the GIF89a way onto a screen that starts transparent. The
// screen is the canvas (the logical screen, widened to the first frame as
// Chromium widens it), and frames are clipped to it.
const std::vector<Rgba>& Compositor::Show(size_t i) {
  const size_t size = static_cast<size_t>(animation_.Width) * animation_.Height;
  if (canvas_.size() != size || i + 1 < next_) {
    canvas_.assign(size, kTransparent);
    next_ = 0;
  }
  for (; next_ <= i && next_ < animation_.Frames.size(); ++next_) {
    if (next_ > 0) Dispose(animation_.Frames[next_ - 1]);
    const Frame& frame = animation_.Frames[next_];
    if (frame.Dispose == Disposal::Previous) before_ = canvas_;
    if (!frame.Complete && alone_[next_]) std::fill(canvas_.begin(), canvas_.end(), kTransparent);
    Draw(frame);
  }
  return canvas_;
}

// Paints the decoded pixels of the frame's part on the screen.
void Compositor::Draw(const Frame& f) {
  if (!f.Screen.empty()) {
    if (f.Screen.size() == canvas_.size()) canvas_ = f.Screen;
    return;
  }
  // Nothing of it on the screen (a screen 0 wide, say): nothing to paint,
  // and no row to point into.
  if (f.ShownWidth <= 0 || f.ShownHeight <= 0) return;
  const int w = animation_.Width;
  static const std::vector<Rgba> kNoColors;
  const std::vector<Rgba>& colors = f.Colors ? *f.Colors : kNoColors;
  for (int y = 0; y < f.ShownHeight; ++y) {
    const size_t row = static_cast<size_t>(y) * f.ShownWidth;
    Rgba* out = canvas_.data() + static_cast<size_t>(f.Top + y) * w + f.Left;
    for (int x = 0; x < f.ShownWidth; ++x) {
      if (!f.Complete && !f.Decoded[row + x]) continue;
      const int index = f.Indices[row + x];
      if (index == f.TransparentIndex) continue;
      // An index beyond the table, or an image with no table at all, shows
      // opaque black, as browsers show it (Chrome's decoder pads every
      // table with opaque black).
      out[x] = static_cast<size_t>(index) < colors.size() ? colors[index] : Opaque(0, 0, 0);
    }
  }
}

// What a frame leaves for the next one. Clearing is to transparent, not to
// the background colour: browsers ignore the background index.
void Compositor::Dispose(const Frame& f) {
  if (f.Dispose == Disposal::Background)
    ClearRect(f, animation_.Width, canvas_);
  else if (f.Dispose == Disposal::Previous)
    canvas_.swap(before_);
}

std::vector<Rgba> ScreenOf(const Animation& animation, size_t i) { return Compositor(animation).Show(i); }

namespace {

// The screen's opaque pixels, and beneath(i) where it is transparent.
template <typename Beneath>
std::vector<uint32_t> Over(const std::vector<Rgba>& screen, Beneath beneath) {
  std::vector<uint32_t> out(screen.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = ((screen[i] >> 24) != 0 ? screen[i] : beneath(i)) & 0xFFFFFFu;
  return out;
}

}  // namespace

std::vector<uint32_t> OverPage(const std::vector<Rgba>& screen, uint32_t page_rgb) {
  return Over(screen, [page_rgb](size_t) { return page_rgb; });
}

std::vector<uint32_t> OverBackdrop(const std::vector<Rgba>& screen, const std::vector<uint32_t>& backdrop) {
  return Over(screen, [&backdrop](size_t i) { return backdrop[i]; });
}

std::vector<uint32_t> OverPage(const Frame& frame, uint32_t page_rgb) { return OverPage(frame.Screen, page_rgb); }

}  // namespace reference
