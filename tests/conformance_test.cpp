// Every frame that our loader keeps, compared with what libgif decodes from
// the same file. Where the two differ, one of our rules makes them differ,
// and the test names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "gif/format/egif.h"
#include "reference/reference_view.h"
#include "tests/memory_control_test.h"
#include "tools/play/play.h"

using gifwriter::GifBuilder;

namespace {

// Our rules that make a result differ from libgif's.
const char* const kFirstCodeRule = "the first code of an image must be the Clear code";
// Covers a differing frame that libgif left incomplete, and frames we still hold after libgif
// stopped with an error.
const char* const kKeepWhatDecodedRule = "damaged or short image data end the image quietly";
const char* const kClipRule = "a frame is clipped to the logical screen";
const char* const kNoGlobalTableRule = "a file without a global colour table is refused";

struct Comparison {
  // A set, so a rule that several frames meet counts once and the whole can be checked against an
  // expected set.
  std::set<std::string> rules;     // rules that made a difference
  std::vector<std::string> faults;  // differences no rule explains
};

// Loads the file both ways and pairs the frames by position. A difference that a rule accounts for
// goes into rules, any other into faults; a load error of ours becomes a rule only for the two
// texts matched below.
Comparison Compare(const std::string& path) {
  Comparison c;
  const reference::RawFrames ref = reference::ReadRawFrames(path);
  Play play;
  const TAnimatedGif& control = play.Control();
  const std::string our_error = play.Load(path) ? "" : *play.Error();

  // Frames of zero height are dropped from both lists, so that index i means the same image on
  // each side. A frame of zero width stays and has its descriptor compared.
  std::vector<const TGifImage*> ours;  // frames that met an image
  for (int i = 0; i < control.FrameCount(); ++i)
    if (control.GetFrame(i)->ImageHeight > 0) ours.push_back(control.GetFrame(i));
  std::vector<const reference::Frame*> theirs;
  for (const reference::Frame& f : ref.Frames)
    if (f.Height > 0) theirs.push_back(&f);

  if (our_error == kNoGlobalColorMap) c.rules.insert(kNoGlobalTableRule);
  if (our_error == kFirstCodeNotClear) c.rules.insert(kFirstCodeRule);

  // Only the frames both sides have are compared here; a surplus on either side is judged by the
  // counts after the loop.
  const size_t n = std::min(ours.size(), theirs.size());
  for (size_t i = 0; i < n; ++i) {
    const TGifImage& a = *ours[i];
    const reference::Frame& b = *theirs[i];
    const std::string where = "frame " + std::to_string(i) + ": ";
    // The index comparison below steps through libgif's rows by b.Width, so it needs equal sizes;
    // a mismatch ends this frame here.
    if (a.ImageLeft != b.Left || a.ImageTop != b.Top || a.ImageWidth != b.Width || a.ImageHeight != b.Height) {
      c.faults.push_back(where + "descriptor differs");
      continue;
    }
    // Recorded from the buffer's size alone. The part that was kept must still match libgif's
    // indices.
    if (a.BufferColumns() < a.ImageWidth || a.BufferRows() < a.ImageHeight) c.rules.insert(kClipRule);
    const std::vector<uint8_t> held = a.HeldIndices();
    bool same = true;
    // The two buffers have different row lengths when a frame is clipped. With 6 of 10 columns
    // kept, the pixel at x=2, y=3 is held[20] but b.Indices[32].
    for (int y = 0; y < a.BufferRows() && same; ++y)
      for (int x = 0; x < a.BufferColumns() && same; ++x)
        same = held[static_cast<size_t>(y) * a.BufferColumns() + x] ==
               b.Indices[static_cast<size_t>(y) * b.Width + x];
    if (same) continue;
    // Reached only when the indices differ, so an incomplete libgif frame that matches ours
    // records no rule.
    if (!b.Complete) {
      c.rules.insert(kKeepWhatDecodedRule);  // libgif gave up on this frame
      continue;
    }
    c.faults.push_back(where + "indices differ");
  }
  // Both of these rules come from a load error of ours, which explains frames missing on our side.
  if (ours.size() < theirs.size() && c.rules.count(kFirstCodeRule) == 0 &&
      c.rules.count(kNoGlobalTableRule) == 0)
    c.faults.push_back("libgif found more frames");
  if (ours.size() > theirs.size()) {
    if (!ref.Error.empty())
      c.rules.insert(kKeepWhatDecodedRule);  // libgif stopped at damage we decode past
    else
      c.faults.push_back("we found more frames");
  }
  return c;
}

// What differs for the files of the public corpus, by our rules.
const std::map<std::string, std::set<std::string>> kCorpusDifferences = {
    {"artificial-gif_background-color.gif", {kFirstCodeRule}},
    {"artificial-gif_empty-palette.gif", {kNoGlobalTableRule}},
    {"artificial-gif_frame-out-of-bounds.gif", {kFirstCodeRule}},
    {"artificial-gif_metadata-empty.gif", {kFirstCodeRule}},
    {"artificial-gif_metadata-full.gif", {kFirstCodeRule}},
    {"artificial-gif_multiple-graphic-controls.gif", {kFirstCodeRule}},
    {"artificial-gif_multiple-loop-counts.gif", {kFirstCodeRule}},
    {"artificial-gif_pixel-data-none.gif", {kFirstCodeRule}},
    {"artificial-gif_pixel-data-not-enough.gif", {kFirstCodeRule}},
    {"artificial-gif_small-frame-interlaced.gif", {kFirstCodeRule}},
    {"artificial-gif_transparent-index.gif", {kFirstCodeRule}},
    {"artificial-gif_zero-width-frame.gif", {kFirstCodeRule}},
    {"muybridge.gif", {kFirstCodeRule}},
    {"hippopotamus.interlaced.truncated.gif", {kKeepWhatDecodedRule}},
};

std::string CorpusDir() { return GIFSTAGE_CORPUS_DIR; }

// The rules found must equal the listed set exactly, so a listed rule that no longer applies fails
// as well. A file that is not listed must show none.
TEST(Conformance, CorpusFilesMatchLibgifOrDifferByANamedRule) {
  if (!std::filesystem::is_directory(CorpusDir())) GTEST_SKIP() << "no corpus at " << CorpusDir();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDir())) {
    if (entry.path().extension() != ".gif") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const Comparison c = Compare(entry.path().string());
    EXPECT_EQ(c.faults, std::vector<std::string>{});
    auto it = kCorpusDifferences.find(name);
    EXPECT_EQ(c.rules, it == kCorpusDifferences.end() ? std::set<std::string>{} : it->second);
  }
  // Without this, a directory holding no .gif file would pass with nothing compared.
  EXPECT_GT(files, 0);
}

