// Room cells on hand-made fixtures: directions, outline order, neighbour
// classification, surface flags, point containment, and cell building.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/cells/Voronoi.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "platform/data/Json.h"
#include "world/rooms/RoomCells.h"
#include "world/rooms/RoomGenerator.h"

namespace {

VoronoiPolygon* CellWithVertices(VoronoiGraph& graph, Vector2 site, std::initializer_list<Vector2> corners) {
  VoronoiPolygon* cell = graph.NewCell()->Init(site.x, site.y);
  for (const Vector2& c : corners) cell->vertices.push_back(graph.NewVertex()->Init(c));
  return cell;
}

long CountOf(const std::vector<VoronoiPolygon*>& list, const VoronoiPolygon* cell) {
  return std::count(list.begin(), list.end(), cell);
}

}  // namespace

TEST(RoomCells, DirectionTable) {
  struct Row {
    Vector2 other;
    double angle;
    CellDirection direction;
  };
  // Seen from (0, 0); y grows downward, so (0, -10) is straight above.
  const Row rows[] = {
      {{0, -10}, 0, CellDirection::Above},       {{10, -10}, 45, CellDirection::Above},
      {{-10, -10}, -45, CellDirection::Above},   {{10, 0}, 90, CellDirection::Right},
      {{-10, 0}, -90, CellDirection::Left},      {{10, 10}, 135, CellDirection::Below},
      {{-10, 10}, -135, CellDirection::Below},   {{10, 9.99f}, 135, CellDirection::Right},
      {{-10, 9.99f}, -135, CellDirection::Left}, {{10, -9.99f}, 45, CellDirection::Right},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.other.ToString(false));
    EXPECT_NEAR(DirectionAngle({0, 0}, row.other), row.angle, 0.1);
    EXPECT_EQ(ClassifyDirection({0, 0}, row.other), row.direction);
  }
  EXPECT_NEAR(std::fabs(DirectionAngle({0, 0}, {0, 10})), 180.0, 1e-9);
  EXPECT_EQ(ClassifyDirection({0, 0}, {0, 10}), CellDirection::Below);
}

TEST(RoomCells, SortVerticesRunsClockwiseFromBelow) {
  VoronoiGraph graph;
  VoronoiPolygon* cell =
      CellWithVertices(graph, {100, 100}, {{110, 100}, {105, 115}, {100, 90}, {90, 110}, {99, 115}, {90, 100}});
  cell->SortVertices();
  // Just left of straight below, round by the left and the top, to just right of below.
  const std::vector<Vector2> want{{99, 115}, {90, 110}, {90, 100}, {100, 90}, {110, 100}, {105, 115}};
  std::vector<Vector2> got = cell->GetVertices();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(got[i].Equals(want[i])) << i;
  // Sorting again keeps the outline.
  cell->SortVertices();
  EXPECT_EQ(cell->GetVertices().size(), want.size());
}

TEST(RoomCells, ClassifyingEveryCellListsEachPairFromBothSides) {
  VoronoiGraph graph;
  VoronoiPolygon* a = graph.NewCell()->Init(0, 0);
  VoronoiPolygon* below = graph.NewCell()->Init(0, 10);
  VoronoiPolygon* right = graph.NewCell()->Init(10, 0);
  VoronoiPolygon* left = graph.NewCell()->Init(-10, 1);
  std::vector<VoronoiPolygon*> cells{a, below, right, left};
  for (VoronoiPolygon* x : cells)
    for (VoronoiPolygon* y : cells)
      if (x != y) x->AddNeighbour(y);
  for (VoronoiPolygon* cell : cells) cell->ClassifyNeighbours();

  // The earlier cell of a pair holds the later one twice.
  EXPECT_EQ(CountOf(a->Below(), below), 2);
  EXPECT_EQ(CountOf(below->Above(), a), 1);
  EXPECT_EQ(CountOf(a->Right(), right), 2);
  EXPECT_EQ(CountOf(right->Left(), a), 1);
  EXPECT_EQ(CountOf(a->Left(), left), 2);
  EXPECT_EQ(CountOf(left->Right(), a), 1);
  // below -> right is exactly 45 degrees: above; right -> below is below.
  EXPECT_EQ(CountOf(below->Above(), right), 2);
  EXPECT_EQ(CountOf(right->Below(), below), 1);
  // Every pair sits in opposite lists of its two cells, nowhere else.
  for (VoronoiPolygon* x : cells) {
    EXPECT_EQ(x->Above().size() + x->Below().size() + x->Left().size() + x->Right().size() > 0, true);
    for (VoronoiPolygon* y : cells) {
      if (x == y) continue;
      long seen = CountOf(x->Above(), y) + CountOf(x->Below(), y) + CountOf(x->Left(), y) + CountOf(x->Right(), y);
      EXPECT_GE(seen, 1);
      EXPECT_EQ(CountOf(x->Above(), y) > 0, CountOf(y->Below(), x) > 0);
      EXPECT_EQ(CountOf(x->Left(), y) > 0, CountOf(y->Right(), x) > 0);
    }
  }
}

TEST(RoomCells, SurfaceFlags) {
  VoronoiGraph graph;
  VoronoiPolygon* top = graph.NewCell()->Init(0, 0);
  VoronoiPolygon* water = graph.NewCell()->Init(0, 50);
  VoronoiPolygon* rock = graph.NewCell()->Init(0, 100);
  top->fill = true;
  rock->fill = true;
  top->AddNeighbour(water);
  water->AddNeighbour(top);
  water->AddNeighbour(rock);
  rock->AddNeighbour(water);
  for (VoronoiPolygon* c : {top, water, rock}) c->ClassifyNeighbours();
  for (VoronoiPolygon* c : {top, water, rock}) c->ComputeSurfaceFlags();
  EXPECT_TRUE(rock->IsFloor());
  EXPECT_FALSE(rock->IsCeiling());
  EXPECT_TRUE(top->IsCeiling());
  EXPECT_FALSE(top->IsFloor());
  EXPECT_TRUE(water->IsFloor() && water->IsCeiling() && water->IsGap());
  EXPECT_FALSE(rock->IsGap());

  rock->fill = false;
  water->ComputeSurfaceFlags();
  EXPECT_FALSE(water->IsFloor());
  EXPECT_TRUE(water->IsCeiling());
  EXPECT_FALSE(water->IsGap());
}

