/*
 * Turns a RoomGenerator description into live objects: physics bodies, sprites, markers and the
 * placed tiles, creatures and currents. BuildRoom drives the steps, and it hands the new room to
 * the dish early because a tile finds its room again through BuiltRoomOf. A tile or creature
 * placement keeps the id of what it made in builtId, where 0 means nothing is built. Remove uses
 * that id to find the pieces and then clears it, and Build refuses to run until that has happened.
 */
#include "world/rooms/RoomBuilder.h"

#include <functional>

#include "app/Log.h"
#include "body/dish/DishEngine.h"
#include "body/physics/PhysicsEngine.h"
#include "geometry/ConvexDecomposition.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "render/LayerCanvas.h"
#include "render/Vocabulary.h"
#include "body/Creature.h"
#include "world/CreatureFiles.h"
#include "world/items/Item.h"
#include "world/items/ItemTypes.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomCells.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/StampScriptInterface.h"
#include "world/rooms/Tileset.h"

namespace {
constexpr float kTerrainFriction = 0.2f;

std::vector<Polygon> PiecesOf(const VoronoiPolygon& cell) {
  return Polygon::MakeConvexPieces(MakeSharedVertices(cell.GetVertices()), 1, 1, 1, 1);
}

ZelColor Scaled(ZelColor color, float factor) {
  color.SetRgba(color.GetR() * factor, color.GetG() * factor, color.GetB() * factor, -1);
  return color;
}

ZelColor Varied(ZelColor color, float amount) {
  color.RandomizeChannels(amount);
  return color;
}

// The cell's outline pieces as sprites on one layer, in one colour each.
class CellSprites {
 public:
  CellSprites(Room& room, int number) : room_(room), number_(number) {}

  // colorOf runs once per sprite, so a callable that draws random numbers gives each piece its own
  // shade, while one returning a captured colour paints the whole cell evenly.
  void Add(const std::vector<Polygon>& pieces, const char* layerName, const std::function<ZelColor()>& colorOf) {
    for (auto& sprite : PolySpritesFromPolygons(pieces)) {
      sprite->layerName = layerName;
      sprite->layer = room_.services.canvas != nullptr ? room_.services.canvas->FindLayer(layerName) : nullptr;
      sprite->color = colorOf();
      sprite->tag = number_;
      room_.AddSprite(std::move(sprite), false);
    }
  }

 private:
  Room& room_;
  int number_;
};

void BuildSolidCell(const RoomGenerator& description, const VoronoiPolygon& cell, Room& room, int number) {
  CellSprites out(room, number);
  ZelColor color;
  // The flags are tested from weakest to strongest and the last match wins: a cell with both fill
  // and fore ends up with the earth colour times 1.25 on the layer "static_forefront".
  if (cell.back) color = roomDarkColor;
  if (cell.fill) color = roomEarthColor;
  if (cell.fore) color = Scaled(roomEarthColor, 1.25f);
  // Varied once per cell, not per piece, so the convex pieces do not show as separate patches.
  // Border cells keep the plain colour.
  if (!cell.border) color.RandomizeChannels(0.05f);
  const char* layer = "static";
  if (cell.back) layer = "static_back";
  if (cell.fill) layer = "static";
  if (cell.fore) layer = "static_forefront";
  out.Add(PiecesOf(cell), layer, [&] { return color; });
  if (cell.border || !description.shaded) return;

  // Two shading rings inside the cell, each sprite with its own variation.
  struct Ring {
    float scale, backVariation, backFactor, fillVariation, fillFactor;
  };
  // Pieces of one outline share vertices; each gets its own copies so that
  // every vertex is scaled once, about the outline's centre.
  std::vector<Polygon> pieces = PiecesOf(cell);
  for (Polygon& piece : pieces)
    for (SharedVector2& v : piece.vertices) v = std::make_shared<Vector2>(*v);
  // The pieces are scaled in place, so the factors multiply: the first ring is 0.75 of the outline
  // and the second 0.75 * 0.5 = 0.375 of it. Rock gets lighter inwards (1.15, then 1.3) and
  // backdrop darker (0.8, then 0.6).
  for (const Ring& ring : {Ring{0.75f, 0.1f, 0.8f, 0.01f, 1.15f}, Ring{0.5f, 0.1f, 0.6f, 0.025f, 1.3f}}) {
    for (Polygon& piece : pieces) piece.ScaleAboutCenter(ring.scale);
    const char* ringLayer = cell.fill ? "static" : "static_back";
    out.Add(pieces, ringLayer, [&] {
      ZelColor shade;
      if (cell.back) shade = Scaled(Varied(roomDarkColor, ring.backVariation), ring.backFactor);
      // Starts from the cell's own varied colour rather than the room constant, so the rings keep
      // the tint of the rock around them.
      if (cell.fill) shade = Scaled(Varied(color, ring.fillVariation), ring.fillFactor);
      return shade;
    });
  }
}

// Lets BuildTerrainBodies skip rock that has rock on every side. Backdrop neighbours count as
// open, because only fill is looked at, and a border cell qualifies whatever its neighbours are.
bool TouchesOpenWater(const VoronoiPolygon& cell) {
  if (cell.border) return true;
  for (const VoronoiPolygon* neighbour : cell.neighbours)
    if (!neighbour->fill) return true;
  return false;
}

// Marks what a placement built (its items, lights and sprites) as gone.
void RemoveBuilt(int builtId, DishEngine& dish, Room* room) {
  // The scan does not stop at a match, so several items carrying one id all go. They are flagged
  // here, not erased from the list.
  for (auto& item : dish.items) {
    if (item->id != builtId) continue;
    item->Destroy();
    item->dead = true;
  }
  if (room == nullptr) return;
  for (RoomLight& held : room->lights)
    if (held.light->id == builtId) held.light->Expire();
  for (auto* list : {&room->staticSprites, &room->dynamicSprites})
    for (auto& sprite : *list)
      if (sprite->tag == builtId) sprite->MarkRemoved();
}
}  // namespace

