// End to end, the browser family: the real gifstage.u32 in the stand-in
// host under Wine, several animations at once, each its own object reached
// through the callback its registration named; what is on screen compared
// pixel for pixel with what the in-memory backend paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gif/browser/browser_compositor.h"
#include "host/classic/color_codes.h"
#include "platform/memory/memory_platform.h"
#include "tests/e2e/e2e_support.h"
#include "tests/test_support.h"
#include "tools/imageio/bmp_reader.h"
#include "tools/play/browser_play.h"
#include "tools/standin/pattern.h"

using e2e::Log;
using e2e::Quote;
using e2e::Standin;
using e2e::WinePath;
using gifwriter::GifBuilder;
using gifwriter::Rgb;

namespace {

constexpr int kW = 16, kH = 12;

// Three frames of 100 ms, looping, in diagonal bands that move a step a
// frame, over colours of the file's own: no two frames, nor two files,
// alike.
GifBuilder Bands(const std::vector<Rgb>& colors) {
  GifBuilder b;
  b.Header().Screen(kW, kH, 1, 0, colors).Looping(0);
  for (int k = 0; k < 3; ++k) {
    std::vector<uint8_t> p(kW * kH);
    for (int i = 0; i < kW * kH; ++i) p[i] = static_cast<uint8_t>((i % kW + i / kW + 3 * k) / 3 % 4);
    b.GraphicControl(0, 10).Image(0, 0, kW, kH, p);
  }
  return std::move(b.Trailer());
}

std::string Write(const GifBuilder& b, const std::string& name) { return b.WriteTo(testsupport::ScratchPath(name)); }

// What the in-memory backend shows of each frame, over colour code 13 or
// over the backdrop a function makes for the screen's size.
std::vector<memory::Pixels> FramesInMemory(const std::string& native_path, BrowserPlay::Options options) {
  BrowserPlay play(options);
  EXPECT_TRUE(play.Load(native_path)) << *play.Error();
  play.Show();
  std::vector<memory::Pixels> frames;
  for (int k = 0; k < play.Control().FrameCount(); ++k) {
    play.Control().ShowFrame(k);
    memory::System::Instance().ProcessMessages();
    frames.push_back(play.Image());
  }
  return frames;
}

// The index of the frame a capture shows, -1 for none.
int FrameShown(const std::string& bmp, const std::vector<memory::Pixels>& frames) {
  const memory::Pixels shown = ReadBmp24(bmp);
  for (size_t k = 0; k < frames.size(); ++k)
    if (shown.Width == frames[k].Width && shown.Height == frames[k].Height && shown.Data == frames[k].Data)
      return static_cast<int>(k);
  return -1;
}

std::string Capture(const std::string& bmp, int x, int y, int w = kW, int h = kH) {
  return " capture " + Quote(WinePath(bmp)) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string(w) + " " + std::to_string(h);
}

TEST(GifFamily, CatalogueListsTheFunctionsAndTheCallbackExports) {
  const Log log = Standin("catalogue");
  EXPECT_TRUE(log.Has("catalogue 1 145 DisplayAnimatedGif\\0EraseAnimatedGif\\0AnimatedGifExists\\0ShowGif\\0"
                      "EraseGif\\0GifExists\\0PauseGif\\0ResumeGif\\0ShowGifFrame\\0GifFrame\\0GifFrameCount\\0"
                      "MoveGif\\0\\0"))
      << log.Text();
  // Each descriptor: an empty text, "I", the argument types, then the
  // prototype line and its description, ended by one NUL.
  const struct {
    const char* name;
    const char* types;
    const char* prototype;
  } functions[] = {{"SHOWGIF", "WSIII", "ShowGif(WindowHandle;FileName;Left;Top;Color)"},
                   {"ERASEGIF", "I", "EraseGif(Id)"},
                   {"GIFEXISTS", "I", "GifExists(Id)"},
                   {"PAUSEGIF", "I", "PauseGif(Id)"},
                   {"RESUMEGIF", "I", "ResumeGif(Id)"},
                   {"SHOWGIFFRAME", "II", "ShowGifFrame(Id;Frame)"},
                   {"GIFFRAME", "I", "GifFrame(Id)"},
                   {"GIFFRAMECOUNT", "I", "GifFrameCount(Id)"},
                   {"MOVEGIF", "III", "MoveGif(Id;Left;Top)"}};
  for (const auto& f : functions) {
    SCOPED_TRACE(f.name);
    const std::string line = log.First("catalogue " + std::string(f.name) + " ");
    ASSERT_FALSE(line.empty()) << log.Text();
    const std::string text = line.substr(line.find(' ', 10) + 1);
    const std::string head = text.substr(text.find(' ') + 1);
    EXPECT_EQ(head.rfind("\\0I\\0" + std::string(f.types) + "\\0" + f.prototype + "\\r\\n\\r\\nThis function ", 0), 0u)
        << head;
    EXPECT_EQ(head.substr(head.size() - 2), "\\0");
    EXPECT_EQ(head.find("\\0", head.size() - 2 - 4), head.size() - 2) << "one NUL at the end, no line break before";
    EXPECT_EQ(head.find("\\r\\n\\0"), std::string::npos);
  }
  EXPECT_NE(log.First("catalogue SHOWGIF ").find("\\r\\n0:  Transparent"), std::string::npos);
  // The three keep their ordinals; the family follows, then its 1,024
  // callbacks, none of them in the catalogue.
  EXPECT_TRUE(log.Has("exports 1037 functions, 1037 names"));
  const char* family[] = {"ShowGif", "EraseGif", "GifExists", "PauseGif", "ResumeGif", "ShowGifFrame",
                          "GifFrame", "GifFrameCount", "MoveGif"};
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(log.Has("export " + std::to_string(5 + i) + " " + family[i])) << family[i];
  for (int k = 1; k <= 1024; ++k)
    EXPECT_TRUE(log.Has("export " + std::to_string(13 + k) + " GifNotifications" + std::to_string(k))) << k;
  EXPECT_EQ(log.First("catalogue 1 ").find("GifNotifications"), std::string::npos);
}

// Three at once, each its own object: one paused on a frame, one moved, one
// erased by id while the others go on, paused or playing.
TEST(GifFamily, ThreeAtOnceOnePausedOneMovedOneErased) {
  const std::string a = Write(Bands({{200, 30, 30}, {240, 200, 0}, {90, 0, 0}, {255, 255, 255}}), "a.gif");
  const std::string b = Write(Bands({{0, 120, 0}, {160, 240, 160}, {0, 40, 0}, {20, 20, 20}}), "b.gif");
  const std::string c = Write(Bands({{0, 0, 160}, {120, 180, 255}, {60, 0, 120}, {250, 250, 120}}), "c.gif");
  BrowserPlay::Options over_blue;
  over_blue.Color = *ColorOfCode(13);
  const std::vector<memory::Pixels> frames_b = FramesInMemory(b, over_blue);
  const std::vector<memory::Pixels> frames_c = FramesInMemory(c, over_blue);
  ASSERT_EQ(frames_b.size(), 3u);

  std::string commands = "ShowGif " + Quote(WinePath(a)) + " 0 0 13 ShowGif " + Quote(WinePath(b)) +
                         " 40 0 13 ShowGif " + Quote(WinePath(c)) + " 80 0 13 object 1 attach object 2 attach "
                         "object 3 attach ShowGifFrame 2 1 MoveGif 3 80 40 wait 200 panels EraseGif 1 "
                         "EraseGif 1 wait 200 panels GifExists 1 GifExists 2 GifExists 3 GifFrameCount 2";
  std::vector<std::string> shots_b, shots_c;
  const std::string blank_a = testsupport::ScratchPath("blank-a.bmp"), blank_c = testsupport::ScratchPath("blank-c.bmp");
  commands += Capture(blank_a, 0, 0) + Capture(blank_c, 80, 0);
  // Twelve looks over 1.2 s: the moved one plays through its frames.
  for (int i = 0; i < 12; ++i) {
    shots_b.push_back(testsupport::ScratchPath("b" + std::to_string(i) + ".bmp"));
    shots_c.push_back(testsupport::ScratchPath("c" + std::to_string(i) + ".bmp"));
    commands += " wait 100" + Capture(shots_b.back(), 40, 0) + Capture(shots_c.back(), 80, 40);
  }
  commands += " GifFrame 2 PauseGif 3 PauseGif 3 ResumeGif 3 unload";
  const Log log = Standin(commands);
  ASSERT_EQ(log.status, 0) << log.Text();

  EXPECT_EQ(log.Lines("< ShowGif "), (std::vector<std::string>{"< ShowGif 1", "< ShowGif 2", "< ShowGif 3"}));
  EXPECT_EQ(log.Lines("object "), (std::vector<std::string>{"object 1 callback GifNotifications1",
                                                            "object 2 callback GifNotifications2",
                                                            "object 3 callback GifNotifications3"}));
  EXPECT_EQ(log.Count("record library is the loaded one, callback found"), 3);
  EXPECT_EQ(log.Lines("< ShowGifFrame"), (std::vector<std::string>{"< ShowGifFrame 1"}));
  EXPECT_EQ(log.Lines("< MoveGif"), (std::vector<std::string>{"< MoveGif 1"}));
  EXPECT_EQ(log.Lines("< EraseGif"), (std::vector<std::string>{"< EraseGif 1", "< EraseGif 0"}));
  EXPECT_EQ(log.Lines("panels "), (std::vector<std::string>{"panels 3", "panels 2"}));
  EXPECT_EQ(log.Lines("< GifExists"), (std::vector<std::string>{"< GifExists 0", "< GifExists 1", "< GifExists 1"}));
  EXPECT_TRUE(log.Has("< GifFrameCount 3"));
  EXPECT_TRUE(log.Has("< GifFrame 1"));
  EXPECT_EQ(log.Lines("< PauseGif"), (std::vector<std::string>{"< PauseGif 1", "< PauseGif 0"}));
  EXPECT_TRUE(log.Has("< ResumeGif 1"));
  EXPECT_EQ(log.Count("messagebox "), 0);
  EXPECT_TRUE(log.Has("done"));

  // Where the erased one and the moved one stood, the presentation window's
  // own white.
  for (const std::string& blank : {blank_a, blank_c}) {
    const memory::Pixels shown = ReadBmp24(blank);
    ASSERT_EQ(shown.Width, kW) << blank;
    EXPECT_TRUE(std::all_of(shown.Data.begin(), shown.Data.end(), [](TColor p) { return p == 0xFFFFFF; })) << blank;
  }
  std::set<int> seen_c;
  for (size_t i = 0; i < shots_b.size(); ++i) {
    EXPECT_EQ(FrameShown(shots_b[i], frames_b), 1) << shots_b[i] << ": the paused one stays on frame 1";
    const int c_frame = FrameShown(shots_c[i], frames_c);
    EXPECT_GE(c_frame, 0) << shots_c[i] << " shows no frame as the in-memory backend does";
    seen_c.insert(c_frame);
  }
  EXPECT_GE(seen_c.size(), 2u) << "the moved one keeps playing";
}

// Colour 0 over a patterned presentation window: the transparent pixels,
// and what a frame disposed to the background leaves, show the pattern that
// was beneath, as the in-memory backend shows it over the same pixels.
TEST(GifFamily, StickerOverAPatternedWindowShowsWhatWasBeneath) {
  constexpr int kLeft = 31, kTop = 17, kSw = 20, kSh = 14;
  GifBuilder sticker;
  sticker.Header().Screen(kSw, kSh, 1, 0, {{10, 20, 30}, {200, 100, 0}, {0, 90, 180}, {250, 250, 250}}).Looping(0);
  std::vector<uint8_t> holes(kSw * kSh);
  for (size_t i = 0; i < holes.size(); ++i) holes[i] = static_cast<uint8_t>((i % kSw + i / kSw) % 5 < 2 ? 0 : 1 + i % 3);
  sticker.GraphicControl(0x09, 20, 0).Image(0, 0, kSw, kSh, holes);  // index 0 transparent, then to the background
  sticker.GraphicControl(0x00, 20).Image(5, 3, 8, 6, std::vector<uint8_t>(48, 2));
  const std::string file = Write(sticker.Trailer(), "sticker.gif");
  BrowserPlay::Options over_pattern;
  over_pattern.Backdrop = [](int w, int h) {
    std::vector<uint32_t> beneath(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) beneath[static_cast<size_t>(y) * w + x] = standin::PatternPixel(kLeft + x, kTop + y);
    return beneath;
  };
  const std::vector<memory::Pixels> expected = FramesInMemory(file, over_pattern);
  ASSERT_EQ(expected.size(), 2u);

  const std::string shot0 = testsupport::ScratchPath("sticker0.bmp"), shot1 = testsupport::ScratchPath("sticker1.bmp");
  const Log log = Standin("pattern wait 100 ShowGif " + Quote(WinePath(file)) + " " + std::to_string(kLeft) + " " +
                          std::to_string(kTop) + " 0 object 1 attach ShowGifFrame 1 0 wait 200" +
                          Capture(shot0, kLeft, kTop, kSw, kSh) + " ShowGifFrame 1 1 wait 200" +
                          Capture(shot1, kLeft, kTop, kSw, kSh));
  ASSERT_TRUE(log.Has("< ShowGif 1")) << log.Text();
  EXPECT_EQ(FrameShown(shot0, expected), 0) << log.Text();
  EXPECT_EQ(FrameShown(shot1, expected), 1);
  // The pattern itself shows in both: not the default colour.
  const memory::Pixels shown = ReadBmp24(shot0);
  ASSERT_EQ(shown.Width, kSw);
  EXPECT_EQ(PackedRgb(shown.At(0, 0)), standin::PatternPixel(kLeft, kTop));
}

// A transparent sticker of 20 x 14 in two frames, each with holes of its
// own (index 0), the second drawn after the first's area is cleared.
GifBuilder TwoHoledFrames() {
  GifBuilder b;
  b.Header().Screen(20, 14, 1, 0, {{10, 20, 30}, {200, 100, 0}, {0, 90, 180}, {250, 250, 250}}).Looping(0);
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> p(20 * 14);
    for (size_t i = 0; i < p.size(); ++i)
      p[i] = static_cast<uint8_t>((i % 20 + i / 20 * (k + 1)) % 5 < 2 ? 0 : 1 + (i + static_cast<size_t>(k)) % 3);
    b.GraphicControl(0x09, 20, 0).Image(0, 0, 20, 14, p);
  }
  return std::move(b.Trailer());
}

