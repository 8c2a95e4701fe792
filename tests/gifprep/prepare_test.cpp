// gifprep from the browser's screens to the file: what the control shows of
// the file it writes, and how that file is made.
#include <gtest/gtest.h>

#include <functional>

#include "gif/format/gif_image.h"
#include "host/classic/color_codes.h"
#include "tests/gifprep/browser_match.h"
#include "tools/gifprep/prep.h"
#include "tools/play/play.h"

namespace {

using gifpreptest::CompareWithBrowser;
using reference::Animation;
using reference::Opaque;
using reference::Rgba;

constexpr TColor kBlue = 0xFF0000;  // colour code 13

Rgba Letter(char c) {
  switch (c) {
    case '.': return reference::kTransparent;
    case 'a': return Opaque(0, 128, 128);
    case 'b': return Opaque(0, 96, 96);
    case 'c': return Opaque(220, 30, 30);
    case 'd': return Opaque(250, 200, 40);
    // Colours a careless choice of key colour would take.
    case 'k': return Opaque(0, 0, 0);
    case 'w': return Opaque(255, 255, 255);
    case 'm': return Opaque(255, 0, 255);
    default: ADD_FAILURE() << "no colour for " << c; return 0;
  }
}

reference::Frame Frame(std::vector<Rgba> screen, int delay_cs = 10) {
  reference::Frame f;
  f.Screen = std::move(screen);
  f.DelayCs = delay_cs;
  f.ShownMs = BrowserDelayMs(delay_cs);
  return f;
}

// Frames drawn as rows of letters, '.' for page; all frames share a size.
Animation Drawn(const std::vector<std::vector<std::string>>& frames, std::vector<int> delays = {},
                std::optional<int> loop = 0) {
  Animation a;
  a.Height = static_cast<int>(frames.at(0).size());
  a.Width = static_cast<int>(frames.at(0).at(0).size());
  a.LoopCount = loop;
  a.Passes = !loop ? 1 : *loop == 0 ? 0 : *loop + 1;
  for (size_t i = 0; i < frames.size(); ++i) {
    std::vector<Rgba> screen;
    for (const std::string& row : frames[i])
      for (char c : row) screen.push_back(Letter(c));
    a.Frames.push_back(Frame(std::move(screen), i < delays.size() ? delays[i] : 10));
  }
  return a;
}

// Frames of a screen whose pixels a function gives.
Animation Computed(int width, int height, int frames, const std::function<Rgba(int frame, int x, int y)>& pixel) {
  Animation a;
  a.Width = width;
  a.Height = height;
  a.LoopCount = 0;
  a.Passes = 0;
  for (int f = 0; f < frames; ++f) {
    std::vector<Rgba> screen;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) screen.push_back(pixel(f, x, y));
    a.Frames.push_back(Frame(std::move(screen)));
  }
  return a;
}

std::optional<uint32_t> Page(TColor color) { return gifpreptest::PageRgb(color); }

// Over a page colour, and with the page kept transparent (then shown over
// the button face and over a colour code alike).
void ExpectShownAsInABrowser(const Animation& in, bool keyable) {
  {
    SCOPED_TRACE("over colour 13");
    Play play;  // a live backend for the colour's value
    const gifprep::Prepared p = gifprep::Prepare(in, {.PageRgb = Page(kBlue)});
    EXPECT_TRUE(p.QuantisedFrames.empty());
    const gifpreptest::Comparison c = CompareWithBrowser(p.Gif, in, kBlue);
    EXPECT_TRUE(c.Alike()) << c.Describe();
  }
  if (!keyable) {
    EXPECT_THROW(gifprep::Prepare(in, {}), gifprep::PrepError);
    return;
  }
  const gifprep::Prepared p = gifprep::Prepare(in, {});
  for (TColor color : {clBtnFace, kBlue, TColor{0xFF00FF}}) {
    SCOPED_TRACE("page kept, control colour " + std::to_string(color));
    const gifpreptest::Comparison c = CompareWithBrowser(p.Gif, in, color);
    EXPECT_TRUE(c.Alike()) << c.Describe();
  }
}

