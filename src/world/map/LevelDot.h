#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "geometry/Vector2.h"
#include "gui/widgets/ZelGuiElement.h"
#include "world/editor/MapLayer.h"

class Level;
class MapWindow;
class ZelGuiButton;
class ZelGuiGraphic;
class ZelGuiSVG;
class ZelGuiTooltip;

// What a map dot reads, each read when used: the game's shared objects (the
// settings: trans_pride's hover colours) and the shared pulses (its icon
// breathes, its alert bobs).
struct LevelDotReads {
  const SharedObjects& objects;
  PulseReads pulses = {};
};

// What a level's setinfo tells of its dot.
struct LevelDotInfo {
  static constexpr const char* kDefaultIcon = "map_icon_compass.svg";

  std::string name;
  std::string desc;
  Vector2 coord;                    // fractions of the picture's half size from its centre
  std::string icon = kDefaultIcon;  // file name in "gfx/unsheeted/map/"
  bool startLocked = false;
  bool startHighlight = false;
  bool scenic = false;
  bool zoomsOut = false;
  std::string nextLevel;  // the last next_level name
};

// A level's mark on the world map: an icon of up to three stacked drawings
// that breathe with the shared pulse, a dimmed look while locked, a bobbing
// alert for levels that ask for attention and a tooltip. A click plays the
// level, opens its submap or goes back out. The level's setinfo fills the
// info; the looks are built once a map layer places the dot (a level
// started for play never shows its dot). The map keeps a copy of the
// dot alone, its level let go once read.
class LevelDot : public ZelGuiElement {
 public:
  static constexpr const char* kIconFolder = "gfx/unsheeted/map/";
  static constexpr size_t kMostUnlocksKept = 64;

  explicit LevelDot(LevelDotReads reads);
  ~LevelDot() override;

  LevelDot& SetLevel(Level* owner);
  // The level while it lives; none for a map's dot, whose level is gone
  // once read.
  Level* GetLevel() const { return level_; }
  // A new dot of what the level's setinfo told: its info, its level's name
  // and script name, its start state and the first kMostUnlocksKept names
  // it opens (those short enough to be unlocked); no level, submap or
  // looks. The map keeps these, not the levels.
  std::shared_ptr<LevelDot> DescriptionCopy() const;
  // The level's name (the info's without a level).
  std::string LevelName() const;
  // Start states from the info; the looks again when already placed.
  void Refresh();
  // Builds the looks and places the dot on the layer's picture; false (and
  // not placed) when not even the default icon can be drawn.
  bool AttachToLayer(MapLayer& layer);
  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;
  // Draws the tooltip while the icon is hovered.
  void DrawTooltip(DrawLayer& layer);
  // Starts the dot's level.
  void Play();
  // Asks the map to zoom into the submap.
  void OpenSubmap();
  // The button of the bottom drawing, or none before the looks exist.
  ZelGuiButton* GetButton() const;
  // The level script name that plays this dot ("" without a level).
  std::string ScriptName() const;
  // The looks Refresh builds: the open icon's parts (bottom, middle, top),
  // the locked look, the alert over the dot and the tooltip.
  const std::vector<std::unique_ptr<ZelGuiSVG>>& OnIcon() const { return onIcon_; }
  const std::vector<std::unique_ptr<ZelGuiSVG>>& OffIcon() const { return offIcon_; }
  ZelGuiGraphic* Alert() const { return alert_.get(); }
  ZelGuiTooltip* Tooltip() const { return tooltip_.get(); }

  LevelDotInfo info;
  bool unlocked = true;
  bool highlighted = false;
  std::unique_ptr<MapLayer> submap;      // a nested map of levels, or none
  std::vector<std::string> unlockOnWin;  // level names a win unlocks, in order; a win uses them up

 private:
  bool BuildLooks();
  // The icon file to draw: the dot's own, else the default (ERROR line).
  std::string IconPath();
  void AddIconParts(std::vector<std::unique_ptr<ZelGuiSVG>>& parts, const std::string& path, bool withButton);
  void BuildTooltip();
  Level* level_ = nullptr;
  std::string scriptName_;  // of a dot without its level
  std::string levelName_;
  MapWindow* map_ = nullptr;  // the map that shows it
  MapLayer* layer_ = nullptr;
  std::vector<std::unique_ptr<ZelGuiSVG>> onIcon_;
  std::vector<std::unique_ptr<ZelGuiSVG>> offIcon_;
  std::unique_ptr<ZelGuiGraphic> alert_;
  std::unique_ptr<ZelGuiTooltip> tooltip_;
  LevelDotReads reads_;
};
