#pragma once

// The running frame loop's window and rate, for the game. Without a loop
// (before it starts, in tests without a driver) the sizes read 0, the rate
// reads 60 and the setters do nothing.
namespace Device {

// The window's drawable size as the loop last read it (deviceWidth/Height).
int Width();
int Height();
// The desktop's size.
int DesktopWidth();
int DesktopHeight();
// Sets the window's size and flags (WindowFlags: 1 full screen, 2
// resizable, 4 decorated); Width/Height then follow the window, and no
// OnResize is called for this change.
void SetWindow(int width, int height, int flags);
// The fixed update rate, in updates per second.
void SetUpdateRate(int perSecond);
int UpdateRate();

}  // namespace Device
