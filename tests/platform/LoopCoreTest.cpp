#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "support/FakeClock.h"
#include "platform/IApplication.h"
#include "platform/InputState.h"
#include "platform/LoopCore.h"
#include "platform/Termination.h"
#include "support/HeadlessDriver.h"

namespace {

// Writes each handler call into a shared log, with the device size on resize.
class LoggingApp : public IApplication {
 public:
  std::vector<std::string> log;
  std::function<void()> onUpdate;  // extra work inside OnUpdate

  void OnResize() override {
    log.push_back("resize " + std::to_string(Device::Width()) + "x" + std::to_string(Device::Height()));
  }
  void OnCreate() override {
    log.push_back("create " + std::to_string(Device::Width()) + "x" + std::to_string(Device::Height()));
  }
  void OnSuspend() override { log.push_back("suspend"); }
  void OnResume() override { log.push_back("resume"); }
  void OnUpdate() override {
    log.push_back("update");
    if (onUpdate) onUpdate();
  }
  void OnRender() override { log.push_back("render"); }
  void OnClose() override { log.push_back("close"); }
  void OnBack() override { log.push_back("back"); }
};

// A loop core over a fake clock and window, with sound hooks that log.
struct Rig {
  LoggingApp app;
  FakeClock clock;
  FakeWindow window{1024, 768};
  InputState input;
  LoopCore core{
      app, clock, window, input,
      SoundHooks{[this] { app.log.push_back("sound paused"); }, [this] { app.log.push_back("sound resumed"); }}};

