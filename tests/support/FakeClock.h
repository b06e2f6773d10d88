#pragma once
#include "platform/Clock.h"

// A clock that moves only when told: for tests and the headless driver.
class FakeClock : public IClock {
 public:
  int64_t MonotonicMs() const override { return nowMs_; }
  DateTime LocalNow() const override { return local_; }

  // Moves the monotonic time forward by ms (negative steps are ignored:
  // the monotonic time never goes back).
  void Advance(int64_t ms) {
    if (ms > 0) nowMs_ += ms;
  }
  // Sets the monotonic time; an earlier time than now is ignored.
  void SetMs(int64_t ms) {
    if (ms > nowMs_) nowMs_ = ms;
  }
  // Sets the local date and time reported from now on.
  void SetLocal(const DateTime& local) { local_ = local; }

 private:
  int64_t nowMs_ = 0;
  DateTime local_{2024, 1, 1, 12, 0, 0};
};
