/*
 * Ticks the keeper, then the pulses, whose timers read FrameMs() from Shared().timeKeeper.
 */
#include "app/time/FrameClocks.h"

#include "app/time/PulseTimers.h"
#include "app/time/TimeKeeper.h"

void TickFrameClocks(TimeKeeper& keeper, PulseTimers& pulses) {
  keeper.Tick();
  pulses.Update();
}
