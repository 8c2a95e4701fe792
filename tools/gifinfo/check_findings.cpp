// gifinfo --check's findings: what the control's pass recorded, turned into
// what the author sees, why, and what fixes it, in the author's words.
#include "tools/gifinfo/check_findings.h"

#include <algorithm>
#include <map>

#include "gif/format/egif.h"
#include "tools/common/frame_ranges.h"
#include "tools/common/quantised_comment.h"
#include "tools/gifinfo/check_words.h"

namespace {

std::string Frames(const std::vector<int>& frames) { return FrameRanges(frames); }

// "frame 2 never shows", "frames 1-3 never show".
std::string Verb(const std::vector<int>& frames, const std::string& verb) {
  return frames.size() == 1 ? verb + "s" : verb;
}

// Keeps the order of first appearance, so Frames[0] of a pixel finding is the first frame in the
// pass with that cause.
void AddOnce(std::vector<int>& frames, int frame) {
  if (std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
}

// Why the control refused the file, in an author's words.
std::string RefusalReason(std::optional<GifError> refusal) {
  // A control error may come without a code; it then gets the same general wording as a code the
  // switch does not know.
  if (!refusal) return "the control could not read the file to its end";
  switch (*refusal) {
    case GifError::FirstCodeNotClear:
      return "the first image's data do not start with a Clear code, which some encoders leave out";
    case GifError::NoGlobalColorMap: return "the file has no global colour table (its frames bring their own)";
    case GifError::InvalidControlBlock: return "a graphic control block is not 4 bytes long";
    case GifError::NotAGifFile: return "the file does not start with GIF";
  }
  return "the control could not read the file to its end";
}

std::string GifprepCommand(const CheckReport& r) {
  return "gifprep " + (r.ColorCode ? "--color " + std::to_string(*r.ColorCode) + " " : std::string()) + r.File +
         " OUT.gif";
}

// Makes at most one finding per cause, gathered over all recorded steps. Share is the worst single
// step, not a sum: on a 200 x 100 screen, steps with 500 and 2000 such pixels give 0.1.
void PixelFindings(CheckReport& r, const reference::Animation& a, const std::vector<StepRecord>& records,
                   const TAnimatedGif& control) {
  // At least 1, so that an empty screen does not divide by zero.
  const double pixels = std::max(1.0, static_cast<double>(r.Width) * r.Height);
  // This order is the order of the findings in r.Differences. Causes that are not counted by
  // pixel, such as Refused or ZeroDelay, are added by other functions.
  for (const Cause why : {Cause::FirstFrameSmaller, Cause::Disposal, Cause::BuildsOnBelow, Cause::KeyColor,
                          Cause::BrokenOff, Cause::Other, Cause::FrameCount, Cause::PictureSize}) {
    Finding f;
    f.Why = why;
    std::vector<int> disposing;  // frames whose disposal a browser applied
    bool on_restart = false, at_start = false;
    for (const StepRecord& s : records) {
      const int n = s.Counts[static_cast<int>(why)];
      if (n == 0) continue;
      AddOnce(f.Frames, s.Step.Frame);
      // Shares of different causes may overlap: the analysis can count one pixel under both
      // KeyColor and BuildsOnBelow.
      f.Share = std::max(f.Share, n / pixels);
      // The disposal that changed the screen belongs to the frame shown before this step, or to
      // none at the first step, where Previous is -1. A difference that persists keeps its label,
      // so later steps add frames here that disposed of nothing; the Disposal case sorts those
      // out.
      if (why == Cause::Disposal && s.Previous >= 0) AddOnce(disposing, s.Previous);
      (s.Step.Again ? on_restart : at_start) = true;
    }
    if (f.Frames.empty()) continue;
    // What the author sees, where, and why.
    const std::string which =
        std::string(CauseWords(why)) + " in " + Frames(f.Frames) + " (up to " + PercentOf(f.Share) + " of the picture): ";
    switch (why) {
      case Cause::FirstFrameSmaller: {
        const reference::Frame& first = a.Frames[0];
        f.Text = which + "frame 0 covers " + std::to_string(first.Width) + " x " + std::to_string(first.Height) +
                 " at " + std::to_string(first.Left) + "," + std::to_string(first.Top) + " of the " +
                 std::to_string(r.Width) + " x " + std::to_string(r.Height) + " screen";
        // At least one of the two flags is set, since Frames is not empty. Either clause, or both
        // joined by "and", leads into the closing words about the page.
        if (at_start) f.Text += "; around it the control shows the button face until a frame draws there";
        if (on_restart)
          f.Text += std::string(at_start ? ", and" : ";") +
                    " when the animation starts over, what the last frame drew stays around it";
        f.Text += ", where a browser shows the page";
        f.Fix = GifprepCommand(r) + " writes a first frame that covers the whole screen";
        break;
      }
      case Cause::Disposal: {
        std::vector<int> cleared, restored;
        for (const int d : disposing) {
          // The control may hold more frames than the browser's list, and those have no disposal
          // to look up.
          if (d >= static_cast<int>(a.Frames.size())) continue;
          const reference::Disposal how = a.Frames[d].Dispose;
          // Frames with any other disposal drop out here. If frame 1 is cleared and its traces
          // still differ when frame 3 shows, frame 2 is a candidate as well, but is named only if
          // its own disposal is one of these two.
          if (how == reference::Disposal::Background) cleared.push_back(d);
          if (how == reference::Disposal::Previous) restored.push_back(d);
        }
        std::sort(cleared.begin(), cleared.end());
        std::sort(restored.begin(), restored.end());
        std::string asks;
        if (!cleared.empty()) asks = "a browser clears " + Frames(cleared) + " away after " + (cleared.size() == 1 ? "it shows" : "they show");
        if (!restored.empty())
          asks += (asks.empty() ? "a browser" : ", and") + std::string(" puts back what was below ") + Frames(restored) +
                  " after " + (restored.size() == 1 ? "it shows" : "they show");
        // With both lists empty no frame can be named, so the sentence falls back to a general
        // one.
        f.Text = which + (asks.empty() ? "a browser clears or puts back an earlier frame's area" : asks) +
                 "; the control leaves on screen what the earlier frames drew";
        if (!cleared.empty()) f.Detail = "disposal 2 (restore to background): " + Frames(cleared);
        if (!restored.empty())
          f.Detail += (f.Detail.empty() ? "" : "; ") + std::string("disposal 3 (restore to previous): ") + Frames(restored);
        f.Fix = GifprepCommand(r) + " writes each frame as a browser composes it";
        break;
      }
      case Cause::BuildsOnBelow:
        f.Text = which +
                 "these frames leave pixels transparent so that the frame below shows through (as gifsicle -O2/-O3 "
                 "and ImageMagick -layers Optimize save space); the control shows its background colour there "
                 "instead of the frame below";
        f.Detail = "transparent pixels over earlier frames' pixels, with disposal 0 or 1 (leave in place)";
        f.Fix = GifprepCommand(r) + " writes the changed part of each frame opaque";
        break;
      case Cause::KeyColor: {
        f.Text = which +
                 "the control makes transparent the colour of each frame's bottom-left pixel, and here that is not "
                 "the file's transparent colour: what the file leaves transparent shows in a colour, and parts of "
                 "the picture in the bottom-left pixel's colour show the background";
        // A KeyColor count comes only from a step that fetched this frame from the control, so the
        // frame exists there.
        const TGifImage& g = *control.GetFrame(f.Frames[0]);
        // A frame without pixels has no bottom-left pixel to describe, and Detail stays empty.
        if (g.BufferRows() > 0 && g.BufferColumns() > 0) {
          // Index and colour are both given because the analysis compares colours: two different
          // indices holding the same colour count as the same key.
          const uint8_t corner = g.KeyIndex();
          f.Detail = "frame " + std::to_string(f.Frames[0]) + ": bottom-left pixel index " + std::to_string(corner) +
                     " " + HexColor(ControlColor(control, g, corner)) + ", transparent index " +
                     std::to_string(g.ControlBlock.TransparentIndex) + " " +
                     HexColor(ControlColor(control, g, g.ControlBlock.TransparentIndex));
        }
        f.Fix = GifprepCommand(r) + " writes frames whose transparent colour the control honours";
        break;
      }
      case Cause::BrokenOff:
        f.Text = which + "the file's data end inside " + (f.Frames.size() == 1 ? "this frame" : "these frames") +
                 ": the control shows the rest of the frame in the file's background colour, where a browser "
                 "leaves it showing what is below";
        f.Detail = "background index " + std::to_string(control.ScreenInfo().BackgroundIndex);
        f.Fix = GifprepCommand(r) + " writes the frames as a browser shows them";
        break;
      // Counted only for steps on frames past the browser's last, each as a whole screen. A
      // control that shows too few frames is dealt with in AddPassFindings.
      case Cause::FrameCount:
        f.Text = which + "the control holds " + std::to_string(r.ControlFrames) + " frames where a browser shows " +
                 std::to_string(r.BrowserFrames);
        f.Fix = GifprepCommand(r) + " writes the frames a browser shows";
        break;
      // Such steps are not compared pixel by pixel, as the two images have no common size; the
      // whole screen counts as different.
      case Cause::PictureSize:
        f.Text = which + "the control shows the picture " + std::to_string(control.ScreenInfo().ScreenWidth) + " x " +
                 std::to_string(control.ScreenInfo().ScreenHeight) + ", the file's screen, where a browser shows it " +
                 std::to_string(r.Width) + " x " + std::to_string(r.Height) +
                 ": the first frame reaches past the screen, and a browser widens the picture to hold it";
        f.Fix = GifprepCommand(r) + " writes the picture at the size a browser shows";
        break;
      // Of the causes in the loop's list, only Other comes here.
      default:
        f.Text = which + "pixels differ for none of the reasons above: the control decodes these frames otherwise";
        f.Fix = GifprepCommand(r) + " writes the frames as a browser shows them";
        break;
    }
    r.Differences.push_back(std::move(f));
  }
}

// The browser frames the pass never reached: how much of the picture each
// would have changed from what stays on screen.
Finding Unshown(const CheckReport& r, const reference::Animation& a, reference::Compositor& screens,
                const memory::Pixels& last, int first) {
  // Each missing frame is compared with the one image that stays on screen, not with the frame
  // before it. The largest difference becomes Share, so 0 means that none of them would have
  // changed anything.
  Finding f;
  const double pixels = std::max(1.0, static_cast<double>(r.Width) * r.Height);
  for (int j = first; j < static_cast<int>(a.Frames.size()); ++j) {
    f.Frames.push_back(j);
    // Images of unequal size make Differing count every browser pixel, so a picture of another
    // size cannot pass for unchanged.
    f.Share = std::max(f.Share, Differing(last, reference::OverPage(screens.Show(static_cast<size_t>(j)), r.Page)) / pixels);
  }
  return f;
}

void TimeNotes(CheckReport& r, const reference::Animation& a, const TAnimatedGif& control,
               const std::vector<Shown>& steps, bool rests_on_zero) {
  // How long each frame of the pass stays: from its step to the next.
  std::map<std::pair<int64_t, int>, std::vector<int>> unlike;  // (control ms, browser ms) -> frames
  // The last step has no successor to end it and is not timed. Steps at 0, 100 and 250 ms give 100
  // ms for the first and 150 ms for the second. Writing i + 1 also keeps an empty list from
  // wrapping below zero.
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    const int frame = steps[i].Frame;
    // Frame 0 shown again is not timed, though its start still ends the stay of the frame before
    // it.
    if ((i > 0 && frame == 0) || frame >= static_cast<int>(a.Frames.size())) continue;
    const int64_t shown = steps[i + 1].TimeMs - steps[i].TimeMs;
    // Frames with the same pair of times share one note: if frames 1, 2 and 4 each stay 50 ms
    // against a browser's 100, they form a single entry.
    if (shown != a.Frames[frame].ShownMs) AddOnce(unlike[{shown, a.Frames[frame].ShownMs}], frame);
  }
  for (auto& [times, frames] : unlike) {
    Finding f;
    f.Why = Cause::Timing;
    f.Frames = frames;
    // Equal times never enter the map, so whatever is not shorter is longer.
    f.Text = std::string(times.first < times.second ? "frames shorter than a browser plays them"
                                                    : "frames longer than a browser plays them") +
             ": " + Frames(frames) + " " + Verb(frames, "show") + " for " + std::to_string(times.first) +
             " ms in the control and " + std::to_string(times.second) + " ms in a browser";
    // The looping block is named as the reason only if every frame of the group has delay 0 and
    // the time measured is exactly the fallback delay; a single frame with a delay of its own
    // rules it out.
    const bool fallback = std::all_of(frames.begin(), frames.end(), [&](int j) { return a.Frames[j].DelayCs == 0; }) &&
                          control.FallbackDelay() > 0 && times.first == control.FallbackDelay();
    if (fallback) {
      f.Text += " (the control takes a number of the looping block as the time of frames without a delay)";
      f.Detail = "the low byte of the loop count, " + std::to_string(control.FallbackDelay()) +
                 ", as the delay in ms of frames whose delay is 0";
    } else if (times.second == 100 && times.first < 100) {
      f.Text += " (browsers show delays of 0 and 1 hundredths as 100 ms)";
    }
    f.Fix = GifprepCommand(r) + " writes each delay as a browser shows it";
    r.Notes.push_back(std::move(f));
  }

  // A single frame looks the same however often it plays. The timing notes above are already added
  // by then.
  if (a.Frames.size() < 2) return;
  const int last = static_cast<int>(a.Frames.size()) - 1;
  Finding f;
  f.Why = Cause::LoopCount;
  f.Frames = {0, last};
  const std::string rest_last = "a browser stops on the last frame (frame " + std::to_string(last) + ")";
  // Passes is 0 for forever, otherwise the number of passes. The branches pair it with the
  // control's two behaviours, looping or resting on frame 0.
  if (a.Passes == 1 && rests_on_zero) {
    f.Text = "after its one pass the control shows frame 0 again and stays there; " + rest_last;
  } else if (a.Passes > 1 && control.Looping()) {
    f.Text = "the file asks for " + std::to_string(a.Passes) + " passes, after which " + rest_last +
             "; the control loops forever";
  } else if (a.Passes != 1 && !control.Looping()) {
    f.Text = std::string("a browser plays ") + (a.Passes == 0 ? "forever" : std::to_string(a.Passes) + " passes") +
             "; the control plays once and shows frame 0 again";
  } else if (a.Passes == 1 && control.Looping()) {
    f.Text = "the control loops forever; " + rest_last + " after one pass";
  } else {
    // Left over are the cases without a conflict to report: both loop forever, or the file plays
    // once and the control was not seen returning to frame 0.
    return;
  }
  f.Fix = "gifprep cannot change this: the control loops forever, or plays once and rests on frame 0";
  r.Notes.push_back(std::move(f));
}

// The frames gifprep names in its comment as quantised: this file then
// shows as a browser shows it, but those frames not as the original did.
void QuantisedNote(CheckReport& r, const TAnimatedGif& control) {
  // The list comes from the file's own comment, not from comparing pixels. It is filed under
  // Notes, so it does not change the status.
  const std::vector<int> frames = QuantisedFrames(control.Comment().Lines(), r.BrowserFrames);
  if (frames.empty()) return;
  Finding f;
  f.Why = Cause::Quantised;
  f.Frames = frames;
  f.Text = std::string(CauseWords(f.Why)) + ": " + Frames(frames) + (frames.size() == 1 ? " has" : " have") +
           " fewer colours than in the file it was prepared from (more than one colour table holds): this file "
           "shows as a browser shows it, but " + (frames.size() == 1 ? "that frame" : "those frames") +
           " not pixel for pixel as the original";
  f.Fix = "nothing to do for this file; where every colour matters, show the original with ShowGif";
  r.Notes.push_back(std::move(f));
}

}  // namespace

