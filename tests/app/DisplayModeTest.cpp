/*
 * Runs SetResolution and ApplyDisplayMode against a fake window and reads back the size and flags
 * it was given. SetResolution bounds the caller's vector in place, resizes the window and returns
 * a mode; ApplyDisplayMode takes a mode that a caller filled in, or null. The driver holds the
 * desktop size that both work from, so a test that needs another desktop sets it before the call.
 */
#include "app/DesktopScreenMode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Device.h"
#include "support/HeadlessDriver.h"
#include "support/TestServices.h"

namespace {

class NoApp : public IApplication {};

// The frame loop over a fake window on a 1920 x 1080 desktop.
class DisplayModeTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  NoApp app;
  HeadlessDriver driver{app};
};

// A windowed request may reach the desktop less 50 in width and 100 in height, so 1920 x 1080
// allows 1870 x 980; full screen may fill the desktop. Negative and NaN sides end at the 800 x 600
// minimum.
TEST_F(DisplayModeTest, SizesAreBoundedByTheMinimumAndTheDesktop) {
  struct Case {
    float x, y;
    bool fullscreen;
    float boundedX, boundedY;
    int flags;
  } cases[] = {
      {640, 480, false, 800, 600, 6},
      {640, 480, true, 800, 600, 7},
      {1280.7f, 720.2f, false, 1280.7f, 720.2f, 6},  // the window gets the truncated size
      {5000, 4000, false, 1870, 980, 6},
      {5000, 4000, true, 1920, 1080, 7},
      {1900, 1000, false, 1870, 980, 6},
      {-10, NAN, false, 800, 600, 6},
  };
  for (const auto& c : cases) {
    // SetResolution writes the bounded size back into its argument, so each case needs its own
    // vector.
    Vector2 size(c.x, c.y);
    DesktopScreenMode mode = SetResolution(size, c.fullscreen, 3, 60);
    EXPECT_FLOAT_EQ(size.x, c.boundedX) << c.x << "x" << c.y;
    EXPECT_FLOAT_EQ(size.y, c.boundedY) << c.x << "x" << c.y;
    EXPECT_EQ(driver.Window().Width(), static_cast<int>(c.boundedX));
    EXPECT_EQ(driver.Window().Height(), static_cast<int>(c.boundedY));
    EXPECT_EQ(driver.Window().lastFlags, c.flags);
    EXPECT_EQ(Device::Width(), driver.Window().Width()) << "the device size follows the window";
    EXPECT_EQ(mode.antialias, 3) << "carried only";
    EXPECT_EQ(mode.windowFlags, 0);
  }
}

TEST_F(DisplayModeTest, TheModeCarriesTheRateAndASmallDesktopWins) {
  driver.Window().SetDesktop(700, 500);
  Vector2 size(640, 480);
  DesktopScreenMode mode = SetResolution(size, false, 0, 45);
  EXPECT_EQ(mode.refreshRate, 45);
  EXPECT_FALSE(mode.vsync);
  EXPECT_EQ(mode.position[0], 0);
  // The upper bound beats the minimum: 700 - 50 = 650 and 500 - 100 = 400, both below 800 x 600.
  EXPECT_EQ(driver.Window().Width(), 650);
  EXPECT_EQ(driver.Window().Height(), 400);
}

TEST_F(DisplayModeTest, ApplyingAModeHonoursExplicitFlagsAndFallsBackToTheDesktop) {
  DesktopScreenMode mode;
  mode.width = 1000;
  mode.height = 700;
  mode.windowFlags = 2;
  ApplyDisplayMode(&mode);
  EXPECT_EQ(driver.Window().lastFlags, 2);
  EXPECT_EQ(driver.Window().Width(), 1000);

  DesktopScreenMode copy = mode;
  copy.position[0] = 5;
  EXPECT_EQ(mode.position[0], 0) << "a copy has its own position";
  copy.Reset();
  EXPECT_EQ(copy.width, 0);
  EXPECT_EQ(copy.refreshRate, 60);

  mode.Reset();
  // One bad side discards both: the height of 600 is not used either.
  mode.width = -1;
  mode.height = 600;
  ApplyDisplayMode(&mode);
  EXPECT_EQ(driver.Window().Width(), 1920);
  EXPECT_EQ(driver.Window().Height(), 1080);
  EXPECT_EQ(driver.Window().lastFlags, 7);

  // Moves the window off 1920 x 1080, so the null call has to set the size itself.
  driver.Window().Resize(800, 600);
  ApplyDisplayMode(nullptr);
  EXPECT_EQ(driver.Window().Width(), 1920);
  EXPECT_EQ(driver.Window().lastFlags, 7);
}

}  // namespace
