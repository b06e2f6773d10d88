// Stamp conditions and floor islands on a 7 x 4 grid of cells (y down):
//   row 0  . . . . . . .
//   row 1  # # . # # . #
//   row 2  . . . . . . .
//   row 3  # # # # # # #
// Two ledges of two cells, a one-cell ledge, and a floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/Log.h"
#include "geometry/cells/FloorIsland.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "support/TestSupport.h"
#include "world/rooms/RoomCells.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/StampConditions.h"

namespace {

// Each string is one row from the top down, and a '#' is a filled cell.
const char* kGrid[] = {".......", "##.##.#", ".......", "#######"};
constexpr int kW = 7, kH = 4;

// Both at[row][column] and room.cells hold bare pointers to the same cells, made by the room's
// graph. The list runs row by row from the top left, and the order checks in the tests rely on
// that.
struct Grid {
  RoomGenerator room;
  VoronoiPolygon* at[kH][kW] = {};

  Grid() {
    room.SetSize({kW, kH});
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Cells stand 50 apart, so their sites run from (0, 0) to (300, 150).
        at[y][x] = room.graph.NewCell()->Init(50.0f * x, 50.0f * y);
        at[y][x]->fill = kGrid[y][x] == '#';
        room.cells.push_back(at[y][x]);
      }
    // A second pass, because a cell can only be linked to the right and downwards once those cells
    // exist.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (y > 0) at[y][x]->AddNeighbour(at[y - 1][x]);
        if (x > 0) at[y][x]->AddNeighbour(at[y][x - 1]);
        if (x < kW - 1) at[y][x]->AddNeighbour(at[y][x + 1]);
        if (y < kH - 1) at[y][x]->AddNeighbour(at[y + 1][x]);
      }
    // Classifying sorts the links made above, so it has to wait until each cell has all its
    // neighbours.
    for (VoronoiPolygon* cell : room.cells) cell->ClassifyNeighbours();
    // The single backdrop cell, which gives that condition its count of 1.
    at[0][2]->back = true;
  }
};

// Drops the order of cells within an island but keeps the order of the islands, so a comparison
// still checks the latter.
std::vector<std::set<const VoronoiPolygon*>> IslandSets(const RoomGenerator& room) {
  std::vector<std::set<const VoronoiPolygon*>> out;
  for (const auto& island : room.islands) out.emplace_back(island->cells.begin(), island->cells.end());
  return out;
}

}  // namespace

TEST(StampConditions, EveryNameWithAndWithoutNot) {
  Grid grid;
  // Needed before the filters run, since floor_island has nothing to select until the islands are
  // built.
  BuildFloorIslands(grid.room);
  const std::vector<VoronoiPolygon*>& all = grid.room.cells;
  // The first three cells count as used, which leaves 28 - 3 = 25 untouched.
  std::vector<VoronoiPolygon*> used(all.begin(), all.begin() + 3);
  struct Row {
    const char* condition;
    size_t positive;  // cells given, repeats counted
    size_t negated;   // input cells not among them
  };
  // Floor takes both sides of a surface: 5 ledge cells and 7 bottom cells with the water on them
  // make 24. The grid has 24 side-by-side and 21 stacked pairs, so adjacent counts 45 pairs from
  // both ends, or 90. Below and right yield each pair twice, above and left once. Negation counts
  // distinct input cells: below reaches 21 of 28 and leaves the top row's 7. An unknown name, or a
  // known one in the wrong case, selects nothing.
  const Row rows[] = {
      {"filled", 12, 16},  {"empty", 16, 12},    {"ceiling", 10, 18}, {"floor", 24, 4},  {"floor_island", 22, 6},
      {"adjacent", 90, 0}, {"below", 42, 7},     {"above", 21, 7},    {"right", 48, 4},  {"left", 24, 4},
      {"backdrop", 1, 27}, {"untouched", 25, 3}, {"bubbled", 2, 26},  {"center", 1, 27}, {"position:0,1", 1, 27},
      {"single", 1, 27},   {"sparkly", 0, 28},   {"Filled", 0, 28},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.condition);
    EXPECT_EQ(FilterTilesByRule(all, &used, row.condition).size(), row.positive);
    std::vector<std::string> log;
    // The mirror writes into a local vector, so it must be taken off again before that vector goes
    // out of scope.
    SetLogMirror([&](const std::string& m) { log.push_back(m); });
    auto negated = FilterTilesByRule(all, &used, std::string("not_") + row.condition);
    SetLogMirror(nullptr);
    EXPECT_EQ(negated.size(), row.negated);
    // The log names the bare rule, without the not_ and without parameters: position:0,1 is logged
    // as position.
    std::string name = std::string(row.condition).substr(0, std::string(row.condition).find(':'));
    EXPECT_EQ(log, (std::vector<std::string>{"for rule " + name, "not modifier start group : 28",
                                             "           in not group: " + std::to_string(row.positive),
                                             "        new group : " + std::to_string(row.negated)}));
  }
  // Negation keeps the input order.
  auto open = FilterTilesByRule(all, nullptr, "not_filled");
  EXPECT_EQ(open.front(), grid.at[0][0]);
  // The bottom row is all filled, so the last open cell is the end of the row above it.
  EXPECT_EQ(open.back(), grid.at[2][6]);
  // With no list of used cells, all 28 count as untouched.
  EXPECT_EQ(FilterTilesByRule(all, nullptr, "untouched").size(), 28u);
  EXPECT_TRUE(FilterTilesByRule({}, nullptr, "not_filled").empty());
}

