#include "world/rooms/RoomGenerator.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/Log.h"
#include "app/TextUtils.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "geometry/cells/FloorIsland.h"
#include "world/rooms/RoomCells.h"

RoomGenerator::RoomGenerator() = default;
RoomGenerator::~RoomGenerator() = default;

void RoomGenerator::SetSize(const Vector2& size) {
  box_ = Box::NewXYWH(0, 0, size.x, size.y);
  corners_ = box_->Corners();
  for (Vector2& corner : corners_) corner.MultiplyScalar(50.0f);
}

void RoomGenerator::FillBorderCells() {
  for (VoronoiPolygon* cell : cells)
    if (cell->border) cell->fill = enclosed;
}

void RoomGenerator::ClearCells() {
  islands.clear();
  cells.clear();
  vertices.clear();
  edges.clear();
  graph = VoronoiGraph();
}

namespace {
using SiteKey = std::pair<int, int>;

SiteKey KeyOf(const Vector2& site) { return {ToIntChecked(site.x), ToIntChecked(site.y)}; }

// How the reader's lines name the room: by its file, when it came from one,
// so that a map maker knows which file to mend.
std::string RoomName(const std::string& source) { return source.empty() ? "room" : "room '" + source + "'"; }

std::string KeyName(const std::string& source, const char* key) {
  return (source.empty() ? std::string("room's") : RoomName(source) + ":") + " \"" + key + "\"";
}

// The list under the key, or none. A value of another kind is said: the
// room would load without it and nothing in the editor would say why.
const Json::Value* ListOrSay(const Json::Value& object, const char* key, const std::string& source) {
  const auto found = object.find(key);
  if (found == object.end()) return nullptr;
  ErrorIf(!found->is_array(), KeyName(source, key) + " is " + found->type_name() + ", not a list; it is left out");
  return found->is_array() ? &*found : nullptr;
}

// Entries of a list that the reader cannot take (`kind` names what it
// takes, in the singular) are said once per list.
void SaySkipped(size_t skipped, const char* key, const std::string& kind, const std::string& source) {
  if (skipped == 0) return;
  const std::string n = std::to_string(skipped);
  Log("ERROR: " + KeyName(source, key) + " has " +
      (skipped == 1 ? "1 entry that is not a " + kind + "; it is"
                    : n + " entries that are not " + kind + "s; they are") +
      " left out");
}

// Stores the elements of the list under the key that it takes, up to the
// cap; a longer list is cut there with one ERROR line. Nulls are passed
// over quietly: the writer leaves a current's unused slots null.
template <class Takes, class Store>
void ReadCapped(const Json::Value& object, const char* key, int cap, const char* what, const std::string& kind,
                const std::string& source, Takes takes, Store store) {
  const Json::Value* list = ListOrSay(object, key, source);
  if (list == nullptr) return;
  size_t count = 0;
  size_t skipped = 0;
  for (const Json::Value& element : *list) {
    if (!takes(element)) {
      skipped += element.is_null() ? 0 : 1;
      continue;
    }
    if (count < static_cast<size_t>(cap)) store(element);
    ++count;
  }
  SaySkipped(skipped, key, kind, source);
  ErrorIf(count > static_cast<size_t>(cap),
          RoomName(source) + " of " + std::to_string(count) + " " + what + " keeps its first " + std::to_string(cap));
}

// Drops the placements lying farther than the reach outside the room's box,
// with one ERROR line.
template <class Placement>
void DropFarPlacements(std::vector<std::unique_ptr<Placement>>& list, const Vector2& size, const char* what,
                       const std::string& source) {
  const float reach = RoomGenerator::kPlacementReach;
  const auto far = [&](const std::unique_ptr<Placement>& placement) {
    const Vector2& at = placement->position;
    return !(at.x >= -reach && at.y >= -reach && at.x <= size.x * 50.0f + reach && at.y <= size.y * 50.0f + reach);
  };
  const size_t dropped = std::erase_if(list, far);
  ErrorIf(dropped > 0, RoomName(source) + " drops " + std::to_string(dropped) + " " + what + " placed far outside it");
}
}  // namespace

