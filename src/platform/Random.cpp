#include "platform/Random.h"

namespace {
uint32_t seed = 1234;
}

namespace GameRandom {

void SetSeed(uint32_t s) { seed = s; }
uint32_t Seed() { return seed; }

float Next() {
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(seed >> 8) / 16777216.0f;
}

float Range(float a, float b) { return a + (b - a) * Next(); }

}  // namespace GameRandom
