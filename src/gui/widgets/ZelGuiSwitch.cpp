/*
 * Shows two captioned halves and remembers which one is active. Build creates the parts and must
 * run before the switch is of use; the halves and captions are in no list, so Update and Draw pass
 * the calls on to them. Update derives places and colours from activeHalf and locked each frame,
 * then handles a click.
 */
#include "gui/widgets/ZelGuiSwitch.h"

#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"

ZelGuiSwitch::ZelGuiSwitch() = default;
ZelGuiSwitch::~ZelGuiSwitch() = default;

ZelGuiSwitch* ZelGuiSwitch::Build(int x, const std::string& textA, const std::string& textB,
                                  const std::string& fontName, GuiList* list) {
  position = {static_cast<float>(x), -102};
  size = {180, 44};
  const std::string* texts[2] = {&textA, &textB};
  for (int i = 0; i < 2; ++i) {
    ZelGuiShape* half = Make<ZelGuiShape>();
    half->Init(x + 90 * i, -102, 90, 44, 0);
    ZelGuiLabel* caption = Make<ZelGuiLabel>();
    caption->Init(*texts[i], fontName, 0, 0);
    caption->SetParent(half, 2, 2, 0);
    caption->centred = true;
    halves[static_cast<size_t>(i)] = half;
    labels[static_cast<size_t>(i)] = caption;
  }
  AddButton(true);
  // The highlight is drawn at the end of Draw, above both halves.
  Button()->noOverlay = true;
  halfColours = {ZelColor(0.15f, 0.15f, 0.15f, 1), ZelColor(0.5f, 0.5f, 0.5f, 1)};
  labelColours = {ZelColor(0.38f, 0.38f, 0.38f, 1), ZelColor(1, 1, 1, 1)};
  if (list != nullptr) list->push_back(this);
  return this;
}

void ZelGuiSwitch::Toggle() {
  if (!locked) activeHalf = (activeHalf + 1) % 2;
}

void ZelGuiSwitch::Update(ZelCanvas& canvas) {
  ZelGuiElement::Update(canvas);
  const Vector2 p = GetTopLeft();
  for (int i = 0; i < 2; ++i) {
    ZelGuiShape* half = halves[static_cast<size_t>(i)];
    ZelGuiLabel* caption = labels[static_cast<size_t>(i)];
    // Both pointers are null until Build has run.
    if (half == nullptr || caption == nullptr) continue;
    half->Update(canvas);
    caption->Update(canvas);
    // Placed in screen coordinates every frame rather than anchored.
    half->position = {p.x + size.x * 0.5f * static_cast<float>(i), p.y};
    // Each half takes half the current width: a 180 wide switch at x 100 has them at 100 and 190.
    half->size = {size.x * 0.5f, size.y};
    const bool active = i == activeHalf;
    half->colour = halfColours[active ? 1 : 0];
    // A locked switch still names the half it cannot reach, greyed out.
    caption->colour = locked && !active ? lockedLabelColour : labelColours[active ? 1 : 0];
  }
  if (Button()) Button()->highlight = !locked;
  // The click is handled after the colouring, so the new half lights up on the next update.
  if (IsVisible() && Button() && Button()->pointer.hit && !locked) activeHalf = (activeHalf + 1) % 2;
}

void ZelGuiSwitch::Draw(DrawLayer& layer) {
  if (!(GetAlpha() > 0)) return;
  // Each half is drawn before its own caption, which would otherwise be covered.
  for (int i = 0; i < 2; ++i) {
    if (halves[static_cast<size_t>(i)] != nullptr) halves[static_cast<size_t>(i)]->Draw(layer);
    if (labels[static_cast<size_t>(i)] != nullptr) labels[static_cast<size_t>(i)]->Draw(layer);
  }
  DrawButtonHighlight(layer);
}
