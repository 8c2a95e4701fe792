// The browser family's control against the reference view: for every file of
// the corpus and of tests/fixtures/browser that libgif reads, each step of
// one pass on the in-memory backend shows the reference view's screen for
// that frame, pixel for pixel, over a colour and over a backdrop; and a
// frame chosen out of order shows as it does in the pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/classic/color_codes.h"
#include "reference/reference_view.h"
#include "tests/rule_fixtures.h"
#include "tests/test_support.h"
#include "tools/gifwriter/gif_writer.h"
#include "tools/play/browser_play.h"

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

// Small files for the rules the corpus may not hold: each disposal method
// as written (4 read as 3, 5 to 7 as 1), indices past the colour table, a
// missing global table, frames past the screen's edge, data that break off
// inside a frame, plain and interlaced.
using gifwriter::Bytes;
using gifwriter::GifBuilder;

std::vector<uint8_t> Ramp(int n, int colours) {
  std::vector<uint8_t> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + i / 5) % colours);
  return p;
}

// A whole first frame, then frames of the given disposal over it.
Bytes Disposals(int method) {
  GifBuilder b;
  b.Header().Screen(8, 6, 2).Looping(0);
  b.GraphicControl(0, 10).Image(0, 0, 8, 6, Ramp(48, 8), 3);
  b.GraphicControl(static_cast<uint8_t>(method << 2 | 1), 10, 3).Image(1, 1, 4, 3, Ramp(12, 8), 3);
  b.GraphicControl(static_cast<uint8_t>(method << 2), 10).Image(3, 2, 4, 4, Ramp(16, 5), 3);
  b.GraphicControl(0, 10).Image(6, 0, 2, 2, {1, 2, 3, 4}, 3);
  return b.Trailer().bytes();
}

Bytes Generated(const std::string& name) {
  GifBuilder b;
  if (name.rfind("disposal-", 0) == 0) return Disposals(std::stoi(name.substr(9)));
  if (name == "index-past-the-table") {
    // A 4-colour table, indices up to 7 (minimum code size 3).
    b.Header().Screen(4, 4, 1).Image(0, 0, 4, 4, Ramp(16, 8), 3);
  } else if (name == "no-global-table") {
    b.Header().ScreenNoColorTable(4, 4).Looping(0);
    b.Image(0, 0, 4, 4, Ramp(16, 4), 2, 0x81);
  } else if (name == "past-the-screen") {
    b.Header().Screen(6, 5, 2).Looping(0);
    b.GraphicControl(2 << 2, 10).Image(4, 3, 5, 4, Ramp(20, 8), 3);
    b.GraphicControl(3 << 2, 10).Image(0, 0, 9, 7, Ramp(63, 8), 3);
    b.GraphicControl(0, 10).Image(7, 0, 3, 3, Ramp(9, 8), 3);
  } else if (name == "broken-off" || name == "broken-off-interlaced") {
    const bool interlaced = name == "broken-off-interlaced";
    b.Header().Screen(24, 20, 2);
    b.GraphicControl(0, 10).Image(0, 0, 24, 20, std::vector<uint8_t>(480, 5), 3);
    b.GraphicControl(0, 10).Image(0, 0, 24, 20, Ramp(480, 8), 3, interlaced ? 0x40 : 0);
    Bytes bytes = b.bytes();
    bytes.resize(bytes.size() - 60);  // inside the second image's data
    return bytes;
  } else {
    ADD_FAILURE() << "no case " << name;
  }
  return b.Trailer().bytes();
}

TEST(BrowserConformance, GeneratedFilesShowTheReferenceScreen) {
  Tally tally;
  for (const char* name : {"disposal-0", "disposal-1", "disposal-2", "disposal-3", "disposal-4", "disposal-5",
                           "disposal-7", "index-past-the-table", "no-global-table", "past-the-screen", "broken-off",
                           "broken-off-interlaced"}) {
    const std::string path = testsupport::WriteFixture(Generated(name), std::string(name) + ".gif");
    for (const std::optional<uint32_t> code : {std::optional<uint32_t>(13), std::optional<uint32_t>()})
      CheckFile(path, code, tally);
  }
  EXPECT_EQ(tally.unread, 0);
}

// The files of the rules where Chromium reads otherwise than libgif (the
// canvas widened to the first frame, the last looping block, a broken-off
// interlaced first frame's rows repeated down, small code sizes): every
// step and chosen frame shows the reference view's screen, the control's
// size is the widened canvas, and it plays the passes the last looping block
// asks for.
TEST(BrowserConformance, ChromiumRuleFilesShowTheReferenceScreen) {
  const std::vector<rulefixtures::Fixture> fixtures = rulefixtures::ChromiumRules();
  for (const std::optional<uint32_t> code : {std::optional<uint32_t>(13), std::optional<uint32_t>()}) {
    Tally tally;
    for (const rulefixtures::Fixture& f : fixtures)
      CheckFile(gifwriter::GifBuilder().Raw(f.file).WriteTo(testsupport::ScratchPath(f.name + ".gif")), code, tally);
    EXPECT_EQ(tally.files, static_cast<int>(fixtures.size()));
  }
}

}  // namespace
