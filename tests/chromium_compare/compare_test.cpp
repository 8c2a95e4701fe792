// chromium_compare against Chromium folders made to differ from ShowGif in
// one way each: every kind of difference must show where it lies, and a
// folder that shows what ShowGif shows must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/test_support.h"
#include "tools/chromium_frames/compare.h"
#include "tools/gifinfo/render.h"

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255},
    kNone{0, 0, 0, 0};

// A 4 x 2 screen looping twice (three passes): frame 0, 2 x 2 in the left
// half, delay 0 (played for 100 ms); frame 1 turns its green pixel yellow,
// 200 ms. The right half stays transparent.
gifwriter::Bytes TwoFrames() {
  gifwriter::GifBuilder gif;
  gif.Header().Screen(4, 2, 1, 0, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}).Looping(2);
  gif.GraphicControl(0, 0).Image(0, 0, 2, 2, {0, 1, 2, 3});
  gif.GraphicControl(0, 20).Image(1, 0, 1, 1, {3}).Trailer();
  return gif.bytes();
}

// What Chromium shows of TwoFrames, as frames.mjs writes it.
struct ChromiumFolder {
  struct Frame {
    int Width, Height;
    std::vector<Rgba> Pixels;
    double DurationUs;
  };
  std::vector<Frame> Frames = {
      {4, 2, {kRed, kGreen, kNone, kNone, kBlue, kYellow, kNone, kNone}, 100000},
      {4, 2, {kRed, kYellow, kNone, kNone, kBlue, kYellow, kNone, kNone}, 200000},
  };
  nlohmann::json RepetitionCount = 2;
  bool WithImg = true;  // the <img>'s first frame beside them

  void Write(const std::string& dir) const {
    nlohmann::json json = {{"natural_width", 4}, {"natural_height", 2}, {"repetition_count", RepetitionCount},
                           {"frames", nlohmann::json::array()}};
    auto write_pixels = [&](const std::string& name, const std::vector<Rgba>& pixels) {
      std::ofstream(dir + "/" + name, std::ios::binary)
          .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(4 * pixels.size()));
    };
    for (size_t i = 0; i < Frames.size(); ++i) {
      const std::string name = "frame-00" + std::to_string(i) + ".rgba";
      write_pixels(name, Frames[i].Pixels);
      json["frames"].push_back({{"file", name}, {"width", Frames[i].Width}, {"height", Frames[i].Height},
                                {"duration_ms", Frames[i].DurationUs / 1000}});
    }
    if (WithImg) {
      write_pixels("img-000.rgba", ChromiumFolder().Frames[0].Pixels);
      json["img_file"] = "img-000.rgba";
    }
    std::ofstream(dir + "/frames.json") << json.dump();
  }
};

struct Case {
  const char* name;
  std::function<void(ChromiumFolder&)> change;
  bool agrees;
  std::vector<int> differing_pixels;  // per frame compared
  // Of those, Chromium's transparent ones less ours, per frame.
  std::vector<int> transparent_balance;
  int durations_agreeing;             // of 2 compared (0 for a still picture)
  int raw_durations_agreeing;         // as the ImageDecoder reports them
  bool passes_agree, canvas_agrees;
  int opaque_outside;  // in frame 0
};

const Case kCases[] = {
    {"as ShowGif shows it", [](ChromiumFolder&) {}, true, {0, 0}, {0, 0}, 2, 2, true, true, 0},
    {"one colour differs", [](ChromiumFolder& c) { c.Frames[1].Pixels[4] = kGreen; }, false, {0, 1}, {0, 0}, 2, 2, true, true,
     0},
    {"transparent where ours is opaque", [](ChromiumFolder& c) { c.Frames[0].Pixels[0] = kNone; }, false, {1, 0}, {1, 0},
     2, 2, true, true, 0},
    {"opaque where ours is transparent", [](ChromiumFolder& c) { c.Frames[1].Pixels[7] = kRed; }, false, {0, 1}, {0, -1},
     2, 2, true, true, 0},
    // Chromium reports the file's 0; an <img> plays it for 100 ms, as ShowGif does.
    {"a zero delay as reported", [](ChromiumFolder& c) { c.Frames[0].DurationUs = 0; }, true, {0, 0}, {0, 0}, 2, 1,
     true, true, 0},
    {"a duration differs", [](ChromiumFolder& c) { c.Frames[1].DurationUs = 300000; }, false, {0, 0}, {0, 0}, 1,
     1, true, true, 0},
    {"a loop more", [](ChromiumFolder& c) { c.RepetitionCount = 3; }, false, {0, 0}, {0, 0}, 2, 2, false, true,
     0},
    {"looping for ever", [](ChromiumFolder& c) { c.RepetitionCount = "forever"; }, false, {0, 0}, {0, 0}, 2, 2,
     false, true, 0},
    {"a canvas a column wider",
     [](ChromiumFolder& c) {
       for (ChromiumFolder::Frame& f : c.Frames) {
         f.Width = 5;
         f.Pixels.insert(f.Pixels.begin() + 8, kBlue);
         f.Pixels.insert(f.Pixels.begin() + 4, kNone);
       }
     },
     false, {0, 0}, {0, 0}, 2, 2, true, false, 1},
    // One frame shown: a still picture, whose passes and durations go uncompared.
    {"the second frame missing", [](ChromiumFolder& c) { c.Frames.pop_back(); }, false, {0}, {0}, 0, 0, true, true, 0},
    {"only the <img> shows the first frame", [](ChromiumFolder& c) { c.Frames.clear(); }, false, {0}, {0}, 0, 0, true, true,
     0},
    {"nothing shown at all",
     [](ChromiumFolder& c) {
       c.Frames.clear();
       c.WithImg = false;
     },
     false, {}, {}, 0, 0, true, false, 0},
};