TEST(RoomCells, ContainsPoint) {
  VoronoiGraph graph;
  VoronoiPolygon* square = CellWithVertices(graph, {15, 15}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}});
  EXPECT_TRUE(square->ContainsPoint({10, 10}));  // on a vertex
  EXPECT_TRUE(square->ContainsPoint({15, 10}));  // on an edge
  EXPECT_TRUE(square->ContainsPoint({15, 15}));
  EXPECT_FALSE(square->ContainsPoint({15, 9.99f}));  // just outside an edge
  EXPECT_FALSE(square->ContainsPoint({20.01f, 15}));
  VoronoiPolygon* triangle = CellWithVertices(graph, {5, 5}, {{0, 0}, {10, 0}, {0, 10}});
  EXPECT_FALSE(triangle->ContainsPoint({6, 6}));  // in the bounding box, beyond the slanted edge
  EXPECT_TRUE(triangle->ContainsPoint({5, 5}));   // on the slanted edge
  VoronoiPolygon* two = CellWithVertices(graph, {5, 5}, {{0, 0}, {10, 10}});
  EXPECT_FALSE(two->ContainsPoint({5, 5}));
  EXPECT_FALSE(two->ContainsPoint({0, 0}));
}

TEST(RoomCells, CellJsonRoundsSitesAndReadsMissingFlagsAsFalse) {
  VoronoiPolygon cell;
  cell.Init(12.5f, 7.49f);
  cell.fill = true;
  cell.border = true;
  Json::Value object = cell.ToJson();
  EXPECT_EQ(Json::Serialize(object), R"({"back":false,"bord":true,"fill":true,"fore":false,"x":13,"y":7})");
  VoronoiPolygon read;
  read.fore = true;
  read.LoadFromJson(Json::Parse(R"({"x": 4, "fill": true})").value);
  EXPECT_TRUE(read.site.EqualsXY(4, 0));
  EXPECT_TRUE(read.fill);
  EXPECT_FALSE(read.fore || read.back || read.border);
}

// A 4 x 4 room: a ring of eight sites and one in the middle, plus a site
// within 1e-6 of another.
TEST(RoomCells, BuildingCellsOnASmallRoom) {
  RoomGenerator room;
  room.SetSize({4, 4});
  for (auto [x, y] : std::initializer_list<std::pair<float, float>>{{50, 50},
                                                                    {100, 40},
                                                                    {150, 50},
                                                                    {160, 100},
                                                                    {150, 150},
                                                                    {100, 160},
                                                                    {50, 150},
                                                                    {40, 100},
                                                                    {100, 100},
                                                                    {100.000003f, 100}})
    room.points.push_back(DelaunayPoint().Init(x, y));
  BuildVoronoiCells(room);

  ASSERT_EQ(room.cells.size(), 9u);  // the near-duplicate site joined the middle cell
  for (size_t i = 0; i < room.cells.size(); ++i)
    for (size_t j = i + 1; j < room.cells.size(); ++j) EXPECT_FALSE(room.cells[i]->site.Equals(room.cells[j]->site));
  VoronoiPolygon* middle = nullptr;
  for (VoronoiPolygon* cell : room.cells) {
    EXPECT_GE(cell->vertices.size(), 3u);
    if (cell->site.EqualsXY(100, 100)) middle = cell;
  }
  ASSERT_TRUE(middle);
  EXPECT_FALSE(middle->border);
  EXPECT_FALSE(middle->fill);
  EXPECT_EQ(middle->neighbours.size(), 8u);
  for (VoronoiPolygon* cell : room.cells) {
    if (cell == middle) continue;
    EXPECT_TRUE(cell->border);
    EXPECT_TRUE(cell->fill);  // enclosed
    // Clipped to the room: every vertex inside the box.
    for (const Vector2& v : cell->GetVertices()) {
      EXPECT_GE(v.x, -1e-3f);
      EXPECT_LE(v.x, 200.001f);
      EXPECT_GE(v.y, -1e-3f);
      EXPECT_LE(v.y, 200.001f);
    }
  }
  // The middle cell holds its site and not its neighbours' sites.
  EXPECT_TRUE(middle->ContainsPoint({100, 100}));
  EXPECT_FALSE(middle->ContainsPoint({50, 50}));
  // The top-left cell was closed with the room's corner.
  VoronoiPolygon* topLeft = room.cells[0];
  for (VoronoiPolygon* cell : room.cells)
    if (cell->site.EqualsXY(50, 50)) topLeft = cell;
  EXPECT_TRUE(topLeft->ContainsPoint({1, 1}));

  // Two sites, or three on a line, make no cells.
  for (auto points : {std::vector<DelaunayPoint>{DelaunayPoint().Init(0, 0), DelaunayPoint().Init(50, 50)},
                      std::vector<DelaunayPoint>{DelaunayPoint().Init(0, 0), DelaunayPoint().Init(50, 50),
                                                 DelaunayPoint().Init(100, 100)}}) {
    RoomGenerator few;
    few.SetSize({4, 4});
    few.points = points;
    BuildVoronoiCells(few);
    EXPECT_TRUE(few.cells.empty());
  }
}
