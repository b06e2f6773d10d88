/*
 * Checks the countdown timer: how an update takes time off, fires, restarts and carries an
 * overshoot into the next run, and how a timer is created, rewound, randomized and shown as text.
 * The fixture puts a timekeeper on a fake clock, and its tests write the frame time into it before
 * an update reads it. The last test follows that path one layer up, where several timers drive
 * sine waves and a blink. The random seed and the milliseconds formatter are shared state too, so
 * the tests that use them set them first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/time/PulseTimers.h"
#include "app/time/TimeKeeper.h"
#include "app/time/Timer.h"
#include "app/SharedObjects.h"
#include "platform/Random.h"
#include "AppTestSupport.h"
#include "support/TestServices.h"

namespace {

// Timers read the frame time from the one timekeeper; each test sets it.
class TimerTest : public testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override { shared.MakeTimeKeeper(clock); }
  // Written directly and never ticked: a tick would measure the frame anew from the clock, which
  // stands still here. The timekeeper must exist first, hence SetUp.
  void SetFrameMs(float ms) { Shared().timeKeeper->frameMs = ms; }
  FakeMilliClock clock;
};

TEST_F(TimerTest, UpdateCases) {
  struct Case {
    const char* what;
    int duration, remaining;
    bool repeat, paused, done;
    // -1 takes the frame time; 0 or more replaces it, so 0 is a real step that takes nothing off.
    int step;
    float frameMs;
    bool fires;
    int remainingAfter;
    // A repeating timer that fires still reads done after its restart; a later update that leaves
    // time on it clears the flag.
    bool doneAfter;
  };
  // The difference is truncated, not the frame time: 100 - 16.7 = 83.3 gives 83, and 10 - 16.7 =
  // -6.7 gives -6. A restart adds the overshoot to the duration, 400 + 6 = 406.
  const Case cases[] = {
      {"frame time overshoot restarts longer", 400, 10, true, false, false, -1, 16.7f, true, 406, true},
      {"no repeat stays run out", 400, 10, false, false, false, -1, 16.7f, true, -6, true},
      {"run-out timer does not fire again", 400, -6, false, false, true, -1, 16.7f, false, -6, true},
      {"step counts instead of frame time", 400, 400, true, false, false, 100, 16.7f, false, 300, false},
      {"step zero keeps time, clears done", 400, 50, true, false, true, 0, 16.7f, false, 50, false},
      {"exact run out", 400, 16, true, false, false, 16, 0.0f, true, 400, true},
      {"paused at zero restarts without firing", 400, 0, true, true, false, -1, 16.7f, false, 400, false},
      {"paused with time left stands still", 400, 100, true, true, false, -1, 16.7f, false, 100, false},
      {"duration zero never fires", 0, 0, true, false, true, -1, 16.7f, false, 0, true},
      {"frame time truncates toward zero", 400, 100, true, false, false, -1, 16.7f, false, 83, false},
  };
  for (const Case& c : cases) {
    Timer timer;
    timer.duration = c.duration;
    timer.remaining = c.remaining;
    timer.repeat = c.repeat;
    timer.paused = c.paused;
    timer.done = c.done;
    SetFrameMs(c.frameMs);
    EXPECT_EQ(timer.Update(c.step), c.fires) << c.what;
    EXPECT_EQ(timer.fired, c.fires) << c.what;
    EXPECT_EQ(timer.remaining, c.remainingAfter) << c.what;
    EXPECT_EQ(timer.done, c.doneAfter) << c.what;
  }
}

TEST_F(TimerTest, RepeatingTimerFiresOncePerRunAndFiredClears) {
  Timer timer = NewTimer(100, true);
  SetFrameMs(30.0f);
  std::vector<int> firedAt;
  for (int i = 1; i <= 10; ++i) {
    if (timer.Update()) firedAt.push_back(i);
    // Update 4 fired, so the quiet one after it must have cleared the flag.
    if (i == 5) {
      EXPECT_FALSE(timer.fired);
    }
  }
  // 100 -> 70 40 10 -20 (fire, restart 120) 90 60 30 0 (fire, restart 100) 70
  EXPECT_EQ(firedAt, (std::vector<int>{4, 8}));
}

TEST_F(TimerTest, HugeOvershootSaturates) {
  Timer timer = NewTimer(2000000000, true);
  timer.remaining = 1;
  // 1 - 2,000,000,000 leaves an overshoot that would restart the timer near 4,000,000,000, beyond
  // an int, so the sum has to clamp.
  SetFrameMs(2.0e9f);
  EXPECT_TRUE(timer.Update());
  EXPECT_EQ(timer.remaining, INT32_MAX);
}

TEST(Timer, Creation) {
  Timer plain;
  EXPECT_EQ(plain.duration, -1);
  EXPECT_TRUE(plain.repeat);
  EXPECT_FALSE(plain.done);

  Timer once = NewTimer(300, false);
  EXPECT_EQ(once.name, "noname");
  EXPECT_FALSE(once.repeat);
  EXPECT_EQ(once.remaining, 300);
  EXPECT_FALSE(once.done);

  // With no duration there is nothing to run, so the timer starts out done.
  Timer named = CreateNamedTimer(0, "fade");
  EXPECT_EQ(named.name, "fade");
  EXPECT_TRUE(named.repeat);
  EXPECT_TRUE(named.done);

  TimerList list;
  Timer* first = CreateNamedTimer(500, list, "grow");
  ASSERT_NE(first, nullptr);
  // A name already in the list is refused and the first timer keeps its duration.
  EXPECT_EQ(CreateNamedTimer(900, list, "grow"), nullptr);
  ASSERT_NE(CreateNamedTimer(900, list, "decay"), nullptr);
  EXPECT_EQ(list.size(), 2u);
  // The pointer handed out earlier must survive later additions to the list.
  EXPECT_EQ(FindTimer(list, "grow"), first);
  EXPECT_EQ(FindTimer(list, "grow")->duration, 500);
  EXPECT_EQ(FindTimer(list, "gro"), nullptr);
}

TEST(Timer, ProgressAndSetProgress) {
  struct Case {
    float f;
    int remaining;
    bool done;
  };
  // The argument is the share of time left, clamped to 0..1: 0.5 of 300 leaves 150. NaN counts as
  // 0.
  const Case cases[] = {{1.5f, 300, false}, {1.0f, 300, false}, {0.5f, 150, false},
                        {0.0f, 0, true},    {-1.0f, 0, true},   {NAN, 0, true}};
  for (const Case& c : cases) {
    Timer timer = NewTimer(300, true);
    timer.SetProgress(c.f);
    EXPECT_EQ(timer.remaining, c.remaining) << c.f;
    EXPECT_EQ(timer.done, c.done) << c.f;
  }
  Timer timer = NewTimer(400, true);
  timer.remaining = 100;
  // Progress is the share elapsed, 1 - 100/400, so it runs opposite to the value SetProgress
  // takes. It isn't clamped: an overrun goes above 1, and a run lengthened by overshoot starts
  // below 0.
  EXPECT_FLOAT_EQ(timer.Progress(), 0.75f);
  timer.remaining = -40;
  EXPECT_FLOAT_EQ(timer.Progress(), 1.1f);
  timer.remaining = 440;
  EXPECT_FLOAT_EQ(timer.Progress(), -0.1f);
  EXPECT_FLOAT_EQ(NewTimer(0, true).Progress(), 0.0f);
  EXPECT_FALSE(timer.Reset());
  EXPECT_EQ(timer.remaining, 400);
}

TEST(Timer, RandomizeRemainingDrawsFromTheSharedGenerator) {
  GameRandom::SetSeed(1234);
  Timer timer = NewTimer(1000, true);
  timer.done = true;
  timer.RandomizeRemaining(500);
  // Repeats one generator step by hand: the seed becomes 3067928073, its top 24 bits give r of
  // about 0.7143, and remaining is 857.
  uint32_t seed = 1234u * 1664525u + 1013904223u;
  double r = static_cast<double>(seed >> 8) / 16777216.0;
  EXPECT_EQ(timer.remaining, static_cast<int>(std::floor(500 + r * 500)));
  EXPECT_TRUE(timer.done);  // kept

  // Over many draws the range is exactly minimum .. duration - 1.
  for (int duration : {1, 2, 3, 7, 22000}) {
    Timer t = NewTimer(duration, true);
    int low = INT32_MAX, high = INT32_MIN;
    for (int i = 0; i < 4000; ++i) {
      t.RandomizeRemaining(duration / 2);
      low = std::min(low, t.remaining);
      high = std::max(high, t.remaining);
    }
    // Duration 7 allows 3 to 6; duration 1 leaves only 0.
    EXPECT_GE(low, std::min(duration / 2, duration - 1)) << duration;
    EXPECT_LE(high, duration - 1) << duration;
  }
  // A minimum above the duration is lowered to duration - 1.
  Timer small = NewTimer(10, true);
  small.RandomizeRemaining(50);
  EXPECT_EQ(small.remaining, 9);
}

TEST(Timer, RemainingTextAsClock) {
  struct Case {
    int ms;
    const char* text;
  };
  // Milliseconds are cut to whole seconds. Minutes take two digits unless they are zero, which
  // stays a single 0 even after hours.
  const Case cases[] = {{0, "0:00"},         {999, "0:00"},        {9500, "0:09"},      {59999, "0:59"},
                        {60000, "01:00"},    {65000, "01:05"},     {600000, "10:00"},   {3599000, "59:59"},
                        {3600000, "1:0:00"}, {3725000, "1:02:05"}, {7260000, "2:01:00"}};
  for (const Case& c : cases) {
    Timer timer;
    timer.remaining = c.ms;
    EXPECT_EQ(timer.RemainingText(), c.text) << c.ms;
  }
  SetMillisecondsFormatter([](int32_t ms) { return "ms" + std::to_string(ms); });
  Timer timer;
  timer.remaining = 12;
  EXPECT_EQ(timer.RemainingText(), "ms12");
  // The formatter is global and outlives this test; null brings the clock text back.
  SetMillisecondsFormatter(nullptr);
  EXPECT_EQ(timer.RemainingText(), "0:00");
}

TEST_F(TimerTest, PulseTimersRunInStepAndBlink) {
  PulseTimers pulses;
  EXPECT_FALSE(pulses.blinkTimer);
  pulses.Update();  // nothing before they exist
  EXPECT_FALSE(pulses.blinkOn);

  pulses.Create();
  EXPECT_EQ(pulses.pulseTimerSlow->duration, 22000);
  EXPECT_EQ(pulses.pulseTimerMedium->duration, 12000);
  EXPECT_EQ(pulses.pulseTimerFast->duration, 4500);
  EXPECT_EQ(pulses.blinkTimer->duration, 400);

  // A quarter turn of the fast timer: its sine is at the top.
  SetFrameMs(1125.0f);
  // 1125 of 4500 ms is a quarter, and sin(pi/2) = 1. The unit values map -1..1 onto 0..1.
  pulses.Update();
  EXPECT_NEAR(pulses.pulseFast, 1.0f, 1e-5);
  EXPECT_NEAR(pulses.pulseFastUnit, 1.0f, 1e-5);
  EXPECT_NEAR(pulses.pulseMedium, std::sin(2 * M_PI * 1125.0 / 12000.0), 1e-5);
  EXPECT_NEAR(pulses.pulseMediumUnit, (pulses.pulseMedium + 1) / 2, 1e-6);
  EXPECT_NEAR(pulses.pulseSlow, std::sin(2 * M_PI * 1125.0 / 22000.0), 1e-5);
  // One update flips the blink at most once, though 1125 ms spans more than two runs of 400.
  EXPECT_TRUE(pulses.blinkOn);  // 400 ms ran out once

  // The blink flips once per 400 ms run, a run longer by its overshoot.
  SetFrameMs(100.0f);
  std::vector<int> flips;
  bool last = pulses.blinkOn;
  // Eleven updates leave 25 ms; the twelfth reaches -75 and flips.
  for (int i = 1; i <= 12; ++i) {
    pulses.Update();
    if (pulses.blinkOn != last) flips.push_back(i);
    last = pulses.blinkOn;
  }
  // blinkTimer restarted at 400 + 725 overshoot = 1125: runs out after 12 updates.
  EXPECT_EQ(flips, (std::vector<int>{12}));
}

}  // namespace
