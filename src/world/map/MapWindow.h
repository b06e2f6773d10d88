#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/SharedObjects.h"
#include "geometry/Vector2.h"
#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"
#include "gui/title/MainMenuWorldMap.h"
#include "world/levels/LevelBudget.h"

class LevelDot;
class MainMenuWindow;
class MapLayer;
class ZelGuiLabel;
class ZelGuiShape;

// What the map keeps of a level file once read: what a dot of it needs,
// none of its programs. A file named again is made from this, unread.
struct MapLevelRead {
  std::shared_ptr<const LevelDot> dot;  // none: the level gives no dot
  bool hasSubmap = false;
  std::string submapPicture;
  std::vector<std::string> submapLevels;
};

// The world map panel of the main menu: the world layer with its dots, the
// stack of open submaps that zoom in and out, the title above the picture
// and the Room Editor button.
class MapWindow : public IWorldMap {
 public:
  // The menu may be none (then a click starts nothing but the hooks). It
  // reads the game's shared objects it is handed each time it uses one: the
  // application (it starts the levels and knows those started) and the
  // settings (whether the map editor is offered); its levels are handed them.
  MapWindow(MainMenuWindow* menu, const SharedObjects& objects);
  ~MapWindow() override;

  bool Loaded() const override { return loaded; }
  int OpenLayers() const override { return currentIndex + 1; }
  void UpdateLoading() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;
  void StartZoomAt() override;
  void ZoomOut() override;
  void ZoomIn(LevelDot& dot);
  MapLayer& CurrentLayer();

  // A dot's level starts (at most one per update).
  void StartGame(const std::string& script);
  bool GameStartedThisUpdate() const { return gameStarted_; }
  // The level scripts started in this run.
  std::set<std::string>& Visited();
  // Unlocks the dots of the open layer whose level names match (ignoring
  // case), with a line for each dot. Runs at the game's exit too: however
  // many names come, each is looked at once, and the work stops when
  // LongWork says so.
  void UnlockLevels(const std::vector<std::string>& names);

  // Level scripts one map loads at most, over all its layers.
  static constexpr int kMaxLevels = 1000;
  // The whole reading of the map's levels, whatever the player's levels
  // folder holds: past this time or this growth of memory the levels not
  // read yet are left out (the shipped ones take a small part of either).
  static constexpr int64_t kReadingMs = 2000;
  static constexpr int64_t kReadingBytes = int64_t{256} << 20;
  // What one level may keep while the map reads it (setinfo alone runs):
  // its compiled programs, four of a 64 kB file, and its texts. The map
  // keeps only its dot once read.
  static constexpr int64_t kKeptWhileRead = int64_t{4} << 20;
  // Room the open picture leaves at each side, and above and below it: the
  // title stands above, BACK (40 up from the foot, 36 tall) below.
  static constexpr float kSideRoom = 10;
  static constexpr float kEdgeRoom = 64;
  // The scale of an open picture of that natural size: 1, or less so it
  // and what stands around it fit the screen.
  static float FitScale(const Vector2& natural, const Vector2& screen);

  int32_t loadingStep = 0;
  // Given to each level script it runs: a map's level only describes its
  // dot, and is let go once read.
  LevelBudget levelBudget{.kept = kKeptWhileRead};
  int64_t readingMs = kReadingMs;
  int64_t readingBytes = kReadingBytes;
  // The level files read, by script name without extension: each once.
  std::map<std::string, MapLevelRead> readLevels;
  // False once the reading ran out of time or memory (said in one line):
  // no further level is read. Checks the reading's stretch when in one.
  bool MayReadMore();
  int levelsLoaded = 0;  // level scripts run so far, submaps included
  bool levelCapReported = false;
  std::vector<MapLayer*> layers;  // the world first, then open or closing submaps
  GuiList guiList;                // the title and the Room Editor button
  std::unique_ptr<ZelGuiLabel> title;
  int32_t currentIndex = 0;
  std::unique_ptr<ZelGuiShape> editorButton;
  bool loaded = false;

  // What a dot's click and the Room Editor button do; the menu's and the
  // application's by default.
  std::function<void(const std::string&)> startGame;
  std::function<void()> openMapEditor;

 private:
  std::unique_ptr<MapLayer> world_;
  std::set<std::string> ownVisited_;  // when there is no application
  const SharedObjects& objects_;
  bool gameStarted_ = false;
  LayoutPrint layout_{"world map"};
  int64_t readingStartMs_ = -1;  // the reading's budget, over its loading steps
  int64_t readingStartBytes_ = 0;
  bool readingStopped_ = false;
};

// Makes the main menu's world map a MapWindow.
void InstallWorldMap(const SharedObjects& objects);
