/*
 * Measures elapsed milliseconds on the steady clock from a clock object's construction and takes
 * dates from the system's local time. GameClock looks up the installed clock on each call.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

#include "platform/PlatformState.h"

namespace {
int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SystemClock::SystemClock() : startNs_(SteadyNs()) {}

int64_t SystemClock::MonotonicMs() const { return (SteadyNs() - startNs_) / 1000000; }

DateTime SystemClock::LocalNow() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

IClock& GameClock() {
  PlatformState& state = PlatformState::Current();
  return state.clock.installed ? *state.clock.installed : state.clock.system;
}

void SetGameClock(IClock* clock) { PlatformState::Current().clock.installed = clock; }