// The canvases the in-memory control holds for each frame of a transparent
// file: TBrowserCompositor::kClear marks where nothing of it shows.
std::vector<std::vector<uint32_t>> TransparentCanvases(const std::string& native_path) {
  BrowserPlay play({.Color = clBtnFace, .Backdrop = Checkerboard});
  EXPECT_TRUE(play.Load(native_path)) << *play.Error();
  std::vector<std::vector<uint32_t>> canvases;
  for (int k = 0; k < play.Control().FrameCount(); ++k) {
    play.Control().ShowFrame(k);
    canvases.push_back(play.Control().Screen());
  }
  return canvases;
}

// What the presentation window shows at x, y: the sticker's canvas where it
// is not clear, else the animation beneath where it lies, else the host's
// pattern as it paints it now.
struct Scene {
  const std::vector<uint32_t>* sticker = nullptr;
  int sticker_left = 0, sticker_top = 0;
  const memory::Pixels* beneath = nullptr;
  int beneath_left = 0, beneath_top = 0;
  int shift = 0;
  uint32_t At(int x, int y) const {
    const int sx = x - sticker_left, sy = y - sticker_top;
    if (sticker != nullptr && sx >= 0 && sx < 20 && sy >= 0 && sy < 14) {
      const uint32_t pixel = (*sticker)[static_cast<size_t>(sy) * 20 + static_cast<size_t>(sx)];
      if (!TBrowserCompositor::IsClear(pixel)) return pixel & 0xFFFFFFu;
    }
    const int bx = x - beneath_left, by = y - beneath_top;
    if (beneath != nullptr && bx >= 0 && bx < beneath->Width && by >= 0 && by < beneath->Height)
      return PackedRgb(beneath->At(bx, by));
    return standin::PatternPixel(x + shift, y);
  }
};

