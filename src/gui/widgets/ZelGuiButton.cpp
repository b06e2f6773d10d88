/*
 * Turns the mouse position and mouse buttons into flags that a button's owner polls, along with
 * sounds and an eased highlight. Each update first rules out a button that cannot react, then
 * tests the hit rectangle, and derives entering, releasing and clicking by comparing with the
 * flags of the update before. Update therefore has to run once per frame, before the owner's code
 * reads the flags.
 */
#include "gui/widgets/ZelGuiButton.h"

#include <cmath>

#include "geometry/Vector2.h"
#include "gui/GuiDraw.h"
#include "gui/GuiFrame.h"
#include "gui/GuiInput.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiElement.h"

// A slot that already has a sound keeps it. A default that is not loaded yet leaves the slot empty
// but marked, for TakeLoadedDefaults to fill later.
ZelGuiButton& ZelGuiButton::InitDefaultSounds(ButtonSoundReads defaults) {
  if (!sounds.hover) {
    sounds.hover = defaults.Hover();
    sounds.hoverAwaitsDefault = !sounds.hover;
  }
  if (!sounds.press) {
    sounds.press = defaults.Press();
    sounds.pressAwaitsDefault = !sounds.press;
  }
  return *this;
}

void ZelGuiButton::TakeLoadedDefaults(ButtonSoundReads defaults) {
  if (sounds.hoverAwaitsDefault && !sounds.hover && defaults.Hover()) {
    sounds.hover = defaults.Hover();
    sounds.hoverAwaitsDefault = false;
  }
  if (sounds.pressAwaitsDefault && !sounds.press && defaults.Press()) {
    sounds.press = defaults.Press();
    sounds.pressAwaitsDefault = false;
  }
}

void ZelGuiButton::ClearState() { pointer = {}; }

void ZelGuiButton::FlashPress() { highlightColour.alpha = highlightAlphas[1]; }

void ZelGuiButton::Update(ZelCanvas& canvas, const std::string& layerName) {
  static const std::string kMain = "main";
  const std::string& name = layerName.empty() ? kMain : layerName;  // no copy per button per frame
  // The owner must be almost fully faded in: with a fade snap of 0.01 its alpha has to exceed
  // 0.99.
  const bool inactive = owner == nullptr || !owner->IsVisible() || !(owner->GetAlpha() > 1 - owner->GetFadeSnap()) ||
                        !enabled || (respectBusy && GuiBusy());
  // Clearing the state also drops a press under way, so a button disabled while held gives no
  // click afterwards.
  if (inactive) {
    ClearState();
    UpdateHighlight();
    return;
  }
  Vector2 t = owner->GetTopLeft();
  Vector2 s = owner->size;
  if (hitArea.scale != 1) {
    // Works on copies of the rectangle: a width of 100 at scale 1.2 becomes 120 and starts 10
    // further left; a margin of 5 then makes it 130, starting 15 left.
    s.MultiplyScalar(hitArea.scale);
    t.x -= (s.x - owner->size.x) * 0.5f;
    t.y -= (s.y - owner->size.y) * 0.5f;
  }
  if (hitArea.margin > 0) {
    s.AddScalar(2 * hitArea.margin);
    t.SubtractScalar(hitArea.margin);
  }
  // The old values are kept before the reset because entering and releasing are found by
  // comparison. pressedInside is not reset here, as it must last from press to release.
  const bool wasHover = pointer.hover;
  const bool wasHeld = pointer.held;
  pointer.hover = pointer.held = pointer.hit = pointer.released = pointer.clicked = false;
  const Vec2f m = canvas.MouseOnLayer(name);
  const bool inside = t.x < m.x && m.x < t.x + s.x && t.y < m.y && m.y < t.y + s.y;
  // Leaving the rectangle forgets the press. Coming back with the mouse button still down sets
  // held again but not pressedInside, so letting go then gives released without clicked.
  if (!inside) {
    pointer.pressedInside = false;
    UpdateHighlight();
    return;
  }
  pointer.hover = true;
  // Runs before the hover sound, so a default that has just loaded is heard on this very entry.
  TakeLoadedDefaults();
  if (!wasHover && sounds.on) PlayButtonSound(sounds.hover);
  if (!passive) {
    if ((leftButton && GuiMouseHit(0)) || (rightButton && GuiMouseHit(1))) {
      pointer.hit = true;
      pointer.pressedInside = true;
      if (sounds.on) PlayButtonSound(sounds.press);
    }
    // A right press holds only for the frame of the press.
    pointer.held = (leftButton && GuiMouseDown(0)) || (rightButton && GuiMouseHit(1));
  }
  // A right press is held for one frame, so its click comes on the next update over the button,
  // without waiting for the release.
  if (wasHeld && !pointer.held) {
    pointer.released = true;
    pointer.clicked = pointer.pressedInside;
  }
  UpdateHighlight();
}

void ZelGuiButton::UpdateHighlight() {
  if (!highlight && !(highlightColour.alpha > 0)) return;
  if (pointer.hit) highlightColour.alpha = highlightAlphas[1];
  const float target = pointer.hover ? highlightAlphas[0] : 0.0f;
  float& a = highlightColour.alpha;
  // Snapping ends the easing at the exact target; at 0 the early return above can then take
  // effect.
  if (std::fabs(a - target) < 0.0001f) {
    a = target;
  } else {
    // With a frame factor of 1, a press over the button starts at 1, and this step already brings
    // it to 0.7 on the way to 0.25; the next gives 0.52.
    a -= (a - target) * 0.4f * GuiFrameFactor();
  }
  if (owner != nullptr) owner->tint.CopyFrom(highlightColour);
}

void ZelGuiButton::DrawHighlight(DrawLayer& layer) {
  if (owner == nullptr || !highlight || !(highlightColour.alpha > 0)) return;
  const float a = owner->GetAlpha();
  if (!(a > 0)) return;
  // Multiplied by the owner's alpha, so the highlight fades together with its owner.
  layer.SetColor(highlightColour.rgb.x, highlightColour.rgb.y, highlightColour.rgb.z, highlightColour.alpha * a);
  const Vector2 t = owner->GetTopLeft();
  if (highlightShape == 1) {
    layer.DrawOval(t.x, t.y, owner->size.x, owner->size.y);
  } else {
    DrawTexturedQuad(layer, t.x, t.y, t.x + owner->size.x, t.y + owner->size.y);
  }
}
