#pragma once
#include "app/files/Screenshot.h"
#include "app/services/ShellServices.h"

// The application's screenshots through the render path: the mode's
// drawing canvas goes to an off-screen image of the device's size for one
// frame, which is then drawn on the window and saved as "screenshot.bmp" in
// the user-data folder. A canvas that does not draw gives no screenshot.
class ScreenshotService : public IScreenshots {
 public:
  void BeginCapture(IModeCanvas& canvas) override;
  void SaveCapture(IModeCanvas& canvas) override;

 private:
  ScreenshotCapture capture_;
};