constexpr int kAreaLeft = 40, kAreaTop = 20, kAreaW = 60, kAreaH = 50;

// The pixels of a capture of the area that differ from the scene, and the
// first of them.
std::string Unlike(const std::string& bmp, const Scene& scene) {
  const memory::Pixels shown = ReadBmp24(bmp);
  if (shown.Width != kAreaW || shown.Height != kAreaH) return "no capture of the area";
  int count = 0;
  std::string first;
  for (int y = 0; y < kAreaH; ++y)
    for (int x = 0; x < kAreaW; ++x) {
      const uint32_t want = scene.At(kAreaLeft + x, kAreaTop + y), got = PackedRgb(shown.At(x, y));
      if (got == want) continue;
      if (count++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, " (first at %d,%d: %06x, not %06x)", kAreaLeft + x, kAreaTop + y,
                      static_cast<unsigned>(got), static_cast<unsigned>(want));
        first = text;
      }
    }
  return count == 0 ? "" : std::to_string(count) + " pixels unlike" + first;
}

// Colour 0 live: the sticker's holes show what is beneath now, the host's
// pattern repainted after ShowGif (the host's own paint, not the sticker's),
// the sticker moved (nothing of it left at its old place), another
// animation beneath it; its opaque pixels show its frame.
TEST(GifFamily, AStickersHolesShowWhatIsBeneathNow) {
  const std::string sticker = Write(TwoHoledFrames(), "holed.gif");
  const std::string under = Write(Bands({{0, 120, 0}, {160, 240, 160}, {0, 40, 0}, {20, 20, 20}}), "under.gif");
  const std::vector<std::vector<uint32_t>> canvases = TransparentCanvases(sticker);
  BrowserPlay::Options over_blue;
  over_blue.Color = *ColorOfCode(13);
  const std::vector<memory::Pixels> under_frames = FramesInMemory(under, over_blue);
  ASSERT_EQ(canvases.size(), 2u);
  ASSERT_EQ(under_frames.size(), 3u);

  const struct {
    const char* name;
    std::string commands;
    Scene scene;
  } steps[] = {
      {"over the pattern and the other animation", "", {&canvases[0], 50, 30, &under_frames[0], 60, 40, 0}},
      {"the pattern repainted beneath", " pattern-shift 5", {&canvases[0], 50, 30, &under_frames[0], 60, 40, 5}},
      {"moved", " MoveGif 2 66 46", {&canvases[0], 66, 46, &under_frames[0], 60, 40, 5}},
      {"its other frame", " ShowGifFrame 2 1", {&canvases[1], 66, 46, &under_frames[0], 60, 40, 5}},
      {"the other animation's other frame", " ShowGifFrame 1 2", {&canvases[1], 66, 46, &under_frames[2], 60, 40, 5}},
  };
  std::string commands = "pattern wait 100 ShowGif " + Quote(WinePath(under)) + " 60 40 13 object 1 attach "
                         "ShowGifFrame 1 0 ShowGif " + Quote(WinePath(sticker)) + " 50 30 0 object 2 attach "
                         "ShowGifFrame 2 0";
  std::vector<std::string> shots;
  for (size_t i = 0; i < std::size(steps); ++i) {
    shots.push_back(testsupport::ScratchPath("live" + std::to_string(i) + ".bmp"));
    commands += steps[i].commands + " wait 150" + Capture(shots.back(), kAreaLeft, kAreaTop, kAreaW, kAreaH);
  }
  const Log log = Standin(commands + " unload");
  ASSERT_EQ(log.status, 0) << log.Text();
  ASSERT_EQ(log.Lines("< ShowGif "), (std::vector<std::string>{"< ShowGif 1", "< ShowGif 2"})) << log.Text();
  EXPECT_EQ(log.Count("messagebox "), 0);
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(Unlike(shots[i], steps[i].scene), "") << steps[i].name;
}

