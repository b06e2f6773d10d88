#pragma once
#include <functional>
#include <memory>

class MainMenuWindow;
class ZelCanvas;

// The world map of levels as the main menu uses it. The levels code makes
// the real one and installs its maker; making a map without one ends the run.
class IWorldMap {
 public:
  virtual ~IWorldMap() = default;
  // The map has finished loading.
  virtual bool Loaded() const = 0;
  // Map layers open now (the world layer first, then nested submaps).
  virtual int OpenLayers() const = 0;
  // One loading step.
  virtual void UpdateLoading() = 0;
  // Per update while the map is shown.
  virtual void Update(ZelCanvas& canvas) = 0;
  // Draws the open layers on "hud".
  virtual void Draw(ZelCanvas& canvas) = 0;
  // Starts the zoom-in of the current layer.
  virtual void StartZoomAt() = 0;
  // Closes the innermost open map layer.
  virtual void ZoomOut() = 0;
};

// Makes the world map for a menu.
using WorldMapMaker = std::function<std::unique_ptr<IWorldMap>(MainMenuWindow& menu)>;
// Installs the maker.
void SetWorldMapMaker(WorldMapMaker maker);
// A maker is installed.
bool HasWorldMapMaker();
// A new world map from the installed maker.
std::unique_ptr<IWorldMap> MakeWorldMap(MainMenuWindow& menu);
