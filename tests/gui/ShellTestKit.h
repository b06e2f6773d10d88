#pragma once
// For GUI tests that run the whole application without a window: puts the
// stand-in services back and gives the globals the application's start-up
// sets their first values again.
#include "app/Globals.h"
#include "app/Options.h"
#include "app/PrintLogger.h"
#include "app/PulseTimers.h"
#include "app/ShellServices.h"

namespace guitest {

inline void ResetShellGlobals() {
  UseStandInServices();
  options.reset();
  currentLogger.reset();
  userDataRoot.clear();
  framerate = 60;
  assetCaching = true;
  fontFolder.clear();
  tooltipLayerName.clear();
  buttonSoundGroup.clear();
  for (auto* timer : {&blinkTimer, &pulseTimerSlow, &pulseTimerMedium, &pulseTimerFast}) timer->reset();
  pulseSlow = pulseMedium = pulseMediumUnit = pulseFast = pulseFastUnit = 0;
}

}  // namespace guitest
