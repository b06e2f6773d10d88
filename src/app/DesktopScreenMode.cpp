/*
 * Bounds a requested window size and applies it to the device window. SetResolution clamps the
 * size, builds a mode from it and passes that to ApplyDisplayMode, which works out the window
 * flags.
 */
#include "app/DesktopScreenMode.h"

#include <algorithm>

#include "platform/Device.h"
#include "platform/DeviceWindow.h"
#include "platform/data/Numbers.h"

namespace {

// At least the minimum; NaN counts as below it.
float AtLeast(float value, float minimum) { return value >= minimum ? value : minimum; }

}  // namespace

DesktopScreenMode SetResolution(Vector2& size, bool fullscreen, int antialias, int refreshRate) {
  size.x = AtLeast(size.x, kMinWindowWidth);
  size.y = AtLeast(size.y, kMinWindowHeight);
  // The desktop limit comes after the minimum and so wins: a window on an 800 x 600 desktop
  // becomes 750 x 500.
  const float limitX = static_cast<float>(Device::DesktopWidth() - (fullscreen ? 0 : kWindowMarginX));
  const float limitY = static_cast<float>(Device::DesktopHeight() - (fullscreen ? 0 : kWindowMarginY));
  size.x = std::min(size.x, limitX);
  size.y = std::min(size.y, limitY);

  DesktopScreenMode mode;
  mode.width = ToIntChecked(size.x);
  mode.height = ToIntChecked(size.y);
  mode.fullscreen = fullscreen;
  mode.antialias = antialias;
  mode.refreshRate = refreshRate;
  ApplyDisplayMode(&mode);
  return mode;
}

void ApplyDisplayMode(const DesktopScreenMode* mode) {
  DesktopScreenMode wanted = mode ? *mode : DesktopScreenMode{-1, -1};
  if (wanted.width < 0 || wanted.height < 0) {
    wanted.width = Device::DesktopWidth();
    wanted.height = Device::DesktopHeight();
    wanted.fullscreen = true;
  }
  int flags = wanted.windowFlags;
  // Explicit windowFlags win over fullscreen, even when it was set just above for a negative size.
  if (flags == 0) flags = kWindowResizable | kWindowDecorated | (wanted.fullscreen ? kWindowFullscreen : 0);
  Device::SetWindow(wanted.width, wanted.height, flags);
}
