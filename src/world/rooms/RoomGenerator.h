#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Box.h"
#include "geometry/cells/Delaunay.h"
#include "geometry/cells/Voronoi.h"
#include "platform/data/JsonFwd.h"
#include "world/rooms/RoomPlacements.h"
#include "world/rooms/RoomWaterCurrent.h"

class FloorIsland;

// A room description: the size, the terrain cells around scattered sites,
// the markers, stamp names and placed tiles, creatures and currents. Room
// files hold it as JSON; it is generated at random, edited in the map editor
// and built into a live room.
class RoomGenerator {
 public:
  // Largest room a file may describe, so that building its cells stays cheap
  // (editor rooms are 8 to 56 cells a side).
  static constexpr int kMaxSideCells = 256;
  static constexpr int kMaxSites = 4096;
  // Likewise the placements a file may hold, so that building any room it
  // describes takes well under two seconds; currents hold at most
  // RoomWaterCurrent::kMaxPoints points each.
  static constexpr int kMaxTiles = 4096;
  static constexpr int kMaxCreatures = 256;
  static constexpr int kMaxStamps = 16;
  static constexpr int kMaxCurrents = 64;
  // A named point for every cell a room may have: each is drawn with its
  // name in the editor, and tens of thousands stall it.
  static constexpr int kMaxMarkers = kMaxSites;
  // How far outside the room's box a file may place a tile or a creature.
  // Farther out a body's float position is too coarse to part it from the
  // others there: a pile of them never comes apart and stalls every step.
  static constexpr float kPlacementReach = kMaxSideCells * 50.0f;

  bool enclosed = true;                       // closed by walls: border cells are filled
  std::vector<DelaunayPoint> points;          // the cells' sites, world units
  std::vector<VoronoiPolygon*> cells;         // one per distinct site, in the order made
  std::vector<VoronoiVertex*> vertices;       // every vertex of every cell, in the order made
  std::vector<VoronoiEdge*> edges;            // between two cells, or from a cell to the border
  std::map<std::string, RoomMarker> markers;  // by name, ascending
  std::vector<std::string> stamps;            // stamp scripts applied when the room is built, in order
  std::vector<std::unique_ptr<RoomTile>> tiles;
  std::vector<std::unique_ptr<RoomCreature>> creatures;
  std::vector<std::unique_ptr<RoomWaterCurrent>> currents;
  bool shaded = true;                                 // cell sprites get their inner shading
  std::vector<std::unique_ptr<FloorIsland>> islands;  // the floor islands, as BuildFloorIslands left them
  VoronoiGraph graph;                                 // owns every cell, vertex and edge of the lists above

  RoomGenerator();
  ~RoomGenerator();
  RoomGenerator(const RoomGenerator&) = delete;
  RoomGenerator& operator=(const RoomGenerator&) = delete;

  // The box becomes (0, 0, size) in cells and the corners follow in world units.
  void SetSize(const Vector2& size);
  // (0, 0) and the size in cells; none until SetSize.
  const std::optional<Box>& Bounds() const { return box_; }
  // The box's corners in world units: top-left, top-right, bottom-right, bottom-left.
  const std::vector<Vector2>& Corners() const { return corners_; }
  // Every border cell's fill becomes the enclosed flag.
  void FillBorderCells();
  // Drops the cells, vertices, edges and islands (the sites stay), so that
  // BuildVoronoiCells can make them afresh.
  void ClearCells();

  // A random cave-like room of the given size in cells (at least 4 a side),
  // drawn from the shared random generator.
  static std::unique_ptr<RoomGenerator> Generate(const Vector2& size);

  // A one-element array holding the room object.
  Json::Value ToJson() const;
  std::string ToJsonText() const;
  // Null, with an ERROR line, for a blank or unusable text. The reader's
  // lines name the room by `source` (its file) when given.
  static std::unique_ptr<RoomGenerator> FromJsonText(const std::string& text, const std::string& source = "");
  // Null, with an ERROR line, unless given an array whose first element is a
  // room object of at most kMaxSideCells a side and kMaxSites cells. Cells
  // are rebuilt from the sites (none, with an ERROR line, for a room without
  // area); floor flags and islands are not computed.
  // Stamps, tiles, creatures and currents past their caps are dropped, with
  // an ERROR line for each list cut. A list of another type, or entries of
  // a list that are not what it holds, are left out with one ERROR line per
  // list; the rest is read.
  static std::unique_ptr<RoomGenerator> FromJson(const Json::Value& array, const std::string& source = "");

 private:
  std::optional<Box> box_;
  std::vector<Vector2> corners_;
};
