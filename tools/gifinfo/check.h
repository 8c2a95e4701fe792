// gifinfo --check: plays one pass of a file through the control, as --render
// does, compares every step with the frame a browser shows over the same
// colour, and says in an author's words what differs, why, and what fixes it.
//
// The analysis (check_analysis.cpp) plays the pass and names the cause of
// each differing pixel; the findings (check_findings.cpp) word what it
// recorded. Together they make the report as data, which the text
// (check_text.cpp) and the JSON (check_json.cpp) only lay out; the words
// all of them share, the causes' keys and the families' names are in
// check_words.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/colors.h"
#include "gif/format/egif.h"
#include "platform/memory/memory_platform.h"
#include "reference/reference_view.h"

// Why a frame shows otherwise in the control than in a browser.
enum class Cause {
  Refused,            // the control does not load the file
  Disposal,           // a browser clears or restores an earlier frame's area
  BuildsOnBelow,      // transparent pixels meant to keep the frame below
  KeyColor,           // the key is the bottom-left pixel's colour, not the transparent index
  FirstFrameSmaller,  // the panel shows where no frame has drawn
  ZeroDelay,          // the animation stops on a frame without a delay
  FrameCount,         // the control reads another number of frames
  PictureSize,        // a browser widens the picture to hold a first frame past the screen
  BrokenOff,          // the data end inside a frame: the control fills the rest
  Other,              // pixels that differ for none of the reasons above
  // Notes: not pixels of the first pass.
  LoopCount,  // passes, and the frame the animation rests on
  Timing,     // how long frames show
  Quantised,  // gifprep reduced the colours of frames of the original
};
// How many causes there are: Quantised is the last.
constexpr int kCauses = static_cast<int>(Cause::Quantised) + 1;
// The cause's key, for programs (the JSON's "cause"); stays as it is.
const char* CauseName(Cause cause);
// The cause in a few words, as the author sees it ("the animation leaves
// trails"): for titles and summaries.
const char* CauseWords(Cause cause);

struct Finding {
  Cause Why = Cause::Other;
  std::vector<int> Frames;  // the frames concerned
  double Share = 0;         // the largest share of the picture wrong in one of them
  std::string Text;         // what the author sees, and why, in the author's words
  std::string Fix;          // what to do about it
  // The file's own terms behind the text (disposal methods, indices), for
  // --verbose; may be empty.
  std::string Detail;
};

struct CheckStep {
  int Step = 0;
  int Frame = 0;       // the control's frame index at this step
  int64_t TimeMs = 0;  // when the step shows, from the end of the load
  int ControlMs = 0;   // the control's delay for the frame (0: the animation stops)
  int BrowserMs = 0;   // how long a browser shows the frame
  int Differing = 0;   // pixels unlike the browser's frame
  bool Again = false;  // frame 0 shown again when the animation starts over
};

struct CheckReport {
  std::string File;
  // The family judged by: false for DisplayAnimatedGif (stored pieces, which
  // gifprep serves), true for ShowGif, which shows the file by a browser's
  // rules and needs no gifprep.
  bool Browser = false;
  std::optional<uint32_t> ColorCode;
  std::string PageName;  // the colour's name as the author gave it
  uint32_t Page = 0;     // 0xRRGGBB
  // 0: every frame of the first pass shows as in a browser; 3: some show
  // otherwise (or the control refuses the file); 1: libgif cannot read it.
  int Status = 0;
  std::optional<std::string> ControlError;
  std::optional<GifError> ControlRefusal;  // the malformed data it names, if any
  std::optional<std::string> ReferenceError;
  // Which, when the reference view did not read the file.
  std::optional<reference::ReadFailure> ReferenceFailure;
  // Why the name could not be opened (then the status is 1), in words; the
  // reference error is then the class library's "Cannot open file NAME".
  std::optional<std::string> OpenError;
  // Whether the file does not start as a GIF (then the status is 1).
  bool NotAGif = false;
  // Whether one of the tools' bounds stopped the reading, not libgif.
  bool StoppedAtBounds() const {
    return ReferenceFailure == reference::ReadFailure::OverBudget ||
           ReferenceFailure == reference::ReadFailure::OverScreenWork;
  }
  int Width = 0, Height = 0;
  int BrowserFrames = 0, ControlFrames = 0;
  int BrowserPasses = 1;  // 0: forever
  std::vector<CheckStep> Steps;
  std::vector<Finding> Differences;  // any of them makes the status 3
  std::vector<Finding> Notes;        // differences in time, not in pixels
};

// Called after each compared step with the control's image (panel colour
// values) and the browser's frame (0xRRGGBB a pixel, same size).
using StepHook =
    std::function<void(const CheckStep& step, const memory::Pixels& control, const std::vector<uint32_t>& browser)>;

// How many of the control's pixels differ from the browser's frame (all of
// them when the sizes differ).
int Differing(const memory::Pixels& image, const std::vector<uint32_t>& browser);

// The page's name and colour in the report: the colour code's (1 to 16),
// or the button face without one; for ShowGif (report.Browser), colour 0 is
// the checkerboard, no colour (the page stays 0).
void DescribePage(CheckReport& report, std::optional<uint32_t> color_code);
// The reference view's reading in the report: its screen, frames and passes;
// or, when it read nothing, why (status 1), and false.
bool TakeReference(CheckReport& report, const std::optional<reference::Animation>& animation,
                   const std::string& error, reference::ReadFailure failure);
// Whether a pass of this many steps over the report's screen stays within
// the reference view's screen work; otherwise why not, in the report
// (status 1), and false.
bool PassWithinScreenWork(CheckReport& report, size_t steps);
// The control refuses the file: a difference in every frame a browser
// shows, in the words and with the fix given (status 3).
void AddRefusal(CheckReport& report, std::string text, std::string fix);

// The control's colour and the page's: the colour code's (1 to 16), or the
// button face without one.
CheckReport CheckFile(const std::string& file, std::optional<uint32_t> color_code, const StepHook& hook = {});

// Why a file with status 1 was not compared, in the author's words.
std::string UnreadText(const CheckReport& report);

// The family judged by, in words ("DisplayAnimatedGif (stored pieces)").
std::string FamilyName(const CheckReport& report);
// The family judged by, by its functions' name ("ShowGif"), as the JSON's
// "family" gives it.
const char* FamilyName(bool browser);

// verbose: with each finding's Detail, and the readers' own messages for a
// file that cannot be read.
std::string CheckText(const CheckReport& report, bool verbose = false);
nlohmann::ordered_json CheckJson(const CheckReport& report);
