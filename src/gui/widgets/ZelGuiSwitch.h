#pragma once
#include <array>
#include <string>

#include "gui/widgets/ZelGuiElement.h"
#include "gui/GuiList.h"

class ZelGuiLabel;
class ZelGuiShape;

// A two-position switch: two halves side by side, each with a caption; a
// click moves it to the other half. A locked switch ignores clicks and
// greys the other half's caption. Owners poll `activeHalf`.
class ZelGuiSwitch : public ZelGuiElement {
 public:
  ZelGuiSwitch();
  ~ZelGuiSwitch() override;

  // 180 x 44 at (x, -102) (the caller's anchors place it), two 90 x 44
  // halves captioned textA and textB in the font, a highlighted button
  // whose highlight the switch draws itself. Joins the list when one is given.
  ZelGuiSwitch* Build(int x, const std::string& textA, const std::string& textB, const std::string& fontName,
                      GuiList* list = nullptr);
  // The other half, unless locked.
  void Toggle();

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  int activeHalf = 0;                                  // 0 or 1
  std::array<ZelGuiShape*, 2> halves{};                // left, right (owned by the switch)
  std::array<ZelGuiLabel*, 2> labels{};                // their captions (owned by the switch)
  std::array<ZelColor, 2> halfColours;                 // inactive, active half
  std::array<ZelColor, 2> labelColours;                // inactive, active caption
  ZelColor lockedLabelColour{0.26f, 0.26f, 0.26f, 1};  // the other caption while locked
  bool locked = false;                                 // ignores clicks, greys the other caption
};
