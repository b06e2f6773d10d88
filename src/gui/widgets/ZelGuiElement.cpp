/*
 * Lays out, fades and draws the rectangle that widgets build on. Update lets the button read the
 * mouse, moves a dragged element, eases the alpha and takes over state from the parent. DrawAll
 * paints the border, the highlight and the subclass's Draw, records the layer name that the next
 * Update hit-tests on, and clears the one-frame offset. Asking for a corner climbs the parent
 * chain and lays it out afresh, so a moved parent carries its children at once. That chain must
 * stay free of loops, which SetParentOnly and the layout both check.
 */
#include "gui/widgets/ZelGuiElement.h"

#include <cmath>

#include "gui/GuiDraw.h"
#include "gui/GuiFrame.h"
#include "gui/GuiInput.h"
#include "gui/GuiList.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "platform/Fatal.h"
#include "render/DrawPrimitives.h"

namespace {
// Deeper parent chains than this can only be a loop made by hand.
constexpr int kMaxLayoutDepth = 1000;

// One axis of the anchor arithmetic.
float AnchorAxis(float p, float mode, float factor, float own, float parentSize, int margin) {
  // With p 100, factor 1, own size 40, parent size 200 and margin 5, modes 0 and 1 give 55, mode 2
  // gives 200 (it ignores the margin), and modes 3 and 4 give 305. Mode 5 falls through, because
  // the layout adds the screen's share later.
  if (AnchorIs(mode, 0) || AnchorIs(mode, 1)) return p - (factor * own + static_cast<float>(margin));
  if (AnchorIs(mode, 2)) return p + factor * parentSize * 0.5f;
  if (AnchorIs(mode, 3) || AnchorIs(mode, 4)) return p + parentSize * factor + static_cast<float>(margin);
  return p;
}

// Mode 6 is the screen centre: factor 0.5 and mode 5.
void SetAxisMode(int mode, float& axisMode, float& axisFactor) {
  if (mode == 6) {
    axisFactor = 0.5f;
    axisMode = 5;
  } else {
    // The factor is left alone, so the 0.5 of an earlier mode 6 stays in force until it is set
    // again.
    axisMode = static_cast<float>(mode);
  }
}

float EaseAlpha(float a, float target, float speed) {
  if (std::fabs(a - target) < 0.0001f) return target;
  // Covers a share of the remaining distance: from 0 toward 1 at speed 0.4 and frame factor 1, the
  // alpha goes 0.4, 0.64, 0.784.
  return a - (a - target) * speed * GuiFrameFactor();
}
}  // namespace

ZelGuiElement::ZelGuiElement() = default;
// Defined here, where ZelGuiButton is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
ZelGuiElement::~ZelGuiElement() = default;

// Climbs from the candidate through its parents looking for this element, so a hit means the
// candidate is this element or lies below it. The step limit ends the climb on a loop that does
// not contain this element.
bool ZelGuiElement::IsAncestorOrSelf(const ZelGuiElement* candidate) const {
  int steps = 0;
  for (const ZelGuiElement* e = candidate; e != nullptr && steps < kMaxLayoutDepth; e = e->parent_, ++steps) {
    if (e == this) return true;
  }
  return false;
}

void ZelGuiElement::SetParent(ZelGuiElement* newParent, int modeX, int modeY, int newMargin) {
  SetParentOnly(newParent);
  SetAnchor(modeX, modeY, newMargin);
  if (inherit.fromParent && parent_ != nullptr) {
    fade.transition = parent_->fade.transition;
    fadeSnap_ = parent_->fadeSnap_;
  }
}

void ZelGuiElement::SetParentOnly(ZelGuiElement* newParent) {
  if (newParent != nullptr && IsAncestorOrSelf(newParent)) Fatal("ERROR: I'M MY OWN GRANDPA");
  parent_ = newParent;
}

void ZelGuiElement::SetAnchor(int modeX, int modeY, int newMargin) {
  margin_ = newMargin;
  SetAxisMode(modeX, anchorMode_.x, anchorFactor_.x);
  SetAxisMode(modeY, anchorMode_.y, anchorFactor_.y);
}

