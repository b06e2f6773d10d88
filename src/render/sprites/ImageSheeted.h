#pragma once
#include "platform/gfx/Image.h"

// An image that shows one rectangle of a sprite-sheet image, with its handle
// at its top-left corner. The texture window starts at the sheet's own
// origin plus half the given x and y (truncated), and the sheet rectangle is
// measured from there, so the piece shows the sheet's pixels from (x, y)
// for even coordinates. Draws like any image.
class ImageSheeted : public Image {
 public:
  ImageSheeted();
  // Shares the sheet's texture; the window and rectangle as above.
  void Init(const Image& sheet, float x, float y, float width, float height);
  // Sets the rectangle within the window; what is drawn follows it.
  void SetRect(float x, float y, float width, float height);

  float sheetX = 0, sheetY = 0, sheetWidth = 0, sheetHeight = 0;

 private:
  void Rebuild();
  int windowX_ = 0, windowY_ = 0;  // texture origin of the window
};
