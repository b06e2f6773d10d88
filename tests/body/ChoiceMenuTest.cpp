/*
 * Checks the menu that lets a player change a choice: a ChoiceVariant becomes a menubar and a
 * ChoiceSlider a slider with notches. A test builds an option, creates its menu, steps the GUI
 * with simulated input, then calls ApplyChange, which writes the selection back to the option and
 * tells whether it changed.
 */
#include <gtest/gtest.h>

#include "brain/Choice.h"
#include "body/ChoiceMenu.h"
#include "gui/GuiTestKit.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiSlider.h"

namespace {

class ChoiceMenuTest : public guitest::GuiTest {
 protected:
  // Blank names stand for unused slots, and selected counts slots, blanks included.
  std::shared_ptr<ChoiceVariant> Variants(std::vector<std::string> names, int selected) {
    auto option = std::make_shared<ChoiceVariant>();
    option->kind = 1;
    option->label = "pace";
    option->variants = std::move(names);
    option->selected = selected;
    return option;
  }
  std::vector<std::string> Tags(const ZelGuiMenubar& bar) {
    std::vector<std::string> out;
    for (ZelGuiElement* item : bar.Items()) out.push_back(item->tag);
    return out;
  }
  // The bar is stepped between press and release so that it sees the button down over the item.
  // The option does not change until the caller runs ApplyChange.
  void ClickItem(ChoiceMenu& menu, int index) {
    ZelGuiElement* item = menu.element->GetItem(index);
    const Vector2 t = item->GetTopLeft();
    MoveMouse(t.x + 5, t.y + 5);
    Press();
    StepList({menu.element.get()});
    Release();
  }
};

TEST_F(ChoiceMenuTest, VariantBarWritesTheSlot) {
  auto option = Variants({"fast", "slow", "", ""}, 0);
  auto menu = ChoiceMenu::Create(option, nullptr);
  ASSERT_TRUE(menu->element);
  EXPECT_EQ(Tags(*menu->element), (std::vector<std::string>{"Fast", "Slow"}));
  EXPECT_EQ(menu->element->label->text, "Pace");
  EXPECT_EQ(menu->element->GetSelectedIndex(), 0);
  StepList({menu->element.get()});
  // Stepping without a click leaves the selection alone, so there is nothing to write.
  EXPECT_FALSE(menu->ApplyChange());
  ClickItem(*menu, 1);
  EXPECT_TRUE(menu->ApplyChange());
  EXPECT_EQ(option->selected, 1);
}

TEST_F(ChoiceMenuTest, ItemsKeepTheirSlotsAcrossGaps) {
  auto option = Variants({"x", "", "y", ""}, 2);
  auto menu = ChoiceMenu::Create(option, nullptr);
  EXPECT_EQ(Tags(*menu->element), (std::vector<std::string>{"X", "Y"}));
  // Blank slots get no item, so an item's index and its slot can differ: item 1 is slot 2 here.
  // Writing the item index back would select a blank.
  EXPECT_EQ(menu->itemSlots, (std::vector<int>{0, 2}));
  EXPECT_EQ(menu->element->GetSelectedIndex(), 1);  // slot 2 is Y
  ClickItem(*menu, 0);
  EXPECT_TRUE(menu->ApplyChange());
  EXPECT_EQ(option->selected, 0);
  ClickItem(*menu, 1);
  EXPECT_TRUE(menu->ApplyChange());
  EXPECT_EQ(option->selected, 2);
}

TEST_F(ChoiceMenuTest, RangedOptionBuildsAPercentSlider) {
  auto option = std::make_shared<ChoiceSlider>();
  // The trailing percent sign is dropped from the label and turns on percent labels.
  option->Setup("strength%", 0, 0.5f, 1, 0.8333f);
  GuiList list;
  auto menus = ChoiceMenu::CreateAll({option}, &list);
  ASSERT_EQ(menus.size(), 1u);
  auto* slider = dynamic_cast<ZelGuiSlider*>(menus[0]->element.get());
  ASSERT_NE(slider, nullptr);
  // The list holds bare pointers to elements the menus own, so menus must live as long as the list
  // is stepped.
  EXPECT_EQ(list, GuiList{slider});
  EXPECT_EQ(slider->label->text, "Strength");
  EXPECT_TRUE(slider->percentLabels);
  ASSERT_EQ(slider->notchValues.size(), 7u);
  EXPECT_FLOAT_EQ(slider->notchValues[1], 0.1667f);
  // Seven notches over 0 to 1 lie 1/6 apart, so 0.8333 is notch 5, and one step on reaches notch
  // 6, which is 1.
  EXPECT_EQ(slider->SelectedNotch(), 5);
  // A slider has no item per variant, so there is nothing to hang a tooltip on.
  EXPECT_EQ(menus[0]->SetVariantTooltip(0, "a", "b", ""), nullptr);

  StepList(list);
  slider->CycleSelection(1);
  EXPECT_TRUE(menus[0]->ApplyChange());
  EXPECT_FLOAT_EQ(option->value, 1);
}

TEST_F(ChoiceMenuTest, TooltipIconAndColour) {
  roots.WriteData("gfx/icons/fast.png", guitest::PngBytes(8, 8));
  auto menu = ChoiceMenu::Create(Variants({"fast", "slow", "", ""}, 0), nullptr);
  ZelGuiElement* item = menu->SetVariantTooltip(0, "Fast", "Moves quickly", "gfx/icons/fast.png");
  ASSERT_NE(item, nullptr);
  auto* shape = dynamic_cast<ZelGuiShape*>(item);
  ASSERT_NE(shape->icon, nullptr);
  // The icon takes the place of the text on the item, and the tooltip carries the words.
  EXPECT_FALSE(shape->label->IsShown());
  EXPECT_NE(menu->element->FindTooltipFor(item), nullptr);
  menu->SetColor(ZelColor(1, 0, 0, 0.5f));
  EXPECT_TRUE(menu->element->selectionColour.Equals(ZelColor(1, 0, 0, 0.5f), true));
  EXPECT_TRUE(menu->element->label->colour.Equals(ZelColor(1, 0, 0, 0.5f), true));
}

}  // namespace
