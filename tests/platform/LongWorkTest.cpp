/*
 * Drives LongWork with a made-up clock and memory reading, so limits are crossed by adding to two
 * variables instead of waiting. Each test creates a FakeSources first, then opens Stretch objects
 * whose scopes nest, and asks Check whether the work must stop. Deadline, memory growth and a
 * Termination request are the three causes covered.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/LongWork.h"
#include "platform/Termination.h"

namespace {
int64_t fakeMs = 0;
int64_t fakeBytes = 0;

struct FakeSources {
  FakeSources() {
    fakeMs = 1000;
    fakeBytes = int64_t{100} << 20;
    LongWork::SetSourcesForTests([] { return fakeMs; }, [] { return fakeBytes; });
  }
  ~FakeSources() { LongWork::SetSourcesForTests(nullptr, nullptr); }
};
}  // namespace

TEST(LongWork, AStretchStopsPastItsDeadlineOrItsMemoryAndStaysStopped) {
  FakeSources sources;
  EXPECT_EQ(LongWork::Check(), LongWork::Stop::None);  // no stretch: nothing to stop
  {
    LongWork::Stretch load("the load", 2000, int64_t{200} << 20);
    fakeMs += 1999;
    fakeBytes += int64_t{199} << 20;
    EXPECT_EQ(LongWork::Check(), LongWork::Stop::None);
    fakeMs += 2;
    EXPECT_EQ(LongWork::Check(), LongWork::Stop::Deadline);
    EXPECT_EQ(load.Why(), "the load took more than 2000 ms");
    fakeMs = 0;  // stopped stays stopped
    EXPECT_EQ(LongWork::Check(), LongWork::Stop::Deadline);
  }
  {
    LongWork::Stretch load("the load", 0, int64_t{200} << 20);
    // The stretch began with 299 MB in use, 100 plus the 199 added above, so the 201 MB added here
    // is its own growth and just passes the limit of 200.
    fakeBytes += int64_t{201} << 20;
    EXPECT_EQ(LongWork::Check(), LongWork::Stop::Memory);
    EXPECT_EQ(load.Why(), "the load grew memory by more than 200 MB");
  }
  EXPECT_EQ(LongWork::Current(), nullptr);
}

TEST(LongWork, AnOuterStretchsStopReachesTheWorkInside) {
  FakeSources sources;
  LongWork::Stretch outer("the load", 100, 0);
  {
    LongWork::Stretch inner("a run", 1000, 0);
    // 101 ms is past the outer limit of 100 but well inside the inner 1000, so the stop can only
    // come from the enclosing stretch.
    fakeMs += 101;
    EXPECT_EQ(LongWork::Check(), LongWork::Stop::Deadline);
    EXPECT_EQ(inner.Stopped(), LongWork::Stop::Deadline);
    // A stretch begun inside a stopped one starts stopped; both say the
    // enclosing stretch's reason, not a deadline of their own.
    LongWork::Stretch later("another run", 1000, 0);
    EXPECT_EQ(later.Stopped(), LongWork::Stop::Deadline);
    EXPECT_EQ(inner.Why(), "the load took more than 100 ms");
    EXPECT_EQ(later.Why(), "the load took more than 100 ms");
  }
  EXPECT_EQ(LongWork::Current(), &outer);
  EXPECT_EQ(outer.Stopped(), LongWork::Stop::Deadline);
}

TEST(LongWork, AnEndAskedStopsWorkWithOrWithoutAStretch) {
  FakeSources sources;
  Termination::Request();
  EXPECT_EQ(LongWork::Check(), LongWork::Stop::EndAsked);
  {
    LongWork::Stretch run("a run", 1000, 0);
    EXPECT_EQ(LongWork::Check(), LongWork::Stop::EndAsked);
  }
  // The request stays set until cleared, and would otherwise stop the work of later tests in the
  // same process.
  Termination::Clear();
  EXPECT_EQ(LongWork::Check(), LongWork::Stop::None);
  EXPECT_GT(LongWork::ResidentBytes(), 0);
}
