// gifinfo --check's analysis: plays the control's pass beside the
// reference view and names the cause of each differing pixel, step by
// step; check_findings.cpp words what the pass recorded.
#include <algorithm>

#include "gif/classic/animated_gif.h"
#include "gif/format/gif_image.h"
#include "host/classic/color_codes.h"
#include "reference/reference_view.h"
#include "tools/gifinfo/check.h"
#include "tools/gifinfo/check_bounds.h"
#include "tools/gifinfo/check_findings.h"
#include "tools/play/load_error.h"
#include "tools/play/play.h"

namespace {

// Follows the pass step by step and names the cause of each differing pixel.
class Analysis {
 public:
  Analysis(int width, int height, uint32_t page)
      : width_(width), height_(height), page_(page), painted_(Size(), 0), label_(Size(), kNone) {}

  // The step's counts per cause. control: the control's image; browser: the
  // browser's frame over the page; again: frame 0 shown again.
  CauseCounts Step(const TAnimatedGif& control, const TGifImage& frame, const reference::Frame& shown,
                   const memory::Pixels& image, const std::vector<uint32_t>& browser, bool again) {
    CauseCounts counts{};
    const int x0 = frame.ImageLeft, y0 = frame.ImageTop;
    const int columns = std::min(frame.BufferColumns(), control.Width());
    const int rows = frame.BufferRows();
    const int x1 = std::min(x0 + columns, width_), y1 = std::min(y0 + rows, height_);
    const std::vector<uint8_t> held = frame.HeldIndices();
    const bool keyed = frame.Keyed();
    const int transparent = frame.ControlBlock.TransparentIndex;
    // The key: the colour of the frame's bottom-left pixel.
    const uint32_t key = rows > 0 && columns > 0 ? ControlColor(control, frame, frame.KeyIndex()) : 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const size_t p = static_cast<size_t>(y) * width_ + x;
        if (PackedRgb(image.At(x, y)) == browser[p]) {
          label_[p] = kNone;
          continue;
        }
        Cause why = Cause::Other;
        if (x >= x0 && x < x1 && y >= y0 && y < y1) {
          const uint8_t index = held[static_cast<size_t>(y - y0) * frame.BufferColumns() + (x - x0)];
          const bool key_colored = ControlColor(control, frame, index) == key;
          if (!shown.Complete && x - shown.Left < shown.ShownWidth && y - shown.Top < shown.ShownHeight &&
              !shown.Decoded[static_cast<size_t>(y - shown.Top) * shown.ShownWidth + (x - shown.Left)]) {
            why = Cause::BrokenOff;
          } else if (keyed && index == transparent) {
            why = key_colored ? Cause::BuildsOnBelow : Cause::KeyColor;
            // Shown as its colour, the transparent pixel hides the frame
            // below as well: the frame builds on it too.
            if (!key_colored && browser[p] != page_) ++counts[static_cast<int>(Cause::BuildsOnBelow)];
          } else if (keyed && key_colored)
            why = Cause::KeyColor;
        } else if (!painted_[p] || again) {
          // Where frame 0 does not reach: the panel, or what the last frame
          // left there when the animation starts over.
          why = Cause::FirstFrameSmaller;
        } else if (label_[p] != kNone) {
          why = static_cast<Cause>(label_[p]);
        } else {
          // Nothing drew here, yet the browser's pixel changed: a disposal.
          why = Cause::Disposal;
        }
        label_[p] = static_cast<uint8_t>(why);
        ++counts[static_cast<int>(why)];
      }
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) painted_[static_cast<size_t>(y) * width_ + x] = 1;
    return counts;
  }

 private:
  static constexpr uint8_t kNone = 0xFF;
  size_t Size() const { return static_cast<size_t>(width_) * height_; }

  int width_, height_;
  uint32_t page_;
  std::vector<uint8_t> painted_;  // some frame of the control has drawn here
  std::vector<uint8_t> label_;    // the cause of the pixel's difference at the last step
};

}  // namespace

int Differing(const memory::Pixels& image, const std::vector<uint32_t>& browser) {
  if (image.Data.size() != browser.size()) return static_cast<int>(browser.size());
  int n = 0;
  for (size_t i = 0; i < browser.size(); ++i) n += PackedRgb(image.Data[i]) != browser[i];
  return n;
}

bool TakeReference(CheckReport& r, const std::optional<reference::Animation>& a, const std::string& error,
                   reference::ReadFailure failure) {
  if (!a) {
    r.ReferenceError = error;
    r.ReferenceFailure = failure;
    r.Status = 1;
    // Told apart for the author: no file to open, or a file that is no GIF.
    if (failure == reference::ReadFailure::Unopened) r.OpenError = WhyUnopened(r.File);
    if (failure == reference::ReadFailure::Unreadable) r.NotAGif = NotAGifWords(r.File).has_value();
    return false;
  }
  r.Width = a->Width;
  r.Height = a->Height;
  r.BrowserFrames = static_cast<int>(a->Frames.size());
  r.BrowserPasses = a->Passes;
  return true;
}

