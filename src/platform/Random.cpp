#include "platform/Random.h"

#include "platform/PlatformState.h"

namespace GameRandom {

void SetSeed(uint32_t s) { PlatformState::Current().randomSeed = s; }
uint32_t Seed() { return PlatformState::Current().randomSeed; }

float Next() {
  uint32_t& seed = PlatformState::Current().randomSeed;
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(seed >> 8) / 16777216.0f;
}

float Range(float a, float b) { return a + (b - a) * Next(); }

}  // namespace GameRandom
