/*
 * Advances four repeating timers and derives from their progress a flag that flips and three
 * sines, two of them also shifted into 0..1. The results are plain globals that readers pick up
 * after UpdatePulseTimers has run.
 */
#include "app/PulseTimers.h"

#include <cmath>

std::unique_ptr<Timer> blinkTimer;
std::unique_ptr<Timer> pulseTimerSlow;
std::unique_ptr<Timer> pulseTimerMedium;
std::unique_ptr<Timer> pulseTimerFast;

bool blinkOn = false;
float pulseSlow = 0.0f;
float pulseMedium = 0.0f;
float pulseMediumUnit = 0.0f;
float pulseFast = 0.0f;
float pulseFastUnit = 0.0f;

namespace {
// The sine of a whole turn's share p, through degrees in single precision.
float Pulse(const Timer& timer) {
  // The last factor turns degrees into radians: a progress of 0.25 gives 90 degrees, about 1.5708
  // radians, and so a sine of 1.
  float radians = timer.Progress() * 360.0f * 0.017453292f;
  return static_cast<float>(std::sin(static_cast<double>(radians)));
}
}  // namespace

void CreatePulseTimers() {
  pulseTimerSlow = std::make_unique<Timer>(NewTimer(22000, true));
  pulseTimerMedium = std::make_unique<Timer>(NewTimer(12000, true));
  pulseTimerFast = std::make_unique<Timer>(NewTimer(4500, true));
  blinkTimer = std::make_unique<Timer>(NewTimer(400, true));
}

void UpdatePulseTimers() {
  // CreatePulseTimers makes blinkTimer last, so once it exists the other three can be used
  // unchecked.
  if (!blinkTimer) return;
  if (blinkTimer->Update()) blinkOn = !blinkOn;
  pulseTimerSlow->Update();
  pulseSlow = Pulse(*pulseTimerSlow);
  pulseTimerMedium->Update();
  pulseMedium = Pulse(*pulseTimerMedium);
  pulseMediumUnit = (pulseMedium + 1.0f) / 2.0f;
  pulseTimerFast->Update();
  pulseFast = Pulse(*pulseTimerFast);
  pulseFastUnit = (pulseFast + 1.0f) / 2.0f;
}
