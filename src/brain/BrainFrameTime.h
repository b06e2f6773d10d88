#pragma once

// The frame time in milliseconds that the brain's per-frame update counts
// growth timers down by. Stand-in for the time keeper's frame time: the
// application sets it each update once the time keeper exists.
float BrainFrameTimeMs();
void SetBrainFrameTimeMs(float ms);
