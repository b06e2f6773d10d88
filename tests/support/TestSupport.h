#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Random.h"

// The repository's root, for tests that read fixtures or data/.
inline std::string SourceDir() { return DENDRELL_SOURCE_DIR; }

// Gives the shared random generator a known seed, so a test's draws repeat.
// Every test that draws random numbers seeds first.
inline void SeedGameRandom(uint32_t seed = 1234) { GameRandom::SetSeed(seed); }

// What f printed on standard output.
std::string CapturedStdout(const std::function<void()>& f);

// The text of the base creature fixture, tests/fixtures/creatures/base.json.
const std::string& BaseCreatureText();
