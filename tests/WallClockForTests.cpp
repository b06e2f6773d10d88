// Every test starts with a stopped clock and a flat memory reading for the
// game's long-work checks (LongWork): the charges decide what a test's input
// does, and the wall-time and memory backstops would otherwise make an
// instrumented build's slow run end otherwise than a quick one. A test of the
// backstops sets its own clock in its body or SetUp, which runs after this.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/LongWork.h"

namespace {
class WallClockStoppedForEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    LongWork::SetSourcesForTests([]() -> int64_t { return 0; }, []() -> int64_t { return 0; });
  }
};

const bool kWallClockStoppedForEachTest = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new WallClockStoppedForEachTest);
  return true;
}();
}  // namespace