void ZelGuiElement::SetAnchorModeX(int mode) { SetAxisMode(mode, anchorMode_.x, anchorFactor_.x); }

void ZelGuiElement::SetAnchorModeY(int mode) { SetAxisMode(mode, anchorMode_.y, anchorFactor_.y); }

void ZelGuiElement::AnchorYToScreen() { anchorMode_.y = 5; }

void ZelGuiElement::AddButton(bool highlight) {
  auto b = std::make_unique<ZelGuiButton>();
  b->InitDefaultSounds();
  b->highlight = highlight;
  b->passive = false;
  SetButton(std::move(b));
}

void ZelGuiElement::SetButton(std::unique_ptr<ZelGuiButton> newButton) {
  button_ = std::move(newButton);
  if (button_) button_->owner = this;
}

void ZelGuiElement::ShowNow() {
  shown_ = true;
  alpha_ = 1;
}

void ZelGuiElement::HideNow() {
  shown_ = false;
  alpha_ = 0;
  if (button_) button_->ClearState();
}

bool ZelGuiElement::IsVisible() const {
  // Reads the target, not the alpha, so an element that is still fading out already counts as
  // invisible.
  return shown_ && (parent_ == nullptr || !inherit.fromParent || parent_->IsVisible());
}

float ZelGuiElement::GetAlpha() const {
  // The lower alpha wins, not the product: 0.8 under a parent at 0.5 gives 0.5, so a fade shared
  // by both is not applied twice.
  if (inherit.fromParent && parent_ != nullptr) return std::min(alpha_, parent_->GetAlpha());
  return alpha_;
}

Vector2 ZelGuiElement::ComputeScreenPosition() { return ComputeScreenPositionAt(0); }

Vector2 ZelGuiElement::ComputeScreenPositionAt(int depth) {
  screenPosition_ = {0, 0};
  if (parent_ != nullptr) {
    if (parent_ == this || depth >= kMaxLayoutDepth) Fatal("ERROR: ZELGUI: I'M MY OWN GRANDPA");
    const Vector2 parentTopLeft = parent_->TopLeftAt(depth + 1);
    screenPosition_.AddVector(parentTopLeft);
    screenPosition_.x = AnchorAxis(screenPosition_.x, anchorMode_.x, anchorFactor_.x, size.x, parent_->size.x, margin_);
    screenPosition_.y = AnchorAxis(screenPosition_.y, anchorMode_.y, anchorFactor_.y, size.y, parent_->size.y, margin_);
  }
  // The device is asked only by an axis anchored to the screen: most
  // elements hang on a parent, and a layout runs many times a frame.
  if (AnchorIs(anchorMode_.x, 5)) screenPosition_.x += GuiDeviceSize().x * anchorFactor_.x;
  if (AnchorIs(anchorMode_.y, 5)) screenPosition_.y += GuiDeviceSize().y * anchorFactor_.y;
  screenPosition_.AddVector(offset).AddVector(position);
  // A slide of (0, 100) at alpha 0.25 still adds 75 to y; at alpha 1 nothing is added. The
  // element's own alpha counts here, not the parent's.
  if (fade.transition == 1 && alpha_ < 1 && fade.slide) {
    screenPosition_.AddVector(fade.slide->ScaledCopy(1 - alpha_));
  }
  return screenPosition_;
}

Vector2 ZelGuiElement::GetTopLeft() { return TopLeftAt(0); }

Vector2 ZelGuiElement::TopLeftAt(int depth) {
  Vector2 t = ComputeScreenPositionAt(depth);
  if (centred) t.SubtractVector(size.HalfCopy());
  return t;
}

