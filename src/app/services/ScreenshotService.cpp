/*
 * Begins and finishes a capture at the device's current size, skipping both steps when the canvas
 * has no drawing canvas.
 */
#include "app/services/ScreenshotService.h"

#include "platform/Device.h"

void ScreenshotService::BeginCapture(IModeCanvas& canvas) {
  if (Canvas* target = canvas.DrawingCanvas()) capture_.Begin(*target, Device::Width(), Device::Height());
}

void ScreenshotService::SaveCapture(IModeCanvas& canvas) {
  if (Canvas* target = canvas.DrawingCanvas()) capture_.Finish(*target, Device::Width(), Device::Height());
}
