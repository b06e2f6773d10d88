#pragma once
#include <cstdint>

#include "geometry/Vector2.h"

// What every GUI element reads of the frame it runs in: the easing factor and
// the clock of the time keeper, and the window's drawing size.

// 30 divided by the update rate (0.5 at 60 updates per second); 1 while
// there is no time keeper.
float GuiFrameFactor();

// The time keeper's clock now, in milliseconds; 0 while there is none.
int64_t GuiClockMs();

// The device size in pixels (width, height).
Vector2 GuiDeviceSize();
