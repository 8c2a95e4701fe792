// The reference view read by the project's own decoder with the browser's
// reading of the file (kBrowserQuirks: libgif's frames), for the build that
// has no libgif. The frames are taken as the browser family's control
// composites them (BrowserViewOf): their held indices, and of a frame whose
// data broke off, the pixels placed before the break.
#include <algorithm>

#include "gif/browser/browser_frames.h"
#include "gif/format/gif_decoder.h"
#include "gif/format/gif_image.h"
#include "reference/reference_view.h"

namespace reference {
namespace {

std::shared_ptr<const std::vector<Rgba>> TableOf(const PaletteEntry* entries, int count) {
  auto colors = std::make_shared<std::vector<Rgba>>();
  for (int i = 0; i < count; ++i) colors->push_back(Opaque(entries[i].Red, entries[i].Green, entries[i].Blue));
  return colors;
}

Frame FrameOf(const TGifImage& image, int screen_width, int screen_height,
              const std::shared_ptr<const std::vector<Rgba>>& global) {
  const TBrowserFrameView v = BrowserViewOf(image);
  Frame f;
  f.Left = v.Left;
  f.Top = v.Top;
  f.Width = v.Width;
  f.Height = v.Height;
  f.Interlaced = v.Interlaced;
  f.LocalColorTable = !image.UsesGlobalColors;
  f.TransparentIndex = v.TransparentIndex;
  const int method = image.Disposal();
  f.Dispose = BrowserDisposalOf(method);
  f.DelayCs = image.ControlBlock.DelayTime;
  f.ShownMs = BrowserDelayMs(f.DelayCs);
  f.Colors = f.LocalColorTable ? TableOf(v.Colors, v.ColorCount) : global;
  f.ShownWidth = std::clamp(screen_width - f.Left, 0, f.Width);
  f.ShownHeight = std::clamp(screen_height - f.Top, 0, f.Height);

  const size_t shown = static_cast<size_t>(f.ShownWidth) * static_cast<size_t>(f.ShownHeight);
  f.Indices.assign(shown, 0);
  f.Decoded.assign(shown, 0);
  const int columns = std::min(f.ShownWidth, v.Indices != nullptr ? v.HeldColumns : 0);
  const int rows = std::min(f.ShownHeight, v.Indices != nullptr ? v.HeldRows : 0);
  for (int y = 0; y < rows; ++y) {
    const int placed = v.PlacedIn(y, columns);
    const uint8_t* in = v.Indices + static_cast<ptrdiff_t>(y) * v.Stride;
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(f.ShownWidth);
    std::copy_n(in, columns, f.Indices.begin() + static_cast<ptrdiff_t>(row));
    std::fill_n(f.Decoded.begin() + static_cast<ptrdiff_t>(row), placed, 1);
  }
  f.Complete = std::all_of(f.Decoded.begin(), f.Decoded.end(), [](uint8_t d) { return d != 0; });
  if (f.Complete) f.Decoded.clear();
  return f;
}

}  // namespace

std::optional<Animation> ReadLeniently(const uint8_t* data, size_t size, std::string* error, ReadFailure* failure) {
  if (failure) *failure = ReadFailure::Unreadable;
  auto over_budget = [&] {
    if (error) *error = BudgetMessage();
    if (failure) *failure = ReadFailure::OverBudget;
    return std::nullopt;
  };
  // libgif refuses a file before its first block when the header, the
  // logical screen or the global colour table is cut short; the decoder
  // would read on as if zeros followed.
  const size_t table = size >= 13 && (data[10] & 0x80) != 0 ? size_t{3} << ((data[10] & 7) + 1) : 0;
  if (size < 13 + table) {
    if (error) *error = "the file ends inside its header or global colour table";
    return std::nullopt;
  }
  TGifDecoder decoder;
  decoder.SetQuirks(kBrowserQuirks);
  decoder.SetPixelBudget(kBudget);
  std::string broke;
  try {
    decoder.Read(data, size);
  } catch (const EOutOfMemory&) {
    return over_budget();
  } catch (const Exception& e) {
    // An error ends the data where it is raised; the frames before it stay,
    // as a browser shows them.
    broke = e.Message();
  }
  Animation animation;
  // The canvas, widened to the first frame as Chromium widens it.
  animation.Width = decoder.CanvasWidth();
  animation.Height = decoder.CanvasHeight();
  animation.GlobalColorTable = decoder.GlobalColorCount() > 0;
  if (decoder.LoopCount() >= 0) animation.LoopCount = decoder.LoopCount();
  animation.Passes = BrowserPasses(decoder.LoopCount());

  const size_t canvas = size_t{4} * static_cast<size_t>(animation.Width) * static_cast<size_t>(animation.Height);
  // Counted as libgif's reading counts it: the canvas, the one kept for
  // restoring, and what each frame keeps.
  size_t used = canvas;
  const auto global = TableOf(decoder.GlobalColors(), decoder.GlobalColorCount());
  bool restoring = false;
  for (int i = 0; i < decoder.FrameCount(); ++i) {
    const TGifImage& image = *decoder.GetFrame(i);
    if (!image.MetImage) continue;  // what the error left of a frame with no image yet
    Frame f = FrameOf(image, animation.Width, animation.Height, global);
    const size_t bytes = sizeof(Frame) + (f.LocalColorTable ? f.Colors->size() * sizeof(Rgba) : 0) +
                         f.Indices.size() + f.Decoded.size() +
                         (restoring || f.Dispose != Disposal::Previous ? 0 : canvas);
    restoring = restoring || f.Dispose == Disposal::Previous;
    if (bytes > kBudget - std::min(used, kBudget)) return over_budget();
    used += bytes;
    animation.Frames.push_back(std::move(f));
  }
  if (used > kBudget) return over_budget();  // the canvas alone
  if (animation.Frames.empty()) {
    if (error) *error = !broke.empty() ? broke : "no image in the file";
    return std::nullopt;
  }
  animation.BudgetUsed = used;
  return animation;
}

}  // namespace reference
