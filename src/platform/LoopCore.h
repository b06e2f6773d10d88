#pragma once
#include <cstdint>
#include <functional>

#include "platform/Clock.h"
#include "platform/DeviceWindow.h"
#include "platform/IApplication.h"
#include "platform/InputState.h"

// What the loop does to the sound around suspending: pause every playing
// channel, and resume the channels it paused. Either may be empty.
struct SoundHooks {
  std::function<void()> pauseAll;
  std::function<void()> resumeAll;
};

// The frame loop's decisions, apart from any window system: when to create,
// how many fixed-rate updates a frame runs, when the size changed, and the
// suspended state. The GLFW loop and the headless test driver both run one.
// While it exists it is the loop that the Device functions talk to.
class LoopCore {
 public:
  static constexpr int kMaxUpdatesPerFrame = 4;  // the rest of a backlog is dropped
  static constexpr int kDefaultRate = 60;

  LoopCore(IApplication& app, IClock& clock, IDeviceWindow& window, InputState& input, SoundHooks sound = {});
  ~LoopCore();
  LoopCore(const LoopCore&) = delete;
  LoopCore& operator=(const LoopCore&) = delete;

  // One frame: OnCreate the first time; then, unless suspended, every
  // update that is due (at most kMaxUpdatesPerFrame) and one render, each
  // preceded by a size check. Returns how many updates ran.
  // With quick start on, once a frame was rendered and while the
  // application reports Starting, updates are due at once: up to the cap
  // run back to back, until one period has gone by in them.
  int Frame();

  // The game's own loop turns this on; the loading updates then take as
  // many frames as their work needs rather than one period each.
  void SetQuickStart(bool on) { quickStart_ = on; }

  // Updates per second (at least 1); a change restarts the schedule, so the
  // next update is one new period away.
  void SetUpdateRate(int perSecond);
  int UpdateRate() const { return rate_; }
  // The clock time (ms) at which the next update is due.
  double NextUpdateMs() const { return nextUpdateMs_; }

  // Suspend: OnSuspend, then the sound pauses. Resume: the sound resumes,
  // then OnResume; the time spent suspended is not caught up. Each is a
  // no-op when already in that state or before OnCreate.
  void Suspend();
  void Resume();
  bool Suspended() const { return suspended_; }
  // Window events: iconifying suspends and restoring resumes; losing the
  // focus changes nothing, regaining it resumes a suspended game.
  void WindowIconified(bool iconified);
  void WindowFocused(bool focused);

  // The close request: OnClose once (not before OnCreate); afterwards
  // Closed() is true and the loop owning this core ends.
  void Close();
  bool Closed() const { return closed_; }
  // The back key: OnBack.
  void Back();

  bool Created() const { return created_; }
  // The window size as the loop last read it.
  int DeviceWidth() const { return width_; }
  int DeviceHeight() const { return height_; }
  IDeviceWindow& Window() { return window_; }
  // Sets the window, then takes its size as the device size without
  // calling OnResize.
  void SetDeviceWindow(int width, int height, int flags);

  // The core the Device functions use: the most recently made one alive in
  // the current platform state.
  static LoopCore* Current();

 private:
  void CheckResize();
  double PeriodMs() const { return 1000.0 / rate_; }

  IApplication& app_;
  IClock& clock_;
  IDeviceWindow& window_;
  InputState& input_;
  SoundHooks sound_;
  LoopCore* previous_;  // restored as current when this one goes
  int rate_ = kDefaultRate;
  double nextUpdateMs_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool created_ = false;
  bool rendered_ = false;  // a frame was rendered
  bool quickStart_ = false;
  bool suspended_ = false;
  bool closed_ = false;
};
