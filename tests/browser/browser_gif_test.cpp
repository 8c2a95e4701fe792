// The browser family's control on the in-memory clock: how long frames
// show, how often the animation plays, pausing, choosing a frame, the timer
// window's messages, the background and backdrop, and what it refuses as
// the classic control does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "gif/classic/animated_gif.h"
#include "tools/gifwriter/gif_writer.h"
#include "tools/play/browser_play.h"

namespace {

using gifwriter::Bytes;
using gifwriter::GifBuilder;

// A real loop count fits 0 to 65535 and 0 already means endless, so "no block" needs a value
// outside that range.
constexpr int kNoLoop = -1;

// frames 4 x 3 pixels over a 4-colour table, each with its delay (a
// negative delay: no graphic control block), loop count kNoLoop for no
// looping block.
Bytes Animation(const std::vector<int>& delays_cs, int loop_count) {
  GifBuilder gif;
  gif.Header().Screen(4, 3, 1);
  if (loop_count != kNoLoop) gif.Looping(static_cast<uint16_t>(loop_count));
  for (size_t i = 0; i < delays_cs.size(); ++i) {
    // The sign is tested before the cast, which would turn -1 into 65535 hundredths. A delay of 0
    // still writes its block, so a zero delay and a missing one stay separate cases.
    if (delays_cs[i] >= 0) gif.GraphicControl(0, static_cast<uint16_t>(delays_cs[i]));
    // One index fills the whole screen, so neighbouring frames differ in every pixel; frame 4
    // would look like frame 0 again.
    gif.Image(0, 0, 4, 3, std::vector<uint8_t>(12, static_cast<uint8_t>(i % 4)));
  }
  return gif.Trailer().bytes();
}

struct Step {
  int Frame;
  int64_t Time;
  bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& s) { return out << "(" << s.Frame << " at " << s.Time << ")"; }

// Every frame change until the animation rests or horizon ms have passed.
std::vector<Step> Steps(BrowserPlay& play, int64_t horizon) {
  // The list starts with the frame on show, so steps.back() is valid from the first tick on.
  std::vector<Step> steps{{play.Control().FrameIndex(), play.Elapsed()}};
  // The horizon is checked before the tick, so one change past it can still be recorded: with a
  // horizon of 200, the change at 200 lets another tick run, and the list ends at 220. Ticks that
  // leave the frame as it was add no step.
  while (play.Control().Playing() && play.Elapsed() <= horizon && play.Tick())
    if (play.Control().FrameIndex() != steps.back().Frame) steps.push_back({play.Control().FrameIndex(), play.Elapsed()});
  return steps;
}

// One file and the course it must take. Delays are in hundredths of a second as the file stores
// them; latency, horizon and the times in Expected are in milliseconds.
struct TimingCase {
  const char* Name;
  std::vector<int> DelaysCs;
  // Counts the repeats after the first pass: 1 gives two passes, 0 never ends, kNoLoop gives a
  // single pass.
  int LoopCount;
  int64_t TickLatency;
  int64_t Horizon;
  std::vector<Step> Expected;
  bool PlayingAfter;
};

class BrowserTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(BrowserTiming, FramesShowForTheirDelaysOverThePassesTheFileAsksFor) {
  const TimingCase& c = GetParam();
  BrowserPlay play;
  const Bytes file = Animation(c.DelaysCs, c.LoopCount);
  ASSERT_TRUE(play.LoadFromMemory(file.data(), file.size())) << *play.Error();
  // The latency belongs to the shared system, not to play. Each case writes it, zero included, so
  // none inherits the value of the case before.
  memory::System::Instance().TickLatency = c.TickLatency;
  play.Show();
  // This call is what moves the clock; the checks below look at the state it leaves.
  EXPECT_EQ(Steps(play, c.Horizon), c.Expected);
  EXPECT_EQ(play.Control().Playing(), c.PlayingAfter);
  // An endless animation is stopped by the horizon at whatever frame is then showing, so only a
  // finished one has a known resting frame.
  if (!c.PlayingAfter) {
    EXPECT_EQ(play.Control().FrameIndex(), static_cast<int>(c.DelaysCs.size()) - 1) << "rests on the last frame";
  }
}

// Expected times are running sums of the delays. With delays of 2 and 3 and loop count 1, the
// changes fall at 20, 50 and 70 ms, and the end of the last frame at 100 brings none. Delays of 0
// and 1 count as 100 ms, while 2 stays 20 ms. Late ticks must not add up: the third change comes
// at 300, not at 315.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserTiming,
    ::testing::Values(
        TimingCase{"NoLoopingBlockOnePassRestsOnTheLast", {5, 7, 3}, kNoLoop, 0, 10000,
                   {{0, 0}, {1, 50}, {2, 120}}, false},
        TimingCase{"LoopCountOneTwoPasses", {2, 3}, 1, 0, 10000, {{0, 0}, {1, 20}, {0, 50}, {1, 70}}, false},
        TimingCase{"LoopCountZeroForever", {2, 2}, 0, 0, 200,
                   {{0, 0}, {1, 20}, {0, 40}, {1, 60}, {0, 80}, {1, 100}, {0, 120}, {1, 140}, {0, 160}, {1, 180},
                    {0, 200}, {1, 220}},
                   true},
        TimingCase{"DelaysOfZeroAndOneShowFor100Ms", {0, 1, 2}, kNoLoop, 0, 10000, {{0, 0}, {1, 100}, {2, 200}},
                   false},
        TimingCase{"NoGraphicControlShowsFor100Ms", {-1, -1}, kNoLoop, 0, 10000, {{0, 0}, {1, 100}}, false},
        TimingCase{"LateTicksKeepTheSumOfTheDelays", {10, 10, 10, 10}, kNoLoop, 5, 10000,
                   {{0, 0}, {1, 105}, {2, 205}, {3, 300}}, false},
        TimingCase{"OneFrameNeverPlays", {5}, 0, 0, 10000, {{0, 0}}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A three-frame looping animation of 10, 20 and 30 hundredths.
struct Playing : ::testing::Test {
  void SetUp() override {
    const Bytes file = Animation({10, 20, 30}, 0);
    // A fatal failure here keeps the test body from running, so the tests can rely on a loaded
    // file.
    ASSERT_TRUE(play.LoadFromMemory(file.data(), file.size())) << *play.Error();
    play.Show();
  }
  void Advance(int64_t ms) { memory::System::Instance().AdvanceClock(ms); }
  BrowserPlay play;
  // Bound to a member of play, so play must be declared first.
  TBrowserGif& control = play.Control();
};

TEST_F(Playing, PauseHoldsTheFrameAndResumeGivesItItsWholeDelayAgain) {
  // Frame 1 shows from 100 to 300 ms, so this stops 50 ms into it.
  Advance(150);
  ASSERT_EQ(control.FrameIndex(), 1);
  EXPECT_TRUE(control.Pause());
  EXPECT_FALSE(control.Playing());
  EXPECT_FALSE(control.Pause()) << "not playing any more";
  // Far longer than the 600 ms loop, so a timer still running would show up as a changed frame.
  Advance(5000);
  EXPECT_EQ(control.FrameIndex(), 1);
  EXPECT_TRUE(control.Resume());
  EXPECT_FALSE(control.Resume()) << "not paused any more";
  // The 50 ms shown before the pause are not credited: frame 1 gets its full 200 ms again.
  // Stopping at 199 and then adding 1 pins the exact moment.
  Advance(199);
  EXPECT_EQ(control.FrameIndex(), 1);
  Advance(1);
  EXPECT_EQ(control.FrameIndex(), 2);
}

TEST_F(Playing, ShowFramePausesThereAndAFrameThatIsNotThereChangesNothing) {
  Advance(150);
  // A copy of the pixels, so later repaints cannot alter what they are compared with.
  const std::vector<TColor> before = play.Image().Data;
  // Below the range, the first index past the three frames, and one far past it. A refused index
  // must leave the animation playing too, so the range has to be checked before anything is
  // paused.
  for (const int missing : {-1, 3, 1000}) {
    EXPECT_FALSE(control.ShowFrame(missing)) << missing;
    EXPECT_TRUE(control.Playing());
    EXPECT_EQ(control.FrameIndex(), 1);
    EXPECT_EQ(play.Image().Data, before);
  }
  EXPECT_TRUE(control.ShowFrame(2));
  EXPECT_FALSE(control.Playing());
  EXPECT_EQ(control.FrameIndex(), 2);
  EXPECT_NE(play.Image().Data, before) << "shown at once";
  Advance(5000);
  EXPECT_EQ(control.FrameIndex(), 2);
  EXPECT_TRUE(control.Resume());
  // Frame 2's whole delay; as the file loops without end, frame 0 follows.
  Advance(300);
  EXPECT_EQ(control.FrameIndex(), 0) << "on from the frame chosen";
}

// The timer window's messages, as the classic control's are handled
// (tests/timer_test.cpp): every WM_TIMER is a tick whatever timer it names,
// any other message goes to the default procedure, and a tick that fails
// stops the animation before the failure is shown; a tick that comes once
// the timer has stopped (one already queued, or one the display's message
// loop lets in) is dropped.
TEST_F(Playing, TimerMessagesTickOrGoToTheDefaultProcedureAndAFailingTickStopsFirst) {
  memory::System& system = memory::System::Instance();
  TMessage tick{WM_TIMER, 77, 0, 5};
  control.TimerWndProc(tick);
  EXPECT_EQ(control.FrameIndex(), 1);
  EXPECT_EQ(tick.Result, 0);

  system.DefaultResult = 1234;
  TMessage other{0x0401, 1, 2, 0};
  control.TimerWndProc(other);
  EXPECT_EQ(other.Result, 1234);
  EXPECT_EQ(system.Log.back(), "DefaultHandling 1025");
  EXPECT_EQ(control.FrameIndex(), 1);

  system.OnTransfer = [] { throw EOutOfMemory(); };
  bool playing_when_shown = true;
  int64_t next_tick_when_shown = 0;
  system.OnException = [&] {
    playing_when_shown = control.Playing();
    next_tick_when_shown = system.NextTick();
    TMessage inside{WM_TIMER, 1, 0, 0};
    control.TimerWndProc(inside);
  };
  TMessage failing{WM_TIMER, 1, 0, 0};
  control.TimerWndProc(failing);
  EXPECT_EQ(system.ShownExceptions, std::vector<std::string>{"Out of memory"});
  EXPECT_FALSE(playing_when_shown);
  EXPECT_EQ(next_tick_when_shown, -1);
  EXPECT_EQ(control.FrameIndex(), 2) << "the tick inside the display was dropped";
  system.OnTransfer = nullptr;
  system.OnException = nullptr;
  TMessage queued{WM_TIMER, 1, 0, 0};
  control.TimerWndProc(queued);
  EXPECT_EQ(queued.Result, 0);
  EXPECT_EQ(control.FrameIndex(), 2);
  EXPECT_FALSE(control.Playing());
}

TEST(BrowserPlaying, AFinishedAnimationRestsAndAChosenFramePlaysOnFromThere) {
  BrowserPlay play;
  const Bytes file = Animation({10, 10, 10}, kNoLoop);
  ASSERT_TRUE(play.LoadFromMemory(file.data(), file.size()));
  play.Show();
  // The single pass takes 300 ms, so it is long over.
  memory::System::Instance().AdvanceClock(1000);
  TBrowserGif& control = play.Control();
  EXPECT_EQ(control.FrameIndex(), 2);
  EXPECT_FALSE(control.Playing());
  // A finished animation is neither playing nor paused, so both calls refuse. ShowFrame leaves it
  // paused at the chosen frame, which is what lets Resume succeed below.
  EXPECT_FALSE(control.Pause());
  EXPECT_FALSE(control.Resume());
  EXPECT_TRUE(control.ShowFrame(0));
  EXPECT_TRUE(control.Resume());
  memory::System::Instance().AdvanceClock(1000);
  EXPECT_EQ(control.FrameIndex(), 2);
  EXPECT_FALSE(control.Playing());
}

// What both controls refuse, they refuse alike.
TEST(BrowserLoading, RefusesWhatTheControlRefusesWithItsMessageAndHoldsNothing) {
  // The first case has 13 bytes, the length of a GIF header and screen descriptor together, so it
  // is not merely too short.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"not a GIF", Bytes{'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"empty", Bytes{}},
  };
  for (const auto& [name, bytes] : cases) {
    // Taken from the other control at run time, so a reworded message needs no change here as long
    // as both controls give it.
    std::string theirs;
    try {
      TAnimatedGif control;
      control.LoadGifFromMemory("x.gif", bytes.data(), bytes.size());
    } catch (const Exception& e) {
      theirs = e.Message();
    }
    BrowserPlay play;
    EXPECT_FALSE(play.LoadFromMemory(bytes.data(), bytes.size())) << name;
    EXPECT_EQ(play.Error().value_or(""), theirs) << name;
    EXPECT_EQ(play.Control().FrameCount(), 0) << name;
    EXPECT_EQ(play.Control().FrameIndex(), -1) << name;
  }
  BrowserPlay play;
  EXPECT_FALSE(play.Load("/nonexistent/missing.gif"));
  EXPECT_EQ(play.Error().value_or(""), "Cannot open file /nonexistent/missing.gif");
}

// A screen followed by no picture shows as an <img> of it does, empty,
// whatever ends the blocks: the trailer, a zero, a byte that starts no
// block; and a stray byte or a trailer ends the file, as Chromium ends it.
TEST(BrowserLoading, AScreenWithoutAPictureShowsEmptyAndAStrayByteOrTrailerEndsTheFile) {
  for (const uint8_t end : {uint8_t{0x3B}, uint8_t{0x00}, uint8_t{0x07}}) {
    GifBuilder gif;
    gif.Header().Screen(3, 2, 1).Raw({end}).Image(0, 0, 3, 2, std::vector<uint8_t>(6, 1));
    const Bytes file = gif.Trailer().bytes();
    BrowserPlay play(BrowserPlay::Options{.Color = RGBColor(10, 20, 30), .Backdrop = nullptr});
    ASSERT_TRUE(play.LoadFromMemory(file.data(), file.size())) << int{end} << ": " << play.Error().value_or("");
    play.Show();
    EXPECT_EQ(play.Control().FrameCount(), 0) << int{end};
    EXPECT_EQ(play.Control().ScreenWidth(), 3) << int{end};
    EXPECT_EQ(play.Control().ScreenHeight(), 2) << int{end};
    const memory::Pixels& seen = play.Image();
    ASSERT_EQ(seen.Data.size(), 6u) << int{end};
    for (const TColor pixel : seen.Data) EXPECT_EQ(pixel, RGBColor(10, 20, 30)) << int{end};
  }
}

TEST(BrowserLoading, AScreenWhoseCanvasPassesTheBudgetIsOutOfMemory) {
  // A 1 x 1 frame on a 65535 x 65535 screen: the decoder holds next to
  // nothing, the canvas would take 16 GiB.
  GifBuilder gif;
  gif.Header().Screen(65535, 65535, 1).Image(0, 0, 1, 1, {1});
  const Bytes file = gif.Trailer().bytes();
  BrowserPlay play;
  EXPECT_FALSE(play.LoadFromMemory(file.data(), file.size()));
  EXPECT_EQ(play.Error().value_or(""), "Out of memory");
  EXPECT_EQ(play.Control().FrameCount(), 0);
  // The small frame must be released along with the refused canvas, so nothing stays counted after
  // the failure.
  EXPECT_EQ(play.Control().BytesUsed(), 0u);
}

TEST(BrowserLoading, TakesItsFramesAsIndicesAndOneCanvas) {
  // 8 frames of 64 x 64: a canvas of 16 KiB beside 8 buffers of 4 KiB.
  GifBuilder gif;
  gif.Header().Screen(64, 64, 1).Looping(0);
  for (int i = 0; i < 8; ++i) gif.Image(0, 0, 64, 64, std::vector<uint8_t>(64 * 64, static_cast<uint8_t>(i % 4)));
  const Bytes file = gif.Trailer().bytes();
  BrowserPlay play;
  ASSERT_TRUE(play.LoadFromMemory(file.data(), file.size()));
  const size_t used = play.Control().BytesUsed();
  // The lower bound is 32 KiB of indices plus 16 KiB of canvas, 49152 bytes; the upper one leaves
  // 16 KiB for everything else.
  EXPECT_GE(used, 8u * 64 * 64 + 64 * 64 * 4);
  EXPECT_LT(used, 8u * 64 * 64 + 64 * 64 * 4 + 16 * 1024) << "one picture a frame would take 128 KiB more";
}

// Each animation is its frames, its canvas and one window for its timer:
// several at once take one such window each, and none is left once they go.
TEST(BrowserLoading, EachAnimationTakesOneTimerWindowAndLeavesNone) {
  memory::System& system = memory::System::Instance();
  // The system is shared, so windows left by an earlier test would otherwise spoil the counts.
  system.Reset();
  const auto timer_windows = [&] { return system.Windows(memory::WindowInfo::TKind::Utility).size(); };
  const Bytes file = Animation({10, 20}, 0);
  {
    // The inner scope destroys the controls before the final count of windows.
    std::vector<std::unique_ptr<TBrowserGif>> shown;
    for (size_t i = 1; i <= 3; ++i) {
      shown.push_back(std::make_unique<TBrowserGif>());
      shown.back()->LoadGifFromMemory("x.gif", file.data(), file.size());
      EXPECT_TRUE(shown.back()->Playing());
      EXPECT_EQ(timer_windows(), i);
    }
    shown[1]->ClearGif();
    EXPECT_EQ(timer_windows(), 3u) << "an emptied control keeps its window for the next load";
  }
  EXPECT_EQ(timer_windows(), 0u);
  system.Reset();
}

// A frame that keeps its pixel 0 transparent over the colour or backdrop.
Bytes Sticker() {
  GifBuilder gif;
  // Index 0 is red in the table but transparent in the frame, so red in a result would mean
  // transparency was ignored. The first and last of the four pixels use it.
  gif.Header().Screen(2, 2, 1, 0, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}});
  gif.GraphicControl(1, 10, 0).Image(0, 0, 2, 2, {0, 1, 2, 0});
  return gif.Trailer().bytes();
}

