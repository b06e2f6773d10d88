/*
 * Shows a loaded or handed-in picture as a GUI element whose size follows the image and the scale.
 * Update catches a scale written straight to the field and corrects the size before the base class
 * runs; Draw then places the picture, the flash and the button highlight from that size.
 */
#include "gui/ZelGuiGraphic.h"

#include "gui/GuiDraw.h"
#include "gui/GuiPictures.h"
#include "gui/ZelGuiButton.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"

ZelGuiGraphic::ZelGuiGraphic() = default;

ZelGuiGraphic* ZelGuiGraphic::Init(const std::string& imagePath, float x, float y, float newScale,
                                   GuiList* list) {
  position = {x, y};
  scale = newScale;
  SetImage(imagePath);
  if (list != nullptr) list->push_back(this);
  return this;
}

void ZelGuiGraphic::RefreshSize() {
  if (image == nullptr) {
    size = {0, 0};
    return;
  }
  size = {static_cast<float>(image->Width()) * scale, static_cast<float>(image->Height()) * scale};
}

void ZelGuiGraphic::SetImage(const std::string& imagePath) {
  if (imagePath.empty()) return;
  const std::string p = GuiStripExtension(imagePath) + ".png";
  if (p == path) return;
  image = LoadGuiImage(p);
  RefreshSize();
  // Recorded even when the load gave no image, so asking for the same path again does not retry.
  path = p;
}

void ZelGuiGraphic::SetScale(float s) {
  scale = s;
  RefreshSize();
}

void ZelGuiGraphic::SetSprite(const Image* newImage) {
  if (newImage == image) return;
  image = newImage;
  RefreshSize();
}

void ZelGuiGraphic::Update(ZelCanvas& canvas) {
  if (scale != appliedScale) {
    RefreshSize();
    appliedScale = scale;
  }
  ZelGuiElement::Update(canvas);
  if (button) button->noOverlay = true;
}

void ZelGuiGraphic::Draw(DrawLayer& layer) {
  if (DeferToTop(false)) return;
  const float a = GetAlpha();
  // Written as !(a > 0) so that a NaN alpha is skipped as well.
  if (!(a > 0) || image == nullptr) return;
  Vector2 pos = GetTopLeft();
  ApplyColor(layer);
  layer.SetAlpha(transition == 1 ? colour.alpha : colour.alpha * a);
  // Moves from the top left corner to the centre. The handle's distance from the image centre is
  // then added: a 100 by 50 image with handle (0, 0) at scale 2 gives hx = -100 and hy = -50, so
  // it still fills the same box.
  pos.AddVector(size.HalfCopy());
  // Drawn about its centre whatever handle the loader gave it.
  const float hx = (image->HandleX() - static_cast<float>(image->Width()) * 0.5f) * scale;
  const float hy = (image->HandleY() - static_cast<float>(image->Height()) * 0.5f) * scale;
  layer.DrawImageTransformed(image, pos.x + hx, pos.y + hy, 0, scale, scale);
  // The flash is used up by the drawing that shows it; while the element is not visible it stays
  // pending.
  if (flashColour.alpha > 0 && IsVisible()) {
    SetLayerColour(layer, flashColour, flashColour.alpha);
    DrawTexturedQuad(layer, pos.x - size.x * 0.5f, pos.y - size.y * 0.5f, pos.x + size.x * 0.5f,
                     pos.y + size.y * 0.5f);
    flashColour.alpha = 0;
  }
  DrawButtonHighlight(layer);
}
