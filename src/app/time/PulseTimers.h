#pragma once
#include <memory>

#include "app/time/Timer.h"

// Four timers that run for the whole game and turn their progress into slow
// sine pulses and a blink flag, so everything that pulses at one rate pulses
// in step. Absent (and the values 0, blinkOn false) until Create.
struct PulseTimers {
  std::unique_ptr<Timer> blinkTimer;        // 400 ms, flips blinkOn when it fires
  std::unique_ptr<Timer> pulseTimerSlow;    // 22000 ms
  std::unique_ptr<Timer> pulseTimerMedium;  // 12000 ms
  std::unique_ptr<Timer> pulseTimerFast;    // 4500 ms

  bool blinkOn = false;          // inverted every time blinkTimer fires
  float pulseSlow = 0.0f;        // sin(2 pi p) of pulseTimerSlow, -1..1
  float pulseMedium = 0.0f;      // sin(2 pi p) of pulseTimerMedium, -1..1
  float pulseMediumUnit = 0.0f;  // (pulseMedium + 1) / 2, 0..1
  float pulseFast = 0.0f;        // sin(2 pi p) of pulseTimerFast, -1..1
  float pulseFastUnit = 0.0f;    // (pulseFast + 1) / 2, 0..1

  // Makes the four repeating timers (22000, 12000, 4500 and 400 ms).
  void Create();

  // Once per update: advances the timers by the frame time and recomputes the
  // values (nothing before Create).
  void Update();
};
