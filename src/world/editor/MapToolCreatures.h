#pragma once
#include <memory>

#include "world/editor/MapTool.h"

class CreatureSelectButton;
class IFileWindow;
class RoomCreature;
class ZelGuiCheckbox;

// Places saved creatures in the room, as creatures or as eggs ("Start as
// egg"): a left click places the chosen one, a right click removes the
// placed one under the mouse. A room keeps only the creature's name, so
// only a creature saved on disc can be placed.
class MapToolCreatures final : public MapTool {
 public:
  MapToolCreatures();
  ~MapToolCreatures() override;

  void Init(MapEditWindow& owner) override;
  void Update(bool active) override;
  void Draw(bool active) override;
  void RoomChanged() override { hovered = nullptr; }

  CreatureSelectButton* selectButton = nullptr;
  ZelGuiCheckbox* eggBox = nullptr;
  RoomCreature* hovered = nullptr;

 private:
  void Place(const Vector2& p);
  std::unique_ptr<IFileWindow> fileWindow_;  // the select button's own
  std::unique_ptr<CreatureSelectButton> ownedButton_;
  std::unique_ptr<ZelGuiCheckbox> ownedBox_;
};
