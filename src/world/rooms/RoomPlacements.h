#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/Vector2.h"
#include "platform/data/JsonFwd.h"

class DishEngine;

// A tile placed in a room description (world units).
class RoomTile {
 public:
  std::string tileName;     // the tile (a batch of the tileset)
  std::string tilesetName;  // the tileset it comes from
  Vector2 position;         // where it stands
  int32_t builtId = 0;      // id of the spawned tile while built, else 0

  static std::unique_ptr<RoomTile> Create(const std::string& tile, const std::string& tileset, const Vector2& position);
  // {"set", "tile", "x", "y"}, the position rounded to whole units.
  Json::Value ToJson() const;
  // Missing keys read as empty text and 0; null for something not an object.
  static std::unique_ptr<RoomTile> FromJson(const Json::Value& object);

  // A random tile of the named batch of the named tileset placed into the
  // dish's built room; refused, with an ERROR line, while built or when the
  // tileset or the batch is missing.
  void Build(DishEngine& dish);
  // Whatever the last build placed (its items, lights and sprites) goes.
  void Remove(DishEngine& dish);
};

// A creature (or an egg holding it) placed in a room description.
class RoomCreature {
 public:
  std::string name;     // the creature file creatures/<name>.json
  bool egg = false;     // placed as an egg rather than as the creature
  Vector2 position;     // world units
  int32_t builtId = 0;  // id of the built creature or egg, else 0

  static std::unique_ptr<RoomCreature> Create(const std::string& name, const Vector2& position, bool egg);
  // {"egg", "name", "x", "y"}, the position rounded to whole units.
  Json::Value ToJson() const;
  // Missing keys read as empty text, 0 and false; null for something not an object.
  static std::unique_ptr<RoomCreature> FromJson(const Json::Value& object);

  // The creature's file placed as an egg or as the creature; refused, with an
  // ERROR line, while built. A missing file places nothing.
  void Build(DishEngine& dish);
  // The built egg item or creature goes.
  void Remove(DishEngine& dish);
};

// A named point of a room.
class RoomMarker {
 public:
  std::string name;  // as given; files hold it lower-cased
  Vector2 position;  // world units

  RoomMarker& Init(const std::string& markerName, const Vector2& markerPosition);
};
