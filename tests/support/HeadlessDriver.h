#pragma once
#include <cstdint>

#include "platform/DeviceWindow.h"
#include "support/FakeClock.h"
#include "platform/IApplication.h"
#include "platform/InputState.h"
#include "platform/LoopCore.h"

// A window that exists only as numbers: the loop reads its size, a test
// resizes it as a user would, and SetWindow calls are recorded.
class FakeWindow : public IDeviceWindow {
 public:
  FakeWindow(int width, int height) : width_(width), height_(height) {}

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int DesktopWidth() const override { return desktopWidth_; }
  int DesktopHeight() const override { return desktopHeight_; }
  void SetWindow(int width, int height, int flags) override {
    const bool keepDesktop = (flags & kWindowFullscreen) != 0 && fullscreenKeepsDesktop;
    width_ = keepDesktop ? desktopWidth_ : width;
    height_ = keepDesktop ? desktopHeight_ : height;
    lastFlags = flags;
    ++setWindowCalls;
  }

  // The user (or the system) changes the size.
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void SetDesktop(int width, int height) {
    desktopWidth_ = width;
    desktopHeight_ = height;
  }

  int lastFlags = -1;      // flags of the last SetWindow, -1 before any
  int setWindowCalls = 0;  // how many SetWindow calls came
  // A display that cannot switch modes: full screen is the desktop's size
  // whatever size was asked for.
  bool fullscreenKeepsDesktop = false;

 private:
  int width_;
  int height_;
  int desktopWidth_ = 1920;
  int desktopHeight_ = 1080;
};

// Runs an application the way the frame loop does, without a window: a
// fake clock that moves only when told (installed as the game clock), a
// fake window, and the game's input state (cleared at start) for tests to
// feed. Sound pauses and resumes are counted.
class HeadlessDriver {
 public:
  explicit HeadlessDriver(IApplication& app, int width = 1024, int height = 768);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  // Moves the clock by ms, then runs one frame (OnCreate the first time).
  // Returns the number of updates that ran.
  int Frame(int64_t ms);
  // Runs n frames of exactly one update each, moving the clock to each
  // update's due time.
  void Updates(int n = 1);

  // A key or button (game code) pressed, released, or both between two
  // updates.
  void Press(int code) { Input().KeyEvent(code, true); }
  void Release(int code) { Input().KeyEvent(code, false); }
  void Tap(int code) {
    Press(code);
    Release(code);
  }

  FakeClock& Clock() { return clock_; }
  FakeWindow& Window() { return window_; }
  InputState& Input() { return GameInput(); }
  LoopCore& Core() { return core_; }

  int soundPauses = 0;   // pause-all calls from suspending
  int soundResumes = 0;  // resume-all calls from resuming

 private:
  FakeClock clock_;
  FakeWindow window_;
  LoopCore core_;
};
