/*
 * Makes a random room from nothing but its size, given in cells of 50 world units. Generate
 * scatters sites, has them turned into cells, fills about a third at random, then smooths, erodes
 * and smooths again so that the scattered rock gathers into larger masses. Floor islands come last
 * because they depend on the final fill.
 */
#include <cmath>
#include <string>

#include "app/Log.h"
#include "geometry/cells/BlueNoise.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "world/rooms/RoomCells.h"
#include "world/rooms/RoomGenerator.h"

std::unique_ptr<RoomGenerator> RoomGenerator::Generate(const Vector2& size) {
  auto room = std::make_unique<RoomGenerator>();
  room->SetSize(size);
  ScatterRoomPoints(*room);
  BuildVoronoiCells(*room);
  // Border cells are drawn for too; their random fill counts for their neighbours in the first
  // smoothing pass and is then reset to enclosed.
  for (VoronoiPolygon* cell : room->cells)
    if (GameRandom::Next() < 0.33f) cell->fill = true;
  SmoothRoomCells(*room);
  ErodeRoomCells(*room);
  SmoothRoomCells(*room);
  BuildFloorIslands(*room);
  return room;
}

void ScatterRoomPoints(RoomGenerator& room) {
  const float w = room.Bounds() ? room.Bounds()->size.x : 0.0f;
  const float h = room.Bounds() ? room.Bounds()->size.y : 0.0f;
  // Grows with the side, not the area: 20 by 20 cells gives 20 * 2.5 = 50 points.
  const int count = ToIntChecked(std::sqrt(w * h) * 2.5f);
  Log("DELAUNAY : " + std::to_string(count) + " delaunayList");

  std::vector<Vector2> points;
  // A ring one cell inside the border, without the two points beside each
  // of its corners.
  const Box inner = Box::NewXYWH(1, 1, w - 2, h - 2);
  for (int j = 1; j < h; ++j) {
    for (int i = 1; i < w; ++i) {
      const float x = static_cast<float>(i), y = static_cast<float>(j);
      if (inner.ContainsPoint(Vector2(x, y))) continue;
      if ((x == 1 || x == w - 1) && (y == 2 || y == h - 2)) continue;
      if ((y == 1 || y == h - 1) && (x == 2 || x == w - 2)) continue;
      points.emplace_back(50.0f * x, 50.0f * y);
    }
  }
  for (const Vector2& corner : Box::NewXYWH(2.75f, 2.75f, w - 5.5f, h - 5.5f).Corners())
    points.push_back(corner.ScaledCopy(50.0f));
  for (const Vector2& p : GenerateBlueNoise(Box::NewXYWH(1.75f, 1.75f, w - 3.5f, h - 3.5f), count, 0.1f))
    points.push_back(p.ScaledCopy(50.0f));

  // The reader takes sites as whole numbers and matches cells by them, so a fraction kept here
  // would be lost on loading.
  for (const Vector2& p : points)
    room.points.push_back(
        DelaunayPoint().Init(static_cast<float>(WholeUnits(p.x)), static_cast<float>(WholeUnits(p.y))));
}

namespace {
// One smoothing pass: next fill and next back from the share of the
// perimeter that borders rock (and rock or backdrop), then applied to every
// cell but the border ones.
void SmoothOnce(RoomGenerator& room) {
  // Decisions go to nextFill and nextBack first, so a cell is judged by its neighbours' old state
  // and not by the list order.
  for (VoronoiPolygon* cell : room.cells) {
    if (!cell->neighbours.empty()) {
      float total = 0, shade = 0;
      for (const VoronoiEdge* edge : cell->edges) {
        const VoronoiPolygon* other = edge->cellA == cell ? edge->cellB : edge->cellA;
        if (!other) continue;
        if (other->fill) total += edge->length;
        if (other->fill || other->back) shade += edge->length;
      }
      const float a = total / cell->perimeter;
      const float s = shade / cell->perimeter;
      // With a perimeter of 200, rock edges under 50 open the cell and 150 or more fill it; in
      // between, nextFill stays as it was.
      if (a < 0.25f)
        cell->nextFill = false;
      else if (a >= 0.75f)
        cell->nextFill = true;
      if (s < 0.2f) {
        cell->nextBack = false;
      } else if (s > 0.95f) {
        if (GameRandom::Next() > 0.5f) cell->nextBack = false;
      } else if (s >= 0.65f) {
        cell->nextBack = true;
      }
    }
    cell->fore = false;
  }
  for (VoronoiPolygon* cell : room.cells) {
    if (cell->border) continue;
    cell->fill = cell->nextFill;
    cell->back = cell->fill ? false : cell->nextBack;
  }
  room.FillBorderCells();
}
}  // namespace

void SmoothRoomCells(RoomGenerator& room) {
  SmoothOnce(room);
  SmoothOnce(room);
}

void ErodeRoomCells(RoomGenerator& room) {
  for (int pass = 0; pass < 2; ++pass) {
    // Fill changes in place, so a cell opened early in the pass can open its own neighbours when
    // its turn comes.
    for (VoronoiPolygon* cell : room.cells) {
      if (cell->fill) continue;
      for (VoronoiPolygon* neighbour : cell->neighbours) {
        // The draw is made for border neighbours too, which keeps the sequence.
        if (GameRandom::Next() < 0.1f && !neighbour->border) neighbour->fill = false;
      }
    }
  }
}
