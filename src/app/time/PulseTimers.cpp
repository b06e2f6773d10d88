/*
 * Turns the progress of four repeating timers into sine values and a blink flag.
 */
#include "app/time/PulseTimers.h"

#include <cmath>

#include "geometry/Angles.h"

namespace {
// The sine of a whole turn's share p, through degrees in single precision.
float Pulse(const Timer& timer) {
  // Progress 0.25 becomes 90 degrees and a sine of 1; 0.75 becomes 270 degrees and -1.
  float radians = timer.Progress() * 360.0f * kDegToRad;
  return static_cast<float>(std::sin(static_cast<double>(radians)));
}
}  // namespace

void PulseTimers::Create() {
  pulseTimerSlow = std::make_unique<Timer>(NewTimer(22000, true));
  pulseTimerMedium = std::make_unique<Timer>(NewTimer(12000, true));
  pulseTimerFast = std::make_unique<Timer>(NewTimer(4500, true));
  blinkTimer = std::make_unique<Timer>(NewTimer(400, true));
}

void PulseTimers::Update() {
  // Create makes the four timers together, so blinkTimer alone tells whether the others exist.
  if (!blinkTimer) return;
  if (blinkTimer->Update()) blinkOn = !blinkOn;
  pulseTimerSlow->Update();
  pulseSlow = Pulse(*pulseTimerSlow);
  pulseTimerMedium->Update();
  pulseMedium = Pulse(*pulseTimerMedium);
  // Shifts -1..1 to 0..1: a sine of 0 gives 0.5.
  pulseMediumUnit = (pulseMedium + 1.0f) / 2.0f;
  pulseTimerFast->Update();
  pulseFast = Pulse(*pulseTimerFast);
  pulseFastUnit = (pulseFast + 1.0f) / 2.0f;
}
