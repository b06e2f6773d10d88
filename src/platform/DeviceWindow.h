#pragma once

// Flags of the device window, combined with |.
enum WindowFlags : int {
  kWindowFullscreen = 1,
  kWindowResizable = 2,
  kWindowDecorated = 4,
};

// The window the game draws into, as the frame loop sees it: the real GLFW
// window, or a stand-in in tests.
class IDeviceWindow {
 public:
  virtual ~IDeviceWindow() = default;
  // The drawable size in pixels, as the window reports it now.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The size of the desktop (the primary monitor's current mode).
  virtual int DesktopWidth() const = 0;
  virtual int DesktopHeight() const = 0;
  // Resizes the window and sets its flags (WindowFlags).
  virtual void SetWindow(int width, int height, int flags) = 0;
};
