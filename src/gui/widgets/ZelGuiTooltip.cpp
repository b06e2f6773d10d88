/*
 * Builds a box from a chain of labels, the first parented to the box and each later one to the
 * line before, so the whole stack follows the box. AttachTo comes first, since it sets the width
 * that text wraps to; adding lines then grows the height. The anchor modes are the shared state:
 * the Place methods set them, Update positions the box by them and may switch sides, and DrawTail
 * reads them to aim the tail.
 */
#include "gui/widgets/ZelGuiTooltip.h"

#include <algorithm>
#include <cmath>

#include "gui/GuiDraw.h"
#include "gui/InterfaceStyle.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/Fatal.h"
#include "render/DrawLayer.h"

namespace {
constexpr float kTailBase = 28;
constexpr float kTailInnerCut = 7;
}  // namespace

ZelGuiTooltip::ZelGuiTooltip() = default;
ZelGuiTooltip::~ZelGuiTooltip() = default;

// The alpha is zeroed along with `shown`, so the tooltip starts fully out instead of fading away.
// The frame colour is copied into the border here, so later changes to `frameColour` reach only
// the tail.
ZelGuiTooltip* ZelGuiTooltip::AttachTo(ZelGuiElement* element, int width, GuiList* list) {
  size = {static_cast<float>(width), static_cast<float>(lineGap)};
  colour = ZelColor(0, 0, 0, 0.95f);
  kind = 0;
  centred = true;
  SetParentOnly(element);
  SetShown(false);
  SetAlpha(0);
  if (Button()) Button()->ClearState();
  fade.speed = 0.5f;
  border.colour.CopyFrom(frameColour);
  SetMargin(tailLength + tailGap);
  border.width = 2;
  border.filled = false;
  SetAnchorModeX(2);
  SetAnchorModeY(1);
  if (list != nullptr) list->push_back(this);
  return this;
}

// The margin leaves room for the tail and its gap, 12 + 8 = 20 by default. It is read again here,
// so a changed tail length takes effect at the next placing. Across, 0 is left, 2 centred and 3
// right; down, 1 is above, 2 level and 4 below.
void ZelGuiTooltip::Place(int modeX, int modeY) {
  SetMargin(tailLength + tailGap);
  SetAnchorModeX(modeX);  // 0 .. 4
  SetAnchorModeY(modeY);
}

void ZelGuiTooltip::PlaceAbove() { Place(2, 1); }
void ZelGuiTooltip::PlaceBelow() { Place(2, 4); }
void ZelGuiTooltip::PlaceLeft() { Place(0, 2); }
void ZelGuiTooltip::PlaceRight() { Place(3, 2); }

// Only makes and owns the label; it joins the visible stack through AddLine.
ZelGuiLabel* ZelGuiTooltip::NewLine() {
  ownedLines_.push_back(std::make_unique<ZelGuiLabel>());
  return ownedLines_.back().get();
}

ZelGuiLabel* ZelGuiTooltip::AddTitle(const std::string& text) {
  ZelGuiLabel* label = NewLine();
  label->Init(text, InterfaceStyle::titleFont, 0, 0);
  label->colour.CopyFrom(InterfaceStyle::titleColour);
  label->centreLines = true;
  AddLine(label, true);
  return label;
}

ZelGuiLabel* ZelGuiTooltip::AddText(const std::string& text, const std::optional<ZelColor>& colour) {
  ZelGuiLabel* label = NewLine();
  label->Init("", InterfaceStyle::textFont, 0, 0);
  // Wraps to the width at this moment: 200 with an inset of 12 gives 176. A wide title added
  // earlier has already widened the box, so the order of the calls matters.
  label->SetText(text, static_cast<int>(size.x) - 2 * textInset);
  label->colour = colour ? *colour : ZelColor(1, 1, 1, 1);
  // Read before AddLine, which makes the list non-empty. Without a title above it, the text gets
  // extra room at the top.
  const bool first = lines.empty();
  AddLine(label, false);
  if (first) {
    label->position.y += 6;
    size.y += 10;
  }
  return label;
}

