#pragma once
// For GUI tests that run the whole application without a window: gives the
// globals the application's start-up sets their first values again.
#include "app/Globals.h"
#include "app/PulseTimers.h"

namespace guitest {

inline void ResetShellGlobals() {
  userDataRoot.clear();
  framerate = 60;
  assetCaching = true;
  fontFolder.clear();
  tooltipLayerName.clear();
  buttonSoundGroup.clear();
  for (auto* timer : {&blinkTimer, &pulseTimerSlow, &pulseTimerMedium, &pulseTimerFast}) timer->reset();
  blinkOn = false;
  pulseSlow = pulseMedium = pulseMediumUnit = pulseFast = pulseFastUnit = 0;
}

}  // namespace guitest