TEST(Prepare, ControlShowsEachFrameAsABrowserDoes) {
  struct Case {
    const char* what;
    Animation in;
    bool keyable;  // the page can stay transparent
  } cases[] = {
      {"a square moves over a ground that stays (optimisers write only the square)",
       Drawn({{"abab", "acca", "acca", "abab"}, {"abab", "aacc", "aacc", "abab"}, {"abab", "aaaa", "aaaa", "abab"}}),
       true},
      {"a shape over the page moves and leaves page where it was",
       Drawn({{"......", ".cc...", ".cc...", "......"}, {"......", "...cc.", "...cc.", "......"}}), true},
      {"the changed area's bottom-left pixel is part of the shape: page lies below and to its left",
       Drawn({{"....", ".dd.", ".dd.", "...."}, {"....", ".c..", ".cc.", "...."}}), true},
      {"a frame equal to the one before, and delays of 0, 1 and 7 hundredths",
       Drawn({{"ab", "ba"}, {"ab", "ba"}, {"aa", "bb"}}, {0, 1, 7}), true},
      {"shown pixels in black, white and magenta around the page",
       Drawn({{"kwm.", "mwk.", "...."}, {"kw..", "m.wk", ".m.."}}), true},
      {"page in the first frame, but not at its bottom-left pixel", Drawn({{"..", "a."}, {"c.", "a."}}), false},
      {"a single frame", Drawn({{"cd", "dc"}}), true},
      {"a once-only file", Drawn({{"cd", "dc"}, {"dd", "cc"}}, {}, std::nullopt), true},
      {"200 colours in each frame, 400 in all: more than one table holds",
       Computed(20, 20, 2,
                [](int f, int x, int y) {
                  const int i = (y * 20 + x) % 200;
                  return Opaque(static_cast<uint8_t>(i), static_cast<uint8_t>(f * 100 + 3), static_cast<uint8_t>(255 - i));
                }),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectShownAsInABrowser(c.in, c.keyable);
  }
}

TEST(Prepare, WritesEachFrameCroppedToWhatChangedWithTheControlsRules) {
  // A square moves, stops (a frame equal to the one before), then goes.
  const Animation in = Drawn({{"ababab", "accaab", "accaab", "ababab"},
                              {"ababab", "aaaccb", "aaaccb", "ababab"},
                              {"ababab", "aaaccb", "aaaccb", "ababab"},
                              {"ababab", "aaaaab", "aaaaab", "ababab"}},
                             {0, 1, 2, 300});
  const gifprep::Prepared p = gifprep::Prepare(in, {.PageRgb = 0x0000FF});
  Play play;
  ASSERT_TRUE(play.LoadFromMemory(p.Gif.data(), p.Gif.size())) << *play.Error();
  struct Expected {
    int left, top, width, height, delay_ms;
  } expected[] = {
      {0, 0, 6, 4, 100},  // the whole screen
      {1, 1, 4, 2, 100},  // where the square was and is
      {0, 0, 1, 1, 20},   // nothing changed: one pixel
      {3, 1, 2, 2, 3000},
  };
  ASSERT_EQ(play.Control().FrameCount(), 4);
  EXPECT_TRUE(play.Control().Looping());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TGifImage& f = *play.Control().GetFrame(i);
    EXPECT_EQ(f.ImageLeft, expected[i].left);
    EXPECT_EQ(f.ImageTop, expected[i].top);
    EXPECT_EQ(f.ImageWidth, expected[i].width);
    EXPECT_EQ(f.ImageHeight, expected[i].height);
    EXPECT_EQ(f.Delay, expected[i].delay_ms);
    EXPECT_FALSE(f.Keyed());  // opaque
    EXPECT_TRUE(f.UsesGlobalColors);
    // Every image's data start with a Clear code, not only the first one's.
    ASSERT_GT(f.DataBlocks.Size(), 0u);
    EXPECT_EQ(f.DataBlocks.Data()[0] & ((2 << f.MinCodeSize) - 1), 1 << f.MinCodeSize);
  }
  EXPECT_TRUE(p.Warnings.empty());
}

TEST(Prepare, KeepsThePageThroughTheKeyOnlyInFramesThatShowIt) {
  const Animation in = Drawn({{"abab", "abab"}, {"a.ab", "abab"}, {"a.cb", "abab"}});
  const gifprep::Prepared p = gifprep::Prepare(in, {});
  Play play;
  ASSERT_TRUE(play.LoadFromMemory(p.Gif.data(), p.Gif.size())) << *play.Error();
  const int flags[] = {0, 1, 0};  // only frame 1 turns a pixel to page
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(play.Control().GetFrame(i)->Keyed(), flags[i] == 1) << i;
}

TEST(Prepare, RefusesToKeepThePageWhereNoFrameCanCarryTheKey) {
  // Frame 0 covers the screen and its bottom-left pixel is shown; frame 2
  // turns pixels to page, but every pixel at or below-left of its changed
  // area's bottom-left corner is shown. Frame 1 changes a shown pixel only.
  const Animation in = Drawn({{"....", "....", "aaaa"}, {"b...", "....", "aaaa"}, {"....", "bb..", "aaaa"}});
  try {
    gifprep::Prepare(in, {});
    FAIL() << "prepared";
  } catch (const gifprep::PageColourNeeded& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("frames 0, 2 show the page"), std::string::npos) << m;
    EXPECT_EQ(e.Frames, (std::vector<int>{0, 2}));
  }
  // Over a page colour it prepares, and shows as in a browser.
  ExpectShownAsInABrowser(in, false);
}