Json::Value RoomGenerator::ToJson() const {
  Json::Value room = Json::Value::object();
  room["wid"] = box_ ? ToIntChecked(box_->size.x) : 0;
  room["het"] = box_ ? ToIntChecked(box_->size.y) : 0;
  room["enclosed"] = enclosed;

  // Cells go out in the order of their sites, then any cell whose site is
  // not listed: a rebuilt diagram makes its cells in another order, and a
  // room loaded and saved again must give the same text.
  Json::Value polygon = Json::Value::array();
  std::map<SiteKey, const VoronoiPolygon*> bySite;
  for (const VoronoiPolygon* cell : cells) bySite.emplace(KeyOf(cell->site), cell);
  std::set<const VoronoiPolygon*> written;
  for (const DelaunayPoint& point : points) {
    auto found = bySite.find(KeyOf(Vector2(point.x, point.y)));
    if (found != bySite.end() && written.insert(found->second).second) polygon.push_back(found->second->ToJson());
  }
  for (const VoronoiPolygon* cell : cells) {
    if (written.insert(cell).second) polygon.push_back(cell->ToJson());
  }
  room["polygon"] = std::move(polygon);

  Json::Value marker = Json::Value::array();
  for (const auto& [name, m] : markers) {
    marker.push_back(LowerCase(m.name));
    marker.push_back(ToIntChecked(m.position.x));
    marker.push_back(ToIntChecked(m.position.y));
  }
  room["marker"] = std::move(marker);

  Json::Value stamp = Json::Value::array();
  for (const std::string& name : stamps) stamp.push_back(name);
  room["stamp"] = std::move(stamp);

  Json::Value tileArray = Json::Value::array();
  for (const auto& tile : tiles) tileArray.push_back(tile->ToJson());
  room["tiles"] = std::move(tileArray);

  Json::Value creatureArray = Json::Value::array();
  for (const auto& creature : creatures) creatureArray.push_back(creature->ToJson());
  room["creature"] = std::move(creatureArray);

  // One slot per stored current; those too short to make a section are left
  // out, so the unused slots stay null at the end.
  Json::Value currentArray = Json::Value::array();
  for (size_t i = 0; i < currents.size(); ++i) currentArray.push_back(nullptr);
  size_t slot = 0;
  for (const auto& current : currents)
    if (current->points.size() >= 2) currentArray[slot++] = current->ToJson();
  room["currents"] = std::move(currentArray);

  Json::Value array = Json::Value::array();
  array.push_back(std::move(room));
  return array;
}

std::string RoomGenerator::ToJsonText() const { return Json::Serialize(ToJson()); }

std::unique_ptr<RoomGenerator> RoomGenerator::FromJsonText(const std::string& text, const std::string& source) {
  if (ErrorIf(text.empty(), "tried to load room from blank json")) return nullptr;
  Json::ParseResult parsed = Json::Parse(text);
  return FromJson(parsed.value, source);
}