// Generated files: random images over every minimum code size, interlaced
// and not, odd sub-block splits, frames at offsets, and the full table
// without a Clear.
TEST(Conformance, GeneratedFilesMatchLibgifExactly) {
  // The fixed seed and the plain remainders give the same files on every run; the library's
  // distributions may differ between implementations.
  std::mt19937 rng(20261222);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const int min_code_size = 2 + round % 7;  // 2 to 8
    const int colors = 1 << min_code_size;
    const uint16_t sw = static_cast<uint16_t>(1 + rng() % 300), sh = static_cast<uint16_t>(1 + rng() % 200);
    GifBuilder b;
    b.Header().Screen(sw, sh, 7, static_cast<uint8_t>(rng() % 256));
    const int frames = 1 + round % 3;
    for (int k = 0; k < frames; ++k) {
      const uint16_t w = static_cast<uint16_t>(1 + rng() % sw), h = static_cast<uint16_t>(1 + rng() % sh);
      // The offset is at most the screen's size less the frame's, so no frame is clipped. The + 1
      // keeps the divisor above zero: a frame as wide as the screen gets rng() % 1, which is 0.
      const uint16_t left = static_cast<uint16_t>(rng() % (sw - w + 1)), top = static_cast<uint16_t>(rng() % (sh - h + 1));
      // Runs of one colour make long strings; noise fills the table.
      std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
      const int run = 1 + static_cast<int>(rng() % 40);
      uint8_t v = 0;
      for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % static_cast<size_t>(run) == 0) v = static_cast<uint8_t>(rng() % static_cast<unsigned>(colors));
        // Odd rounds write runs of up to 40 equal pixels, even rounds a new random index for each
        // pixel.
        pixels[i] = (round % 2) ? v : static_cast<uint8_t>(rng() % static_cast<unsigned>(colors));
      }
      // Round 2 has three frames, and only k = 1 is interlaced, as 2 + 1 divides by 3.
      const bool interlaced = (round + k) % 3 == 0;
      // The rows are put into interlaced order before encoding, while pixels keeps the order in
      // which they are shown.
      const std::vector<uint8_t> stream = interlaced ? gifwriter::InterlaceRows(pixels, w, h) : pixels;
      gifwriter::EncodeOptions options;
      // Rounds 4, 9, 14 and so on encode without a Clear when the table is full.
      options.clear_when_full = round % 5 != 4;
      b.GraphicControl(0, 5);
      b.Descriptor(left, top, w, h, interlaced ? 0x40 : 0);
      // The last argument varies the sub-block size from 1 to 255, the most that a sub-block's
      // length byte can state.
      b.ImageData(static_cast<uint8_t>(min_code_size), gifwriter::LzwEncode(stream, min_code_size, options),
                  {static_cast<size_t>(1 + rng() % 255)});
    }
    const std::string path = b.Trailer().WriteTo(testsupport::ScratchPath("generated.gif"));
    const Comparison c = Compare(path);
    EXPECT_EQ(c.faults, std::vector<std::string>{});
    // These files are built to meet none of the rules, so even a difference that a rule would
    // explain fails here.
    EXPECT_EQ(c.rules, std::set<std::string>{});
  }
}

}  // namespace
