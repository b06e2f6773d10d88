#include "geometry/cells/FloorIsland.h"

#include <algorithm>

#include "geometry/cells/VoronoiPolygon.h"

void FloorIsland::FloodFill(VoronoiPolygon* start) {
  // Depth first with an explicit stack, in the order a recursion over the
  // right list and then the left list would visit.
  std::vector<VoronoiPolygon*> stack{start};
  while (!stack.empty()) {
    VoronoiPolygon* cell = stack.back();
    stack.pop_back();
    if (cell->island || !CanJoin(cell)) continue;
    cells.push_back(cell);
    cell->island = this;
    stack.insert(stack.end(), cell->Left().rbegin(), cell->Left().rend());
    stack.insert(stack.end(), cell->Right().rbegin(), cell->Right().rend());
  }
}

std::unique_ptr<FloorIsland> FloorIsland::FromCell(VoronoiPolygon* cell) {
  if (!cell->IsFloor()) return nullptr;
  auto island = std::make_unique<FloorIsland>();
  island->fillKind = cell->fill;
  island->FloodFill(cell);
  if (island->cells.size() > 1) return island;
  island->ClearCells();
  return nullptr;
}

void FloorIsland::ClearCells() {
  for (VoronoiPolygon* cell : cells)
    if (cell->island == this) cell->island = nullptr;
}

bool FloorIsland::CanJoin(const VoronoiPolygon* cell) const { return cell->IsFloor() && cell->fill == fillKind; }
