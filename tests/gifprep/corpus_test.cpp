// Every corpus file that libgif reads, and every file written by everyday
// tools in tests/fixtures/browser: the control shows gifprep's output as a
// browser shows the input, frame for frame and pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/gifprep/browser_match.h"
#include "tools/gifprep/prep.h"

namespace {

constexpr TColor kBlue = 0xFF0000;  // colour code 13, as the comparisons use

std::vector<std::string> Files() {
  std::vector<std::string> out;
  for (const char* dir : {GIFSTAGE_CORPUS_DIR, GIFSTAGE_BROWSER_FIXTURES}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.path().extension() == ".gif") out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Quantised frames are told; what the control shows of them is only near.
void ExpectShown(const gifprep::Prepared& p, const reference::Animation& in, TColor color) {
  const gifpreptest::Comparison c = gifpreptest::CompareWithBrowser(p.Gif, in, color);
  if (p.QuantisedFrames.empty()) {
    EXPECT_TRUE(c.Alike()) << c.Describe();
    return;
  }
  EXPECT_TRUE(c.Problems.empty() && !c.Error) << c.Describe();
  for (double e : c.MeanError) EXPECT_LT(e, 4.0);
}

TEST(GifprepCorpus, ControlShowsTheOutputAsABrowserShowsTheInput) {
  const std::vector<std::string> files = Files();
  ASSERT_FALSE(files.empty());
  int read = 0, kept_page = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string error;
    const std::optional<reference::Animation> in = reference::ReadAnimation(file, &error);
    if (!in) continue;  // a browser cannot show it either
    ++read;
    {
      SCOPED_TRACE("--color 13");
      ExpectShown(gifprep::Prepare(*in, {.PageRgb = gifpreptest::PageRgb(kBlue)}), *in, kBlue);
    }
    // Without a colour: the page stays transparent, or gifprep says which
    // frames stop it (the caller says how to give the colour).
    try {
      const gifprep::Prepared p = gifprep::Prepare(*in, {});
      ++kept_page;
      SCOPED_TRACE("page kept, shown over the button face");
      ExpectShown(p, *in, clBtnFace);
    } catch (const gifprep::PageColourNeeded& e) {
      const std::string m = e.what();
      EXPECT_TRUE(m.rfind("frame", 0) == 0 && !e.Frames.empty()) << m;
    }
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(kept_page, 0);
}

}  // namespace
