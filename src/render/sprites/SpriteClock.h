#pragma once
#include <cstdint>

#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"

// The time keeper's readings that sprites and behaviours run on. Without a
// time keeper the clock stands at 0 and frames take no time.
namespace SpriteClock {

// Clock of the last tick, ms.
inline int64_t Now() { return Shared().timeKeeper ? Shared().timeKeeper->clock : 0; }
// Milliseconds since the previous tick.
inline float FrameMs() { return Shared().timeKeeper ? Shared().timeKeeper->frameMs : 0.0f; }
// 30 divided by the update rate.
inline float FrameScale() { return Shared().timeKeeper ? Shared().timeKeeper->frameScale : 1.0f; }

}  // namespace SpriteClock