bool PassWithinScreenWork(CheckReport& r, size_t steps) {
  if (reference::WithinScreenWork(steps, r.Width, r.Height)) return true;
  r.ReferenceError = reference::ScreenWorkMessage(steps, r.Width, r.Height);
  r.ReferenceFailure = reference::ReadFailure::OverScreenWork;
  r.Status = 1;
  return false;
}

void DescribePage(CheckReport& r, std::optional<uint32_t> color_code) {
  if (r.Browser && color_code == 0u) {
    r.PageName = "colour 0 (transparent, over a checkerboard)";
    r.Page = 0;
    return;
  }
  const std::optional<TColor> coded = color_code ? ColorOfCode(*color_code) : std::nullopt;
  if (coded) {
    const std::string line = kColorCodes[*color_code - 1].CatalogueLine;
    r.PageName = "colour " + std::to_string(*color_code) + " (" + line.substr(line.find_first_not_of(": 0123456789")) +
                 ")";
  } else {
    r.PageName = "the button face";
  }
  r.Page = PackedRgb(ColorToRGB(coded ? *coded : clBtnFace));
}

CheckReport CheckFile(const std::string& file, std::optional<uint32_t> color_code, const StepHook& hook) {
  CheckReport r;
  r.File = file;
  r.ColorCode = color_code;
  const std::optional<TColor> coded = color_code ? ColorOfCode(*color_code) : std::nullopt;
  const TColor background = coded ? *coded : clBtnFace;
  DescribePage(r, color_code);

  std::string error;
  reference::ReadFailure failure = reference::ReadFailure::Unreadable;
  const std::optional<reference::Animation> a = reference::ReadAnimation(file, &error, &failure);
  r.Page = PackedRgb(ColorToRGB(background));
  const bool steps_past_budget = a && !StepsWithinBudget(*a);
  if (steps_past_budget) {
    error = reference::BudgetMessage();
    failure = reference::ReadFailure::OverBudget;
  }
  if ((!a || steps_past_budget) && failure == reference::ReadFailure::OverBudget) {
    // Past the budget: the control, which keeps the same one, is not
    // loaded to learn it again.
    r.ReferenceError = error;
    r.ReferenceFailure = failure;
    r.Status = 1;
    return r;
  }
  Play play({.Color = background});
  play.Load(file);
  r.ControlError = play.Error();
  r.ControlRefusal = play.GifErrorOf();
  r.ControlFrames = play.Control().FrameCount();
  if (!TakeReference(r, a, error, failure)) return r;
  if (r.ControlError) {
    AddControlRefusal(r);
    return r;
  }

  // A pass of steps, each compared over the whole screen.
  if (!PassWithinScreenWork(r, static_cast<size_t>(std::max(r.ControlFrames, r.BrowserFrames)) + 1)) return r;
  TAnimatedGif& control = play.Control();
  Analysis analysis(r.Width, r.Height, r.Page);
  reference::Compositor screens(*a);
  PassRecord pass;
  std::vector<StepRecord>& records = pass.Steps;
  int furthest_shown = -1;
  bool restarts_alone = false;
  play.OnePass([&] {
    StepRecord s;
    s.Step.Step = static_cast<int>(records.size());
    s.Step.Frame = control.FrameIndex();
    s.Step.TimeMs = play.Elapsed();
    s.Step.Again = s.Step.Step > 0 && s.Step.Frame == 0;
    s.Step.ControlMs = control.TimerInterval();
    if (s.Step.Frame < r.BrowserFrames) s.Step.BrowserMs = a->Frames[s.Step.Frame].ShownMs;
    s.Previous = records.empty() ? -1 : records.back().Step.Frame;
    const memory::Pixels& image = play.Image();
    pass.Last = image;
    if (!s.Step.Again && s.Step.Frame > furthest_shown) {
      furthest_shown = s.Step.Frame;
      pass.AtFurthest = image;
    }
    pass.AllSteps.push_back({s.Step.Frame, s.Step.TimeMs});
    // Frame 0 again is compared only where a browser shows it again too;
    // otherwise it is where the control rests, or starts over alone.
    if (s.Step.Again && !control.Looping()) pass.RestsOnZero = true;
    if (s.Step.Again && control.Looping() && a->Passes == 1) restarts_alone = true;
    if (s.Step.Again && (pass.RestsOnZero || restarts_alone)) return;
    if (image.Width != r.Width || image.Height != r.Height || s.Step.Frame >= r.BrowserFrames) {
      s.Step.Differing = r.Width * r.Height;
      const bool sized_otherwise = image.Width != r.Width || image.Height != r.Height;
      s.Counts[static_cast<int>(sized_otherwise ? Cause::PictureSize : Cause::FrameCount)] = s.Step.Differing;
    } else {
      const std::vector<uint32_t> browser = reference::OverPage(screens.Show(static_cast<size_t>(s.Step.Frame)), r.Page);
      s.Counts = analysis.Step(control, *control.GetFrame(s.Step.Frame), a->Frames[s.Step.Frame], image, browser,
                               s.Step.Again);
      s.Step.Differing = Differing(image, browser);
      if (hook) hook(s.Step, image, browser);
    }
    r.Steps.push_back(s.Step);
    records.push_back(s);
  });

  AddPassFindings(r, *a, screens, pass, control);
  return r;
}
