/*
 * Forwards each call to the loop that LoopCore::Current() returns at that moment and keeps no
 * state of its own, so a null loop is tested on every call.
 */
#include "platform/Device.h"

#include "platform/LoopCore.h"

namespace Device {

int Width() { return LoopCore::Current() ? LoopCore::Current()->DeviceWidth() : 0; }
int Height() { return LoopCore::Current() ? LoopCore::Current()->DeviceHeight() : 0; }

// The desktop size is asked of the loop's window on each call, not of the loop itself.
int DesktopWidth() { return LoopCore::Current() ? LoopCore::Current()->Window().DesktopWidth() : 0; }
int DesktopHeight() { return LoopCore::Current() ? LoopCore::Current()->Window().DesktopHeight() : 0; }

void SetWindow(int width, int height, int flags) {
  if (LoopCore::Current()) LoopCore::Current()->SetDeviceWindow(width, height, flags);
}

void SetUpdateRate(int perSecond) {
  if (LoopCore::Current()) LoopCore::Current()->SetUpdateRate(perSecond);
}

int UpdateRate() { return LoopCore::Current() ? LoopCore::Current()->UpdateRate() : LoopCore::kDefaultRate; }

}  // namespace Device
