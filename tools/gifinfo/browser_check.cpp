/*
 * Plays a file through the browser-rule control and measures each step against a reference screen
 * of the same frame. The reference is read first, since the report's size and frame count come
 * from it and bound the work; an unreadable file, too long a pass or a refusal by the control ends
 * the check early. During the pass a callback records steps and gathers the frames that differ in
 * pixels or time. Only afterwards are these worded as findings, and the status set.
 */
#include "tools/gifinfo/browser_check.h"

#include <algorithm>
#include <vector>

#include "host/classic/color_codes.h"
#include "reference/reference_view.h"
#include "tools/common/frame_ranges.h"
#include "tools/gifinfo/check_words.h"
#include "tools/play/browser_play.h"

namespace {

// Both sides follow the browser's rules: a difference is gifstage's to mend.
const char* const kFault = "none by the author: a fault of gifstage's browser-rule display, to report with the file";

// The reference screen over what lies beneath: the page colour, or for
// colour 0 the checkerboard.
std::vector<uint32_t> Beneath(const std::vector<reference::Rgba>& screen, const CheckReport& r) {
  // An absent code also compares unequal to 0, so without a code the page colour is used.
  if (r.ColorCode != 0u) return reference::OverPage(screen, r.Page);
  return reference::OverBackdrop(screen, Checkerboard(r.Width, r.Height));
}

}  // namespace

CheckReport CheckBrowserFile(const std::string& file, std::optional<uint32_t> color_code, const StepHook& hook) {
  CheckReport r;
  r.File = file;
  r.Browser = true;
  r.ColorCode = color_code;
  BrowserPlay::Options options;
  DescribePage(r, color_code);
  if (color_code == 0u)
    options.Backdrop = Checkerboard;
  else
    options.Color = color_code ? *ColorOfCode(*color_code) : clBtnFace;

  std::string error;
  reference::ReadFailure failure = reference::ReadFailure::Unreadable;
  const std::optional<reference::Animation> a = reference::ReadAnimation(file, &error, &failure);
  if (!TakeReference(r, a, error, failure)) return r;
  // One step more than the frames leaves room for frame 0 shown again at the end of the pass.
  if (!PassWithinScreenWork(r, static_cast<size_t>(r.BrowserFrames) + 1)) return r;

  BrowserPlay play(options);
  play.Load(file);
  r.ControlError = play.Error();
  TBrowserGif& control = play.Control();
  r.ControlFrames = control.FrameCount();
  // At least 1, so that the share below never divides by zero.
  const double pixels = std::max(1.0, static_cast<double>(r.Width) * r.Height);
  if (r.ControlError) {
    AddRefusal(r, "ShowGif refuses the file (\"" + *r.ControlError + "\"), which a browser shows", kFault);
    return r;
  }

  reference::Compositor screens(*a);
  Finding unlike;
  unlike.Why = Cause::Other;
  std::vector<int> unlike_time;
  int64_t last_time = 0;
  int last_frame = -1;
  play.OnePass([&] {
    CheckStep s;
    s.Step = static_cast<int>(r.Steps.size());
    s.Frame = control.FrameIndex();
    s.TimeMs = play.Elapsed();
    s.Again = s.Step > 0 && s.Frame == 0;
    s.ControlMs = control.FrameDelay();
    if (s.Frame < r.BrowserFrames) s.BrowserMs = a->Frames[static_cast<size_t>(s.Frame)].ShownMs;
    // How long a frame stood is known only when the next step comes: frame 0 at 0 ms and frame 1
    // at 50 ms make 50, noted if the browser's time is 40. A frame with no step after it is not
    // judged.
    if (last_frame >= 0 && last_frame < r.BrowserFrames &&
        s.TimeMs - last_time != a->Frames[static_cast<size_t>(last_frame)].ShownMs &&
        std::find(unlike_time.begin(), unlike_time.end(), last_frame) == unlike_time.end())
      unlike_time.push_back(last_frame);
    last_time = s.TimeMs;
    last_frame = s.Frame;
    const memory::Pixels& image = play.Image();
    // A frame the reference lacks, or an image of another size, has nothing to compare with: the
    // whole picture counts as differing, and the hook is not called.
    if (s.Frame >= r.BrowserFrames || image.Width != r.Width || image.Height != r.Height) {
      s.Differing = r.Width * r.Height;
    } else {
      const std::vector<uint32_t> browser = Beneath(screens.Show(static_cast<size_t>(s.Frame)), r);
      s.Differing = Differing(image, browser);
      if (hook) hook(s, image, browser);
    }
    if (s.Differing > 0) {
      // A frame can come up twice in a pass, so it is listed once, while the share keeps the worst
      // step: 1536 wrong pixels of 96 x 64 give 0.25.
      if (std::find(unlike.Frames.begin(), unlike.Frames.end(), s.Frame) == unlike.Frames.end())
        unlike.Frames.push_back(s.Frame);
      unlike.Share = std::max(unlike.Share, s.Differing / pixels);
    }
    r.Steps.push_back(s);
  });

  if (r.ControlFrames != r.BrowserFrames) {
    Finding f;
    f.Why = Cause::FrameCount;
    f.Text = "ShowGif holds " + std::to_string(r.ControlFrames) + " frames where a browser shows " +
             std::to_string(r.BrowserFrames);
    f.Fix = kFault;
    r.Differences.push_back(std::move(f));
  }
  if (!unlike.Frames.empty()) {
    std::sort(unlike.Frames.begin(), unlike.Frames.end());
    unlike.Text = "ShowGif shows " + FrameRanges(unlike.Frames) + " otherwise than a browser (up to " +
                  PercentOf(unlike.Share) + " of the picture)";
    unlike.Fix = kFault;
    r.Differences.push_back(std::move(unlike));
  }
  if (!unlike_time.empty()) {
    Finding f;
    f.Why = Cause::Timing;
    f.Frames = unlike_time;
    std::sort(f.Frames.begin(), f.Frames.end());
    f.Text = std::string(CauseWords(Cause::Timing)) + ": " + FrameRanges(f.Frames) + " in ShowGif";
    f.Fix = kFault;
    // Timing goes to the notes, so it leaves the status at 0 when the pixels and the frame count
    // agree.
    r.Notes.push_back(std::move(f));
  }
  r.Status = r.Differences.empty() ? 0 : 3;
  return r;
}
