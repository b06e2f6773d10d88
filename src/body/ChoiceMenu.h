#pragma once
#include <memory>
#include <string>
#include <vector>

#include "brain/Choice.h"
#include "geometry/ZelColor.h"
#include "gui/GuiList.h"

class ZelGuiElement;
class ZelGuiMenubar;

// The widget for one option of a biobit or synapse: a vertical slider for
// a ranged option, a bar of one item per named variant for a list option,
// captioned with the option's label. The owner updates the widget through
// its GUI list and calls ApplyChange each frame to store the user's choice.
//
// It lives in brain, not gui, because it reads and writes the brain's
// options; the GUI toolkit below knows nothing of them.
class ChoiceMenu {
 public:
  ChoiceMenu();
  ~ChoiceMenu();
  ChoiceMenu(const ChoiceMenu&) = delete;
  ChoiceMenu& operator=(const ChoiceMenu&) = delete;

  // Create for each option in order.
  static std::vector<std::unique_ptr<ChoiceMenu>> CreateAll(const ChoiceList& choices, GuiList* list);
  // A menu 80 wide for the option (kind 0 a slider, kind 1 a variant bar,
  // other kinds no widget); the widget joins the list.
  static std::unique_ptr<ChoiceMenu> Create(std::shared_ptr<Choice> option, GuiList* list);

  // When the widget's selection changed this frame: the slider's value, or
  // the selected item's variant slot, goes into the option; true then.
  bool ApplyChange();
  // A list option's item at `index` gets a tooltip (placed as for a column)
  // and, for a non-empty iconPath, an icon instead of its caption. Returns
  // the item; none for a ranged option.
  ZelGuiElement* SetVariantTooltip(int index, const std::string& title, const std::string& text,
                                   const std::string& iconPath);
  // Selection highlight and caption colour.
  void SetColor(const ZelColor& color);

  std::unique_ptr<ZelGuiMenubar> element;  // the slider or the variant bar
  std::shared_ptr<Choice> choice;          // the option shown
  int width = 70;                          // widget width
  bool horizontal = false;                 // variants as a row, caption at the left
  // The variant slot of each bar item: options keep gaps between variants,
  // so an item's position in the bar is not its slot.
  std::vector<int> itemSlots;

 private:
  void BuildSlider(ChoiceSlider& option);
  void BuildVariants(ChoiceVariant& option);
};
