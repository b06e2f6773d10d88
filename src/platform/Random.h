#pragma once
#include <cstdint>

// The game's one shared random generator: a 32-bit linear congruential
// sequence (seed * 1664525 + 1013904223). Everything that draws random
// numbers draws from it, so the order of draws is behaviour.
namespace GameRandom {

// The seed is 1234 until start-up replaces it; tests set their own.
void SetSeed(uint32_t seed);
uint32_t Seed();

// Advances the seed and returns the new seed's upper 24 bits / 2^24, in [0, 1).
float Next();

// The same step on a seed held by the caller: Next is NextOf(the current
// seed). Inline for loops that draw often.
inline float NextOf(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(seed >> 8) / 16777216.0f;
}

// a + (b - a) * Next().
float Range(float a, float b);

}  // namespace GameRandom
