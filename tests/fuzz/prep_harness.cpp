#include "tests/fuzz/prep_harness.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "reference/reference_view.h"
#include "tests/gifprep/browser_match.h"
#include "tools/gifprep/prep.h"
#include "tools/play/play.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "prep harness: %s %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

void PlayPrepInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> gif(data, data + size);
  // Small screens keep each run quick; the budget has tests of its own.
  if (gif.size() >= 10) {
    gif[6] %= 64, gif[7] = 0;
    gif[8] %= 64, gif[9] = 0;
  }
  std::string error;
  const auto animation = reference::ReadAnimation(gif.data(), gif.size(), &error);
  if (!animation) return;
  if (animation->BudgetUsed > reference::kBudget) Fail("reference view past its budget");
  reference::Compositor screens(*animation);
  const size_t pixels = static_cast<size_t>(animation->Width) * animation->Height;
  for (size_t i = 0; i < animation->Frames.size(); ++i)
    if (screens.Show(i).size() != pixels) Fail("a screen of the wrong size");

  // Over a page colour; and with the page kept transparent, shown over the
  // control's default colour.
  for (const bool over_page : {true, false}) {
    const TColor color = over_page ? TColor{0x00996633} : clBtnFace;
    gifprep::Options options;
    if (over_page) options.PageRgb = gifpreptest::PageRgb(color);
    gifprep::Prepared prepared;
    try {
      prepared = gifprep::Prepare(*animation, options);
    } catch (const gifprep::PrepError&) {
      continue;  // said in words for the author: nothing written
    }
    {
      Play play;
      if (!play.LoadFromMemory(prepared.Gif.data(), prepared.Gif.size())) Fail("the control refuses", *play.Error());
      if (play.Control().FrameCount() != prepared.Frames) Fail("frames lost or added");
    }
    // Quantised frames are told, and only near; every other frame shows
    // pixel for pixel as the browser shows the input.
    const gifpreptest::Comparison shown = gifpreptest::CompareWithBrowser(prepared.Gif, *animation, color);
    if (prepared.QuantisedFrames.empty() ? !shown.Alike() : (shown.Error || !shown.Problems.empty()))
      Fail("shown otherwise than the browser", shown.Describe());
  }
}