void ZelGuiTooltip::AddLine(ZelGuiLabel* label, bool grow) {
  if (label == nullptr) return;
  // A title 190 wide in a box of 200 widens it to 214 with the default inset.
  if (grow) size.x = std::max(size.x, static_cast<float>(2 * textInset) + label->size.x);
  label->layerName = layerName;
  label->centred = true;
  // Half the height undoes the label's centring, so that LinkLine can reckon from its edge.
  label->position.y += label->size.y * 0.5f;
  if (std::find(lines.begin(), lines.end(), label) != lines.end()) return;
  LinkLine(label);
  lines.push_back(label);
}

// Must run before the label is added to `lines`, because the last element is taken as the line
// above.
void ZelGuiTooltip::LinkLine(ZelGuiLabel* label) {
  if (label == static_cast<ZelGuiElement*>(this)) Fatal("ERROR: I'M MY OWN GRANDPA");
  const float inset = static_cast<float>(textInset - lineGap);
  if (lines.empty()) {
    size.y = 0;
    label->SetParent(this, 2, 1, 0);
    // The anchor puts the label above the box's top edge; its own height brings it inside and the
    // inset keeps it off the edge.
    label->position.y += label->size.y + inset;
    size.y += 2 * inset;
  } else {
    if (label == lines.back()) Fatal("ERROR: I'M MY OWN GRANDPA");
    label->SetParent(lines.back(), 2, 4, 0);
    label->position.y += static_cast<float>(lineGap);
  }
  size.y += label->size.y + static_cast<float>(lineGap);
}

// Labels passed in by a caller are only forgotten, not destroyed. The size stays until the next
// first line resets the height; a width grown by a title remains.
void ZelGuiTooltip::ClearLines() {
  lines.clear();
  ownedLines_.clear();
}

ZelGuiLabel* ZelGuiTooltip::GetLine(int index) const {
  if (index < 0 || index >= static_cast<int>(lines.size())) return nullptr;
  return lines[static_cast<size_t>(index)];
}
ZelGuiLabel* ZelGuiTooltip::GetFirstLine() const { return lines.empty() ? nullptr : lines.front(); }
ZelGuiLabel* ZelGuiTooltip::GetLastLine() const { return lines.empty() ? nullptr : lines.back(); }
std::string ZelGuiTooltip::GetTitleText() const { return lines.empty() ? "" : lines.front()->text; }

bool ZelGuiTooltip::IsVisible() const { return !disabled && ZelGuiElement::IsVisible(); }
float ZelGuiTooltip::GetAlpha() const { return disabled ? 0.0f : ZelGuiElement::GetAlpha(); }

void ZelGuiTooltip::Update(ZelCanvas& canvas) {
  // Out of sight and staying so, there is nothing to fade, lay out or keep
  // on screen: a bar of many items would place every hidden tip each frame.
  // Its next update after it is shown places it before it is first drawn.
  if (!IsShown() && !(OwnAlpha() > 0) && !Button()) return;
  ZelGuiShape::Update(canvas);
  for (ZelGuiLabel* line : lines) line->Update(canvas);
  if (Parent() != nullptr) {
    // Undo the centring on the anchored axis: the near edge is `margin` away.
    if (AnchorIs(GetAnchorMode().x, 0) || AnchorIs(GetAnchorMode().x, 3)) {
      // Assigned afresh at each update while there is a parent, so the offset and the sideways
      // shift below do not pile up from frame to frame.
      position = {size.x * 0.5f, 0};
    } else {
      position = {0, size.y * 0.5f};
    }
  }
  position.AddVector(extraOffset);
  if (!keepOnScreen) return;
  const DrawLayer* layer = canvas.FindLayer(layerName);
  if (layer != nullptr && !layer->screenSpace) return;
  // The screen's edges in the layer's own units: a screen-space layer may be
  // moved and scaled (the brain view's sits at the view's centre).
  Vec2f low{-canvas.offset.x, -canvas.offset.y};
  Vec2f high{canvas.screenSize.x - canvas.offset.x, canvas.screenSize.y - canvas.offset.y};
  if (layer != nullptr) {
    low = canvas.ScreenToLayer({0, 0}, layer);
    high = canvas.ScreenToLayer(canvas.screenSize, layer);
  }
  // Taken after the offset is added, so the edge tests see the box where it would be drawn.
  const Vector2 t = GetTopLeft();
  if (AnchorIs(GetAnchorMode().y, 1) || AnchorIs(GetAnchorMode().y, 4)) {
    if (t.y < low.y) {
      // A flip changes only the anchor modes and margin. The position set above suits both sides,
      // and the box stays flipped until the opposite test or its owner places it again.
      PlaceBelow();
    } else if (t.y > high.y) {
      PlaceAbove();
    }
    const float b = static_cast<float>(border.width);
    const float left = std::trunc(low.x);
    const float right = std::trunc(high.x);
    // With no extra offset, a left edge at -30, a screen edge at 0 and a border of 2 give a shift
    // of 32. If the box sticks out on both sides, the next line overrides this one and the right
    // edge is kept in view.
    if (t.x - b < left) position.x = left - t.x + b;
    if (t.x + size.x + b > right) position.x = -(t.x + size.x + b - right);
  } else if (t.x < low.x) {
    PlaceRight();
  } else if (t.x > high.x) {
    PlaceLeft();
  }
}