std::unique_ptr<RoomGenerator> RoomGenerator::FromJson(const Json::Value& array, const std::string& source) {
  if (ErrorIf(!array.is_array() || array.empty() || !array[0].is_object(), "tried to load room from null json"))
    return nullptr;
  const Json::Value& object = array[0];
  const int readWidth = Json::GetInt(object, "wid", 0);
  const int readHeight = Json::GetInt(object, "het", 0);
  int width = std::max(0, readWidth);
  int height = std::max(0, readHeight);
  if (ErrorIf(width > kMaxSideCells || height > kMaxSideCells,
              RoomName(source) + " of " + std::to_string(width) + " x " + std::to_string(height) +
                  " cells is larger than " + std::to_string(kMaxSideCells) + " cells a side"))
    return nullptr;
  const Json::Value* polygon = ListOrSay(object, "polygon", source);
  if (ErrorIf(polygon && polygon->size() > static_cast<size_t>(kMaxSites),
              RoomName(source) + " has more than " + std::to_string(kMaxSites) + " cells"))
    return nullptr;

  auto room = std::make_unique<RoomGenerator>();
  room->SetSize(Vector2(static_cast<float>(width), static_cast<float>(height)));
  room->enclosed = Json::GetBool(object, "enclosed", false);

  // Cell objects are matched to the rebuilt cells by whole-number site; a
  // later object at the same site replaces an earlier one.
  std::map<SiteKey, const Json::Value*> cellObjects;
  if (polygon) {
    size_t skipped = 0;
    for (const Json::Value& cellObject : *polygon) {
      if (!cellObject.is_object()) {
        skipped += cellObject.is_null() ? 0 : 1;
        continue;
      }
      int x = Json::GetInt(cellObject, "x", 0);
      int y = Json::GetInt(cellObject, "y", 0);
      room->points.push_back(DelaunayPoint().Init(static_cast<float>(x), static_cast<float>(y)));
      cellObjects[{x, y}] = &cellObject;
    }
    SaySkipped(skipped, "polygon", "cell object", source);
  }
  // Without area every cell collapses onto the room's edge: one line says
  // so instead of one per cell that cannot be drawn or made solid.
  const bool hasArea = width > 0 && height > 0;
  if (!ErrorIf(!hasArea, RoomName(source) + " of " + std::to_string(readWidth) + " x " + std::to_string(readHeight) +
                             " cells has no area; its cells are left out")) {
    BuildVoronoiCells(*room);
    for (VoronoiPolygon* cell : room->cells) {
      auto found = cellObjects.find(KeyOf(cell->site));
      if (found != cellObjects.end())
        cell->LoadFromJson(*found->second);
      else
        Log("ERROR: could not find poly data for tile at " + cell->site.ToString(true));
    }
  }

  if (const Json::Value* marker = ListOrSay(object, "marker", source)) {
    const size_t count = marker->size() / 3;
    const size_t cap = static_cast<size_t>(kMaxMarkers);
    ErrorIf(count > cap,
            RoomName(source) + " of " + std::to_string(count) + " markers keeps its first " + std::to_string(cap));
    for (size_t i = 0; i + 2 < marker->size() && i / 3 < cap; i += 3) {
      std::string name = Json::AsString((*marker)[i]);
      Vector2 position(static_cast<float>(Json::AsInt((*marker)[i + 1], 0)),
                       static_cast<float>(Json::AsInt((*marker)[i + 2], 0)));
      room->markers[name] = RoomMarker().Init(name, position);
    }
  }
  ReadCapped(
      object, "stamp", kMaxStamps, "stamps", "name", source, [](const Json::Value& name) { return name.is_string(); },
      [&](const Json::Value& name) { room->stamps.push_back(name.get<std::string>()); });
  ReadCapped(
      object, "tiles", kMaxTiles, "tiles", "tile object", source,
      [](const Json::Value& element) { return element.is_object(); },
      [&](const Json::Value& element) { room->tiles.push_back(RoomTile::FromJson(element)); });
  ReadCapped(
      object, "creature", kMaxCreatures, "creatures", "creature object", source,
      [](const Json::Value& element) { return element.is_object(); },
      [&](const Json::Value& element) { room->creatures.push_back(RoomCreature::FromJson(element)); });
  const Vector2 size(static_cast<float>(width), static_cast<float>(height));
  DropFarPlacements(room->tiles, size, "tiles", source);
  DropFarPlacements(room->creatures, size, "creatures", source);
  ReadCapped(
      object, "currents", kMaxCurrents, "currents", "point list", source,
      [](const Json::Value& element) { return element.is_array(); },
      [&](const Json::Value& element) { room->currents.push_back(RoomWaterCurrent::FromJson(element)); });
  return room;
}
