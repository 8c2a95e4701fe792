// The check's vocabulary: the causes' keys and words, the families' names,
// colours, shares, and why a file was not compared.
#include "tools/gifinfo/check_words.h"

#include <cmath>
#include <cstdio>

#include "tools/gifinfo/check.h"
#include "tools/play/load_error.h"

// The mask holds the number to six digits, which with the # and the closing zero just fill the
// eight bytes. 0xFF00FF80 becomes "#00FF80".
std::string HexColor(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
  return text;
}

std::string PercentOf(double share) {
  // Tested before rounding, so 0.006 also reads "under 1%" although it would round to 1; an exact
  // 0 passes on and gives "0%". At the other end 0.997 rounds up to "100%".
  if (share > 0 && share < 0.01) return "under 1%";
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::lround(share * 100)));
  return text;
}

// Words for people; CauseName gives the same causes their keys. The switch has no default, so a
// compiler that checks enum switches can point out a cause added without words.
const char* CauseWords(Cause cause) {
  switch (cause) {
    case Cause::Refused: return "the control refuses the file";
    case Cause::Disposal: return "the animation leaves trails";
    case Cause::BuildsOnBelow: return "the background shows where the frame below should";
    case Cause::KeyColor: return "the transparent colour shows as a solid colour";
    case Cause::FirstFrameSmaller: return "the background shows around the first frame";
    case Cause::ZeroDelay: return "the animation stops on a frame without a delay";
    case Cause::FrameCount: return "another number of frames";
    case Cause::PictureSize: return "the picture is cut to the file's screen";
    case Cause::BrokenOff: return "the file ends inside a frame";
    case Cause::Other: return "pixels differ for another reason";
    case Cause::LoopCount: return "the animation plays another number of times";
    case Cause::Timing: return "frames show for another time than in a browser";
    case Cause::Quantised: return "gifprep reduced the colours of frames";
  }
  return "pixels differ for another reason";
}

// CheckJson writes these as each finding's "cause", so changing one changes what programs read,
// while the wording in CauseWords can change freely.
const char* CauseName(Cause cause) {
  switch (cause) {
    case Cause::Refused: return "refused";
    case Cause::Disposal: return "disposal";
    case Cause::BuildsOnBelow: return "builds_on_below";
    case Cause::KeyColor: return "key_color";
    case Cause::FirstFrameSmaller: return "first_frame_smaller";
    case Cause::ZeroDelay: return "zero_delay";
    case Cause::FrameCount: return "frame_count";
    case Cause::PictureSize: return "picture_size";
    case Cause::BrokenOff: return "broken_off";
    case Cause::Other: return "other";
    case Cause::LoopCount: return "loop_count";
    case Cause::Timing: return "timing";
    case Cause::Quantised: return "quantised";
  }
  return "other";
}

// Reasons are tried from the particular to the general, and damage is what is left. A missing
// reference error becomes empty text, so reading it never throws.
std::string UnreadText(const CheckReport& r) {
  if (r.StoppedAtBounds()) return r.ReferenceError.value_or("");
  if (r.OpenError) return CannotOpenText(r.File);
  if (r.NotAGif) return "this is no GIF file: " + NotAGifWords(r.File).value_or("it does not start with GIF");
  return "the file is damaged: a browser cannot show it either (" + r.ReferenceError.value_or("") + ")";
}

// The long form heads the text report; the overload taking a bool gives the bare name that
// CheckJson stores under "family".
std::string FamilyName(const CheckReport& r) {
  return r.Browser ? "ShowGif (shown by a browser's rules, no gifprep needed)" : "DisplayAnimatedGif (stored pieces)";
}

const char* FamilyName(bool browser) { return browser ? "ShowGif" : "DisplayAnimatedGif"; }
