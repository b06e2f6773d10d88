#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The game's countdown: a named duration in milliseconds that counts down by
// the frame time (or a given step), reports once when it runs out, and then
// either restarts by itself (repeat) or stays run out until restarted.
class Timer {
 public:
  int32_t duration = -1;  // full length in ms
  int32_t remaining = 0;  // time left; zero or less means run out
  bool done = false;      // ran out and was not restarted since
  bool repeat = true;     // restarts by itself when it runs out
  bool paused = false;    // neither counts down nor fires
  bool fired = false;     // ran out during the last Update
  // Last: a channel's step reads the counting fields without the name.
  std::string name;  // unique within a list of timers

  // Counts down by step ms, or by the timekeeper's frame time when step is
  // negative. True in the update in which the timer runs out. A repeating
  // timer restarts at duration plus the overshoot (even while paused).
  bool Update(int32_t step = -1);

  // Restarts at the full duration; returns done (true only for duration <= 0).
  bool Reset();

  // f (clamped to 0..1) is the share still to run: 1 restarts, 0 runs out.
  void SetProgress(float f);

  // The share that has run, 1 - remaining / duration (0 for duration 0).
  // Not clamped: a run-out timer may give more than 1.
  float Progress() const;

  // remaining = a whole number from min(minimum, duration - 1) up to
  // duration - 1, drawn from the shared random generator. done is kept.
  void RandomizeRemaining(int32_t minimum);

  // remaining as clock text ("1:02:05", "01:05", "0:09").
  std::string RemainingText() const;
};

// Owned timers with stable addresses, looked up by name.
using TimerList = std::vector<std::unique_ptr<Timer>>;

// A started timer named "noname" with the given repeat flag.
Timer NewTimer(int32_t duration, bool repeat);

// A started timer with that name (repeat keeps the constructor's true).
Timer CreateNamedTimer(int32_t duration, const std::string& name);

// The same, appended to the list; none (and no message) when the list
// already holds a timer of that name.
Timer* CreateNamedTimer(int32_t duration, TimerList& list, const std::string& name);

// The first timer of the list with that name, or none.
Timer* FindTimer(const TimerList& list, const std::string& name);

// Minutes and seconds of a duration, hours in front from one hour on, seconds
// truncated: "0:09", "01:05", "1:0:00", "1:02:05".
std::string ClockText(int32_t milliseconds);

// The clock text of a duration, used by RemainingText. The level code owns
// the game's formatter and plugs it in here; until then ClockText serves.
// nullptr restores ClockText.
using MillisecondsFormatter = std::string (*)(int32_t milliseconds);
void SetMillisecondsFormatter(MillisecondsFormatter formatter);
// A formatter other than ClockText is installed.
bool HasMillisecondsFormatter();