  // Runs a frame at absolute time ms; returns the updates it ran.
  int FrameAt(int64_t ms) {
    clock.SetMs(ms);
    return core.Frame();
  }
  void ClearLog() { app.log.clear(); }
};

TEST(LoopCore, UpdatesPerFrameFollowTheRateAndTheCap) {
  struct Case {
    int rate;
    int frameMs;
    std::vector<int> updates;  // per frame, the first frame at time 0
  };
  const Case cases[] = {
      // Frames a little faster than the rate: now and then a frame with none.
      {60, 16, {1, 0, 1, 1, 1}},
      // Frames at half the rate catch up with two updates.
      {60, 33, {1, 1, 2, 2, 2}},
      {30, 45, {1, 1, 1, 2, 1}},
      // Slow frames: never more than 4, the rest dropped.
      {60, 100, {1, 4, 4, 4}},
      {60, 1000, {1, 4, 4}},
      // Frames far faster than the rate.
      {10, 40, {1, 0, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.core.SetUpdateRate(c.rate);
    std::vector<int> got;
    for (size_t i = 0; i < c.updates.size(); ++i) {
      got.push_back(rig.FrameAt(static_cast<int64_t>(i) * c.frameMs));
    }
    EXPECT_EQ(got, c.updates) << "rate " << c.rate << ", frames of " << c.frameMs << " ms";
  }
}

TEST(LoopCore, RateHoldsOverManyFrames) {
  // 1-ms frames from 0 to 990 ms: updates at 0, 22.2, ... 977.8 at 45 per second.
  Rig rig;
  rig.core.SetUpdateRate(45);
  int total = 0;
  for (int t = 0; t <= 990; ++t) total += rig.FrameAt(t);
  EXPECT_EQ(total, 45);
}

TEST(LoopCore, BacklogBeyondTheCapIsDropped) {
  Rig rig;
  rig.FrameAt(0);
  EXPECT_EQ(rig.FrameAt(1000), 4);  // a stall of 60 periods
  // The schedule restarts one period after the stall, not 56 updates behind.
  EXPECT_DOUBLE_EQ(rig.core.NextUpdateMs(), 1000 + 1000.0 / 60);
  EXPECT_EQ(rig.FrameAt(1016), 0);
  EXPECT_EQ(rig.FrameAt(1017), 1);
}

TEST(LoopCore, QuickStartRunsTheLoadingUpdatesAheadOnceAFrameIsShown) {
  // An application loading in its first `loading` updates.
  struct LoadingApp : LoggingApp {
    int loading = 0;
    int updates = 0;
    FakeClock* clock = nullptr;
    int64_t updateMs = 0;  // what each update takes
    int askToEndIn = 0;    // the update that asks the game to end (from 1), or none
    void OnUpdate() override {
      ++updates;
      clock->Advance(updateMs);
      if (updates == askToEndIn) Termination::Request();
    }
    bool Starting() const override { return updates < loading; }
  };
  struct Case {
    bool quick;
    int loading;
    int64_t updateMs;
    std::vector<int> updates;  // per frame, frames 1 ms apart from time 0
    int askToEndIn = 0;
  };
  const Case cases[] = {
      // Off: the schedule alone, one update per period.
      {false, 10, 0, {1, 0, 0, 0}},
      // On: not in the first frame; then the cap per frame until loaded,
      // and the schedule again from the frame that finished it.
      {true, 10, 0, {1, 4, 4, 1, 0, 0}},
      // Updates taking a whole period each: no more than one per frame.
      {true, 10, 17, {1, 1, 1, 1}},
      // Nothing to load: the schedule alone.
      {true, 0, 0, {1, 0, 0, 0}},
      // Asked to end while loading: no update after the one that asked, so
      // the frame loop ends the game before the next level loads.
      {true, 10, 0, {1, 1, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.quick) + " " + std::to_string(c.loading) + " " + std::to_string(c.updateMs));
    LoadingApp app;
    FakeClock clock;
    app.clock = &clock;
    app.loading = c.loading;
    app.updateMs = c.updateMs;
    app.askToEndIn = c.askToEndIn;
    FakeWindow window{1024, 768};
    InputState input;
    LoopCore core{app, clock, window, input};
    core.SetQuickStart(c.quick);
    std::vector<int> got;
    for (size_t i = 0; i < c.updates.size(); ++i) {
      clock.SetMs(std::max(clock.MonotonicMs(), static_cast<int64_t>(i)));
      got.push_back(core.Frame());
    }
    Termination::Clear();
    EXPECT_EQ(got, c.updates);
    // After the loading updates the next one is at most a period away.
    EXPECT_LE(core.NextUpdateMs(), static_cast<double>(clock.MonotonicMs()) + 1000.0 / 60);
  }
}

TEST(LoopCore, RateChangesAtRunTime) {
  Rig rig;
  rig.FrameAt(0);
  rig.clock.SetMs(10);
  Device::SetUpdateRate(30);  // through the game's own call
  EXPECT_EQ(Device::UpdateRate(), 30);
  EXPECT_EQ(rig.FrameAt(40), 0);  // 60 per second would have run one by now
  EXPECT_EQ(rig.FrameAt(44), 1);  // next at 10 + 33.3

  // A change made inside an update takes effect from that update on.
  rig.app.onUpdate = [] { Device::SetUpdateRate(10); };
  EXPECT_EQ(rig.FrameAt(200), 1);  // would be 4 at 30 per second
  rig.app.onUpdate = nullptr;
  EXPECT_EQ(rig.FrameAt(299), 0);
  EXPECT_EQ(rig.FrameAt(300), 1);

  rig.core.SetUpdateRate(0);  // never a zero or negative rate
  EXPECT_EQ(rig.core.UpdateRate(), 1);
}

TEST(LoopCore, CreateComesFirstAndOpeningSizeIsNoResize) {
  Rig rig;
  rig.app.onUpdate = nullptr;
  rig.clock.SetMs(5000);
  rig.core.SetUpdateRate(60);  // the schedule starts after OnCreate, whatever it said
  rig.FrameAt(5000);
  EXPECT_EQ(rig.app.log, (std::vector<std::string>{"create 1024x768", "update", "render"}));
}

TEST(LoopCore, ResizeIsReportedBeforeTheNextUpdateOrRender) {
  Rig rig;
  rig.FrameAt(0);
  rig.ClearLog();

  rig.window.Resize(800, 600);
  rig.FrameAt(17);
  EXPECT_EQ(rig.app.log, (std::vector<std::string>{"resize 800x600", "update", "render"}));

  rig.ClearLog();
  rig.window.Resize(640, 480);
  rig.FrameAt(20);  // no update due: the render still sees the new size first
  EXPECT_EQ(rig.app.log, (std::vector<std::string>{"resize 640x480", "render"}));

  rig.ClearLog();
  rig.app.onUpdate = [&] { rig.window.Resize(900, 700); };  // changed during an update
  rig.FrameAt(40);
  EXPECT_EQ(rig.app.log, (std::vector<std::string>{"update", "resize 900x700", "render"}));
}

TEST(LoopCore, SetDeviceWindowFollowsTheWindowWithoutResize) {
  Rig rig;
  rig.FrameAt(0);
  rig.ClearLog();
  Device::SetWindow(1280, 720, kWindowResizable | kWindowDecorated);
  EXPECT_EQ(rig.window.lastFlags, 6);
  EXPECT_EQ(Device::Width(), 1280);
  EXPECT_EQ(Device::Height(), 720);
  rig.FrameAt(17);
  EXPECT_EQ(rig.app.log, (std::vector<std::string>{"update", "render"}));
  rig.window.SetDesktop(2560, 1440);
  EXPECT_EQ(Device::DesktopWidth(), 2560);
  EXPECT_EQ(Device::DesktopHeight(), 1440);
}

TEST(LoopCore, SuspendWrapsTheSoundAndStopsFrames) {
  Rig rig;
  rig.FrameAt(0);
  rig.ClearLog();

  rig.core.WindowFocused(false);  // losing the focus does not suspend
  EXPECT_FALSE(rig.core.Suspended());
  rig.core.WindowIconified(true);
  rig.core.WindowIconified(true);  // a second suspend changes nothing
  EXPECT_EQ(rig.app.log, (std::vector<std::string>{"suspend", "sound paused"}));

  rig.ClearLog();
  EXPECT_EQ(rig.FrameAt(5000), 0);
  EXPECT_TRUE(rig.app.log.empty()) << "no update or render while suspended";

  rig.clock.SetMs(10000);
  rig.core.WindowFocused(true);  // regaining the focus resumes
  rig.core.WindowFocused(true);
  EXPECT_EQ(rig.app.log, (std::vector<std::string>{"sound resumed", "resume"}));
  // The ten seconds spent suspended are not caught up.
  EXPECT_EQ(rig.FrameAt(10000), 1);

  rig.ClearLog();
  rig.core.WindowIconified(true);
  rig.core.WindowIconified(false);  // restoring resumes too
  EXPECT_EQ(rig.app.log, (std::vector<std::string>{"suspend", "sound paused", "sound resumed", "resume"}));
}

TEST(LoopCore, CloseBeforeCreateSkipsOnClose) {
  Rig closedEarly;
  closedEarly.core.Close();  // before OnCreate: nothing to close
  EXPECT_TRUE(closedEarly.core.Closed());
  EXPECT_TRUE(closedEarly.app.log.empty());
}

TEST(LoopCore, CloseRunsOnceAndEndsTheFrames) {
  Rig rig;
  rig.FrameAt(0);
  rig.ClearLog();
  rig.core.Back();
  rig.core.Close();
  rig.core.Close();
  EXPECT_EQ(rig.FrameAt(100), 0);
  EXPECT_EQ(rig.app.log, (std::vector<std::string>{"back", "close"}));
}

TEST(LoopCore, HitsLastOneUpdateTypedCharactersWaitToBeRead) {
  Rig rig;
  rig.FrameAt(0);
  std::vector<int> hitsSeen;
  std::vector<int> charsSeen;
  rig.app.onUpdate = [&] {
    hitsSeen.push_back(rig.input.Hits(65));
    charsSeen.push_back(rig.input.TakeChar());
  };
  rig.input.KeyEvent(65, true);
  rig.input.TypedChar('a');
  rig.input.TypedChar('b');
  rig.FrameAt(34);  // two updates in this frame
  EXPECT_EQ(hitsSeen, (std::vector<int>{1, 0}));
  EXPECT_EQ(charsSeen, (std::vector<int>{'a', 'b'})) << "one character read per update, none lost";
  EXPECT_TRUE(rig.input.Down(65));
}

TEST(LoopCoreDeathTest, SecondApplicationIsFatal) {
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the fatal line goes to standard output
        LoggingApp first;
        LoggingApp second;
      },
      testing::ExitedWithCode(255), "App has already been created");
}

TEST(Device, WithoutALoopReadsDefaults) {
  EXPECT_EQ(Device::Width(), 0);
  EXPECT_EQ(Device::UpdateRate(), 60);
  Device::SetWindow(800, 600, 6);  // nothing to change, no crash
  Device::SetUpdateRate(30);
  EXPECT_EQ(Device::UpdateRate(), 60);
}

}  // namespace

namespace {
int pumped = 0;
bool pumpAsks = false;
void CountingPump() {
  ++pumped;
  if (pumpAsks) Termination::Request();
}
}  // namespace

// Long work inside a frame asks Poll between its pieces: no events reach the
// game meanwhile, so Poll lets them in now and then, and a window closed or
// the quit keys pressed during the work (the pump asks then) end it too.
TEST(Termination, PollLetsTheWindowsEventsInNowAndThen) {
  pumped = 0;
  pumpAsks = false;
  EXPECT_FALSE(Termination::Poll());  // no pump: the request alone
  Termination::SetEventPump(CountingPump);
  EXPECT_FALSE(Termination::Poll());
  EXPECT_EQ(pumped, 0);  // not before kPumpMs
  usleep((Termination::kPumpMs + 20) * 1000);
  EXPECT_FALSE(Termination::Poll());
  EXPECT_EQ(pumped, 1);
  EXPECT_FALSE(Termination::Poll());
  EXPECT_EQ(pumped, 1);
  pumpAsks = true;
  usleep((Termination::kPumpMs + 20) * 1000);
  EXPECT_TRUE(Termination::Poll());
  EXPECT_EQ(pumped, 2);
  Termination::SetEventPump(nullptr);
  Termination::Clear();
}