// Looks in the table the frame uses, global or local, and packs the colour in the form the
// browser's pixels have, so the two can be compared directly.
uint32_t ControlColor(const TAnimatedGif& control, const TGifImage& frame, uint8_t index) {
  const PaletteEntry& e = frame.UsesGlobalColors ? control.GlobalColors()[index] : frame.LocalColors[index];
  return PackedRgb(e.Red, e.Green, e.Blue);
}

// Lists all the browser's frames with a full share, since the control shows none of them.
// BrowserFrames must be set beforehand. Status is set here because CheckFile returns after a
// refusal without reaching AddPassFindings, which sets it otherwise.
void AddRefusal(CheckReport& r, std::string text, std::string fix) {
  Finding f;
  f.Why = Cause::Refused;
  for (int j = 0; j < r.BrowserFrames; ++j) f.Frames.push_back(j);
  f.Share = 1;
  f.Text = std::move(text);
  f.Fix = std::move(fix);
  r.Differences.push_back(std::move(f));
  r.Status = 3;
}

// ControlError must hold a value, as it is dereferenced; CheckFile calls this only when it does.
void AddControlRefusal(CheckReport& r) {
  AddRefusal(r,
             "the control refuses the file (\"" + *r.ControlError + "\"): " + RefusalReason(r.ControlRefusal) +
                 ". A browser shows its " + std::to_string(r.BrowserFrames) +
                 (r.BrowserFrames == 1 ? " frame" : " frames"),
             GifprepCommand(r) + " writes a copy the control loads");
}

