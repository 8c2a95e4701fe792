#include "tools/gifprep/prep.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <unordered_map>

#include "gif/classic/animated_gif.h"
#include "tools/common/frame_ranges.h"
#include "tools/common/quantised_comment.h"
#include "tools/gifprep/quantise.h"
#include "tools/gifwriter/lzw_fast_encode.h"

namespace gifprep {
namespace {

using reference::Rgba;

constexpr bool IsPage(Rgba p) { return (p >> 24) == 0; }
constexpr uint32_t RgbPart(Rgba p) { return p & 0xFFFFFFu; }
constexpr Rgba OpaqueRgb(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

// Half-open: Left <= x < Right, Top <= y < Bottom.
struct Area {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  // Grows to hold the pixel at x, y.
  void Take(int x, int y) {
    Left = std::min(Left, x);
    Right = std::max(Right, x + 1);
    Top = std::min(Top, y);
    Bottom = std::max(Bottom, y + 1);
  }
};

// One screen, row by row: what a browser shows, or what the control shows.
struct Screen {
  int Width = 0, Height = 0;
  std::vector<Rgba> Pixels;
  Rgba& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
  Rgba At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// A frame as it will be written: its area and the pixels for it.
struct Plan {
  Area Place;
  std::vector<Rgba> Pixels;  // row by row; page pixels are 0
  std::set<uint32_t> Colors;  // of the opaque pixels
  bool Keyed = false;         // holds page pixels: shown through the key rule
  // Cleared after it (disposal 2), for a browser: the next frame shows page
  // where this one drew, and its key shows page in the control only.
  bool Clears = false;
  int DelayCs = 0;
};

// The reference screen as the file must show it: over the page colour when
// there is one, otherwise with every page pixel 0.
void Target(const std::vector<Rgba>& screen, const Options& options, Screen& out) {
  for (size_t i = 0; i < out.Pixels.size(); ++i) {
    const Rgba p = screen[i];
    if (options.PageRgb)
      out.Pixels[i] = IsPage(p) ? OpaqueRgb(*options.PageRgb) : OpaqueRgb(p);
    else
      out.Pixels[i] = IsPage(p) ? 0 : OpaqueRgb(p);
  }
}

Area ChangedArea(const Screen& target, const Screen& shown) {
  Area a{target.Width, target.Height, 0, 0};
  for (int y = 0; y < target.Height; ++y)
    for (int x = 0; x < target.Width; ++x)
      if (target.At(x, y) != shown.At(x, y)) a.Take(x, y);
  return a;
}

bool HoldsPage(const Screen& target, const Area& a) {
  for (int y = a.Top; y < a.Bottom; ++y)
    for (int x = a.Left; x < a.Right; ++x)
      if (IsPage(target.At(x, y))) return true;
  return false;
}

// The control keys out the colour of a frame's bottom-left pixel, so a
// frame that shows page must have page there. Pixels outside the changed
// area show already what the frame holds, so the area may grow left and
// down to the nearest page pixel; the smallest such area is taken.
bool PageAtBottomLeft(const Screen& target, Area& a) {
  if (IsPage(target.At(a.Left, a.Bottom - 1))) return true;
  long best = -1;
  Area grown = a;
  for (int y = a.Bottom - 1; y < target.Height; ++y)
    for (int x = a.Left; x >= 0; --x) {
      if (!IsPage(target.At(x, y))) continue;
      const long size = static_cast<long>(a.Right - x) * (y + 1 - a.Top);
      if (best < 0 || size < best) {
        best = size;
        grown = Area{x, a.Top, a.Right, y + 1};
      }
      break;  // further left only grows the area
    }
  if (best < 0) return false;
  a = grown;
  return true;
}

Area Union(const Area& a, const Area& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// Where a frame over area a shows page and the screen before it did not.
// The control shows its background colour at a frame's key, a browser what
// lies below: a browser must have that cleared first.
Area PageOverShown(const Screen& target, const Screen& before, const Area& a) {
  Area found{a.Right, a.Bottom, a.Left, a.Top};
  for (int y = a.Top; y < a.Bottom; ++y)
    for (int x = a.Left; x < a.Right; ++x)
      if (IsPage(target.At(x, y)) && !IsPage(before.At(x, y))) found.Take(x, y);
  return found;
}

// A colour table and the index of each of its colours.
struct Table {
  std::vector<uint32_t> Rgb;  // padded with black to a power of two
  std::unordered_map<uint32_t, uint8_t> Index;
  int Key = -1;        // the key entry, a colour none of the frames has
  int SizeExponent = 0;  // 2^(SizeExponent + 1) entries
  int MinCodeSize() const { return std::max(2, SizeExponent + 1); }
};

Table MakeTable(const std::set<uint32_t>& colors, bool keyed) {
  Table t;
  for (uint32_t c : colors) {
    t.Index.emplace(c, static_cast<uint8_t>(t.Rgb.size()));
    t.Rgb.push_back(c);
  }
  if (keyed) {
    // The control keys out a colour, not an index: the key entry's colour
    // must be one that no shown pixel has.
    uint32_t key = 0xFF00FF;
    while (colors.count(key) != 0) key = (key + 0x010203) & 0xFFFFFF;  // odd step: visits every colour
    t.Key = static_cast<int>(t.Rgb.size());
    t.Rgb.push_back(key);
  }
  while ((2u << t.SizeExponent) < t.Rgb.size()) ++t.SizeExponent;
  t.Rgb.resize(size_t{2} << t.SizeExponent, 0);
  return t;
}

bool Serves(const Table& table, const Plan& plan) {
  if (plan.Keyed && table.Key < 0) return false;
  return std::all_of(plan.Colors.begin(), plan.Colors.end(),
                     [&](uint32_t c) { return table.Index.count(c) != 0; });
}

std::vector<gifwriter::Rgb> Entries(const Table& table) {
  std::vector<gifwriter::Rgb> out;
  for (uint32_t c : table.Rgb)
    out.push_back({static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
  return out;
}

}  // namespace

std::vector<std::string> PassWarnings(const reference::Animation& animation, bool last_unlike_first) {
  std::vector<std::string> warnings;
  if (animation.Frames.size() > 1 && animation.LoopCount && *animation.LoopCount > 0)
    warnings.push_back("the file asks for " + std::to_string(*animation.LoopCount + 1) +
                       " passes; the control cannot count passes: it loops forever");
  if (animation.Frames.size() > 1 && !animation.LoopCount && last_unlike_first)
    warnings.push_back(
        "the file plays once: browsers then rest on the last frame, the control goes back to frame 0 and "
        "rests there");
  return warnings;
}

Prepared Prepare(const reference::Animation& animation, const Options& options) {
  const int width = animation.Width, height = animation.Height;
  if (width <= 0 || height <= 0) throw PrepError("the logical screen is empty: nothing to show");
  if (animation.Frames.empty()) throw PrepError("the file holds no image");
  // A browser widens the picture to hold a first frame past the screen; a
  // GIF's screen says at most 65,535 either way.
  if (width > 0xFFFF || height > 0xFFFF)
    throw PrepError("a browser shows this picture " + std::to_string(width) + " x " + std::to_string(height) +
                    " (its first frame reaches past the screen), larger than a GIF file can say: 65,535 at most "
                    "either way");
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Beside what the animation takes: three screens here, each frame's
  // pixels as it will be written, and the indices of one of them.
  size_t used = animation.BudgetUsed;
  auto take = [&](size_t bytes) {
    if (bytes > reference::kBudget - used) throw PrepError(reference::BudgetMessage());
    used += bytes;
  };
  take(3 * sizeof(Rgba) * size + size);
  if (!reference::WithinScreenWork(animation.Frames.size(), width, height))
    throw PrepError(reference::ScreenWorkMessage(animation.Frames.size(), width, height));

  Prepared prepared;
  reference::Compositor screens(animation);
  Screen target{width, height, std::vector<Rgba>(size)};
  Screen previous{width, height, std::vector<Rgba>(size)};
  Screen first{};
  std::vector<Plan> plans;
  std::vector<int> no_key;
  std::vector<int> browser_trails;  // frames a browser shows this file otherwise
  for (size_t f = 0; f < animation.Frames.size(); ++f) {
    const reference::Frame& frame = animation.Frames[f];
    if (!frame.Screen.empty() && frame.Screen.size() != size)
      throw PrepError("frame " + std::to_string(f) + " does not cover the screen");
    Target(screens.Show(f), options, target);
    Plan plan;
    // The first frame covers the screen: outside it the control would show
    // its parent, not the page colour. The others hold what changed; the
    // colours a quantised frame left are kept until a change covers them,
    // rather than drawing every later frame whole.
    plan.Place = f == 0 ? Area{0, 0, width, height} : ChangedArea(target, previous);
    // An unchanged screen still gets a frame, one pixel, so that the timing
    // and the frame count stay.
    if (plan.Place.Empty()) plan.Place = Area{0, 0, 1, 1};
    // Browsers show a delay of 0 or 1 hundredths for 100 ms; the control
    // would stop on 0 and rush through 1.
    plan.DelayCs = frame.DelayCs <= 1 ? 10 : frame.DelayCs;
    // The frame's pixels from the screen, its key, its colours (quantised
    // past a table's worth).
    auto fill = [&](Plan& p, const Screen& screen, int index) {
      p.Keyed = HoldsPage(screen, p.Place);
      const bool key_fits = !p.Keyed || PageAtBottomLeft(screen, p.Place);
      const Area& a = p.Place;
      take(sizeof(Rgba) * static_cast<size_t>(a.Width()) * a.Height());
      p.Pixels.clear();
      p.Pixels.reserve(static_cast<size_t>(a.Width()) * a.Height());
      for (int y = a.Top; y < a.Bottom; ++y)
        for (int x = a.Left; x < a.Right; ++x) p.Pixels.push_back(screen.At(x, y));
      auto count_colors = [&] {
        p.Colors.clear();
        for (Rgba c : p.Pixels)
          if (!IsPage(c)) p.Colors.insert(RgbPart(c));
      };
      count_colors();
      if (p.Colors.size() > (p.Keyed ? 255u : 256u)) {
        Quantise(p.Pixels, a.Width(), a.Height());
        count_colors();
        if (std::find(prepared.QuantisedFrames.begin(), prepared.QuantisedFrames.end(), index) ==
            prepared.QuantisedFrames.end())
          prepared.QuantisedFrames.push_back(index);
      }
      return key_fits;
    };
    take(sizeof(Plan));
    const int index = static_cast<int>(f);
    bool cleared = false;
    if (f > 0 && HoldsPage(target, plan.Place)) {
      // Page where the frame before drew: that frame is cleared after it
      // (grown to all such pixels, which it shows already), and this frame
      // covers all it cleared. When then either frame cannot carry its
      // key, the frames stay as they were: the control shows them right, a
      // browser would not (said in a warning).
      const Area uncovered = PageOverShown(target, previous, plan.Place);
      if (!uncovered.Empty()) {
        Plan& before = plans.back();
        const Plan kept = before;
        const size_t quantised = prepared.QuantisedFrames.size();
        before.Clears = true;
        before.Place = Union(before.Place, uncovered);
        Plan tried = plan;
        tried.Place = Union(plan.Place, before.Place);
        if (fill(before, previous, index - 1) && fill(tried, target, index)) {
          plan = std::move(tried);
          cleared = true;
        } else {
          before = kept;
          prepared.QuantisedFrames.resize(quantised);
          browser_trails.push_back(index);
        }
      }
    }
    if (!cleared && !fill(plan, target, index)) no_key.push_back(index);
    if (f == 0) first = target;
    std::swap(previous, target);
    plans.push_back(std::move(plan));
  }
  if (!no_key.empty())
    throw PageColourNeeded(no_key, FrameRanges(no_key) + (no_key.size() == 1 ? " shows" : " show") +
                                       " the page, but the control would show its background colour only for "
                                       "the colour of the frame's bottom-left pixel, and no page pixel can be put "
                                       "there: the page cannot stay transparent.");

  // One global table when every frame's colours fit in it; otherwise the
  // first frame's, and a local table for each frame it does not serve.
  std::set<uint32_t> all;
  bool any_keyed = false;
  for (const Plan& p : plans) {
    all.insert(p.Colors.begin(), p.Colors.end());
    any_keyed = any_keyed || p.Keyed;
  }
  const Table global = all.size() + (any_keyed ? 1 : 0) <= 256
                           ? MakeTable(all, any_keyed)
                           : MakeTable(plans[0].Colors, plans[0].Keyed || plans[0].Colors.size() < 256);

  gifwriter::GifBuilder gif;
  gif.Header("89a").Screen(static_cast<uint16_t>(width), static_cast<uint16_t>(height), global.SizeExponent, 0,
                           Entries(global));
  if (animation.LoopCount) gif.Looping(static_cast<uint16_t>(*animation.LoopCount));
  if (!prepared.QuantisedFrames.empty()) {
    // Named for gifinfo --check, which then says that those frames are not
    // the original's.
    std::sort(prepared.QuantisedFrames.begin(), prepared.QuantisedFrames.end());
    gif.Comment(QuantisedLines(prepared.QuantisedFrames));
  }
  std::vector<uint8_t> indices;
  for (const Plan& plan : plans) {
    const bool local = !Serves(global, plan);
    const Table own = local ? MakeTable(plan.Colors, plan.Keyed) : Table{};
    const Table& table = local ? own : global;
    indices.resize(plan.Pixels.size());
    for (size_t i = 0; i < plan.Pixels.size(); ++i)
      indices[i] = IsPage(plan.Pixels[i]) ? static_cast<uint8_t>(table.Key) : table.Index.at(RgbPart(plan.Pixels[i]));
    // Transparency bit with the key as transparent index; disposal 1 (leave
    // in place), which is what the control does anyway, or 2 (clear) where
    // a browser must show page under the next frame's key.
    const uint8_t flags = static_cast<uint8_t>((plan.Clears ? 0x08 : 0x04) | (plan.Keyed ? 1 : 0));
    gif.GraphicControl(flags, static_cast<uint16_t>(plan.DelayCs), plan.Keyed ? static_cast<uint8_t>(table.Key) : 0);
    const Area& a = plan.Place;
    gif.Descriptor(static_cast<uint16_t>(a.Left), static_cast<uint16_t>(a.Top), static_cast<uint16_t>(a.Width()),
                   static_cast<uint16_t>(a.Height()), local ? static_cast<uint8_t>(0x80 | table.SizeExponent) : 0);
    if (local) gif.ColorTable(table.SizeExponent, Entries(table));
    gif.ImageData(static_cast<uint8_t>(table.MinCodeSize()),
                  gifwriter::LzwEncodeFast(indices.data(), indices.size(), table.MinCodeSize()));
  }
  gif.Trailer();
  prepared.Gif = gif.bytes();
  prepared.Frames = static_cast<int>(plans.size());

  if (!prepared.QuantisedFrames.empty())
    prepared.Warnings.push_back(
        FrameRanges(prepared.QuantisedFrames) + ": more colours changed than one colour table holds; quantised " +
        std::string(kQuantiser) + ", so " + (prepared.QuantisedFrames.size() == 1 ? "this frame" : "these frames") +
        ", and what later frames leave of them, cannot show pixel for pixel as in a browser");
  if (!browser_trails.empty())
    prepared.Warnings.push_back(
        FrameRanges(browser_trails) + " turn" + (browser_trails.size() == 1 ? "s" : "") +
        " pixels to the page where the frame before drew: the control shows this as a browser shows the input, "
        "but a browser would show the output with what was there left on screen (gifinfo --check of the output "
        "says so, and gifprep cannot prepare the output again without it); prepared over the page colour, it "
        "would have neither");
  for (std::string& w : PassWarnings(animation, previous.Pixels != first.Pixels)) prepared.Warnings.push_back(std::move(w));
  // The control holds each frame's own area, rows rounded up to 4 bytes.
  size_t held = 0;
  for (const Plan& plan : plans)
    held += ((static_cast<size_t>(plan.Place.Width()) + 3) & ~size_t{3}) * static_cast<size_t>(plan.Place.Height());
  if (held > TGifDecoder::kPixelBudget)
    prepared.Warnings.push_back("the control would hold " + std::to_string(held >> 20) + " MiB for the " +
                                std::to_string(plans.size()) + " frames, more than it takes: it will refuse the file");
  return prepared;
}

}  // namespace gifprep