// Wherever the host's window was at ShowGif (mostly off the screen, or
// minimized), once it is back the sticker's holes show its pattern.
TEST(GifFamily, AStickerShownWhileItsHostWasAwayShowsThePatternOnceBack) {
  const std::string path = Write(TwoHoledFrames(), "away.gif"), sticker = Quote(WinePath(path));
  const std::vector<std::vector<uint32_t>> canvases = TransparentCanvases(path);
  ASSERT_EQ(canvases.size(), 2u);
  const struct {
    const char* name;
    const char* away;
    const char* back;
  } cases[] = {{"off the screen", "move-window -620 -400", "move-window 0 0"}, {"minimized", "minimize", "restore"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shot = testsupport::ScratchPath(std::string("away-") + c.away[0] + ".bmp");
    const Log log = Standin(std::string("pattern wait 50 ") + c.away + " wait 100 ShowGif " + sticker +
                            " 50 30 0 object 1 attach ShowGifFrame 1 0 wait 100 " + c.back + " wait 200" +
                            Capture(shot, kAreaLeft, kAreaTop, kAreaW, kAreaH) + " unload");
    ASSERT_TRUE(log.Has("< ShowGif 1")) << log.Text();
    EXPECT_EQ(Unlike(shot, Scene{&canvases[0], 50, 30, nullptr, 0, 0, 0}), "");
  }
}

// A first frame larger than the logical screen widens the animation to hold
// it, as Chromium widens its canvas: on screen, the whole frame, and the
// presentation window's white past it.
TEST(GifFamily, AFirstFrameLargerThanTheScreenWidensTheAnimation) {
  constexpr int kWide = 12, kTall = 9;
  GifBuilder wide;
  wide.Header().Screen(8, 6, 1, 0, {{200, 30, 30}, {0, 120, 0}, {0, 0, 160}, {250, 250, 120}});
  std::vector<uint8_t> p(kWide * kTall);
  for (int i = 0; i < kWide * kTall; ++i) p[i] = static_cast<uint8_t>((i % kWide + i / kWide) % 4);
  wide.Image(0, 0, kWide, kTall, p).Trailer();
  const std::string file = Write(wide, "wider-first-frame.gif");
  BrowserPlay::Options over_blue;
  over_blue.Color = *ColorOfCode(13);
  const std::vector<memory::Pixels> frames = FramesInMemory(file, over_blue);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].Width, kWide);
  ASSERT_EQ(frames[0].Height, kTall);

  const std::string shot = testsupport::ScratchPath("wider.bmp"), beside = testsupport::ScratchPath("wider-beside.bmp");
  const Log log = Standin("ShowGif " + Quote(WinePath(file)) + " 20 10 13 object 1 attach wait 200" +
                          Capture(shot, 20, 10, kWide, kTall) + Capture(beside, 20 + kWide, 10, 4, kTall + 4) +
                          " unload");
  ASSERT_EQ(log.status, 0) << log.Text();
  EXPECT_TRUE(log.Has("< ShowGif 1")) << log.Text();
  EXPECT_EQ(FrameShown(shot, frames), 0) << "the widened frame is not on screen as the in-memory backend shows it";
  const memory::Pixels past = ReadBmp24(beside);
  ASSERT_EQ(past.Width, 4);
  EXPECT_TRUE(std::all_of(past.Data.begin(), past.Data.end(), [](TColor c) { return c == 0xFFFFFF; }));
}

