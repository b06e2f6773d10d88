/*
 * Keeps a sprite, its scale and the element's layout size in step, and draws the sprite about the
 * centre of the layout box. A new image, sprite or scale leads to RefreshSize, and Update catches
 * a scale written straight to the field. Draw hands position, scale, stretch and rotation to the
 * sprite anew, so such values set on the sprite itself do not last.
 */
#include "gui/widgets/ZelGuiGraphic.h"

#include "gui/GuiDraw.h"
#include "gui/widgets/ZelGuiButton.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/sprites/GraphicSprite.h"

// "ui/icon.jpg" gives "ui/icon"; in "ui.v2/icon" the last dot belongs to a folder, so the path
// comes back whole.
std::string StripGuiExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return path;
  return path.substr(0, dot);
}

ZelGuiGraphic::ZelGuiGraphic() = default;
ZelGuiGraphic::~ZelGuiGraphic() = default;

ZelGuiGraphic* ZelGuiGraphic::Init(const std::string& imagePath, float x, float y, float newScale, GuiList* list) {
  position = {x, y};
  scale = newScale;
  SetImage(imagePath);
  if (list != nullptr) list->push_back(this);
  return this;
}

void ZelGuiGraphic::RefreshSize() {
  const Image* image = sprite ? sprite->image.get() : nullptr;
  if (image == nullptr) {
    size = {0, 0};
    return;
  }
  // A 100 x 50 image at scale 2 and stretchX 1.5 gives 300 x 100.
  size = {static_cast<float>(image->Width()) * scale * stretchX, static_cast<float>(image->Height()) * scale};
}

void ZelGuiGraphic::SetImage(const std::string& imagePath) {
  if (imagePath.empty()) return;
  const std::string p = StripGuiExtension(imagePath) + ".png";
  if (p == path) return;
  sprite = GraphicSprite::New(p, false);
  RefreshSize();
  path = p;
}

void ZelGuiGraphic::SetScale(float s) {
  scale = s;
  RefreshSize();
}

void ZelGuiGraphic::SetSprite(std::unique_ptr<GraphicSprite> newSprite) {
  if (!newSprite || newSprite == sprite) return;
  sprite = std::move(newSprite);
  RefreshSize();
}

void ZelGuiGraphic::Update(ZelCanvas& canvas) {
  // Done before the base update, so that it runs with the new size. A change of stretchX alone is
  // not noticed here and needs a RefreshSize call.
  if (scale != appliedScale) {
    RefreshSize();
    appliedScale = scale;
  }
  ZelGuiElement::Update(canvas);
  if (Button()) Button()->noOverlay = true;
}

void ZelGuiGraphic::Draw(DrawLayer& layer) {
  if (DeferToTop(false)) return;
  const float a = GetAlpha();
  if (!(a > 0) || !sprite) return;
  Vector2 pos = GetTopLeft();
  ApplyColor(layer);
  sprite->color.alpha = fade.transition == 1 ? colour.alpha : colour.alpha * a;
  // Drawn about the element's centre. A loose image's handle is its centre;
  // a piece cut from a packed sheet has it at its top-left, so the sprite
  // moves by where that handle lies from the centre, scaled and turned as
  // the sprite draws it.
  pos.AddVector(size.HalfCopy());
  Vector2 at = pos;
  if (const Image* image = sprite->image.get()) {
    Affine2D frame;
    frame.Rotate(rotation).Scale(scale * stretchX, scale);
    // Unturned at scale 2, a 100 x 50 piece with its handle at 0, 0 gives -100, -50, the way from
    // the centre to the box's top-left.
    const Vec2f handle = frame.Apply(image->HandleX() - static_cast<float>(image->Width()) * 0.5f,
                                     image->HandleY() - static_cast<float>(image->Height()) * 0.5f);
    at.AddVector(Vector2(handle.x, handle.y));
  }
  sprite->SetPositionFromVector(at);
  sprite->SetScale(scale);
  sprite->framing.stretchX = stretchX;
  sprite->SetRotation(rotation);
  sprite->Draw(&layer, true);
  // The flash covers the upright box around pos, not the turned picture; clearing its alpha ends
  // it after one drawing.
  if (flashColour.alpha > 0 && IsVisible()) {
    SetLayerColour(layer, flashColour, flashColour.alpha);
    DrawTexturedQuad(layer, pos.x - size.x * 0.5f, pos.y - size.y * 0.5f, pos.x + size.x * 0.5f, pos.y + size.y * 0.5f);
    flashColour.alpha = 0;
  }
  DrawButtonHighlight(layer);
}
