// The animation timer: every transition of its state, the busy flag and
// failures inside a tick.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/exceptions.h"
#include "tests/memory_control_test.h"

using gifwriter::GifBuilder;
using testsupport::MemoryControlTest;

namespace {

// Frames with the given delays (hundredths of a second), each one solid
// colour: frame k is index k.
gifwriter::Bytes Frames(std::vector<uint16_t> delays, bool looping) {
  GifBuilder b;
  b.Header().Screen(2, 2, 2);
  if (looping) b.Looping(0);
  for (size_t k = 0; k < delays.size(); ++k)
    b.GraphicControl(0, delays[k]).Image(0, 0, 2, 2, std::vector<uint8_t>(4, static_cast<uint8_t>(k)));
  return b.Trailer().bytes();
}

class TimerTest : public MemoryControlTest {
 protected:
  int Count(const std::string& event) {
    return static_cast<int>(std::count(system().Log.begin(), system().Log.end(), event));
  }
  TColor ShownColor() { return panel->Image().At(0, 0); }
  TColor ColorOfFrame(int k) {
    const PaletteEntry& e = control->GlobalColors()[k];
    return RGBColor(e.Red, e.Green, e.Blue);
  }
};

TEST_F(TimerTest, PlaysOnceAndRestsOnFrameZero) {
  ASSERT_EQ(Load(Frames({10, 20, 30}, false)), "");
  control->Invalidate();  // the window's first paint
  system().ProcessMessages();
  EXPECT_EQ(control->TimerInterval(), 100);
  EXPECT_EQ(ShownColor(), ColorOfFrame(0));
  const struct {
    int64_t wait;
    int frame;
    int interval;
  } steps[] = {{99, 0, 100}, {1, 1, 200}, {200, 2, 300}, {300, 0, 0}, {100000, 0, 0}};
  for (const auto& s : steps) {
    system().AdvanceClock(s.wait);
    EXPECT_EQ(control->FrameIndex(), s.frame) << "at " << system().Now();
    EXPECT_EQ(control->TimerInterval(), s.interval) << "at " << system().Now();
    EXPECT_EQ(ShownColor(), ColorOfFrame(s.frame)) << "at " << system().Now();
  }
  EXPECT_EQ(system().NextTick(), -1);
  EXPECT_EQ(Count("KillTimer"), 3);
}

TEST_F(TimerTest, LoopsWithoutEnd) {
  ASSERT_EQ(Load(Frames({10, 20, 30}, true)), "");
  for (int cycle = 0; cycle < 3; ++cycle) {
    system().AdvanceClock(600);
    EXPECT_EQ(control->FrameIndex(), 0);
    EXPECT_EQ(control->TimerInterval(), 100);
  }
  system().AdvanceClock(100);
  EXPECT_EQ(control->FrameIndex(), 1);
}

TEST_F(TimerTest, EqualDelaysLeaveTheTimerRunning) {
  ASSERT_EQ(Load(Frames({10, 10}, true)), "");
  system().AdvanceClock(1000);
  EXPECT_EQ(control->FrameIndex(), 0);  // ten ticks
  EXPECT_EQ(Count("SetTimer 100"), 1);
  EXPECT_EQ(Count("KillTimer"), 0);
}

TEST_F(TimerTest, FrameWithoutDelayStopsTheAnimation) {
  ASSERT_EQ(Load(Frames({10, 0, 10}, true)), "");
  system().AdvanceClock(100);
  EXPECT_EQ(control->FrameIndex(), 1);
  EXPECT_EQ(control->TimerInterval(), 0);
  system().AdvanceClock(10000);
  EXPECT_EQ(control->FrameIndex(), 1);
}

TEST_F(TimerTest, FrameZeroWithoutDelayNeverStartsIt) {
  ASSERT_EQ(Load(Frames({0, 10}, true)), "");
  EXPECT_EQ(control->TimerInterval(), 0);
  EXPECT_EQ(Count("SetTimer 0") + Count("SetTimer 100"), 0);
  system().AdvanceClock(10000);
  EXPECT_EQ(control->FrameIndex(), 0);
}

TEST_F(TimerTest, ANewLoadRestartsTheTiming) {
  ASSERT_EQ(Load(Frames({10, 10}, true)), "");
  system().AdvanceClock(60);
  ASSERT_EQ(Load(Frames({10, 10}, true)), "");
  system().AdvanceClock(60);
  EXPECT_EQ(control->FrameIndex(), 0);  // 120 ms since the first, 60 since the second
  system().AdvanceClock(40);
  EXPECT_EQ(control->FrameIndex(), 1);
}

TEST_F(TimerTest, EveryTimerMessageIsATickAndOthersGoToTheDefaultProcedure) {
  ASSERT_EQ(Load(Frames({10, 20}, true)), "");
  TMessage tick{WM_TIMER, 77, 0, 5};
  system().Send(control->TimerWindow(), tick);
  EXPECT_EQ(control->FrameIndex(), 1);
  EXPECT_EQ(tick.Result, 0);

  system().DefaultResult = 1234;
  TMessage other{0x0401, 1, 2, 0};
  system().Send(control->TimerWindow(), other);
  EXPECT_EQ(other.Result, 1234);
  EXPECT_EQ(system().Log.back(), "DefaultHandling 1025");
  EXPECT_EQ(control->FrameIndex(), 1);
}

TEST_F(TimerTest, TickArrivingDuringATickIsDropped) {
  ASSERT_EQ(Load(Frames({10, 20, 30}, true)), "");
  // A second control, whose tick arrives while the first one's tick paints.
  memory::Panel other_panel(2, 2);
  TAnimatedGif other;
  other.SetParent(&other_panel);
  ASSERT_EQ(testsupport::LoadError(other, testsupport::WriteFixture(Frames({50, 50}, true))), "");
  bool sent = false;
  system().OnTransfer = [&] {
    if (sent) return;
    sent = true;
    TMessage nested{WM_TIMER, 1, 0, 0};
    system().Send(control->TimerWindow(), nested);
    system().Send(other.TimerWindow(), nested);
  };
  TMessage tick{WM_TIMER, 1, 0, 0};
  system().Send(control->TimerWindow(), tick);
  EXPECT_TRUE(sent);
  EXPECT_EQ(control->FrameIndex(), 1);
  EXPECT_EQ(other.FrameIndex(), 0);
  // Once the tick is over, ticks count again.
  system().Send(other.TimerWindow(), tick);
  EXPECT_EQ(other.FrameIndex(), 1);
}

TEST_F(TimerTest, FailureInATickReachesTheExceptionDisplayAfterTheFlagIsClear) {
  // A tick on a control without frames fails to look up frame 1.
  memory::Panel other_panel(2, 2);
  TAnimatedGif other;
  other.SetParent(&other_panel);
  ASSERT_EQ(testsupport::LoadError(other, testsupport::WriteFixture(Frames({50, 50}, true))), "");
  system().OnException = [&] {
    TMessage tick{WM_TIMER, 1, 0, 0};
    system().Send(other.TimerWindow(), tick);
  };
  TMessage tick{WM_TIMER, 1, 0, 0};
  system().Send(control->TimerWindow(), tick);
  EXPECT_EQ(system().ShownExceptions, std::vector<std::string>{"List index out of bounds"});
  EXPECT_EQ(control->FrameIndex(), 1);     // what the tick changed stays changed
  EXPECT_EQ(control->TimerInterval(), 0);  // the lookup failed: interval unchanged
  EXPECT_EQ(other.FrameIndex(), 1);        // ticked from inside the display
}

TEST_F(TimerTest, AFrameThatCannotBePaintedStopsTheAnimationAndIsShownOnceALoad) {
  // Painting starts failing from the first tick on: the tick's failure stops
  // the timer instead of re-arming it into the same failure, and later
  // repaints fail without another message, until the next load.
  ASSERT_EQ(Load(Frames({10, 10, 10}, true)), "");
  control->Invalidate();
  system().ProcessMessages();
  system().OnTransfer = [] { throw EOutOfMemory(); };
  system().AdvanceClock(100);
  EXPECT_EQ(control->FrameIndex(), 1);
  EXPECT_EQ(control->TimerInterval(), 0);
  EXPECT_EQ(system().NextTick(), -1);
  for (int repaint = 0; repaint < 3; ++repaint) {
    control->Invalidate();
    system().ProcessMessages();
  }
  EXPECT_EQ(system().ShownExceptions, std::vector<std::string>{"Out of memory"});
  ASSERT_EQ(Load(Frames({10, 10}, true)), "");
  control->Invalidate();
  system().ProcessMessages();
  EXPECT_EQ(system().ShownExceptions, (std::vector<std::string>{"Out of memory", "Out of memory"}));
}

TEST_F(TimerTest, LateTicksShortenTheNextWaitSoThatVaryingDelaysKeepTheirSum) {
  // Alternating 20 and 30 ms frames, each tick arriving 3 ms late: each
  // frame's delay counts from when it was due, so 400 frames take 10 s, not
  // 400 x 3 ms more.
  std::vector<uint16_t> delays;
  for (int k = 0; k < 40; ++k) delays.push_back(k % 2 ? 3 : 2);
  ASSERT_EQ(Load(Frames(delays, true)), "");
  control->Invalidate();
  system().ProcessMessages();
  system().TickLatency = 3;
  int frames_shown = 0;
  int64_t tenth_pass_end = 0;
  while (frames_shown < 400) {
    system().AdvanceClock(system().NextTick() - system().Now());
    if (++frames_shown == 400) tenth_pass_end = system().Now();
  }
  EXPECT_EQ(control->FrameIndex(), 0);
  // The 400th tick is frame 0's tenth showing: due at 10 000 ms, 3 ms late.
  EXPECT_EQ(tenth_pass_end, 10000 + 3);
}

TEST_F(TimerTest, NoTimerRunsFasterThanTheWindowSystemAllows) {
  // Frames without a delay in a file whose looping block counts 2 take 2 ms
  // each; the window system still ticks no faster than every 10 ms.
  GifBuilder b;
  b.Header().Screen(2, 2, 2).Looping(2);
  for (uint8_t k = 0; k < 2; ++k) b.GraphicControl(0, 0).Image(0, 0, 2, 2, std::vector<uint8_t>(4, k));
  ASSERT_EQ(Load(b.Trailer().bytes()), "");
  ASSERT_EQ(control->TimerInterval(), 2);
  int ticks = 0;
  for (int frame = control->FrameIndex(); system().Now() < 100;) {
    system().AdvanceClock(system().NextTick() - system().Now());
    if (control->FrameIndex() != frame) {
      frame = control->FrameIndex();
      ++ticks;
    }
  }
  EXPECT_EQ(ticks, 10);
}

}  // namespace