std::vector<std::unique_ptr<PolySprite>> PolySpritesFromPolygons(const std::vector<Polygon>& polygons) {
  std::vector<std::unique_ptr<PolySprite>> sprites;
  for (const Polygon& polygon : polygons) {
    auto sprite = std::make_unique<PolySprite>();
    sprite->SetPolygon(polygon.FlattenVertices());
    sprite->color = polygon.colour;
    sprites.push_back(std::move(sprite));
  }
  return sprites;
}

Room* BuiltRoomOf(DishEngine& dish) { return dynamic_cast<Room*>(dish.GetRoom()); }

void BuildTerrainBodies(const RoomGenerator& description, PhysicsEngine& physics) {
  b2BodyDef bodyDef;
  bodyDef.type = b2_staticBody;
  b2Filter filter;
  filter.categoryBits = 0x0001;
  filter.maskBits = 0xFFFF;
  filter.groupIndex = 0;
  PhysicsEngine::AddCategoryBits(filter, "terrain");
  for (const VoronoiPolygon* cell : description.cells) {
    if (!cell->fill || cell->vertices.size() < 3 || !TouchesOpenWater(*cell)) continue;
    for (const Polygon& piece : PiecesOf(*cell)) {
      if (piece.vertices.size() <= 2) continue;
      ConvexPiece points;
      for (const SharedVector2& v : piece.vertices) points.emplace_back(v->x, v->y);
      // Box2D takes at most 8 vertices and nothing flat; a bigger piece is fanned.
      for (const ConvexPiece& fit : FixturePieces(points)) {
        b2PolygonShape shape;
        shape.Set(fit.data(), static_cast<int32>(fit.size()));
        // The definition keeps its default position at the origin, so the vertices serve directly
        // as world coordinates. A piece that had to be fanned gives one body per part.
        b2Body* body = physics.world->CreateBody(&bodyDef);
        b2FixtureDef fixtureDef;
        fixtureDef.shape = &shape;
        fixtureDef.friction = kTerrainFriction;
        fixtureDef.restitution = 0;
        fixtureDef.density = 0;
        fixtureDef.isSensor = false;
        body->CreateFixture(&fixtureDef)->SetFilterData(filter);
      }
    }
  }
}

void BuildSprites(const RoomGenerator& description, Room& room) {
  if (room.services.canvas == nullptr) return;  // headless: nothing to draw into
  int number = 0;
  for (const VoronoiPolygon* cell : description.cells) {
    // Counted before the size check, so the number stays the cell's place in the list: if cell 2
    // has too few vertices, cell 3 still gets tag 3.
    ++number;
    if (cell->vertices.size() < 3) continue;
    if (cell->fill || cell->back) {
      BuildSolidCell(description, *cell, room, number);
    } else {
      CellSprites(room, number).Add(PiecesOf(*cell), "static_back", [] { return ZelColor(0.1f, 0.1f, 0.1f, 0); });
    }
  }
}

void BuildMarkers(const RoomGenerator& description, Room& room) {
  room.markers.clear();
  for (const auto& [name, marker] : description.markers) room.SetMarker(name, marker.position);
  // Places a creature can be put when its start is unusable, and the rock
  // that makes a start unusable.
  room.openSites.clear();
  room.rockCells.clear();
  // Only fill decides between the two lists, so a backdrop cell counts as open and no cell can
  // land in both.
  for (const VoronoiPolygon* cell : description.cells) {
    // A file's site may lie off the room or off its own clipped cell.
    if (!cell->fill && cell->ContainsPoint(cell->site)) room.openSites.push_back(cell->site);
    if (cell->fill && cell->vertices.size() >= 3) room.rockCells.push_back(cell->GetVertices());
  }
}

