/*
 * Counts timers down and formats the time left. Update subtracts the time and fires once per
 * run-out, with done as the latch against firing again; Reset and SetProgress set remaining and
 * done together. The free functions build started timers and look them up in lists, and
 * RemainingText goes through a formatter kept in the AppState.
 */
#include "app/time/Timer.h"

#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "app/time/TimeKeeper.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"

namespace {

// Clamps a 64-bit result, since a duration minus a negative remainder can exceed 32 bits.
int32_t Saturate(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

std::string ClockText(int32_t milliseconds) {
  int32_t seconds = ToIntChecked(static_cast<float>(milliseconds) / 1000.0f);
  float minutes = std::floor(static_cast<float>(seconds) / 60.0f);
  float hours = std::floor(minutes / 60.0f);
  int32_t s = seconds - 60 * (seconds / 60);
  // For 3725000 ms there are 3725 seconds and 62 minutes, so m is 2, s is 5 and hours is 1:
  // "1:02:05".
  int32_t m = ToIntChecked(minutes - 60.0f * std::trunc(minutes / 60.0f));
  std::string text = (s < 10 ? "0" : "") + std::to_string(s);
  if (m >= 10) {
    text = std::to_string(m) + ":" + text;
  } else if (m >= 1) {
    text = "0" + std::to_string(m) + ":" + text;
  } else {
    text = "0:" + text;
  }
  if (hours > 0.0f) text = std::to_string(ToIntChecked(hours)) + ":" + text;
  return text;
}

namespace {

struct InstalledFormatter {
  static constexpr SharedSlot kSlot = SharedSlot::kTimerText;
  MillisecondsFormatter format = &ClockText;
};

MillisecondsFormatter& formatter() { return appState->Owned<InstalledFormatter>().format; }

Timer Started(int32_t duration, const std::string& name) {
  Timer timer;
  timer.name = name;
  timer.duration = duration;
  timer.Reset();
  return timer;
}

}  // namespace

bool Timer::Update(int32_t step) {
  if (remaining > 0 && !paused) {
    if (step >= 0) {
      remaining -= step;  // remaining > 0, so this cannot overflow
    } else {
      remaining = ToIntChecked(static_cast<float>(remaining) - FrameMs());
    }
    // A timer that counts is no longer done, so a repeating one can fire again after its restart.
    done = false;
  }
  fired = false;
  if (remaining <= 0) {
    // remaining is zero or negative here: a 400 ms timer that ran 10 ms over restarts at 410.
    if (repeat) remaining = Saturate(static_cast<int64_t>(duration) - remaining);
    // Reset on a duration of zero or less and SetProgress(0) set done already, so neither makes
    // the next Update fire.
    if (!paused && !done) {
      fired = true;
      done = true;
      return true;
    }
  }
  return false;
}

bool Timer::Reset() {
  remaining = duration;
  done = remaining <= 0;
  return done;
}

void Timer::SetProgress(float f) {
  if (!(f > 0.0f)) f = 0.0f;  // NaN counts as 0 too
  if (f > 1.0f) f = 1.0f;
  remaining = ToIntChecked(static_cast<float>(duration) * f);
  done = remaining <= 0;
}

float Timer::Progress() const {
  if (duration == 0) return 0.0f;
  return 1.0f - static_cast<float>(remaining) / static_cast<float>(duration);
}

void Timer::RandomizeRemaining(int32_t minimum) {
  // A minimum of 500 on a 100 ms timer becomes 99; with 20 and a draw of 0.5 the result is 20 +
  // 0.5 * 80 = 60.
  int64_t m = std::min<int64_t>(minimum, static_cast<int64_t>(duration) - 1);
  double r = GameRandom::Next();
  // Double precision keeps the top value below duration.
  remaining =
      Saturate(static_cast<int64_t>(std::floor(static_cast<double>(m) + r * static_cast<double>(duration - m))));
}

std::string Timer::RemainingText() const { return formatter()(remaining); }

Timer NewTimer(int32_t duration, bool repeat) {
  Timer timer = Started(duration, "noname");
  timer.repeat = repeat;
  return timer;
}

Timer CreateNamedTimer(int32_t duration, const std::string& name) { return Started(duration, name); }

Timer* CreateNamedTimer(int32_t duration, TimerList& list, const std::string& name) {
  // Refusing a taken name keeps names unique, since FindTimer returns only the first match.
  if (FindTimer(list, name)) return nullptr;
  list.push_back(std::make_unique<Timer>(Started(duration, name)));
  return list.back().get();
}

Timer* FindTimer(const TimerList& list, const std::string& name) {
  for (const auto& timer : list) {
    if (timer->name == name) return timer.get();
  }
  return nullptr;
}

void SetMillisecondsFormatter(MillisecondsFormatter f) { formatter() = f ? f : &ClockText; }

bool HasMillisecondsFormatter() { return formatter() != &ClockText; }
