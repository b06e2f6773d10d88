/*
 * Builds the widget for an option and carries the user's choice back into it. Create picks a
 * slider or a variant bar by the option's kind and hands the list a plain pointer, while the menu
 * keeps ownership. Both widgets are held through the menubar type, so later calls tell them apart
 * by dynamic cast. For bars, itemSlots translates item positions to variant slots in both
 * directions.
 */
#include "body/ChoiceMenu.h"

#include <algorithm>
#include <cmath>

#include "app/FontNames.h"
#include "app/TextUtils.h"
#include "gui/InterfaceStyle.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiSlider.h"

// Constructor and destructor are defined here because the header only forward-declares
// ZelGuiMenubar, and unique_ptr needs the complete type to delete it.
ChoiceMenu::ChoiceMenu() = default;
ChoiceMenu::~ChoiceMenu() = default;

std::vector<std::unique_ptr<ChoiceMenu>> ChoiceMenu::CreateAll(const ChoiceList& choices, GuiList* list) {
  std::vector<std::unique_ptr<ChoiceMenu>> menus;
  for (const auto& option : choices) menus.push_back(Create(option, list));
  return menus;
}

std::unique_ptr<ChoiceMenu> ChoiceMenu::Create(std::shared_ptr<Choice> option, GuiList* list) {
  auto menu = std::make_unique<ChoiceMenu>();
  menu->choice = std::move(option);
  menu->width = 80;
  menu->horizontal = false;
  if (menu->choice) {
    // Both the class and the kind must match. Otherwise element stays null, which the other
    // methods check for.
    if (auto* slider = dynamic_cast<ChoiceSlider*>(menu->choice.get()); slider != nullptr && slider->kind == 0) {
      menu->BuildSlider(*slider);
    } else if (auto* variants = dynamic_cast<ChoiceVariant*>(menu->choice.get());
               variants != nullptr && variants->kind == 1) {
      menu->BuildVariants(*variants);
    }
  }
  // The list does not keep the widget alive, so the entry must not be used once the menu is gone.
  if (menu->element && list != nullptr) list->push_back(menu->element.get());
  return menu;
}

void ChoiceMenu::BuildSlider(ChoiceSlider& option) {
  auto slider = std::make_unique<ZelGuiSlider>();
  slider->Init(0, 0, width, 170);
  slider->itemSize = Vector2{18, 18};
  slider->colour.alpha = 0;
  slider->BuildNotches(option.range.x, option.range.y, option.range.z, Capitalize(option.label, true), false, true);
  slider->SetValue(option.value);
  element = std::move(slider);
}

void ChoiceMenu::BuildVariants(ChoiceVariant& option) {
  auto bar = std::make_unique<ZelGuiMenubar>();
  bar->Init(0, 0, width, 40);
  bar->itemSize = Vector2{static_cast<float>(width), 36};
  bar->colour.alpha = 0;
  bar->spacing = 4;
  bar->selectOnPress = true;
  bar->claimBusy = false;

  ZelGuiLabel* caption = bar->Make<ZelGuiLabel>();
  caption->Init(Capitalize(option.label, true), FontName::kSmall, 0, 0);
  bar->SetLabel(caption);
  caption->SetMargin(0);
  if (horizontal) {
    caption->SetAnchor(-1, 2, 0);
    caption->centred = false;
    caption->position = {4, -(caption->size.y / 2)};
    bar->spacing = width;
  } else {
    caption->SetAnchor(2, -1, 0);
    caption->centred = true;
    caption->position = {0, 20};
    bar->spacing = 40;
  }

  const int side = horizontal ? 0 : 2;
  int selectedItem = -1;
  for (size_t slot = 0; slot < option.variants.size() && slot < ChoiceVariant::kSlots; ++slot) {
    const std::string& name = option.variants[slot];
    // Empty slots get no item. Variants "a", "", "b" make items 0 and 1 with itemSlots 0 and 2, so
    // a selected slot 2 selects item 1.
    if (name.empty()) continue;
    auto* item = bar->Make<ZelGuiShape>();
    item->Init(0, 0, static_cast<int>(std::trunc(bar->itemSize->x)), static_cast<int>(std::trunc(bar->itemSize->y)), 0);
    item->colour = ZelColor(1, 1, 1, 0.1f);
    const std::string shown = Capitalize(name, true);
    ZelGuiLabel* label = item->Make<ZelGuiLabel>();
    label->Init(shown, FontName::kSmall, 0, 0);
    item->SetLabel(label);
    item->tag = shown;
    bar->AddItem(item, side, "", "");
    bar->FitSizeToItems(side);
    // Only the first item is added with the wide spacing set next to the caption; later ones
    // follow at 4.
    bar->spacing = 4;
    if (static_cast<int>(slot) == option.selected) selectedItem = static_cast<int>(itemSlots.size());
    itemSlots.push_back(static_cast<int>(slot));
  }
  // When the option's selected slot has no item, the bar is left without a selection from here.
  if (selectedItem >= 0) bar->SelectIndex(selectedItem);
  element = std::move(bar);
  // Must follow the assignment of element, since SetColor does nothing without one.
  SetColor(InterfaceStyle::choiceMenuColour);
}

bool ChoiceMenu::ApplyChange() {
  if (!element || !element->SelectionChanged() || !choice) return false;
  if (auto* slider = dynamic_cast<ZelGuiSlider*>(element.get())) {
    if (auto* option = dynamic_cast<ChoiceSlider*>(choice.get())) option->value = slider->GetValue();
  } else if (auto* option = dynamic_cast<ChoiceVariant*>(choice.get())) {
    const int index = element->GetSelectedIndex();
    // No item selected leaves the option's slot as it was.
    if (index >= 0 && index < static_cast<int>(itemSlots.size())) {
      option->selected = itemSlots[static_cast<size_t>(index)];
    }
  }
  return true;
}

ZelGuiElement* ChoiceMenu::SetVariantTooltip(int index, const std::string& title, const std::string& text,
                                             const std::string& iconPath) {
  if (!element || dynamic_cast<ZelGuiSlider*>(element.get()) != nullptr || !choice || choice->kind != 1) {
    return nullptr;
  }
  // The index counts bar items, not variant slots; the two differ once a slot before it is empty.
  ZelGuiElement* item = element->GetItem(index);
  if (item == nullptr) return nullptr;
  element->SetItemTooltip(item, 2, title, text);
  if (!iconPath.empty()) {
    if (auto* shape = dynamic_cast<ZelGuiShape*>(item)) {
      ZelGuiGraphic* icon = shape->Make<ZelGuiGraphic>();
      icon->Init(iconPath, 0, 0, 1);
      shape->SetIcon(icon);
      // The caption is hidden rather than removed, so the icon takes its place while the label
      // object stays with the item.
      if (shape->label != nullptr) shape->label->HideNow();
    }
  }
  return item;
}

void ChoiceMenu::SetColor(const ZelColor& color) {
  if (!element) return;
  element->selectionColour = color;
  if (element->label != nullptr) element->label->colour = color;
}