void BuildTiles(RoomGenerator& description, DishEngine& dish) {
  for (auto& tile : description.tiles) {
    // Build refuses while builtId is set, so building the same description a second time needs
    // this first.
    tile->Remove(dish);
    tile->Build(dish);
  }
}

void BuildCreatures(RoomGenerator& description, DishEngine& dish) {
  for (auto& creature : description.creatures) {
    creature->Remove(dish);
    creature->Build(dish);
  }
}

int PlaceCreatureFile(DishEngine& dish, const std::string& name, const Vector2& point, bool egg) {
  const std::string text = ReadCreatureFile(name);
  if (text.empty()) return 0;
  if (egg) {
    ItemEgg* made = ItemEgg::FromJsonText(dish, point, text, false);
    return made != nullptr ? made->id : 0;
  }
  std::unique_ptr<Creature> creature = ReadUntrustedCreatureText(dish, text, "creature file '" + name + "'");
  if (!creature) return 0;
  creature->SetPosition(point, 0.0f);
  // Read before the move below, which leaves the pointer empty.
  const int id = creature->id;
  dish.AddCreature(std::move(creature));
  return id;
}

void BuildCurrents(RoomGenerator& description, DishEngine& dish, Room& room, bool makeBodies) {
  for (auto& current : description.currents) {
    current->Remove(dish, room);
    current->Build(dish, room, makeBodies);
  }
}

std::unique_ptr<Room> BuildRoom(RoomGenerator& description, DishEngine& dish, bool makeBodies,
                                const RoomServices& services) {
  // The room before this one keeps no sensors in the dish.
  if (dish.GetRoom() != nullptr) {
    for (int i = 0; i < dish.GetRoom()->CurrentCount(); ++i)
      if (IWaterCurrent* current = dish.GetRoom()->CurrentAt(i)) current->Destroy(dish);
  }
  auto room = std::make_unique<Room>();
  room->size = description.Bounds() ? description.Bounds()->size : Vector2();
  room->enclosed = description.enclosed;
  room->dish = &dish;
  room->services = services;
  // Must come before the tiles: RoomTile::Build asks the dish for its room and would otherwise get
  // the old one or none. The dish is given a raw pointer, while ownership goes back to the caller.
  dish.SetRoom(room.get());
  if (makeBodies && dish.physics) BuildTerrainBodies(description, *dish.physics);
  BuildSprites(description, *room);
  BuildMarkers(description, *room);
  BuildTiles(description, dish);
  // Rooms read from files carry no floor flags; stamps need them.
  BuildFloorIslands(description);
  ApplyStamps(description, dish);
  BuildCreatures(description, dish);
  BuildCurrents(description, dish, *room, makeBodies);
  // Last, so that sprites added by tiles are ordered along with those of the cells.
  room->SortSprites();
  return room;
}

void RoomTile::Build(DishEngine& dish) {
  // Each early return leaves builtId as it was, so after a failed lookup it is still 0 and Build
  // may be tried again without Remove.
  if (ErrorIf(builtId > 0, "RoomTile is trying to re-build its tile before deleting the old one!")) return;
  Room* room = BuiltRoomOf(dish);
  if (ErrorIf(room == nullptr, "RoomTile has no built room to go into")) return;
  Tileset* tileset = FindTileset(tilesetName);
  if (ErrorIf(tileset == nullptr, "Could not find tileset '" + tilesetName + "'")) return;
  Tile* tile = tileset->GetTile(tileName, -1);
  if (ErrorIf(tile == nullptr, "Could not find tile '" + tileName + "'")) return;
  builtId = tile->Spawn(dish, *room, position);
}

void RoomCreature::Build(DishEngine& dish) {
  if (ErrorIf(builtId > 0, "RoomCreature is trying to re-build its creature before deleting the old one!")) return;
  builtId = PlaceCreatureFile(dish, name, position, egg);
}

void RoomCreature::Remove(DishEngine& dish) {
  if (builtId > 0) {
    RemoveBuilt(builtId, dish, nullptr);
    // The id may belong to an egg item or to a creature, so this list is searched as well as the
    // items, whatever the egg flag says.
    for (auto& creature : dish.creatures)
      if (creature->Id() == builtId) creature->Destroy();
  }
  builtId = 0;
}

void RoomTile::Remove(DishEngine& dish) {
  // Lights and sprites are looked up in the dish's current room; with no built room there, only
  // items are removed.
  if (builtId > 0) RemoveBuilt(builtId, dish, BuiltRoomOf(dish));
  builtId = 0;
}