void ZelGuiTooltip::DrawTail(DrawLayer& layer, float a) {
  // The tail is aimed from the parent's box, so it still points at the element's middle after the
  // tooltip has been shifted sideways.
  if (tailLength < 1 || Parent() == nullptr) return;
  const Vector2 et = Parent()->GetTopLeft();
  const Vector2 es = Parent()->size;
  const float gap = static_cast<float>(tailGap), len = static_cast<float>(tailLength);
  // Apex and the direction from the apex to the base (dx, dy); the base runs across it.
  float ax = 0, ay = 0, dx = 0, dy = 0;
  if (AnchorIs(GetAnchorMode().x, 2) && AnchorIs(GetAnchorMode().y, 1)) {
    // For an element whose top is at 100, the tip lies at 92 and the base at 80 by default,
    // exactly where the margin of 20 puts the tooltip's near edge.
    ax = et.x + es.x * 0.5f, ay = et.y - gap, dy = -1;
  } else if (AnchorIs(GetAnchorMode().x, 2) && AnchorIs(GetAnchorMode().y, 4)) {
    ax = et.x + es.x * 0.5f, ay = et.y + es.y + gap, dy = 1;
  } else if (AnchorIs(GetAnchorMode().x, 0) && AnchorIs(GetAnchorMode().y, 2)) {
    ax = et.x - gap, ay = et.y + es.y * 0.5f, dx = -1;
  } else if (AnchorIs(GetAnchorMode().x, 3) && AnchorIs(GetAnchorMode().y, 2)) {
    ax = et.x + es.x + gap, ay = et.y + es.y * 0.5f, dx = 1;
  } else {
    return;
  }
  // The tooltip moved by the same offset, so the tail has to follow to stay joined to it.
  ax += extraOffset.x;
  ay += extraOffset.y;
  const float bx = ax + dx * len, by = ay + dy * len;
  // Across the tail: perpendicular to (dx, dy).
  const float px = dy != 0 ? 1.0f : 0.0f, py = dx != 0 ? 1.0f : 0.0f;
  auto triangle = [&](float half) {
    layer.DrawTriangle(ax, ay, bx - px * half, by - py * half, bx + px * half, by + py * half);
  };
  SetLayerColour(layer, frameColour, frameColour.alpha * a);
  // The wide triangle is the outline, 14 to each side of the middle; the narrower one in the box's
  // colour, 7 to each side, covers its inside and leaves the frame colour along both slopes.
  triangle(kTailBase * 0.5f);
  SetLayerColour(layer, colour, a);
  triangle(kTailBase * 0.5f - kTailInnerCut);
}

void ZelGuiTooltip::Draw(DrawLayer& layer) {
  const float a = GetAlpha();
  // A tooltip without lines draws nothing, not even its box; a disabled one stops here too, since
  // its alpha reads as 0.
  if (lines.empty() || !(a > 0)) return;
  ZelGuiShape::Draw(layer);
  if (drawTail) DrawTail(layer, a);
  for (ZelGuiLabel* line : lines) line->DrawAll(layer);
}
