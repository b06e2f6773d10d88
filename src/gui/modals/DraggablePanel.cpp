/*
 * Builds and runs a floating window whose own element is just the title strip; close button,
 * underline and body are separate shapes listed in `children`. Init sets the width that
 * BuildHeader and AddBody read, so it comes first. Update runs the base shape, clamps the position
 * and then updates the children, which thus follow the clamped place. Extent measures the strip
 * with its shown children, and KeepInside shifts the panel by that measure.
 */
#include "gui/modals/DraggablePanel.h"

#include <algorithm>
#include <cmath>

#include "app/FontNames.h"
#include "gui/GuiInput.h"
#include "gui/InterfaceStyle.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "render/sprites/GraphicSprite.h"

namespace {
constexpr float kStripHeight = 24;
constexpr float kKeepVisible = 60;
const ZelColor kStripColour = ZelColor::NewHex(0x0A0A0A);
const ZelColor kTextColour = ZelColor::NewHex(0xCACACA);
}  // namespace

DraggablePanel::DraggablePanel() = default;
DraggablePanel::~DraggablePanel() = default;

DraggablePanel* DraggablePanel::Init(int x, int y, int w, int, int, GuiList* list) {
  ZelGuiShape::Init(x, y, w, static_cast<int>(kStripHeight), 0, list);
  return this;
}

void DraggablePanel::BuildHeader(const std::string& titleText, const std::string& iconName, float iconScale) {
  colour = kStripColour;
  AddButton(true);
  Button()->sounds.on = false;
  Button()->highlightAlphas[0] = 0.06f;
  Button()->highlightAlphas[1] = 0.1f;
  draggable = true;

  ZelGuiLabel* caption = Make<ZelGuiLabel>();
  caption->Init(titleText, FontName::kSmall, 0, 0);
  SetLabel(caption);
  caption->colour = kTextColour;

  ZelGuiGraphic* picture = Make<ZelGuiGraphic>();
  // Needs the caption's size, so the caption is initialised first. A caption 101 wide gives -50.5
  // - 18 = -68.5, cut to -68 so that the icon sits on a whole pixel.
  const int iconX = static_cast<int>(std::trunc(-(caption->size.x / 2) - 18));
  picture->Init("gfx/menus/" + iconName, static_cast<float>(iconX), 0, iconScale);
  SetIcon(picture);
  // Set again after SetIcon, so that this offset is the one that holds.
  picture->position = {static_cast<float>(iconX), 0};
  if (picture->sprite) picture->sprite->color.SetRgb(kTextColour.rgb);

  closeButton = Make<ZelGuiShape>();
  closeButton->Init(-24, 0, 24, 24, 0);
  closeButton->SetParent(this, 3, -1, 0);
  closeButton->colour = ZelColor(0, 0, 0, 1);
  ZelGuiGraphic* cross = closeButton->Make<ZelGuiGraphic>();
  cross->Init("gfx/menus/icon_close.png", 1, -1, 1);
  closeButton->SetIcon(cross);
  cross->position = {1, -1};
  if (cross->sprite) cross->sprite->color.SetRgb(kTextColour.rgb);
  closeButton->AddButton(true);
  // The order of `children` is the order in which they are updated and drawn: close button,
  // underline, then the body and whatever is added later.
  children.push_back(closeButton);

  underline = Make<ZelGuiShape>();
  underline->Init(0, 0, static_cast<int>(size.x), 8, 0);
  underline->colour = kStripColour;
  underline->SetParent(this, -1, 4, 0);
  // Gives the underline a pointer state of its own, which the hover test in Update reads.
  underline->AddButton(false);
  underline->Button()->sounds.on = false;
  children.push_back(underline);
}

void DraggablePanel::AddBody(int height) {
  body = Make<ZelGuiShape>();
  body->Init(0, 0, static_cast<int>(size.x), height, 0);
  body->SetParent(this, -1, 4, 0);
  body->AddButton(false);
  body->Button()->passive = true;
  body->colour = InterfaceStyle::draggablePanelBodyColour;
  children.push_back(body);
}

void DraggablePanel::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  // A panel 300 wide on a screen 1000 wide may have x from -240 to 940, which leaves 60 pixels in
  // view at either side.
  const float screenW = canvas.screenSize.x, screenH = canvas.screenSize.y;
  // Clamped low bound first, so a screen narrower than the panel keeps its left edge reachable.
  position.x = std::max(kKeepVisible - size.x, std::min(position.x, screenW - kKeepVisible));
  // size.y is the height of the strip, not of the body: on a screen 600 high, y runs from 60 to
  // 600 - 60 - 24 = 516. On a very low screen the upper limit gives way and y stays at 60.
  position.y = std::max(kKeepVisible, std::min(position.y, screenH - kKeepVisible - size.y));
  for (ZelGuiElement* child : children) child->Update(canvas);
  // Strip, underline and body each have their own button, so hovering over any one of them counts.
  // Other children are not part of this test.
  const bool hovered = (Button() && Button()->pointer.hover) ||
                       (underline && underline->Button() && underline->Button()->pointer.hover) ||
                       (body && body->Button() && body->Button()->pointer.hover);
  if (hovered) MarkGuiBusy();
  // The panel is hidden, not destroyed, so its widgets and the pointers in `children` remain
  // valid.
  if (IsShown() && closeButton && closeButton->Button() && closeButton->Button()->pointer.hit) SetShown(false);
}

void DraggablePanel::DrawAll(DrawLayer& layer) {
  DrawLayer* own = nullptr;
  // The cast gives null when the layer's canvas is not a ZelCanvas. In that case, or when the
  // canvas has no such layer, the panel is drawn into the layer passed in.
  if (auto* canvas = dynamic_cast<ZelCanvas*>(layer.canvas)) own = canvas->FindLayer("draggable_panel");
  DrawLayer& target = own != nullptr ? *own : layer;
  ZelGuiElement::DrawAll(target);
  for (ZelGuiElement* child : children) child->DrawAll(target);
}

PanelBox DraggablePanel::Extent() {
  const Vector2 at = GetTopLeft();
  // Starts from the strip alone and grows with each shown child. A strip 300 x 24 at (100, 100)
  // with a body 300 x 200 at (100, 124) gives (100, 100) to (400, 324).
  PanelBox box{at, Vector2(at.x + size.x, at.y + size.y)};
  for (ZelGuiElement* child : children) {
    if (child == nullptr || !child->IsShown()) continue;
    const Vector2 t = child->GetTopLeft();
    box.topLeft.x = std::min(box.topLeft.x, t.x);
    box.topLeft.y = std::min(box.topLeft.y, t.y);
    box.bottomRight.x = std::max(box.bottomRight.x, t.x + child->size.x);
    box.bottomRight.y = std::max(box.bottomRight.y, t.y + child->size.y);
  }
  return box;
}

void DraggablePanel::KeepInside(const PanelBox& area) {
  const PanelBox box = Extent();
  auto shift = [](float low, float high, float areaLow, float areaHigh) {
    float d = 0;
    if (high > areaHigh) d = areaHigh - high;
    // Tested second so that the low edge wins. In an area 0..400, a span 50..450 moves by -50 and
    // fits. A span 50..550 would first get -150, putting its low edge at -100, so it gets -50
    // instead and ends at 0..500.
    if (low + d < areaLow) d = areaLow - low;
    return d;
  };
  position.x += shift(box.topLeft.x, box.bottomRight.x, area.topLeft.x, area.bottomRight.x);
  position.y += shift(box.topLeft.y, box.bottomRight.y, area.topLeft.y, area.bottomRight.y);
}
