#pragma once
#include <memory>
#include <vector>

#include "world/editor/MapTool.h"

class ZelGuiCheckbox;
class ZelGuiLabel;
class ZelGuiMenubar;
class ZelGuiShape;
class ZelGuiTextColumn;

// Chooses the stamp scripts a room applies: a panel lists every script of
// "stamps/scripts.txt" with a checkbox, and the ticked ones, in list order,
// become the room's stamp list; each change rebuilds the room in the dish.
// Draws nothing over the room.
class MapToolStamps final : public MapTool {
 public:
  MapToolStamps();
  ~MapToolStamps() override;

  void Init(MapEditWindow& owner) override;
  void Update(bool active) override;
  void Draw(bool) override {}
  // The entries take their ticks from the room's stamp list.
  void RoomChanged() override;
  // The panel and its list follow the window's height.
  void FitToScreen();

  ZelGuiMenubar* toolMenubar = nullptr;
  ZelGuiShape* panel = nullptr;
  ZelGuiTextColumn* scriptList = nullptr;
  std::vector<ZelGuiCheckbox*> checkboxes;

 private:
  std::vector<std::unique_ptr<ZelGuiElement>> owned_;
  // The window's height less the tool strip and the bottom bar; the list's
  // below the title.
  static int PanelHeight();
  int ListHeight(int panelHeight) const;

  ZelGuiLabel* title_ = nullptr;  // "Populate room with:", above the list
  bool reportedUnlisted_ = false;
};
