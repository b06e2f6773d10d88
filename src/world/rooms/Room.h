#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "body/dish/DishRoom.h"
#include "geometry/Vector2.h"
#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"
#include "world/rooms/RoomServices.h"
#include "world/rooms/WaterCurrent.h"

// Pixels per room unit, the side of a room cell.
constexpr float kCellPixels = 50.0f;

class DishEngine;
class DrawLayer;

// A light of a placed tile without a body, where the tile was placed.
struct RoomLight {
  std::unique_ptr<ZelLight> light;
  Vector2 position;
  DrawLayer* layer = nullptr;  // none: the canvas layer "main"
};

// The room built into a dish: its size, scenery sprites, tile lights,
// markers and built water currents. The dish's bodies (terrain, items,
// creatures) are the dish's own.
class Room : public IRoom {
 public:
  Room();
  ~Room() override;
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  std::vector<std::unique_ptr<ZelSprite>> staticSprites;   // on layers that keep their drawing
  std::vector<std::unique_ptr<ZelSprite>> dynamicSprites;  // drawn every frame, in order
  std::vector<RoomLight> lights;
  Vector2 size;                                              // in room units (50 pixels)
  bool enclosed = true;                                      // the level draws a surround
  std::map<std::string, Vector2> markers;                    // pixels
  std::vector<Vector2> openSites;                            // sites of the open-water cells, pixels
  std::vector<std::vector<Vector2>> rockCells;               // outlines of the rock cells, pixels
  std::vector<std::unique_ptr<WaterCurrent>> waterCurrents;  // in creation order
  DishEngine* dish = nullptr;                                // the dish it is built into
  RoomServices services;                                     // canvas, particles and sounds

  // Into the static or dynamic list, at the front or the back; a sprite
  // without a draw layer is refused (logged).
  void AddSprite(std::unique_ptr<ZelSprite> sprite, bool atStart);
  // Orders the dynamic sprites by whole thousandths of their y; ties keep
  // their order.
  void SortSprites();
  // The dynamic sprites (dropping those marked removed), then the lights.
  void Draw() override;
  // The static sprites (dropping those marked removed).
  void DrawStatic() override;
  // A copy of the marker's position; (0, 0), logged, when there is none.
  Vector2 GetMarker(const std::string& name) const;
  void SetMarker(const std::string& name, const Vector2& position);
  // The open-water site nearest the point, which need not lie in the room;
  // the room's middle when it has none.
  Vector2 NearestOpenSite(const Vector2& point) const;
  // The point lies inside a rock cell or on its outline.
  bool InRock(const Vector2& point) const;
  // Empties the room and destroys every current; destroyed currents leave
  // the list at the next Update.
  void Clear();

  Vector2 Size() const override { return size; }
  void Update() override;
  void EmptyContents() override;
  int CurrentCount() const override { return static_cast<int>(waterCurrents.size()); }
  IWaterCurrent* CurrentAt(int index) override;
};
