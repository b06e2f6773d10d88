#pragma once
#include <memory>

#include "app/Timer.h"

// Four timers that run for the whole game and turn their progress into slow
// sine pulses and a blink flag, so everything that pulses at one rate pulses
// in step. Absent (and the values 0, blinkOn false) until CreatePulseTimers.
extern std::unique_ptr<Timer> blinkTimer;        // 400 ms, flips blinkOn when it fires
extern std::unique_ptr<Timer> pulseTimerSlow;    // 22000 ms
extern std::unique_ptr<Timer> pulseTimerMedium;  // 12000 ms
extern std::unique_ptr<Timer> pulseTimerFast;    // 4500 ms

extern bool blinkOn;           // inverted every time blinkTimer fires
extern float pulseSlow;        // sin(2 pi p) of pulseTimerSlow, -1..1
extern float pulseMedium;      // sin(2 pi p) of pulseTimerMedium, -1..1
extern float pulseMediumUnit;  // (pulseMedium + 1) / 2, 0..1
extern float pulseFast;        // sin(2 pi p) of pulseTimerFast, -1..1
extern float pulseFastUnit;    // (pulseFast + 1) / 2, 0..1

// Makes the four repeating timers (22000, 12000, 4500 and 400 ms).
void CreatePulseTimers();

// Once per update: advances the timers by the frame time and recomputes the
// values (nothing before CreatePulseTimers).
void UpdatePulseTimers();
