// The two readings of the reference view: the project's decoder by the
// browser's rules (what the win32 tools read with) against libgif's, on
// every file of the corpus, of tests/fixtures/browser and of the kept fuzz
// finds, and on those files cut short: the same verdict, the same frames
// with the same fields, and the same screen for every frame. Where a cut
// splits a code, libgif's reading (decoded twice with different padding)
// may keep a few pixels more of the code's string, those that both paddings
// happen to decode alike; the own reading places whole codes only. So of
// the frame a cut breaks, the own reading's pixels are libgif's, or one
// code's string fewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reference/reference_view.h"
#include "tests/rule_fixtures.h"

namespace {

std::vector<std::string> Files() {
  std::vector<std::string> files;
  for (const char* dir : {GIFSTAGE_CORPUS_DIR, GIFSTAGE_BROWSER_FIXTURES, GIFSTAGE_REGRESSIONS_DIR,
                          GIFSTAGE_PREP_REGRESSIONS_DIR}) {
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() != ".rgba" && entry.path().extension() != ".md" &&
          entry.path().extension() != ".py")
        files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The longest string one LZW code stands for.
constexpr long kLongestString = 4096;

// Which pixels of a frame's part on the screen were decoded.
std::vector<uint8_t> DecodedOf(const reference::Frame& f) {
  if (f.Complete) return std::vector<uint8_t>(static_cast<size_t>(f.ShownWidth) * f.ShownHeight, 1);
  return f.Decoded;
}

// "" when both readings give the same, else the first difference.
std::string Compare(const std::vector<uint8_t>& bytes) {
  std::string libgif_error, own_error;
  reference::ReadFailure libgif_failure{}, own_failure{};
  const auto a = reference::ReadWithLibgif(bytes.data(), bytes.size(), &libgif_error, &libgif_failure);
  const auto b = reference::ReadLeniently(bytes.data(), bytes.size(), &own_error, &own_failure);
  if (a.has_value() != b.has_value())
    return std::string("libgif ") + (a ? "reads it" : "refuses it (" + libgif_error + ")") + ", the own reading " +
           (b ? "reads it" : "refuses it (" + own_error + ")");
  if (!a) return libgif_failure == own_failure ? "" : "refused for another reason: " + libgif_error + " / " + own_error;
  if (a->Width != b->Width || a->Height != b->Height) return "another screen";
  if (a->Frames.size() != b->Frames.size())
    return std::to_string(a->Frames.size()) + " frames, the own reading " + std::to_string(b->Frames.size());
  if (a->LoopCount != b->LoopCount || a->Passes != b->Passes) return "another loop count";
  if (a->GlobalColorTable != b->GlobalColorTable) return "another global table";
  reference::Compositor sa(*a), sb(*b);
  for (size_t i = 0; i < a->Frames.size(); ++i) {
    const reference::Frame &fa = a->Frames[i], &fb = b->Frames[i];
    const std::string at = "frame " + std::to_string(i) + ": ";
    if (fa.Left != fb.Left || fa.Top != fb.Top || fa.Width != fb.Width || fa.Height != fb.Height ||
        fa.ShownWidth != fb.ShownWidth || fa.ShownHeight != fb.ShownHeight || fa.Interlaced != fb.Interlaced)
      return at + "placed otherwise";
    if (fa.TransparentIndex != fb.TransparentIndex || fa.Dispose != fb.Dispose || fa.DelayCs != fb.DelayCs ||
        fa.ShownMs != fb.ShownMs || fa.LocalColorTable != fb.LocalColorTable)
      return at + "another graphic control or table";
    const std::vector<uint8_t> da = DecodedOf(fa), db = DecodedOf(fb);
    long fewer = 0;
    for (size_t p = 0; p < da.size(); ++p) {
      if (db[p] && !da[p]) return at + "the own reading decodes a pixel libgif's does not";
      fewer += da[p] && !db[p];
    }
    if (fewer > 0 && (i + 1 != a->Frames.size() || fewer > kLongestString))
      return at + std::to_string(fewer) + " pixels fewer in the own reading";
    const std::vector<reference::Rgba> &screen_a = sa.Show(i), &screen_b = sb.Show(i);
    for (size_t p = 0; p < screen_a.size(); ++p) {
      const int x = static_cast<int>(p % static_cast<size_t>(a->Width)) - fa.Left;
      const int y = static_cast<int>(p / static_cast<size_t>(a->Width)) - fa.Top;
      const bool left_out = x >= 0 && y >= 0 && x < fa.ShownWidth && y < fa.ShownHeight &&
                            !db[static_cast<size_t>(y) * fa.ShownWidth + x] && da[static_cast<size_t>(y) * fa.ShownWidth + x];
      if (screen_a[p] != screen_b[p] && !left_out) return at + "another screen";
    }
  }
  return "";
}

TEST(ReadingsAgree, OnEveryFileWholeAndCut) {
  const std::vector<std::string> files = Files();
  ASSERT_GE(files.size(), 20u) << "the corpus and the fixtures are missing";
  int readable = 0, cuts = 0;
  for (const std::string& file : files) {
    std::string error;
    const auto bytes = reference::ReadFileBytes(file, &error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(Compare(*bytes), "") << file;
    readable += reference::ReadWithLibgif(bytes->data(), bytes->size(), &error).has_value();
    // Cut inside the header, the first frame, the middle and just before
    // the end: where a download stops.
    for (const size_t cut : {size_t{10}, bytes->size() / 7, bytes->size() / 2, bytes->size() - 1}) {
      if (cut == 0 || cut >= bytes->size()) continue;
      const std::vector<uint8_t> part(bytes->begin(), bytes->begin() + static_cast<ptrdiff_t>(cut));
      EXPECT_EQ(Compare(part), "") << file << " cut at " << cut;
      ++cuts;
    }
  }
  EXPECT_GE(readable, 20);
  EXPECT_GE(cuts, 60);
}

// The files of the rules where Chromium reads otherwise than libgif, whole
// and cut at every length.
TEST(ReadingsAgree, OnTheChromiumRuleFilesWholeAndCutAtEveryLength) {
  for (const rulefixtures::Fixture& f : rulefixtures::ChromiumRules()) {
    for (size_t cut = 1; cut <= f.file.size(); ++cut) {
      const std::vector<uint8_t> part(f.file.begin(), f.file.begin() + static_cast<ptrdiff_t>(cut));
      EXPECT_EQ(Compare(part), "") << f.name << " cut at " << cut;
    }
  }
}

}  // namespace
