/*
 * Small helpers the workshop's menus share for adding items, asking about the pointer and changing
 * an item's state. The pointer tests answer false for a null element or one without a button, so
 * callers need not check first.
 */
#include "workshop/menus/MenuItems.h"

#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiTooltip.h"

ZelGuiGraphic* AddImageItem(ZelGuiMenubar& bar, const std::string& image, int side, const std::string& title,
                            const std::string& text) {
  auto* item = bar.Make<ZelGuiGraphic>();
  item->Init(image, 0, 0, 1);
  bar.AddItem(item, side, title, text);
  return item;
}

bool Pressed(const ZelGuiElement* element) {
  return element != nullptr && element->Button() != nullptr && element->Button()->pointer.hit;
}

bool Clicked(const ZelGuiElement* element) {
  return element != nullptr && element->Button() != nullptr && element->Button()->pointer.clicked;
}

bool Hovered(const ZelGuiElement* element) {
  return element != nullptr && element->Button() != nullptr && element->Button()->pointer.hover;
}

void SetItemEnabled(ZelGuiElement* element, bool enabled, float disabledAlpha) {
  if (element == nullptr) return;
  if (element->Button()) element->Button()->enabled = enabled;
  // An element without a button is still dimmed. The alpha is set outright, so enabling brings it
  // back to 1 whatever it was before.
  element->colour.alpha = enabled ? 1.0f : disabledAlpha;
}

void SetTooltipTitle(ZelGuiMenubar& bar, const ZelGuiElement* item, const std::string& title) {
  ZelGuiTooltip* tooltip = bar.FindTooltipFor(item);
  // An item without a tooltip is left as it is.
  if (tooltip == nullptr) return;
  if (ZelGuiLabel* line = tooltip->GetFirstLine()) line->SetText(title);
}
