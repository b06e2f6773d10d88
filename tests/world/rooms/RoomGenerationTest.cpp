// Seeded room generation: the sites it scatters, the cells it fills, and a
// digest of a whole room that pins the order of every random draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "app/Log.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "support/TestSupport.h"
#include "world/rooms/RoomCells.h"
#include "world/rooms/RoomGenerator.h"

namespace {

// Seeds the game's random source, builds rooms from it and checks the outcome at three depths: the
// raw sites, rules that hold for the finished cells, and one digest over a whole room's JSON text.
// Each test calls SeedGameRandom before its first draw, because the expected values depend on
// where the random sequence starts. The hash folds the text in byte by byte, so the digest depends
// on the order of the text as well as its content.
uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

TEST(RoomGeneration, ScatteredSites) {
  SeedGameRandom(5);
  std::vector<std::string> log;
  SetLogMirror([&](const std::string& m) { log.push_back(m); });
  RoomGenerator room;
  room.SetSize({20, 12});
  ScatterRoomPoints(room);
  // The mirror holds a reference to the local log, so it is taken off before the first ASSERT can
  // leave the test.
  SetLogMirror(nullptr);
  EXPECT_NE(std::find(log.begin(), log.end(), "DELAUNAY : 38 delaunayList"), log.end());
  ASSERT_EQ(room.points.size(), 48u + 4u + 38u);

  // The grid's outline has 2 * 19 + 2 * 9 = 56 spots, and erasing the two neighbours of each
  // corner leaves 48. As 48 sites go into the set, equality also proves that none of them repeats.
  std::set<std::pair<int, int>> ring;
  for (size_t i = 0; i < 48; ++i) ring.insert({static_cast<int>(room.points[i].x), static_cast<int>(room.points[i].y)});
  std::set<std::pair<int, int>> want;
  for (int j = 1; j <= 11; ++j)
    for (int i = 1; i <= 19; ++i)
      if (i == 1 || i == 19 || j == 1 || j == 11) want.insert({50 * i, 50 * j});
  for (auto [i, j] : {std::pair{1, 2}, {2, 1}, {18, 1}, {19, 2}, {1, 10}, {2, 11}, {19, 10}, {18, 11}})
    want.erase({50 * i, 50 * j});
  EXPECT_EQ(ring, want);

  const std::pair<float, float> corners[] = {{138, 138}, {863, 138}, {863, 463}, {138, 463}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(room.points[48 + k].x, corners[k].first);
    EXPECT_EQ(room.points[48 + k].y, corners[k].second);
  }
  for (size_t i = 52; i < room.points.size(); ++i) {
    const DelaunayPoint& p = room.points[i];
    EXPECT_TRUE(p.x >= 88 && p.x <= 913 && p.y >= 88 && p.y <= 513) << p.x << ", " << p.y;
    EXPECT_EQ(p.x, static_cast<float>(static_cast<int>(p.x)));
  }
}

TEST(RoomGeneration, GeneratedRoomsAreClosedAndWellFormed) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    SeedGameRandom(seed);
    auto room = RoomGenerator::Generate({20, 12});
    ASSERT_GE(room->cells.size(), 80u);
    int borders = 0, filled = 0;
    for (const VoronoiPolygon* cell : room->cells) {
      EXPECT_GE(cell->vertices.size(), 3u);
      EXPECT_FALSE(cell->fore);
      if (cell->border) {
        ++borders;
        EXPECT_TRUE(cell->fill);
      }
      filled += cell->fill;
      EXPECT_FALSE(cell->fill && cell->back);
    }
    EXPECT_GT(borders, 40);
    EXPECT_LT(filled, static_cast<int>(room->cells.size()));
  }
}

TEST(RoomGeneration, ErosionNeverOpensABorderCell) {
  SeedGameRandom(11);
  auto room = RoomGenerator::Generate({16, 16});
  // With only the border cells filled, there is nothing that erosion may open, so fill must still
  // match border exactly afterwards.
  for (VoronoiPolygon* cell : room->cells) cell->fill = cell->border;
  ErodeRoomCells(*room);
  for (const VoronoiPolygon* cell : room->cells) EXPECT_EQ(cell->fill, cell->border);
  // Smoothing leaves border fill to the enclosed flag.
  room->enclosed = false;
  SmoothRoomCells(*room);
  for (const VoronoiPolygon* cell : room->cells) EXPECT_FALSE(cell->border && cell->fill);
}

// The whole of a seeded room's file: a change in any draw, its order or the
// cell building shows here.
TEST(RoomGeneration, SeededRoomDigest) {
  SeedGameRandom(2024);
  auto room = RoomGenerator::Generate({20, 12});
  std::string text = room->ToJsonText();
  // The same total as the 48 + 4 + 38 sites scattered for this size in the first test.
  EXPECT_EQ(room->cells.size(), 90u);
  EXPECT_EQ(Fnv1a(text), 7794141550982586447ull) << text;
}
