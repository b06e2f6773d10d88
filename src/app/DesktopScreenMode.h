#pragma once
#include <array>

#include "geometry/Vector2.h"

// The description of a window mode. Only width, height, fullscreen and
// windowFlags reach the device window; the other fields are carried with
// the mode. Copying a mode copies its position.
struct DesktopScreenMode {
  int width = 0;                        // window width in pixels
  int height = 0;                       // window height in pixels
  bool fullscreen = false;              // a full-screen window
  int antialias = 0;                    // the "antialias" setting, carried only
  int refreshRate = 60;                 // the update rate when the mode was made
  bool vsync = false;                   // carried only
  std::array<float, 2> position{0, 0};  // window position, carried only
  int windowFlags = 0;                  // explicit WindowFlags; 0 derives them from fullscreen

  // Back to the defaults.
  void Reset() { *this = DesktopScreenMode(); }
};

// Smallest window SetResolution opens.
constexpr float kMinWindowWidth = 800;
constexpr float kMinWindowHeight = 600;
// How much smaller than the desktop a window (not full screen) stays at most.
constexpr int kWindowMarginX = 50;
constexpr int kWindowMarginY = 100;

// Sizes the device window: size is raised to 800 x 600 (a size that is no
// number counts as the minimum), then lowered to the desktop's size (less
// 50 x 100 when not full screen); size is changed in place so the caller
// sees the bounded size. The window gets the truncated size with the flags
// 6 (resizable, decorated), plus 1 when full screen; Device::Width and
// Height follow it. Returns the mode set, at the caller's update rate.
// Resizing the modes' canvases to the bounded size is the caller's part.
DesktopScreenMode SetResolution(Vector2& size, bool fullscreen, int antialias, int refreshRate);

// Sets the device window from a mode: a missing mode, or a negative width
// or height, gives a full-screen window of the desktop's size; the flags
// are windowFlags when not 0, else derived from fullscreen.
void ApplyDisplayMode(const DesktopScreenMode* mode);
