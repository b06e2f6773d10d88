/*
 * Turns the tiles and creatures placed in a room into JSON objects and back. Reading and making
 * new ones both go through Create, so a placement is filled in the same way from either side;
 * markers are only set in place.
 */
#include "world/RoomPlacements.h"

#include "geometry/VoronoiPolygon.h"
#include "platform/Json.h"
#include "platform/Numbers.h"

namespace {
// A missing coordinate reads as 0, so an object without a position lands at the origin.
Vector2 PositionFrom(const Json::Value& object) {
  return Vector2(static_cast<float>(Json::GetInt(object, "x", 0)), static_cast<float>(Json::GetInt(object, "y", 0)));
}
}  // namespace

std::unique_ptr<RoomTile> RoomTile::Create(const std::string& tile, const std::string& tileset,
                                           const Vector2& position) {
  auto placed = std::make_unique<RoomTile>();
  placed->tileName = tile;
  placed->tilesetName = tileset;
  placed->position = position;
  return placed;
}

Json::Value RoomTile::ToJson() const {
  Json::Value object = Json::Value::object();
  object["set"] = tilesetName;
  object["tile"] = tileName;
  // Positions are stored in whole units, so a fraction does not survive saving and loading.
  object["x"] = WholeUnits(position.x);
  object["y"] = WholeUnits(position.y);
  return object;
}

std::unique_ptr<RoomTile> RoomTile::FromJson(const Json::Value& object) {
  // An entry that is not an object gives null, which the caller must check for.
  if (!object.is_object()) return nullptr;
  // Create takes the tile before the tileset; both are strings, so swapping them would still
  // compile.
  return Create(Json::GetString(object, "tile"), Json::GetString(object, "set"), PositionFrom(object));
}

std::unique_ptr<RoomCreature> RoomCreature::Create(const std::string& name, const Vector2& position, bool egg) {
  auto placed = std::make_unique<RoomCreature>();
  placed->name = name;
  placed->position = position;
  placed->egg = egg;
  return placed;
}

Json::Value RoomCreature::ToJson() const {
  Json::Value object = Json::Value::object();
  object["egg"] = egg;
  object["name"] = name;
  object["x"] = WholeUnits(position.x);
  object["y"] = WholeUnits(position.y);
  return object;
}

std::unique_ptr<RoomCreature> RoomCreature::FromJson(const Json::Value& object) {
  if (!object.is_object()) return nullptr;
  // A stored creature without an "egg" entry is not an egg.
  return Create(Json::GetString(object, "name"), PositionFrom(object), Json::GetBool(object, "egg", false));
}

RoomMarker& RoomMarker::Init(const std::string& markerName, const Vector2& markerPosition) {
  name = markerName;
  position = markerPosition;
  return *this;
}