void ZelGuiElement::Update(ZelCanvas& canvas) {
  if (button_) button_->Update(canvas, layerName);
  if (button_ && draggable) {
    const Vector2 t = GetTopLeft();
    const Vec2f mv = canvas.MouseOnLayer(layerName);
    const Vector2 m{mv.x, mv.y};
    if (button_->pointer.hit) grabOffset_ = Vector2::Subtract(t, m);
    if (grabOffset_ && GuiMouseDown(0)) {
      // With a grab offset of (-10, -10), a mouse that has moved 20 to the right makes t - m (-30,
      // -10) and d (-20, 0); subtracting d moves the position 20 to the right.
      const Vector2 d = Vector2::Subtract(Vector2::Subtract(t, m), *grabOffset_);
      position.SubtractVector(d);
      button_->pointer.hover = true;
    } else {
      grabOffset_.reset();
    }
  }
  if (shown_) {
    alpha_ = (alpha_ < 1 - fadeSnap_ && fade.speed < 1) ? EaseAlpha(alpha_, 1, fade.speed) : 1.0f;
  } else {
    alpha_ = (alpha_ > fadeSnap_ && fade.speed < 1) ? EaseAlpha(alpha_, 0, fade.speed) : 0.0f;
  }
  // A zero offset in the parent is not copied, so it cannot wipe out one set on this element.
  if (inherit.offset && parent_ != nullptr &&
      (std::fabs(parent_->offset.x) >= 0.000001f || std::fabs(parent_->offset.y) >= 0.000001f)) {
    offset = parent_->offset;
  }
  if (inherit.onTop && parent_ != nullptr && parent_->onTop) onTop = true;
}

void ZelGuiElement::SetLayerColour(DrawLayer& layer, const ZelColor& c, float alphaValue) {
  layer.SetColor(c.rgb.x, c.rgb.y, c.rgb.z, alphaValue);
}

void ZelGuiElement::DrawBorder(DrawLayer& layer) {
  const float a = GetAlpha();
  if (border.width <= 0 || !(a > 0)) return;
  const Vector2 t = GetTopLeft();
  const Vector2 s = size;
  const float w = static_cast<float>(border.width);
  SetLayerColour(layer, border.colour, fade.transition == 0 ? a : border.colour.alpha);
  if (border.shape == 1) {
    if (border.filled) {
      layer.DrawOval(t.x - w, t.y - w, s.x + 2 * w, s.y + 2 * w);
    } else {
      DrawArc(layer, 32, t.x + s.x * 0.5f, t.y + s.y * 0.5f, (s.x + w) * 0.5f, (s.y + w) * 0.5f, 0, 360, w);
    }
  } else if (border.filled) {
    DrawTexturedQuad(layer, t.x - w, t.y - w, t.x + s.x + w, t.y + s.y + w);
  } else {
    DrawRectOutline(layer, t.x - w * 0.5f, t.y - w * 0.5f, s.x + w, s.y + w, w);
  }
}

void ZelGuiElement::DrawAll(DrawLayer& layer) {
  layerName = layer.name;
  layer.PushMatrix();
  DrawBorder(layer);
  if (button_ && !button_->noOverlay) DrawButtonHighlight(layer);
  Draw(layer);
  layer.SetColor(1, 1, 1, 1);
  layer.PopMatrix();
  offset = {0, 0};
}

ZelColor ZelGuiElement::TintedColour() const {
  const float t = tint.alpha;
  if (!(t > 0)) return colour;
  ZelColor blend;
  blend.rgb.x = tint.rgb.x * t + colour.rgb.x * (1 - t);
  blend.rgb.y = tint.rgb.y * t + colour.rgb.y * (1 - t);
  blend.rgb.z = tint.rgb.z * t + colour.rgb.z * (1 - t);
  blend.alpha = colour.alpha;
  return blend;
}

void ZelGuiElement::ApplyColor(DrawLayer& layer) {
  const float a = fade.transition == 0 ? GetAlpha() * colour.alpha : colour.alpha;
  SetLayerColour(layer, TintedColour(), a);
}

void ZelGuiElement::DrawButtonHighlight(DrawLayer& layer) {
  if (button_) button_->DrawHighlight(layer);
}

// An on-top element passes through here twice. The first call queues it and returns true, so the
// caller skips drawing; the second, made when the list draws it, finds the pending mark, clears it
// and returns false, so the drawing goes ahead.
bool ZelGuiElement::DeferToTop(bool atFront) {
  if (onTop && !deferPending_) {
    AddTopLabel(this, atFront);
    deferPending_ = true;
    return true;
  }
  deferPending_ = false;
  return false;
}