TEST(StampConditions, PickingOneCell) {
  Grid grid;
  const std::vector<VoronoiPolygon*>& all = grid.room.cells;
  using Cells = std::vector<VoronoiPolygon*>;
  EXPECT_EQ(FilterTilesByRule(all, nullptr, "position:0,1"), Cells{grid.at[3][0]});  // bottom-left
  // The first parameter goes across and the second down: 1,0 picks the cell at (300, 0).
  EXPECT_EQ(FilterTilesByRule(all, nullptr, "position:1,0"), Cells{grid.at[0][6]});
  EXPECT_EQ(FilterTilesByRule(all, nullptr, "position:abc,1x"), Cells{grid.at[3][0]});  // no number reads 0
  // The centre (150, 75) is as near to (150, 50) as to (150, 100): the earlier wins.
  EXPECT_EQ(FilterTilesByRule(all, nullptr, "center"), Cells{grid.at[1][3]});
  EXPECT_EQ(FilterTilesByRule({grid.at[2][5]}, nullptr, "center"), Cells{grid.at[2][5]});
  SeedGameRandom(3);
  for (int i = 0; i < 20; ++i) {
    auto one = FilterTilesByRule(all, nullptr, "single");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NE(std::find(all.begin(), all.end(), one[0]), all.end());
  }
  // A position without two parameters is reported and picks nothing, negated or not.
  for (const char* bad : {"position:0.5", "position", "position:1,2,3", "not_position:0.5"}) {
    SCOPED_TRACE(bad);
    std::vector<std::string> log;
    SetLogMirror([&](const std::string& m) { log.push_back(m); });
    EXPECT_TRUE(FilterTilesByRule(all, nullptr, bad).empty());
    SetLogMirror(nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"ERROR: incorrect number of params for item position"});
  }
}

TEST(FloorIslands, LedgesFloorsAndLoneCells) {
  Grid grid;
  BuildFloorIslands(grid.room);
  auto& at = grid.at;
  // Rock: two ledges and the floor; water: above each ledge and the row on the floor.
  ASSERT_EQ(grid.room.islands.size(), 6u);
  // Islands are listed in the order in which their first cell comes up in room.cells, so the water
  // over the left ledge is number 0.
  std::vector<std::set<const VoronoiPolygon*>> want = {
      {at[0][0], at[0][1]},
      {at[0][3], at[0][4]},
      {at[1][0], at[1][1]},
      {at[1][3], at[1][4]},
      {at[2][0], at[2][1], at[2][2], at[2][3], at[2][4], at[2][5], at[2][6]},
      {at[3][0], at[3][1], at[3][2], at[3][3], at[3][4], at[3][5], at[3][6]}};
  EXPECT_EQ(IslandSets(grid.room), want);
  EXPECT_TRUE(grid.room.islands[2]->fillKind);
  EXPECT_FALSE(grid.room.islands[0]->fillKind);
  // The one-cell ledge and the water on it belong to no island.
  EXPECT_EQ(at[1][6]->island, nullptr);
  EXPECT_EQ(at[0][6]->island, nullptr);
  // No cell is in two islands, and each points at its own.
  std::set<const VoronoiPolygon*> seen;
  for (const auto& island : grid.room.islands)
    for (const VoronoiPolygon* cell : island->cells) {
      EXPECT_TRUE(seen.insert(cell).second);
      EXPECT_EQ(cell->island, island.get());
    }
  // Building again must replace the islands, not add six more.
  BuildFloorIslands(grid.room);
  EXPECT_EQ(IslandSets(grid.room), want);
}

TEST(FloorIslands, FloodFillGoesRightThenLeft) {
  Grid grid;
  // FromCell goes by the surface flags, which are computed by hand here because BuildFloorIslands
  // isn't called.
  for (VoronoiPolygon* cell : grid.room.cells) cell->ComputeSurfaceFlags();
  auto island = FloorIsland::FromCell(grid.at[3][3]);
  ASSERT_TRUE(island);
  auto& row = grid.at[3];
  // From column 3 the fill runs right to 6 and then left from 2 to 0, so the cells aren't sorted
  // by x.
  EXPECT_EQ(island->cells, (std::vector<VoronoiPolygon*>{row[3], row[4], row[5], row[6], row[2], row[1], row[0]}));
  // Joining depends on the kind of cell and not on touching: at[1][0] is rock two rows up and may
  // join, while at[2][0] is water and may not.
  EXPECT_TRUE(island->CanJoin(grid.at[1][0]));
  EXPECT_FALSE(island->CanJoin(grid.at[2][0]));
  // A lone floor cell gives no island, and the failed attempt must not leave the cell pointing at
  // one.
  EXPECT_FALSE(FloorIsland::FromCell(grid.at[1][6]));  // alone
  EXPECT_EQ(grid.at[1][6]->island, nullptr);
  EXPECT_FALSE(FloorIsland::FromCell(grid.at[1][2]));  // not a floor cell
  // Clearing also resets the pointers in the cells, so none is left pointing at the island once it
  // is gone.
  island->ClearCells();
  EXPECT_EQ(row[4]->island, nullptr);
}