TEST(ChromiumCompare, EachDifferenceShowsWhereItLies) {
  const std::string gif = testsupport::WriteFixture(TwoFrames(), "two-frames.gif");
  const std::string ours = testsupport::ScratchFolder("ours");
  std::filesystem::create_directories(ours + "/two-frames");
  ASSERT_FALSE(RenderBrowserAnimation(gif, ours + "/two-frames", std::nullopt).error);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string chromium = testsupport::ScratchFolder("chromium");
    const std::string dir = chromium + "/two-frames";
    std::filesystem::create_directories(dir);
    ChromiumFolder folder;
    c.change(folder);
    folder.Write(dir);
    const FileComparison r = CompareFile("two-frames", gif, chromium, ours);
    EXPECT_EQ(r.OurFrames, 2);
    std::vector<int> differing, transparent;
    for (const FrameComparison& f : r.Frames) {
      differing.push_back(f.DifferingPixels);
      transparent.push_back(f.ChromiumTransparent - f.OursTransparent);
    }
    EXPECT_EQ(differing, c.differing_pixels);
    EXPECT_EQ(transparent, c.transparent_balance);
    EXPECT_EQ(r.DurationsAgreeing, c.durations_agreeing);
    EXPECT_EQ(r.RawDurationsAgreeing, c.raw_durations_agreeing);
    EXPECT_EQ(r.PassesAgree(), c.passes_agree);
    EXPECT_EQ(r.CanvasAgrees(), c.canvas_agrees);
    EXPECT_EQ(r.Frames.empty() ? 0 : r.Frames[0].OpaqueOutside, c.opaque_outside);
    EXPECT_EQ(r.Agrees(), c.agrees);
    // A file that differs is listed with a reason for each difference.
    const std::string table = ComparisonTable({r});
    EXPECT_EQ(table.find("differing files:") != std::string::npos, !c.agrees) << table;
  }
}

TEST(ChromiumCompare, DifferingRowsAndTheirCause) {
  // A first frame past the screen's right edge: Chromium's canvas holds it.
  gifwriter::GifBuilder wide;
  wide.Header().Screen(2, 1, 1).GraphicControl(0, 10).Image(1, 0, 2, 1, {1, 2}).Trailer();
  GifFacts facts = ReadGifFacts(wide.bytes());
  ASSERT_EQ(facts.Frames.size(), 1u);
  EXPECT_EQ(facts.Frames[0].Left + facts.Frames[0].Width, 3);
  EXPECT_FALSE(facts.Frames[0].BrokenOff);

  // Two looping blocks, and an interlaced image the file breaks off in.
  gifwriter::GifBuilder cut;
  cut.Header().Screen(1, 8, 1).Looping(2).Looping(5).Descriptor(0, 0, 1, 8, 0x40).Raw({2, 3, 0x8C});
  facts = ReadGifFacts(cut.bytes());
  EXPECT_EQ(facts.LoopCounts, (std::vector<int>{2, 5}));
  ASSERT_EQ(facts.Frames.size(), 1u);
  EXPECT_TRUE(facts.Frames[0].Interlaced);
  EXPECT_TRUE(facts.Frames[0].BrokenOff);
  EXPECT_EQ(facts.Frames[0].MinCodeSize, 2);
}

}  // namespace
