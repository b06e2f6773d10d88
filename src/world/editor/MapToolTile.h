#pragma once
#include <memory>

#include "world/editor/MapTool.h"

class ZelGuiGraphic;
class ZelGuiMenubar;

// Single cells: paints them solid or as passable background while a button
// is held, or adds and removes single cell sites (the cells are then
// recomputed). The mode is chosen on a small menubar or with 1, 2, 3 and Tab.
class MapToolTile final : public MapTool {
 public:
  enum Mode { kSolid = 0, kBackground = 1, kPoints = 2 };
  // Fewer sites than this give no room worth the name: removals stop there.
  static constexpr size_t kMinSites = 3;

  MapToolTile();
  ~MapToolTile() override;

  void Init(MapEditWindow& owner) override;
  void Update(bool active) override;
  void Draw(bool active) override;
  Mode GetMode() const;

  ZelGuiMenubar* menubar = nullptr;
  ZelGuiGraphic* solidItem = nullptr;
  ZelGuiGraphic* backgroundItem = nullptr;
  ZelGuiGraphic* pointsItem = nullptr;

 private:
  void Paint(Mode mode);
  void EditPoints();
  std::unique_ptr<ZelGuiMenubar> ownedMenubar_;
};
