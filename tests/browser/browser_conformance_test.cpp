// The browser-rule control against the reference view: for every file of
// the corpus and of tests/fixtures/browser that libgif reads, each step of
// one pass on the in-memory backend shows the reference view's screen for
// that frame, pixel for pixel, over a colour and over a backdrop; and a
// frame chosen out of order shows as it does in the pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/color_codes.h"
#include "reference/reference_view.h"
#include "tools/gifinfo/browser_play.h"

namespace {

std::vector<std::string> Files() {
  std::vector<std::string> files;
  for (const char* dir : {GIFSTAGE_CORPUS_DIR, GIFSTAGE_BROWSER_FIXTURES}) {
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".gif") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A backdrop no frame's colours are likely to match: every pixel its own.
std::vector<uint32_t> Pattern(int width, int height) {
  std::vector<uint32_t> p(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          (static_cast<uint32_t>(x * 37 + 11) & 0xFF) << 16 | (static_cast<uint32_t>(y * 53 + 7) & 0xFF) << 8 |
          (static_cast<uint32_t>(x + y) & 0xFF);
  return p;
}

// The reference screen over the background: the colour, or the pattern.
std::vector<uint32_t> Expected(const std::vector<reference::Rgba>& screen, int width, int height,
                               const std::optional<uint32_t>& page) {
  if (page) return reference::OverPage(screen, *page);
  const std::vector<uint32_t> beneath = Pattern(width, height);
  std::vector<uint32_t> out(screen.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = (screen[i] >> 24) != 0 ? screen[i] & 0xFFFFFFu : beneath[i];
  return out;
}

// "" when alike, else where the first pixel differs.
std::string Difference(const memory::Pixels& image, const std::vector<uint32_t>& expected, int width, int height) {
  if (image.Width != width || image.Height != height)
    return "image " + std::to_string(image.Width) + "x" + std::to_string(image.Height) + ", screen " +
           std::to_string(width) + "x" + std::to_string(height);
  int differing = 0;
  std::string first;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t got = PackedRgb(image.At(x, y)), want = expected[static_cast<size_t>(y) * width + x];
      if (got == want) continue;
      if (differing++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "at %d,%d %06X, the reference %06X", x, y, got, want);
        first = text;
      }
    }
  return differing == 0 ? "" : std::to_string(differing) + " pixels differ, first " + first;
}

struct Tally {
  int files = 0, unread = 0, steps = 0, chosen = 0;
};

void CheckFile(const std::string& path, std::optional<uint32_t> code, Tally& tally) {
  std::string error;
  const std::optional<reference::Animation> a = reference::ReadAnimation(path, &error);
  if (!a) {
    ++tally.unread;
    return;
  }
  ++tally.files;
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string over = code ? "colour " + std::to_string(*code) : std::string("colour 0");
  BrowserPlay::Options options;
  std::optional<uint32_t> page;
  if (code) {
    options.Color = *ColorOfCode(*code);
    page = PackedRgb(options.Color);
  } else {
    options.Backdrop = Pattern;
  }
  BrowserPlay play(options);
  ASSERT_TRUE(play.Load(path)) << name << ": the control refuses what libgif reads: " << *play.Error();
  TBrowserGif& control = play.Control();
  ASSERT_EQ(control.FrameCount(), static_cast<int>(a->Frames.size())) << name;
  EXPECT_EQ(control.Passes(), a->Passes) << name;
  reference::Compositor screens(*a);
  std::vector<int> frames;
  play.OnePass([&] {
    const int frame = control.FrameIndex();
    frames.push_back(frame);
    ++tally.steps;
    const std::string diff =
        Difference(play.Image(), Expected(screens.Show(static_cast<size_t>(frame)), a->Width, a->Height, page),
                   a->Width, a->Height);
    EXPECT_EQ(diff, "") << name << " over " << over << ", step " << frames.size() - 1 << " (frame " << frame << ")";
  });
  // The pass shows every frame in turn, each for as long as a browser does.
  std::vector<int> expected(a->Frames.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
  if (a->Frames.size() > 1 && a->Passes != 1) expected.push_back(0);
  EXPECT_EQ(frames, expected) << name;

  // Out of order: the last frame, the first, then the middle one.
  const int n = control.FrameCount();
  for (const int frame : {n - 1, 0, n / 2}) {
    ASSERT_TRUE(control.ShowFrame(frame));
    ++tally.chosen;
    const std::string diff =
        Difference(play.Image(), Expected(screens.Show(static_cast<size_t>(frame)), a->Width, a->Height, page),
                   a->Width, a->Height);
    EXPECT_EQ(diff, "") << name << " over " << over << ", frame " << frame << " chosen";
  }
}

TEST(BrowserConformance, EveryStepOfEveryFileLibgifReadsShowsTheReferenceScreen) {
  const std::vector<std::string> files = Files();
  ASSERT_GT(files.size(), 14u) << "the corpus and the fixtures";
  for (const std::optional<uint32_t> code : {std::optional<uint32_t>(13), std::optional<uint32_t>()}) {
    Tally tally;
    for (const std::string& path : files) CheckFile(path, code, tally);
    std::printf("colour %u: %d files, %d steps and %d chosen frames compared; %d files libgif does not read\n",
                code.value_or(0), tally.files, tally.steps, tally.chosen, tally.unread);
    EXPECT_GT(tally.files, 14);
  }
}

}  // namespace
