/*
 * Reads the shared time keeper afresh on each call, so callers get neutral values until one is
 * there.
 */
#include "gui/GuiFrame.h"

#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/gfx/Gfx.h"

float GuiFrameFactor() { return Shared().timeKeeper ? Shared().timeKeeper->frameScale : 1.0f; }

int64_t GuiClockMs() { return Shared().timeKeeper ? Shared().timeKeeper->Now() : 0; }

Vector2 GuiDeviceSize() { return {static_cast<float>(Gfx::DeviceWidth()), static_cast<float>(Gfx::DeviceHeight())}; }
