/*
 * Draws from the one seed kept in the current PlatformState, so installing another state switches
 * the sequence.
 */
#include "platform/Random.h"

#include "platform/PlatformState.h"

namespace GameRandom {

void SetSeed(uint32_t s) { PlatformState::Current().randomSeed = s; }
uint32_t Seed() { return PlatformState::Current().randomSeed; }

float Next() { return NextOf(PlatformState::Current().randomSeed); }

float Range(float a, float b) { return a + (b - a) * Next(); }

}  // namespace GameRandom
