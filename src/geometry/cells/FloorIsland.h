#pragma once
#include <memory>
#include <vector>

class VoronoiPolygon;

// A run of floor cells of one fill joined through their left and right
// neighbours: a stretch of rock surface, or of open water lying on rock.
class FloorIsland {
 public:
  bool fillKind = false;               // the fill of its cells
  std::vector<VoronoiPolygon*> cells;  // in the order flooded

  // Takes in the cell and, depth first, its right then its left neighbours
  // that can join and belong to no island yet.
  void FloodFill(VoronoiPolygon* cell);
  // The island flooded from a floor cell when it holds two cells or more;
  // null otherwise (its cells are released).
  static std::unique_ptr<FloorIsland> FromCell(VoronoiPolygon* cell);
  // Every cell of the island belongs to no island any more.
  void ClearCells();
  // A floor cell of the island's fill.
  bool CanJoin(const VoronoiPolygon* cell) const;
};