TEST(BrowserBackground, TransparentPixelsShowTheColourOrWhatLiesBeneathAndTheFrameStays) {
  BrowserPlay play({.Color = RGBColor(1, 2, 3), .Backdrop = {}});
  const Bytes file = Sticker();
  ASSERT_TRUE(play.LoadFromMemory(file.data(), file.size()));
  play.Show();
  memory::System& system = memory::System::Instance();
  auto seen = [&] {
    system.ProcessMessages();
    return system.Seen(play.HostWindow(), TRect{0, 0, 2, 2});
  };
  EXPECT_EQ(seen(), (std::vector<uint32_t>{0x010203, 0x00FF00, 0x0000FF, 0x010203}));
  // Transparent: the host window's own pixels, whatever it shows now.
  memory::Pixels& beneath = system.WindowPixels[play.HostWindow()];
  beneath.Resize(2, 2, RGBColor(0xA0, 0, 0));
  TBrowserGif& control = play.Control();
  control.SetTransparent();
  EXPECT_EQ(seen(), (std::vector<uint32_t>{0xA00000, 0x00FF00, 0x0000FF, 0xA00000}));
  beneath.At(1, 1) = RGBColor(0xD0, 0, 0);
  EXPECT_EQ(seen(), (std::vector<uint32_t>{0xA00000, 0x00FF00, 0x0000FF, 0xD00000}));
  EXPECT_EQ(control.FrameIndex(), 0);
  control.SetColor(RGBColor(4, 5, 6));
  EXPECT_FALSE(control.Transparent());
  EXPECT_FALSE(play.Panel().Region()) << "a colour leaves the window whole";
  EXPECT_EQ(seen(), (std::vector<uint32_t>{0x040506, 0x00FF00, 0x0000FF, 0x040506}));
}

