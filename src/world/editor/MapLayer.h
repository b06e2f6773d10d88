#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector2.h"

class DrawLayer;
class Level;
class LevelDot;
class MapWindow;
struct MapLevelRead;
struct SharedObjects;
class ZelCanvas;
class ZelGuiGraphic;

// One picture of the world map with the dots of its levels: the world
// itself, or a submap that a dot opens. It loads one level script per
// loading step (running only its setinfo), then steps its dots' submaps.
// It keeps the dots alone: a level is let go once read, and a file its
// map has read already is not read again.
class MapLayer {
 public:
  // Submaps nest at most this deep below the world.
  static constexpr int kMaxDepth = 8;

  // Its levels are handed the game's shared objects it is handed.
  explicit MapLayer(const SharedObjects& objects);
  ~MapLayer();
  MapLayer(const MapLayer&) = delete;
  MapLayer& operator=(const MapLayer&) = delete;

  // The picture "gfx/unsheeted/map/" + name, centred on the screen.
  MapLayer& SetImage(const std::string& name);
  // One loading step; loaded once done.
  void UpdateLoading();
  // Per update: the picture, the dots (taking the mouse only while active)
  // and the Home and End keys.
  void Update(ZelCanvas& canvas, bool active);
  // The picture, then the dots at the picture's current scale; tooltips go
  // on their own layer when given.
  void Draw(DrawLayer& layer, DrawLayer* tooltips = nullptr);
  // The picture's own size (before any zoom); 0 x 0 without a picture.
  Vector2 NaturalSize() const;
  // Shows or hides every dot.
  void ShowDots(bool shown);

  std::unique_ptr<ZelGuiGraphic> image;  // the picture; scale and size animate
  std::string picture;                   // its name as SetImage was given it
  std::vector<std::string> levels;       // level scripts still to load (relative to "levels/")
  int32_t loadingStep = 0;
  std::vector<LevelDot*> dots;  // in loading order
  bool loaded = false;
  Vector2 focus;                  // where it zooms in from and out to
  float fullScale = 1;            // its scale when open: 1, or less to fit the window
  MapWindow* window = nullptr;    // the map it belongs to
  int depth = 0;                  // 0 for the world
  std::vector<std::string> path;  // the level scripts whose submaps lead here

 private:
  void LoadLevel(const std::string& name);
  // Runs the level's setinfo and keeps what its dot needs.
  MapLevelRead ReadLevel(const std::string& name);
  // Gives a dot's new submap its place below this layer, or drops it.
  void AdoptSubmap(LevelDot& dot, const std::string& script);
  const SharedObjects& objects_;
  std::vector<std::shared_ptr<LevelDot>> kept_;  // the dots, owned
};
