/*
 * Tests the test tools themselves: the driver that runs an application without a window, and the
 * temporary roots. Probe notes the clock and input seen in each update, and the tests compare
 * those records with the time and input they fed in. The driver and the roots install themselves
 * process-wide, so their destructors must put the earlier state back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/files/Files.h"
#include "platform/IApplication.h"
#include "support/HeadlessDriver.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"

namespace {

// Records what each update saw of the clock and the input.
class Probe : public IApplication {
 public:
  int creates = 0;
  int renders = 0;
  std::vector<int64_t> times;
  std::vector<int> spaceHits;
  std::vector<bool> leftDown;

  void OnCreate() override { ++creates; }
  void OnUpdate() override {
    times.push_back(GameClock().MonotonicMs());
    spaceHits.push_back(GameInput().Hits(32));
    leftDown.push_back(GameInput().Down(1));
  }
  void OnRender() override { ++renders; }
};

TEST(HeadlessDriver, RunsUpdateByUpdateOnItsOwnClock) {
  Probe app;
  HeadlessDriver driver(app);
  driver.Updates(4);
  EXPECT_EQ(app.creates, 1);
  EXPECT_EQ(app.renders, 4);
  // An update is due every 16.67 ms and the clock shows whole milliseconds rounded up: 16.67 gives
  // 17, 33.33 gives 34, and the third step is exactly 50.
  EXPECT_EQ(app.times, (std::vector<int64_t>{0, 17, 34, 50}));  // 60 per second

  Device::SetUpdateRate(20);
  driver.Updates(2);
  EXPECT_EQ(app.times.size(), 6u);
  EXPECT_EQ(app.times[5] - app.times[4], 50);
  // At 20 updates a second, 1000 ms would be worth 20 of them; one frame runs no more than 4.
  EXPECT_EQ(driver.Frame(1000), 4);  // the real loop's cap holds here too
}

TEST(HeadlessDriver, InjectedInputReachesTheNextUpdateOnly) {
  Probe app;
  HeadlessDriver driver(app);
  driver.Updates();
  driver.Tap(32);
  driver.Tap(32);
  driver.Press(1);
  driver.Updates(2);
  driver.Release(1);
  driver.Updates();
  // Both taps count in the next update and are then used up, whereas a pressed button stays down
  // until its release.
  EXPECT_EQ(app.spaceHits, (std::vector<int>{0, 2, 0, 0}));
  EXPECT_EQ(app.leftDown, (std::vector<bool>{false, true, true, false}));
}

TEST(HeadlessDriver, CountsSoundAroundSuspend) {
  Probe app;
  HeadlessDriver driver(app);
  driver.Updates();
  driver.Core().WindowIconified(true);
  driver.Updates(3);
  // While iconified, the three requested updates never reach the application.
  EXPECT_EQ(app.times.size(), 1u);
  driver.Core().WindowIconified(false);
  driver.Updates();
  EXPECT_EQ(driver.soundPauses, 1);
  EXPECT_EQ(driver.soundResumes, 1);
  EXPECT_EQ(app.times.size(), 2u);
}

TEST(HeadlessDriver, RestoresTheSystemClockAfterwards) {
  {
    Probe app;
    HeadlessDriver driver(app);
    driver.Clock().SetMs(123456);
    EXPECT_EQ(GameClock().MonotonicMs(), 123456);
  }
  EXPECT_EQ(LoopCore::Current(), nullptr);
  EXPECT_LT(GameClock().MonotonicMs(), 123456);  // the system clock counts from start-up
}

TEST(TempRoots, InstallsAndRestoresTheRoots) {
  const std::string oldData = Files::DataRoot();
  std::string data;
  {
    TempRoots roots;
    // Copied out, because the path is needed after roots is gone, to check that its folder went
    // too.
    data = roots.Data();
    EXPECT_EQ(Files::DataRoot(), roots.Data());
    EXPECT_EQ(Files::UserRoot(), roots.User());
    roots.WriteData("gfx/a.txt", "data");
    roots.WriteUser("settings.csv", "user");
    EXPECT_EQ(Files::LoadText("gfx/a.txt"), "data");
    EXPECT_EQ(Files::LoadText("kestrel://internal/settings.csv"), "user");
  }
  EXPECT_EQ(Files::DataRoot(), oldData);
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(SystemClock, LocalTimeIsACalendarTime) {
  SystemClock clock;
  DateTime now = clock.LocalNow();
  EXPECT_GE(now.year, 2020);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.minute, 59);
  int64_t a = clock.MonotonicMs();
  // Two readings may fall in the same millisecond, so equal is allowed.
  EXPECT_LE(a, clock.MonotonicMs());
}

}  // namespace