TEST(BrowserBackground, AWindowsPixelsAreCapturedAsTheBackdrop) {
  memory::System& system = memory::System::Instance();
  system.Reset();
  const TWindowHandle host = system.CreateHostWindow(nullptr);
  memory::Pixels& painted = system.WindowPixels[host];
  painted.Resize(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) painted.At(x, y) = RGBColor(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7);
  std::vector<uint32_t> pixels;
  // The right and bottom edges are exclusive, so this is 2 x 2 pixels. Each pixel holds its x in
  // red and its y in green: 0x020107 is column 2, row 1.
  ASSERT_TRUE(CaptureWindowPixels(host, TRect{1, 1, 3, 3}, pixels));
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0x010107, 0x020107, 0x010207, 0x020207}));
  // Past what the window shows: black.
  ASSERT_TRUE(CaptureWindowPixels(host, TRect{3, 2, 5, 3}, pixels));
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0x030207, 0}));
  // The vector still holds two pixels from the last capture, so finding it empty proves that a
  // failed capture clears it.
  EXPECT_FALSE(CaptureWindowPixels(host + 12345, TRect{0, 0, 1, 1}, pixels));
  EXPECT_TRUE(pixels.empty());
  EXPECT_FALSE(CaptureWindowPixels(host, TRect{0, 0, 0, 0}, pixels));
  system.Reset();
}

