#pragma once
#include <cstdint>

// A monotonic clock in whole milliseconds (seconds since its start x 1000,
// truncated). The application hands the timekeeper one over the frame
// loop's timer; tests hand it a fake they move by hand.
class MilliClock {
 public:
  virtual ~MilliClock() = default;

  // Milliseconds since the clock's start; never decreases.
  virtual int64_t NowMs() const = 0;
};