// Runs once the pass is over, because it also reads the state the control ended in. Differences
// decide the status; notes only inform.
void AddPassFindings(CheckReport& r, const reference::Animation& a, reference::Compositor& screens,
                     const PassRecord& pass, const TAnimatedGif& control) {
  const std::vector<StepRecord>& records = pass.Steps;
  PixelFindings(r, a, records, control);
  // A pass that ends before the browser's last frame: stopped by a frame
  // without a delay, or short of frames.
  int furthest = -1;
  // Stays at -1 when nothing was recorded, which makes every browser frame an unshown one.
  for (const StepRecord& s : records) furthest = std::max(furthest, s.Step.Frame);
  // With five browser frames and frame 2 the furthest reached, frames 3 and 4 are reported as
  // never shown.
  if (furthest + 1 < r.BrowserFrames) {
    // AtFurthest is preferred because Last may already be frame 0 again, which would make the
    // missing frames seem to change more or less than they do. Last serves only when no furthest
    // image was kept.
    Finding f = Unshown(r, a, screens, pass.AtFurthest.Data.empty() ? pass.Last : pass.AtFurthest, furthest + 1);
    const int stop = records.empty() ? 0 : records.back().Step.Frame;
    const std::string never = Frames(f.Frames) + " never " + Verb(f.Frames, "show") + " (up to " + PercentOf(f.Share) + " of the picture): ";
    const auto words = [](Cause why) { return std::string(CauseWords(why)) + ": "; };
    // The control must still have frames to show; otherwise it ran out of them and the zero delay
    // explains nothing. The first test also keeps GetFrame within the control's frames.
    if (furthest + 1 < r.ControlFrames && control.GetFrame(stop)->Delay == 0) {
      f.Why = Cause::ZeroDelay;
      f.Text = words(f.Why) + never + "frame " + std::to_string(stop) +
               " has no delay, and the control stops the animation there; a browser shows it for " +
               std::to_string(a.Frames[stop].ShownMs) + " ms and goes on";
      f.Fix = GifprepCommand(r) + " writes delays of 0 as 10 hundredths, as browsers show them";
    } else if (f.Share == 0) {
      // Frames that change nothing on screen (an empty last frame, say):
      // a browser only shows the frame before them for longer.
      f.Why = Cause::Timing;
      // The unseen frames' times add up to the extra stay: 100 and 50 ms make 150 ms longer.
      int64_t longer = 0;
      for (const int j : f.Frames) longer += a.Frames[static_cast<size_t>(j)].ShownMs;
      f.Text = std::string("frames shorter than a browser plays them: ") + Frames(f.Frames) + " never " +
               Verb(f.Frames, "show") + " in the control, but " + (f.Frames.size() == 1 ? "changes" : "change") +
               " nothing on screen: a browser shows frame " + std::to_string(furthest) + " for " +
               std::to_string(longer) + " ms longer";
      f.Detail = "the control holds " + std::to_string(r.ControlFrames) + " frames, a browser " +
                 std::to_string(r.BrowserFrames);
      f.Fix = GifprepCommand(r) + " writes the frames a browser shows";
      r.Notes.push_back(std::move(f));
      // Emptied so that the test on Frames below does not file the note as a difference too.
      f = Finding{};
    } else {
      f.Why = Cause::FrameCount;
      f.Text = words(f.Why) + never + "the control holds " + std::to_string(r.ControlFrames) +
               " frames where a browser shows " + std::to_string(r.BrowserFrames);
      f.Fix = GifprepCommand(r) + " writes the frames a browser shows";
    }
    if (!f.Frames.empty()) r.Differences.push_back(std::move(f));
  }
  // Stopped on the last frame by its zero delay: the pass is whole, but the
  // animation does not start over as a browser's does.
  const int last_frame = r.BrowserFrames - 1;
  // A file that plays once stops on its last frame in a browser as well, so it is left out. This
  // is a note, not a difference, because every frame did show.
  if (last_frame > 0 && !records.empty() && records.back().Step.Frame == last_frame &&
      control.TimerInterval() == 0 && control.Looping() && a.Passes != 1) {
    Finding f;
    f.Why = Cause::ZeroDelay;
    f.Frames = {last_frame};
    f.Text = std::string(CauseWords(f.Why)) + ": frame " + std::to_string(last_frame) +
             " has no delay: the control stops the animation there, where a browser shows it for " +
             std::to_string(a.Frames[last_frame].ShownMs) + " ms and starts over";
    f.Fix = GifprepCommand(r) + " writes delays of 0 as 10 hundredths, as browsers show them";
    r.Notes.push_back(std::move(f));
  }
  // AllSteps is passed rather than records, which lacks a return to frame 0 that was not compared;
  // without that step the last frame would have no end time.
  TimeNotes(r, a, control, pass.AllSteps, pass.RestsOnZero);
  QuantisedNote(r, control);
  // Replaces whatever status r had before, so findings must be added before this point to count.
  r.Status = r.Differences.empty() ? 0 : 3;
}

