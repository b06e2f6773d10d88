/*
 * Shows a part of a sheet by replacing the object's own Image base with one that covers that part.
 * Init sets the window, and SetRect relies on it.
 */
#include "render/sprites/ImageSheeted.h"

#include <cmath>

ImageSheeted::ImageSheeted() : Image(nullptr, 0, 0, 0, 0, 0, 0) {}

void ImageSheeted::Init(const Image& sheet, float x, float y, float width, float height) {
  // For x = 10 the window starts 5 into the sheet and the rectangle 5 further, at 10; for x = 7
  // both halves are 3, giving 6.
  const float hx = std::trunc(x / 2), hy = std::trunc(y / 2);
  windowX_ = sheet.TextureX() + static_cast<int>(hx);
  windowY_ = sheet.TextureY() + static_cast<int>(hy);
  // Rebuild takes the texture from this base, so it is set first.
  static_cast<Image&>(*this) =
      Image(sheet.GetTexture(), windowX_, windowY_, static_cast<int>(width), static_cast<int>(height), 0, 0);
  sheetX = hx;
  sheetY = hy;
  sheetWidth = width;
  sheetHeight = height;
  Rebuild();
}

void ImageSheeted::SetRect(float x, float y, float width, float height) {
  sheetX = x;
  sheetY = y;
  sheetWidth = width;
  sheetHeight = height;
  Rebuild();
}

void ImageSheeted::Rebuild() {
  // The drawn rectangle is the sheet rectangle (whole pixels) measured from the window.
  std::shared_ptr<Texture> texture = GetTexture();
  static_cast<Image&>(*this) = Image(texture, windowX_ + static_cast<int>(sheetX), windowY_ + static_cast<int>(sheetY),
                                     static_cast<int>(sheetWidth), static_cast<int>(sheetHeight), 0, 0);
}
