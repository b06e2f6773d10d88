#pragma once
#include <cstdint>

// A calendar date and wall-clock time in the local time zone.
struct DateTime {
  int year = 0;    // e.g. 2024
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..60 (a leap second shows as 60)
};

// Where the game reads time from. The frame loop, the time keeper and the
// log stamps all go through one of these so tests can substitute a fake.
class IClock {
 public:
  virtual ~IClock() = default;
  // Whole milliseconds since an arbitrary fixed start; never goes back.
  virtual int64_t MonotonicMs() const = 0;
  // The local date and time now.
  virtual DateTime LocalNow() const = 0;
};

// The real clock: a steady timer and the system's local time.
class SystemClock : public IClock {
 public:
  SystemClock();
  int64_t MonotonicMs() const override;
  DateTime LocalNow() const override;

 private:
  int64_t startNs_;  // steady-clock reading at construction
};

// The clock the game reads: the system clock unless one was installed.
IClock& GameClock();
// Installs a clock (not owned; it must outlive its use); null restores the
// system clock.
void SetGameClock(IClock* clock);
