#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/LayoutPrint.h"
#include "world/editor/MapTool.h"

class RoomTile;
class Tileset;
class ZelGuiMenubar;
class ZelSprite;

// Places tiles of the game's tilesets as room objects: a menubar of
// tilesets, and below it, once a tileset is chosen, a menu of its tiles
// (built on first show). A left click places the chosen tile, a right click
// removes the placed one under the mouse.
class MapToolObjects final : public MapTool {
 public:
  MapToolObjects();
  ~MapToolObjects() override;

  void Init(MapEditWindow& owner) override;
  void Update(bool active) override;
  void Draw(bool active) override;
  void RoomChanged() override { hovered = nullptr; }
  void UpdatePlacement();
  void SelectTile(const std::string& name);
  void ClearSelection();
  void BuildTileMenu(const std::string& tilesetName);

  ZelGuiMenubar* tilesetMenubar = nullptr;
  std::map<std::string, ZelGuiMenubar*> tileMenus;
  Tileset* tileset = nullptr;
  std::string tileName;
  std::unique_ptr<ZelSprite> preview;
  RoomTile* hovered = nullptr;

 private:
  std::vector<std::unique_ptr<ZelGuiMenubar>> ownedMenus_;
  LayoutPrint tilesetLayout_{"map editor tileset"};
  LayoutPrint tileLayout_{"map editor tile"};
};
