/*
 * Draws a filled figure chosen by a kind number and carries a small set of child elements centred
 * on it. Update refreshes the element and its children, then applies the screen stretch, so Draw
 * works with the new size. Draw paints the body, the button highlight and the children in that
 * order, which keeps icon and label on top. The children are plain pointers that this code never
 * frees.
 */
#include "gui/widgets/ZelGuiShape.h"

#include <cmath>

#include "gui/GuiDraw.h"
#include "gui/GuiFrame.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/Fatal.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"
#include "render/sprites/PolySprite.h"

ZelGuiShape::ZelGuiShape() = default;
ZelGuiShape::~ZelGuiShape() = default;

ZelGuiShape* ZelGuiShape::Init(int x, int y, int w, int h, int newKind, GuiList* list) {
  position = {static_cast<float>(x), static_cast<float>(y)};
  size = {static_cast<float>(w), static_cast<float>(h)};
  kind = newKind;
  if (list != nullptr) list->push_back(this);
  return this;
}

// The child must not be null; both setters check that first. A shape parented to itself would have
// no outer element to take its position from, hence the fatal stop.
void ZelGuiShape::AttachChild(ZelGuiElement* child) {
  if (child == this) Fatal("ERROR: I'M MY OWN GRANDPA");
  child->SetParent(this, 2, 2, 0);
  child->centred = true;
}

ZelGuiElement* ZelGuiShape::SetIcon(ZelGuiElement* element) {
  icon = element;
  if (element != nullptr) AttachChild(element);
  return element;
}

ZelGuiLabel* ZelGuiShape::SetLabel(ZelGuiLabel* newLabel) {
  label = newLabel;
  if (newLabel != nullptr) AttachChild(newLabel);
  return newLabel;
}

void ZelGuiShape::Update(ZelCanvas& canvas) {
  ZelGuiElement::Update(canvas);
  if (icon) icon->Update(canvas);
  if (secondIcon) secondIcon->Update(canvas);
  if (label) label->Update(canvas);
  const Vector2 device = GuiDeviceSize();
  if (stretchWidth) size.x = device.x * stretchFraction.x + stretchExtra.x;
  if (stretchHeight) size.y = device.y * stretchFraction.y + stretchExtra.y;
  // Draw paints the highlight itself, between body and children. Setting this on each update also
  // covers a button added after Init.
  if (Button()) Button()->noOverlay = true;
}

void ZelGuiShape::DrawKind(DrawLayer& layer) {
  const Vector2 t = GetTopLeft();
  const float w = size.x, h = size.y;
  const float cx = t.x + w * 0.5f, cy = t.y + h * 0.5f;
  switch (kind) {
    case 0: DrawTexturedQuad(layer, t.x, t.y, t.x + w, t.y + h); break;
    case 1: layer.DrawOval(t.x, t.y, w, h); break;
    // A full circle cut into 4 segments gives the diamond. Only the width counts here, the height
    // just moves the centre.
    case 2: DrawFilledArc(layer, 4, cx, cy, w, w, 0, 360); break;
    case 3: DrawTexturedTriangle(layer, t.x + w * 0.5f, t.y, t.x + w, t.y + h, t.x, t.y + h); break;
    case 4: DrawTexturedTriangle(layer, t.x, t.y, t.x + w, t.y + h * 0.5f, t.x, t.y + h); break;
    case 5: DrawTexturedTriangle(layer, t.x, t.y, t.x + w, t.y, t.x + w * 0.5f, t.y + h); break;
    case 6: DrawTexturedTriangle(layer, t.x, t.y + h * 0.5f, t.x + w, t.y, t.x + w, t.y + h); break;
    case 7: DrawFilledArc(layer, 16, cx, cy, w, w, arcStart, arcEnd); break;
    case 8: {
      if (!polygonSprite) {
        // Built once: later size or segment changes keep this outline.
        polygonSprite = std::make_unique<PolySprite>();
        std::vector<float> outline;
        const int n = segments < 3 ? 3 : segments;
        for (int i = 0; i < n; ++i) {
          // Angle 0 gives (0, -w/2), the top vertex, because y grows downwards. With 4 segments
          // the next one is at 90 degrees, (w/2, 0), so the outline runs clockwise.
          const double a = (polygonStartAngle + 360.0 * i / n) * 3.14159265358979323846 / 180.0;
          outline.push_back(static_cast<float>(std::sin(a)) * w * 0.5f);
          outline.push_back(static_cast<float>(-std::cos(a)) * w * 0.5f);
        }
        polygonSprite->SetPolygon(outline);
      }
      polygonSprite->SetPosition(cx, cy);
      polygonSprite->SetScale(1);
      polygonSprite->color = TintedColour();
      polygonSprite->color.alpha = layer.Alpha();
      polygonSprite->Draw(&layer, true);
      break;
    }
    case 9: DrawCircleArc(layer, segments, cx, cy, w, arcStart, arcEnd, arcThickness); break;
    default: break;
  }
}

void ZelGuiShape::Draw(DrawLayer& layer) {
  if (!(GetAlpha() > 0)) return;
  // A body with alpha 0 is skipped, yet highlight and children still appear; the slider's
  // invisible notches depend on this.
  if (colour.alpha > 0) {
    ApplyColor(layer);
    DrawKind(layer);
  }
  DrawButtonHighlight(layer);
  DrawChildren(layer);
}

void ZelGuiShape::DrawChildren(DrawLayer& layer) {
  if (icon) icon->DrawAll(layer);
  if (secondIcon) secondIcon->DrawAll(layer);
  if (label) label->DrawAll(layer);
}
