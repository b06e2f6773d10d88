#include <gtest/gtest.h>

#include "app/time/TimeKeeper.h"
#include "AppTestSupport.h"
#include "support/TestServices.h"

namespace {

class TimeKeeperTest : public testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override { keeper = &shared.MakeTimeKeeper(clock); }
  // Moves the clock on and ticks.
  void TickAfter(int64_t ms) {
    clock.now += ms;
    keeper->Tick();
  }
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;
};

TEST_F(TimeKeeperTest, CreationMeasuresAFirstFrameOf33Ms) {
  EXPECT_EQ(keeper->targetRate, 60);
  EXPECT_FLOAT_EQ(keeper->frameMs, 33.0f);
  EXPECT_EQ(keeper->lastTick, clock.now);
  EXPECT_EQ(keeper->lastInterval, clock.now);
  EXPECT_EQ(keeper->UpdateRate(), 30);
  EXPECT_FLOAT_EQ(keeper->frameScale, 0.5f);
  EXPECT_FLOAT_EQ(FrameMs(), 33.0f);
  EXPECT_FLOAT_EQ(keeper->averageFps, 0.0f);  // nothing rendered yet
}

TEST_F(TimeKeeperTest, ZeroFrameTimeLosesNothingAndKeepsTheRate) {
  TickAfter(20);
  EXPECT_EQ(keeper->UpdateRate(), 50);
  TickAfter(0);
  EXPECT_FLOAT_EQ(keeper->frameMs, 0.0f);
  EXPECT_EQ(keeper->UpdateRate(), 50);  // no division by zero
  keeper->frameRendered = true;
  TickAfter(0);  // a rendered frame with no time takes no sample yet
  EXPECT_TRUE(keeper->fpsSamples.empty());
  TickAfter(10);
  EXPECT_FLOAT_EQ(keeper->frameMs, 10.0f);  // measured from the older tick
  EXPECT_EQ(keeper->fpsSamples, (std::vector<int>{100}));
  // A clock that seems to step back measures a negative frame time and moves nothing.
  clock.now -= 5;
  keeper->Tick();
  EXPECT_FLOAT_EQ(keeper->frameMs, -5.0f);
  EXPECT_EQ(keeper->UpdateRate(), 100);
}

TEST_F(TimeKeeperTest, SuspendedTimeIsMeasuredOnce) {
  TickAfter(5000);  // the resume tick
  EXPECT_FLOAT_EQ(keeper->frameMs, 5000.0f);
  TickAfter(16);
  EXPECT_FLOAT_EQ(keeper->frameMs, 16.0f);
}

TEST_F(TimeKeeperTest, FrameScaleFollowsTheTargetRate) {
  struct Case {
    int rate;
    float scale;
  };
  const Case cases[] = {{30, 1.0f}, {60, 0.5f}, {120, 0.25f}, {2, 15.0f}, {1, 30.0f}, {0, 30.0f}, {-5, 30.0f}};
  for (const Case& c : cases) {
    keeper->targetRate = c.rate;
    TickAfter(16);
    EXPECT_FLOAT_EQ(keeper->frameScale, c.scale) << c.rate;
  }
}

TEST_F(TimeKeeperTest, AverageOfTheLast30RenderedFrames) {
  // Frames not rendered take no sample.
  TickAfter(10);
  EXPECT_TRUE(keeper->fpsSamples.empty());
  keeper->frameRendered = true;
  TickAfter(20);
  EXPECT_EQ(keeper->fpsSamples, (std::vector<int>{50}));
  EXPECT_FALSE(keeper->frameRendered);
  keeper->frameRendered = true;
  TickAfter(30);  // 33.3 truncates to 33, newest first
  EXPECT_EQ(keeper->fpsSamples, (std::vector<int>{33, 50}));
  EXPECT_FLOAT_EQ(keeper->averageFps, 41.5f);
  for (int i = 0; i < 40; ++i) {
    keeper->frameRendered = true;
    TickAfter(10);
  }
  EXPECT_EQ(keeper->fpsSamples.size(), 30u);
  EXPECT_FLOAT_EQ(keeper->averageFps, 100.0f);
}

TEST_F(TimeKeeperTest, ProfilingReportLines) {
  LogCapture log;
  // Off: nothing is timed or printed.
  keeper->BeginSection("_upda");
  clock.now += 5;
  keeper->EndSection("_upda");
  EXPECT_TRUE(log.lines.empty());

  keeper->profiling = true;
  TickAfter(20);  // 25 ms since the last tick: measured rate 40
  keeper->BeginSection("_upda");
  keeper->BeginSection("asim");
  for (int step = 0; step < 4; ++step) {
    keeper->BeginSection("phys");
    clock.now += 3;
    keeper->EndSection("phys");
    keeper->BeginSection("crea");
    clock.now += 1;
    keeper->EndSection("crea");
  }
  keeper->EndSection("asim");
  clock.now += 2;
  keeper->EndSection("_upda");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "40 ] _UPDA: 18          ASIM: 16          CREA: 4           PHYS: 12 (4)      ");

  // A render under 1 ms prints nothing; its time goes into the next report.
  keeper->BeginSection("_rend");
  keeper->EndSection("_rend");
  EXPECT_EQ(log.lines.size(), 1u);
  keeper->BeginSection("_rend");
  keeper->BeginSection("phys");
  clock.now += 1234567;
  keeper->EndSection("phys");
  keeper->EndSection("_rend");
  ASSERT_EQ(log.lines.size(), 2u);
  // Two runs of _rend (0 and 1234567), one of phys: no count; cut to 6 characters.
  EXPECT_EQ(log.lines[1], "-- ] _REND: 123456      PHYS: 123456      ");
}

TEST_F(TimeKeeperTest, EndingAnUnknownSectionDoesNothing) {
  LogCapture log;
  keeper->profiling = true;
  keeper->EndSection("_upda");
  keeper->EndSection("never");
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(TimeKeeperTest, IntervalMarks) {
  LogCapture log;
  clock.now += 250;
  keeper->LogInterval();
  clock.now += 40;
  keeper->LogInterval();
  EXPECT_EQ(log.lines, (std::vector<std::string>{" ------------- INTERVAL : 250ms", " ------------- INTERVAL : 40ms"}));
}

}  // namespace
