#include "world/rooms/RoomCells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "app/Log.h"
#include "geometry/cells/FloorIsland.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "world/rooms/RoomGenerator.h"

namespace {

Vector2 PositionOf(const VoronoiVertex* v) { return v->position.value_or(Vector2()); }

bool Holds(const std::vector<VoronoiVertex*>& list, const VoronoiVertex* v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Finds the cell of each triangle corner: the last cell whose site lies
// within 1e-6 of the point, or a new one. Points met again at exactly a
// cell's site skip the search (no later cell can come that close to it).
class CellFinder {
 public:
  explicit CellFinder(RoomGenerator& room) : room_(room) {}

  VoronoiPolygon* CellAt(const DelaunayPoint& p) {
    uint64_t key = KeyOf(p);
    if (auto hit = exact_.find(key); hit != exact_.end()) return hit->second;
    VoronoiPolygon* cell = nullptr;
    for (auto it = room_.cells.rbegin(); it != room_.cells.rend(); ++it) {
      if (std::fabs((*it)->site.x - p.x) < 1e-6f && std::fabs((*it)->site.y - p.y) < 1e-6f) {
        cell = *it;
        break;
      }
    }
    if (!cell) {
      cell = room_.graph.NewCell()->Init(p.x, p.y);
      room_.cells.push_back(cell);
    }
    if (cell->site.x == p.x && cell->site.y == p.y) exact_[key] = cell;
    return cell;
  }

 private:
  static uint64_t KeyOf(const DelaunayPoint& p) {
    uint32_t x, y;
    std::memcpy(&x, &p.x, sizeof x);
    std::memcpy(&y, &p.y, sizeof y);
    return (uint64_t{x} << 32) | y;
  }

  RoomGenerator& room_;
  std::unordered_map<uint64_t, VoronoiPolygon*> exact_;
};

// A triangle of the room: the tile (its corners stand for its three cells'
// sites) and the cells in point order.
struct RoomTriangle {
  DelaunayTile* tile;
  std::array<VoronoiPolygon*, 3> cells;
};

// Tiles, their cells and their circumcentre vertices, with every cell
// knowing the cells it shares a triangle with.
std::vector<RoomTriangle> MakeTriangles(RoomGenerator& room, VoronoiGraph& scratch) {
  std::vector<RoomTriangle> triangles;
  std::unordered_map<const VoronoiPolygon*, VoronoiVertex*> siteVertex;
  auto cornerOf = [&](VoronoiPolygon* cell) {
    VoronoiVertex*& v = siteVertex[cell];
    if (!v) v = scratch.NewVertex()->Init(cell->site);
    return v;
  };
  const float width = room.Bounds() ? room.Bounds()->size.x * 50.0f : 0.0f;
  const float height = room.Bounds() ? room.Bounds()->size.y * 50.0f : 0.0f;
  CellFinder finder(room);
  for (const DelaunayTriangle& t : DelaunayTriangulate(room.points)) {
    RoomTriangle triangle{scratch.NewTile(), {finder.CellAt(t.p1), finder.CellAt(t.p2), finder.CellAt(t.p3)}};
    for (VoronoiPolygon* cell : triangle.cells) triangle.tile->corners.push_back(cornerOf(cell));
    for (VoronoiPolygon* cell : triangle.cells)
      for (VoronoiPolygon* other : triangle.cells)
        if (other != cell) cell->AddNeighbour(other);
    const auto& c = triangle.cells;
    VoronoiVertex* centre = room.graph.NewVertex()->Init(Circumcenter(c[0]->site, c[1]->site, c[2]->site));
    room.vertices.push_back(centre);
    centre->position->x = std::min(std::max(centre->position->x, 0.0f), width);
    centre->position->y = std::min(std::max(centre->position->y, 0.0f), height);
    triangle.tile->centre = centre;
    triangles.push_back(triangle);
  }
  return triangles;
}

// Every two triangles that share a side become neighbours, with a Voronoi
// edge between their centres. Pairs are taken in the order of a scan of
// every triangle against every later one; only triangles that share a cell
// are compared.
void LinkTriangles(RoomGenerator& room, std::vector<RoomTriangle>& triangles) {
  std::unordered_map<const VoronoiPolygon*, std::vector<size_t>> trianglesOf;
  for (size_t i = 0; i < triangles.size(); ++i)
    for (VoronoiPolygon* cell : triangles[i].cells) trianglesOf[cell].push_back(i);
  std::vector<size_t> candidates;
  for (size_t t = 0; t < triangles.size(); ++t) {
    RoomTriangle& T = triangles[t];
    candidates.clear();
    for (VoronoiPolygon* cell : T.cells)
      for (size_t u : trianglesOf[cell])
        if (u > t) candidates.push_back(u);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (size_t u : candidates) {
      RoomTriangle& U = triangles[u];
      if (!T.tile->CountSharedPoints(*U.tile)) continue;
      T.tile->neighbours.push_back(U.tile);
      U.tile->neighbours.push_back(T.tile);
      std::vector<VoronoiPolygon*> shared;
      for (VoronoiPolygon* cell : T.cells)
        if (std::find(U.cells.begin(), U.cells.end(), cell) != U.cells.end() &&
            std::find(shared.begin(), shared.end(), cell) == shared.end())
          shared.push_back(cell);
      if (shared.size() < 2) continue;
      room.edges.push_back(VoronoiEdge::Create(room.graph, U.tile->centre, T.tile->centre, shared[0], shared[1]));
    }
  }
}

// A triangle with fewer than three neighbours lies on the hull: its cells
// that are missing from some of those neighbours are border cells.
void MarkBorderCells(const std::vector<RoomTriangle>& triangles) {
  std::unordered_map<const DelaunayTile*, const RoomTriangle*> byTile;
  for (const RoomTriangle& t : triangles) byTile[t.tile] = &t;
  for (const RoomTriangle& t : triangles) {
    size_t neighbourCount = t.tile->neighbours.size();
    if (neighbourCount >= 3) continue;
    for (VoronoiPolygon* cell : t.cells) {
      size_t holding = 0;
      for (const DelaunayTile* n : t.tile->neighbours) {
        const auto& cells = byTile[n]->cells;
        if (std::find(cells.begin(), cells.end(), cell) != cells.end()) ++holding;
      }
      if (holding < neighbourCount) cell->border = true;
    }
  }
}

// Cuts a border cell at the room box: along the line from the vertex it
// shares with each border neighbour towards the two sites' midpoint, to the
// nearest box side, and closes it with the corner between the first two
// sides it touched.
void ClipBorderCell(RoomGenerator& room, VoronoiPolygon* cell) {
  const std::vector<Vector2>& corners = room.Corners();
  std::vector<int> touched;
  for (VoronoiPolygon* neighbour : cell->neighbours) {
    if (!neighbour->border) continue;
    Vector2 mid((cell->site.x + neighbour->site.x) * 0.5f, (cell->site.y + neighbour->site.y) * 0.5f);
    for (size_t i = 0; i < cell->vertices.size(); ++i) {
      VoronoiVertex* shared = cell->vertices[i];
      if (!Holds(neighbour->vertices, shared)) continue;
      Vector2 s = PositionOf(shared);
      std::optional<Vector2> best;
      float bestDistance = 0;
      int bestSide = 0;
      for (int side = 0; side < 4; ++side) {
        auto hit = IntersectLines(s, mid, corners[side], corners[(side + 1) % 4]);
        if (!hit) continue;
        float distance = Vector2::DistanceBetween(s, *hit);
        if (!best || distance < bestDistance) {
          best = hit;
          bestDistance = distance;
          bestSide = side;
        }
      }
      if (!best) {
        Log("ERROR : could not find border intersection for polygon");
        continue;
      }
      VoronoiVertex* cut = room.graph.NewVertex()->Init(*best);
      room.vertices.push_back(cut);
      room.edges.push_back(VoronoiEdge::Create(room.graph, cut, shared, cell, neighbour));
      if (std::find(touched.begin(), touched.end(), bestSide) == touched.end()) touched.push_back(bestSide);
      break;
    }
  }
  if (touched.size() >= 2) {
    int first = touched[0], second = touched[1];
    bool topLeft = (first == 0 && second == 3) || (first == 3 && second == 0);
    VoronoiVertex* corner = room.graph.NewVertex()->Init(corners[topLeft ? 0 : std::max(first, second)]);
    cell->vertices.push_back(corner);
    room.vertices.push_back(corner);
  }
  if (cell->vertices.size() < 3) {
    Log("ERROR: POLY HAS ONLY TWO POINTS SOMEHOW");
    VoronoiVertex* atSite = room.graph.NewVertex()->Init(cell->site);
    cell->vertices.push_back(atSite);
    room.vertices.push_back(atSite);
  }
}

}  // namespace

void BuildVoronoiCells(RoomGenerator& room) {
  if (room.points.size() < 3) return;
  // Tiles and their corner vertices are only needed while linking.
  VoronoiGraph scratch;
  std::vector<RoomTriangle> triangles = MakeTriangles(room, scratch);
  LinkTriangles(room, triangles);
  MarkBorderCells(triangles);
  if (room.Corners().size() == 4) {
    for (VoronoiPolygon* cell : room.cells)
      if (cell->border) ClipBorderCell(room, cell);
  }
  for (VoronoiPolygon* cell : room.cells) {
    cell->SortVertices();
    cell->ClassifyNeighbours();
    if (cell->border) cell->fill = room.enclosed;
  }
  room.FillBorderCells();
}

void BuildFloorIslands(RoomGenerator& room) {
  for (VoronoiPolygon* cell : room.cells) cell->ComputeSurfaceFlags();
  for (auto& island : room.islands) island->ClearCells();
  room.islands.clear();
  for (VoronoiPolygon* cell : room.cells) {
    auto island = FloorIsland::FromCell(cell);
    if (!island) continue;
    bool repeats = std::any_of(room.islands.begin(), room.islands.end(), [&](const auto& listed) {
      return std::find(island->cells.begin(), island->cells.end(), listed->cells.front()) != island->cells.end();
    });
    if (repeats)
      island->ClearCells();  // its cells must not point at an island that is not kept
    else
      room.islands.push_back(std::move(island));
  }
}