// 64 at once; the 65th answers 0 with its message. Unloading the library
// with all of them live gives back every window and the memory.
TEST(GifFamily, SixtyFifthIsRefusedAndUnloadTakesThemAll) {
  const std::string file = Quote(WinePath(Write(Bands({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}), "small.gif")));
  std::string commands = "wait 50 count";
  for (int i = 0; i < 65; ++i) commands += " ShowGif " + file + " " + std::to_string(i % 30 * 20) + " 0 13";
  commands += " object 64 attach panels wait 100 unload wait 200 count";
  const Log log = Standin(commands);
  ASSERT_EQ(log.status, 0) << log.Text();
  const std::vector<std::string> answers = log.Lines("< ShowGif ");
  ASSERT_EQ(answers.size(), 65u) << log.Text();
  for (int i = 0; i < 64; ++i) EXPECT_EQ(answers[i], "< ShowGif " + std::to_string(i + 1));
  EXPECT_EQ(answers[64], "< ShowGif 0");
  EXPECT_EQ(log.Count("msg UCDM_REGISTEROBJECT"), 64);
  EXPECT_TRUE(log.Has("object 64 callback GifNotifications64"));
  EXPECT_EQ(log.Count("messagebox "), 1) << log.Text();
  EXPECT_NE(log.First("messagebox ").find("No more than 64 animated Gifs can be shown at once"), std::string::npos);
  EXPECT_TRUE(log.Has("panels 64"));
  e2e::ExpectNothingLeft(log, "64 live, unloaded");
}

