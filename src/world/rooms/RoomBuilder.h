#pragma once
#include <memory>
#include <vector>

#include "geometry/Polygon.h"
#include "render/sprites/PolySprite.h"
#include "world/rooms/RoomServices.h"

class DishEngine;
class PhysicsEngine;
class Room;
class RoomGenerator;

// Builds a room description into the dish: a new room made the dish's
// current one (the room before it loses its currents), terrain bodies when
// asked, cell sprites, markers, tiles, floor islands and stamps, creatures
// and currents, then the sprites sorted. The caller keeps the room alive
// while the dish holds it.
std::unique_ptr<Room> BuildRoom(RoomGenerator& description, DishEngine& dish, bool makeBodies,
                                const RoomServices& services = {});

// One static body per convex piece of every filled cell that touches the
// border or open water: category terrain, colliding with everything.
void BuildTerrainBodies(const RoomGenerator& description, PhysicsEngine& physics);
// Sprites of every cell into the room's layers (the room's canvas; none
// without one); each carries its cell's number from 1 as its tag.
void BuildSprites(const RoomGenerator& description, Room& room);
// The room's markers become the description's, its open sites the sites
// of the description's open-water cells and its rock cells their outlines.
void BuildMarkers(const RoomGenerator& description, Room& room);
// Each placement removed, then built again, in list order.
void BuildTiles(RoomGenerator& description, DishEngine& dish);
void BuildCreatures(RoomGenerator& description, DishEngine& dish);
void BuildCurrents(RoomGenerator& description, DishEngine& dish, Room& room, bool makeBodies);

// The named creature's file placed at the point: an egg holding it, or the
// creature itself added to the dish. Its id (the egg item's or the
// creature's); 0, logged, when nothing was made.
int PlaceCreatureFile(DishEngine& dish, const std::string& name, const Vector2& point, bool egg);

// One sprite per polygon with its outline and colour.
std::vector<std::unique_ptr<PolySprite>> PolySpritesFromPolygons(const std::vector<Polygon>& polygons);

// The dish's room when it is a built room, else none.
Room* BuiltRoomOf(DishEngine& dish);
