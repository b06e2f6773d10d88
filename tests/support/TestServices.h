#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "app/Cursor.h"
#include "app/Options.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/PlatformState.h"

// What the game shares, built fresh for one test as the game builds it for
// its run: the platform's state (roots, clock, input, seed, backends), the
// application's shared values and slots, and on request the cursor, the
// timekeeper and the settings. Made first in a fixture and gone last, newest first, so
// nothing a test installs reaches the next one.
class TestServices {
 public:
  TestServices() = default;
  ~TestServices() {
    // A name this set must not outlive the test that owned the object.
    for (const auto& clear : clears_) clear();
  }
  TestServices(const TestServices&) = delete;
  TestServices& operator=(const TestServices&) = delete;

  // The game's cursor (Shared().cursor) until this goes, made as the start-up
  // makes it: with a fresh key-name table, and only when there is none.
  Cursor& MakeCursor() {
    Cursor::Create(cursor_);
    return *Shared().cursor;
  }

  // The game's settings (Shared().options) until this goes: an empty store,
  // made as the start-up makes it.
  Options& MakeOptions() {
    options_ = CreateOptions();
    return *options_;
  }

  // The game's timekeeper over `clock` (which must outlive this), made and
  // ticked once as the start-up does.
  TimeKeeper& MakeTimeKeeper(const MilliClock& clock) {
    keeper_ = CreateTimeKeeper(clock, shared_.framerate);
    return *keeper_;
  }

  // Makes an object the test owns the game's application, play mode,
  // settings or logger (or none) until the test sets another or this goes.
  void SetApp(Dendrell* app) { Set(&SharedObjects::app, app); }
  void SetGameWindow(PlayMode* window) { Set(&SharedObjects::gameWindow, window); }
  void SetOptions(Options* settings) { Set(&SharedObjects::options, settings); }
  void SetLogger(PrintLogger* logger) { Set(&SharedObjects::logger, logger); }

  // The game's shared objects, to hand to what a test makes as the game's
  // start-up hands them (also for fixtures that set up nothing shared).
  static const SharedObjects& Objects() { return Shared(); }

  PlatformState& Platform() { return platform_; }
  AppState& State() { return shared_; }

 private:
  template <class T>
  void Set(T* SharedObjects::*slot, T* object) {
    Shared().*slot = object;
    clears_.push_back([slot] { Shared().*slot = nullptr; });
  }

  PlatformState platform_;
  AppState shared_;
  std::unique_ptr<Cursor> cursor_;
  std::unique_ptr<TimeKeeper> keeper_;
  std::unique_ptr<Options> options_;
  std::vector<std::function<void()>> clears_;
};
