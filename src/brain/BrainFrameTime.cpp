/*
 * Keeps one process-wide frame time, about 16.67 ms until it is set.
 */
#include "brain/BrainFrameTime.h"

namespace {
float frameTimeMs = 1000.0f / 60.0f;
}

float BrainFrameTimeMs() { return frameTimeMs; }
void SetBrainFrameTimeMs(float ms) { frameTimeMs = ms; }
