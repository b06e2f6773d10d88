#pragma once
class TimeKeeper;
struct PulseTimers;

// The clocks every update moves first, before anything reads them: the frame
// time is measured, then the shared pulses advance by it. The application's
// update runs this, and so do the headless plays that stand in for it
// (levelcheck, the GUI and level test fixtures), so what sways with the
// pulses (a room's wave) sways there as it does live.
void TickFrameClocks(TimeKeeper& keeper, PulseTimers& pulses);
