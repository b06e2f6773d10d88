// Every fuzz target runs with a stopped clock and a flat memory reading for
// the game's long-work checks: the charges decide what an input does, the
// same on every run, while the wall-time and memory backstops would make an
// instrumented build's outcome hang on the machine's speed (and a target
// that runs each input twice would see the two differ). libFuzzer's own
// time and memory limits stand in for them here.
#include <cstdint>

#include "platform/LongWork.h"

namespace {
const bool kStoppedClock = [] {
  LongWork::SetSourcesForTests([]() -> int64_t { return 0; }, []() -> int64_t { return 0; });
  return true;
}();
}  // namespace
