/*
 * A square that flips between ticked and unticked when pressed, with an inner mark and a border
 * that show the state. Update lets the button read the mouse, turns a hit into a flip and then
 * recolours the parts. The toggled flag lasts until the next Update, so it must be polled in
 * between.
 */
#include "gui/widgets/ZelGuiCheckbox.h"

#include <algorithm>

#include "gui/widgets/ZelGuiButton.h"

ZelGuiCheckbox::ZelGuiCheckbox() = default;
ZelGuiCheckbox::~ZelGuiCheckbox() = default;

ZelGuiCheckbox* ZelGuiCheckbox::Init(int x, int y, GuiList* list) {
  ZelGuiShape::Init(x, y, 10, 10, 0, list);
  AddButton(true);
  border.width = 3;
  mark = Make<ZelGuiShape>();
  mark->Init(0, 0, 10, 10, 1);
  mark->centred = true;
  mark->SetParent(this, 2, 2, 0);
  // Called once the mark exists, so that box and mark both get their real size: a side of 20 gives
  // a mark of 16.
  SetBoxSize(boxSize);
  return this;
}

void ZelGuiCheckbox::SetBoxSize(int n) {
  const float side = static_cast<float>(n);
  size = {side, side};
  if (mark != nullptr) mark->size = {0.8f * side, 0.8f * side};
}

bool ZelGuiCheckbox::Toggle() {
  toggled = true;
  checked = !checked;
  return checked;
}

void ZelGuiCheckbox::Update(ZelCanvas& canvas) {
  // Set before the base update, so that a disabled box ignores the mouse in this same frame.
  if (Button()) Button()->enabled = !disabled;
  ZelGuiShape::Update(canvas);
  toggled = false;
  // Reacts to the press and not to the release, so the tick changes as soon as the mouse button
  // goes down.
  if (clickable && Button() && Button()->pointer.hit) {
    toggled = true;
    checked = !checked;
  }
  // A disabled box is painted as unticked even when checked is still true.
  if (checked && !disabled) {
    colour = onColour;
    if (mark != nullptr) mark->colour = markColour;
    border.colour = markColour;
  } else {
    colour = offColour;
    if (mark != nullptr) {
      mark->colour.rgb = {0.05f, 0.05f, 0.05f};
    }
    // The border is the off colour at four fifths, so 0.5 becomes 0.4; its alpha is left alone.
    border.colour.rgb = {std::clamp(offColour.rgb.x * 0.8f, 0.0f, 1.0f), std::clamp(offColour.rgb.y * 0.8f, 0.0f, 1.0f),
                         std::clamp(offColour.rgb.z * 0.8f, 0.0f, 1.0f)};
  }
  if (mark != nullptr) mark->Update(canvas);
  if (extra != nullptr) extra->Update(canvas);
}

void ZelGuiCheckbox::Draw(DrawLayer& layer) {
  ZelGuiShape::Draw(layer);
  if (!IsVisible()) return;
  if (mark != nullptr) mark->DrawAll(layer);
  if (extra != nullptr) extra->DrawAll(layer);
}