// Damaged files (every corpus file and fixture cut short, and with bytes
// changed): whatever loads plays, and every step shows the canvas, which
// covers the screen. Under the sanitizers, nothing outside a buffer is
// touched.
TEST(BrowserDamage, CutAndChangedFilesPlayAndShowTheirCanvas) {
  std::vector<std::string> files;
  for (const char* dir : {GIFSTAGE_CORPUS_DIR, GIFSTAGE_BROWSER_FIXTURES})
    if (std::filesystem::is_directory(dir))
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".gif") files.push_back(entry.path().string());
  ASSERT_FALSE(files.empty());
  int played = 0;
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    const Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Bytes> variants;
    for (const size_t keep : {whole.size() / 3, whole.size() / 2, whole.size() * 4 / 5, whole.size() - 1})
      variants.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    // The masks are 0x2D, 0x16 and 0x0B, none of them zero, so every byte touched really changes.
    // The stride is over a seventh of the file, which allows at most seven changes per variant.
    for (int k = 1; k <= 3; ++k) {
      Bytes changed = whole;
      // Past the header and the screen: the blocks and the image data.
      for (size_t at = 13 + static_cast<size_t>(k) * 37; at < changed.size(); at += changed.size() / 7 + 1)
        changed[at] = static_cast<uint8_t>(changed[at] ^ (0x5A >> k));
      variants.push_back(changed);
    }
    for (size_t v = 0; v < variants.size(); ++v) {
      // Variants 0 to 3 are the cuts, 4 to 6 the changed files.
      SCOPED_TRACE(path + " variant " + std::to_string(v));
      BrowserPlay play;
      // Refusing a damaged file is a valid outcome; the count at the end makes sure that enough of
      // them did load.
      if (!play.LoadFromMemory(variants[v].data(), variants[v].size())) continue;
      TBrowserGif& control = play.Control();
      // The sizes are asserted first because the loop indexes both buffers. A failed assertion
      // leaves only this lambda, and the test goes on.
      auto shows_canvas = [&] {
        const memory::Pixels& image = play.Image();
        ASSERT_EQ(control.Screen().size(), static_cast<size_t>(control.ScreenWidth()) * control.ScreenHeight());
        ASSERT_EQ(image.Data.size(), control.Screen().size());
        for (size_t i = 0; i < image.Data.size(); ++i) ASSERT_EQ(PackedRgb(image.Data[i]), control.Screen()[i]) << i;
      };
      play.OnePass(shows_canvas, 30);
      if (control.FrameCount() > 0) {
        EXPECT_TRUE(control.ShowFrame(control.FrameCount() - 1));
        shows_canvas();
        // Going back from the last frame to the first checks that the canvas is also right when
        // frames are not shown in order.
        EXPECT_TRUE(control.ShowFrame(0));
        shows_canvas();
      }
      ++played;
    }
  }
  // With seven variants a file, this takes at least 15 files that load, so the test cannot pass by
  // refusing nearly everything.
  EXPECT_GT(played, 100);
}

}  // namespace
