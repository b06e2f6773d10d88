#include "gui/widgets/ZelGuiButton.h"

#include <cmath>

#include "geometry/Vector2.h"
#include "gui/GuiDraw.h"
#include "gui/GuiFrame.h"
#include "gui/GuiInput.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiElement.h"

ZelGuiButton& ZelGuiButton::InitDefaultSounds(ButtonSoundReads defaults) {
  if (!hoverSound) hoverSound = defaults.Hover();
  if (!pressSound) pressSound = defaults.Press();
  return *this;
}

void ZelGuiButton::ClearState() { hover = held = hit = released = clicked = pressedInside = false; }

void ZelGuiButton::FlashPress() { highlightColour.alpha = highlightAlphas[1]; }

void ZelGuiButton::Update(ZelCanvas& canvas, const std::string& layerName) {
  static const std::string kMain = "main";
  const std::string& name = layerName.empty() ? kMain : layerName;  // no copy per button per frame
  const bool inactive = owner == nullptr || !owner->IsVisible() || !(owner->GetAlpha() > 1 - owner->GetFadeSnap()) ||
                        !enabled || (respectBusy && GuiBusy());
  if (inactive) {
    ClearState();
    UpdateHighlight();
    return;
  }
  Vector2 t = owner->GetTopLeft();
  Vector2 s = owner->size;
  if (hitScale != 1) {
    s.MultiplyScalar(hitScale);
    t.x -= (s.x - owner->size.x) * 0.5f;
    t.y -= (s.y - owner->size.y) * 0.5f;
  }
  if (hitMargin > 0) {
    s.AddScalar(2 * hitMargin);
    t.SubtractScalar(hitMargin);
  }
  const bool wasHover = hover;
  const bool wasHeld = held;
  hover = held = hit = released = clicked = false;
  const Vec2f m = canvas.MouseOnLayer(name);
  const bool inside = t.x < m.x && m.x < t.x + s.x && t.y < m.y && m.y < t.y + s.y;
  if (!inside) {
    pressedInside = false;
    UpdateHighlight();
    return;
  }
  hover = true;
  if (!wasHover && soundsOn) PlayButtonSound(hoverSound);
  if (!passive) {
    if ((leftButton && GuiMouseHit(0)) || (rightButton && GuiMouseHit(1))) {
      hit = true;
      pressedInside = true;
      if (soundsOn) PlayButtonSound(pressSound);
    }
    // A right press holds only for the frame of the press.
    held = (leftButton && GuiMouseDown(0)) || (rightButton && GuiMouseHit(1));
  }
  if (wasHeld && !held) {
    released = true;
    clicked = pressedInside;
  }
  UpdateHighlight();
}

void ZelGuiButton::UpdateHighlight() {
  if (!highlight && !(highlightColour.alpha > 0)) return;
  if (hit) highlightColour.alpha = highlightAlphas[1];
  const float target = hover ? highlightAlphas[0] : 0.0f;
  float& a = highlightColour.alpha;
  if (std::fabs(a - target) < 0.0001f) {
    a = target;
  } else {
    a -= (a - target) * 0.4f * GuiFrameFactor();
  }
  if (owner != nullptr) owner->tint.CopyFrom(highlightColour);
}

void ZelGuiButton::DrawHighlight(DrawLayer& layer) {
  if (owner == nullptr || !highlight || !(highlightColour.alpha > 0)) return;
  const float a = owner->GetAlpha();
  if (!(a > 0)) return;
  layer.SetColor(highlightColour.rgb.x, highlightColour.rgb.y, highlightColour.rgb.z, highlightColour.alpha * a);
  const Vector2 t = owner->GetTopLeft();
  if (highlightShape == 1) {
    layer.DrawOval(t.x, t.y, owner->size.x, owner->size.y);
  } else {
    DrawTexturedQuad(layer, t.x, t.y, t.x + owner->size.x, t.y + owner->size.y);
  }
}
