#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/time/MilliClock.h"
#include "app/SharedObjects.h"

// The game's one clock. Once per update Tick measures the frame time by
// which every timer, fade and animation advances. It also averages the rate
// of rendered frames, writes interval marks, and, while profiling, times
// named sections and prints a report line after each update and render.
class TimeKeeper {
 public:
  // Reads the given clock, which must outlive the timekeeper.
  explicit TimeKeeper(const MilliClock& clock);
  // Stops being Shared().timeKeeper.
  ~TimeKeeper();
  TimeKeeper(const TimeKeeper&) = delete;
  TimeKeeper& operator=(const TimeKeeper&) = delete;

  int targetRate = 30;          // update rate the game asks for
  int64_t lastTick = 0;         // clock of the last tick with a positive frame time
  int64_t lastInterval = 0;     // clock of the last interval mark
  int64_t clock = 0;            // clock read by the last tick
  float frameMs = 0.0f;         // time since the previous tick (the frame time)
  float frameScale = 1.0f;      // 30 / targetRate: 1 at 30 updates per second
  bool frameRendered = false;   // a frame was rendered since the last tick
  std::vector<int> fpsSamples;  // rendered frame rates, newest first, at most 30
  float averageFps = 0.0f;      // mean of fpsSamples; 0 before the first rendered frame
  bool profiling = false;       // sections are timed

  // Measures the frame time. Called first in every update (and on resume).
  void Tick();

  // Open and close a timed section (nothing while not profiling). Closing
  // "_upda" or "_rend" after at least 1 ms prints the report line.
  void BeginSection(const std::string& name);
  void EndSection(const std::string& name);

  // Prints " ------------- INTERVAL : " + ms since the last mark + "ms".
  void LogInterval();

  // The measured update rate, 1000 / frameMs truncated; a tick that measured
  // no time keeps the rate of the tick before it.
  int UpdateRate() const { return updateRate_; }

  // Platform time in ms, as the clock reads it now.
  int64_t Now() const { return clock_.NowMs(); }

 private:
  void PrintReport(const std::string& closing);

  const MilliClock& clock_;
  int updateRate_ = 0;
  // Per section name: start times of open runs and durations of closed ones.
  std::map<std::string, std::vector<int64_t>> sections_;
};

// Makes a timekeeper (the target rate the caller's framerate, 60 as the
// game starts; the last tick 33 ms ago), ticks it once, so the first frame
// time is about 33 ms, and makes it Shared().timeKeeper. The caller owns it.
[[nodiscard]] std::unique_ptr<TimeKeeper> CreateTimeKeeper(const MilliClock& clock, int targetRate = 60);

// The frame time of Shared().timeKeeper, 0 while there is none.
float FrameMs();

// The frame scale of Shared().timeKeeper, or whenNone while there is none.
float FrameScaleOr(float whenNone);

// A named section of Shared().timeKeeper's profile; nothing while there is none.
void BeginTimedSection(const char* name);
void EndTimedSection(const char* name);