// The host sequences that could strand an animation, on the real window
// system, each with a load of 16 MB of frames: windows and private bytes
// come back, and the answers agree with what is on screen.
TEST(GifFamily, NoHostSequenceStrandsAnAnimation) {
  const std::string big = Quote(WinePath(Write(e2e::Interlaced(1000, 1000, 16), "big-interlaced.gif")));
  const std::string small = Quote(WinePath(Write(e2e::Diagonals(8, 8, 2, 3), "small.gif")));
  // ShowGif's answers, then DisplayAnimatedGif's, then GifExists'.
  const std::vector<e2e::HostSequence> sequences = {
      {"refused registration", "answer 0 ShowGif " + big + " 0 0 1 GifExists 1", {"< ShowGif 0", "< GifExists 0"}},
      {"never attached, erased by id", "ShowGif " + big + " 0 0 1 EraseGif 1 GifExists 1",
       {"< ShowGif 1", "< GifExists 0"}},
      {"host window destroyed while shown", "ShowGif " + big + " 0 0 1 object 1 attach wait 50 destroy GifExists 1",
       {"< ShowGif 1", "< GifExists 0"}},
      {"host window destroyed while loading", "later-destroy ShowGif " + big + " 0 0 1 GifExists 1",
       {"< ShowGif 0", "< GifExists 0"}},
      {"closed by the host", "ShowGif " + big + " 0 0 1 object 1 attach object 1 close GifExists 1",
       {"< ShowGif 1", "< GifExists 0"}},
      {"either family's display during a load",
       "later-ShowGif " + small + " 0 0 1 later-display " + small + " 0 0 1 ShowGif " + big +
           " 0 0 1 object 1 attach GifExists 1 EraseGif 1",
       {"< ShowGif 0", "< ShowGif 1", "< DisplayAnimatedGif 0", "< GifExists 1"}},
  };
  e2e::ExpectSequencesLeaveNothing(sequences, {"< ShowGif ", "< DisplayAnimatedGif", "< GifExists"});
}