TEST(Prepare, QuantisesOnlyFramesWithMoreColoursThanATableAndSaysSo) {
  // Frame 0: 400 colours; frame 1 changes a 2 x 2 square to two colours.
  auto many = [](int f, int x, int y) -> Rgba {
    if (f == 1 && x >= 4 && x < 6 && y >= 4 && y < 6) return x == 4 ? Opaque(255, 255, 0) : Opaque(0, 255, 255);
    return Opaque(static_cast<uint8_t>(x * 12), static_cast<uint8_t>(y * 12), static_cast<uint8_t>(100 + x + y));
  };
  // The same over page: a page frame around the colours, so that the page
  // has to stay page through quantising.
  auto framed = [&](int f, int x, int y) -> Rgba {
    return x == 0 || y == 0 || x == 21 || y == 21 ? reference::kTransparent : many(f, x - 1, y - 1);
  };
  struct Case {
    const char* what;
    Animation in;
    gifprep::Options options;
    TColor color;
  } cases[] = {
      {"opaque, over a page colour", Computed(20, 20, 2, many), {.PageRgb = Page(kBlue)}, kBlue},
      {"page kept around the colours", Computed(22, 22, 2, framed), {}, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const gifprep::Prepared p = gifprep::Prepare(c.in, c.options);
    EXPECT_EQ(p.QuantisedFrames, std::vector<int>{0});
    ASSERT_FALSE(p.Warnings.empty());
    EXPECT_NE(p.Warnings[0].find("frame 0: "), std::string::npos) << p.Warnings[0];
    EXPECT_NE(p.Warnings[0].find("cannot show pixel for pixel"), std::string::npos) << p.Warnings[0];

    Play play({.Color = c.color});
    ASSERT_TRUE(play.LoadFromMemory(p.Gif.data(), p.Gif.size())) << *play.Error();
    const gifpreptest::Comparison cmp = CompareWithBrowser(p.Gif, c.in, c.color);
    ASSERT_EQ(cmp.Steps, 3) << cmp.Describe();
    EXPECT_GT(cmp.Differing[0], 0);  // quantised: not exact
    for (int step = 0; step < 3; ++step) EXPECT_LT(cmp.MeanError[static_cast<size_t>(step)], 3.0) << step;

    // Frame 1's own square is exact, and page shows the control's colour
    // wherever the browser shows page, in every step.
    play.OnePass([&] {
      const int frame = play.Control().FrameIndex();
      const std::vector<uint32_t> browser =
          reference::OverPage(c.in.Frames[static_cast<size_t>(frame)], gifpreptest::PageRgb(c.color));
      const memory::Pixels& shown = play.Image();
      const int offset = c.in.Width == 22 ? 1 : 0;
      for (int y = 0; y < shown.Height; ++y)
        for (int x = 0; x < shown.Width; ++x) {
          const uint32_t b = browser[static_cast<size_t>(y) * shown.Width + x];
          const TColor want = RGBColor(static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 8), static_cast<uint8_t>(b));
          const bool page = c.in.Frames[static_cast<size_t>(frame)].Screen[static_cast<size_t>(y) * shown.Width + x] ==
                            reference::kTransparent;
          const bool square = frame == 1 && x - offset >= 4 && x - offset < 6 && y - offset >= 4 && y - offset < 6;
          if (page || square) {
            EXPECT_EQ(shown.At(x, y), want) << frame << " " << x << "," << y;
          }
          if (!page) {
            EXPECT_NE(shown.At(x, y), c.color) << frame << " " << x << "," << y;
          }
        }
    });
  }
}

TEST(Prepare, LoopingAsTheFileAsksAndWarnsOfWhatTheControlCannotShow) {
  const std::vector<std::string> a = {"cd", "dc"}, b = {"dd", "cc"};
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> frames;
    std::optional<int> loop;
    bool looping;
    std::string warning;  // "" for none
  } cases[] = {
      {"loops forever", {a, b}, 0, true, ""},
      {"loops 3 more times", {a, b}, 3, true, "asks for 4 passes; the control cannot count passes: it loops forever"},
      {"plays once, ending on another frame than the first", {a, b}, std::nullopt, false,
       "browsers then rest on the last frame, the control goes back to frame 0 and rests there"},
      {"plays once, ending as it began", {a, b, a}, std::nullopt, false, ""},
      {"one frame with a loop count: nothing to count", {a}, 5, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const gifprep::Prepared p = gifprep::Prepare(Drawn(c.frames, {}, c.loop), {.PageRgb = 0});
    if (c.warning.empty()) {
      EXPECT_TRUE(p.Warnings.empty()) << p.Warnings.at(0);
    } else {
      ASSERT_EQ(p.Warnings.size(), 1u);
      EXPECT_NE(p.Warnings[0].find(c.warning), std::string::npos) << p.Warnings[0];
    }
    Play play;
    ASSERT_TRUE(play.LoadFromMemory(p.Gif.data(), p.Gif.size())) << *play.Error();
    EXPECT_EQ(play.Control().Looping(), c.looping);
  }
}

TEST(Prepare, RefusesAnAnimationWithNothingToShow) {
  Animation none = Drawn({{"ab"}});
  none.Frames.clear();
  Animation empty_screen = Drawn({{"ab"}});
  empty_screen.Height = 0;
  for (const Animation* a : {&none, &empty_screen}) EXPECT_THROW(gifprep::Prepare(*a, {.PageRgb = 0}), gifprep::PrepError);
}

}  // namespace