// The commands with # replaced by each number from first to last.
std::string Times(int first, int last, const std::string& commands) {
  std::string out;
  for (int n = first; n <= last; ++n) {
    std::string one = commands;
    for (size_t at = one.find('#'); at != std::string::npos; at = one.find('#', at)) one.replace(at, 1, std::to_string(n));
    out += " " + one;
  }
  return out;
}

// The host's notifications for objects it registered earlier, however it
// orders its erases, closes and re-attaches and however late they come,
// reach no later animation: what GifExists then answers for the later ones,
// and how many panels are left.
TEST(GifFamily, NotificationsForOldObjectsReachNoLaterAnimation) {
  const std::string a = "ShowGif " + Quote(WinePath(Write(e2e::Diagonals(8, 8, 2, 3), "old.gif"))) + " 0 0 13";
  const std::string b = "ShowGif " + Quote(WinePath(Write(e2e::Diagonals(6, 6, 3, 4), "new.gif"))) + " 20 0 13";
  const struct {
    const char* name;
    std::string commands;
    std::string exists;  // GifExists of the later ones
    std::vector<std::string> answers;
    int panels;
  } cases[] = {
      {"erase then close of one object", a + " object 1 attach object 1 erase " + b + " object 2 attach object 1 close",
       "GifExists 2", {"< GifExists 1"}, 1},
      {"64 erased by the piece, then by the host",
       Times(1, 64, a + " object # attach EraseGif #") + " " + b + " " + b + " object 65 attach object 66 attach" +
           Times(1, 64, "object # erase") + Times(1, 64, "object # close"),
       "GifExists 65 GifExists 66", {"< GifExists 1", "< GifExists 1"}, 2},
      {"a re-attach of an old object", a + " object 1 attach object 1 erase " + b + " object 1 attach",
       "GifExists 2", {"< GifExists 0"}, 1},
      {"host window destroyed with 64 live, 64 new after",
       Times(1, 64, a + " object # attach") + " destroy" + Times(65, 128, b + " object # attach") +
           Times(1, 64, "object # erase") + Times(1, 64, "object # close"),
       Times(65, 128, "GifExists #"), std::vector<std::string>(64, "< GifExists 1"), 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Log log = Standin(c.commands + " " + c.exists + " panels");
    ASSERT_EQ(log.status, 0) << log.Text();
    EXPECT_EQ(log.Lines("< GifExists"), c.answers) << log.Text();
    EXPECT_EQ(log.Lines("panels "), (std::vector<std::string>{"panels " + std::to_string(c.panels)}));
    EXPECT_EQ(log.Count("messagebox "), 0) << log.Text();
    // No callback was named twice.
    std::set<std::string> named;
    for (const std::string& line : log.Lines("object ")) {
      const std::string callback = line.substr(line.rfind(' ') + 1);
      if (line.find(" callback ") != std::string::npos) {
        EXPECT_TRUE(named.insert(callback).second) << line;
      }
    }
    EXPECT_TRUE(log.Has("done"));
  }
}

}  // namespace
