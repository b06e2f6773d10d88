/*
 * Checks the hex grid of a ganglion, whose tiles use cube coordinates with x + y + z = 0. Tiles
 * are found by coordinate, by position on the plane and by angle, and the tests follow these
 * conversions there and back. Float coordinates are cut to whole numbers before they are compared
 * or used as keys, except in CubeRound, which goes to the nearest tile. Neighbour walks, the
 * colour of a ganglion and the reset of a tile's highlight are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BrainTestKit.h"
#include "brain/HexTile.h"
#include "brain/Vector3Map.h"

namespace {

// Fractions are cut off before comparing, so a coordinate of 1.9 passes as 1.
bool SameCoord(const Vector3& c, int x, int y, int z) {
  CubeInts i = TruncateCube(c);
  return i.x == x && i.y == y && i.z == z;
}

}  // namespace

TEST(HexGrid, TilesPortsAndLookups) {
  Ganglion g;
  g.Init(nullptr, 0);
  // A hexagon of radius 6 has 1 + 3 * 6 * 7 = 127 tiles, and the six ports one step beyond its
  // corners make 133.
  ASSERT_EQ(g.Tiles().size(), 133u);
  ASSERT_EQ(g.Ports().size(), 6u);
  const int ports[6][3] = {{0, 7, -7}, {7, 0, -7}, {7, -7, 0}, {0, -7, 7}, {-7, 0, 7}, {-7, 7, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(SameCoord(g.Ports()[i]->coordinate, ports[i][0], ports[i][1], ports[i][2])) << i;
    // Ports are not separate objects: the port list points at the last six entries of the tile
    // list, in the same order.
    EXPECT_EQ(g.Tiles()[127 + i].get(), g.Ports()[i]);
  }
  // The interior comes first, x then y then z ascending.
  EXPECT_TRUE(SameCoord(g.Tiles()[0]->coordinate, -6, 0, 6));
  EXPECT_TRUE(SameCoord(g.Tiles()[126]->coordinate, 6, 0, -6));

  struct Case {
    int x, y, z;
    bool exists;
    bool port;
  };
  // Tiles can be missing for different reasons: (7,-3,-4) is at port distance but not on a corner,
  // (1,1,1) does not sum to zero, and (0,8,-8) lies beyond the ports.
  const Case cases[] = {
      {0, 7, -7, true, true},    {7, -3, -4, false, false}, {1, 1, 1, false, false},
      {0, 0, 0, true, false},    {6, -6, 0, true, false},   {-7, 7, 0, true, true},
      {7, 7, -14, false, false}, {0, 8, -8, false, false},  {3, 3, -6, true, false},
  };
  for (const auto& c : cases) {
    HexTile* t = g.GetTileAt(c.x, c.y, c.z);
    EXPECT_EQ(t != nullptr, c.exists) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(HexTile::IsPort(c.x, c.y, c.z), c.port) << c.x << "," << c.y << "," << c.z;
    if (t) {
      EXPECT_TRUE(SameCoord(t->coordinate, c.x, c.y, c.z));
    }
  }
  // Lookups truncate toward zero.
  EXPECT_EQ(g.GetTile({1.9f, -0.5f, -1.9f}), g.GetTileAt(1, 0, -1));
}

TEST(HexGrid, DirectionsKeysAndDistances) {
  // All three constants follow from a hex radius of 19: 1.5 * 19 = 28.5, 19 * sqrt(3) = 32.909 and
  // 1 / 19 = 0.05263.
  EXPECT_FLOAT_EQ(hexRowStep, 28.5f);
  EXPECT_FLOAT_EQ(hexColumnStep, 32.908966f);
  EXPECT_FLOAT_EQ(hexRadiusInverse, 0.0526315793f);
  for (const Vector3& d : hexDirections) EXPECT_FLOAT_EQ(d.x + d.y + d.z, 0.0f);
  EXPECT_TRUE(SameCoord(HexTile::Direction(0), 0, 1, -1));
  EXPECT_TRUE(SameCoord(HexTile::Direction(4), -1, 0, 1));
  // Indices wrap at six, so 7 gives entry 1.
  EXPECT_TRUE(SameCoord(HexTile::Direction(7), 1, 0, -1));
  EXPECT_TRUE(SameCoord(HexTile::Direction(-1), -1, 1, 0));
  EXPECT_TRUE(SameCoord(HexTile::Direction(-4), -1, 1, 0));  // any negative remainder gives entry 5
  // The key is x + 1000 * y + 1000000 * z, here 998001. Comparing two coordinates gives the same
  // weighting of their differences: (0,-1,0) against (1,0,0) is -1 - 1000 = -1001.
  EXPECT_EQ(Ganglion::TileKey(1, -2, 1), 1 - 2000 + 1000000);
  EXPECT_EQ(Ganglion::HexDistance({0, 0, 0}, {0, 7, -7}), 7);
  // The distance is the largest difference on one axis: (3,-3,0) gives 3.
  EXPECT_EQ(Ganglion::HexDistance({2, -1, -1}, {-1, 2, -1}), 3);
  EXPECT_EQ(CompareCubeCoordinates({1.9f, 0, -1.9f}, {1, 0, -1}), 0);
  EXPECT_EQ(CompareCubeCoordinates({0, 0, 1}, {0, 0, 0}), 1000000);
  EXPECT_EQ(CompareCubeCoordinates({0, -1, 0}, {1, 0, 0}), -1001);

  Vector3Map<int> map;
  map[{1.9f, 0, -1.9f}] = 5;
  // Both keys truncate to (1,0,-1), so the second write replaces the first value instead of adding
  // an entry.
  map[{1, 0, -1}] = 7;
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->second, 7);
  EXPECT_EQ((Vector3{0, 7, -7}.ToString()), "0.0, 7.0, -7.0");
}

TEST(HexGrid, CubeRoundingAndPositions) {
  struct Case {
    Vector3 in;
    int x, y, z;
  };
  // Rounding each axis can break the zero sum, and then one axis is worked out from the other two.
  // (0.4, 0.4, -0.8) rounds to (0, 0, -1) with errors 0.4, 0.4 and 0.2; x is not strictly the
  // worst, y is worse than z, so y becomes 0 + 1 = 1.
  const Case cases[] = {
      {{0.4f, 0.4f, -0.8f}, 0, 1, -1},  // no strict x maximum, y recomputed
      {{0.6f, -0.2f, -0.4f}, 1, 0, -1},
      {{-2.2f, 1.1f, 1.1f}, -2, 1, 1},
      {{0.0f, 0.0f, 0.0f}, 0, 0, 0},
  };
  for (const auto& c : cases) EXPECT_TRUE(SameCoord(Ganglion::CubeRound(c.in), c.x, c.y, c.z)) << c.in.ToString();

  // x is 2 * 28.5 = 57, and y is (z + x / 2) column steps, here (1 + 1) * 32.909.
  Vector2 p = Ganglion::CubeToPosition({2, -3, 1});
  EXPECT_FLOAT_EQ(p.x, 57.0f);
  EXPECT_NEAR(p.y, (1.0f + 1.0f) * 19.0f * std::sqrt(3.0f), 1e-3);

  Ganglion g;
  g.Init(nullptr, 0);
  // Every tile's own position leads back to it.
  for (const auto& t : g.Tiles()) {
    Vector2 q = t->GetPosition();
    EXPECT_EQ(g.TileAtPosition(q.x, q.y), t.get()) << t->coordinate.ToString();
  }
  EXPECT_TRUE(SameCoord(g.TileAtAngle(90.0f)->coordinate, 6, -3, -3));
  EXPECT_TRUE(SameCoord(g.TileAtAngle(0.0f)->coordinate, 0, -5, 5));
  // A point's angle leads to a tile on that point's side (a neuron dropped on a
  // ganglion's icon lands on the icon's side, not mirrored).
  for (const Vector2 p : {Vector2(1, -1), Vector2(-1, -1), Vector2(1, 1), Vector2(-1, 1), Vector2(1, -3)}) {
    const Vector2 at = g.TileAtAngle(Ganglion::AngleTowards(p))->GetPosition();
    // The dot product divided by both lengths is the cosine of the angle between them, so more
    // than 0.9 means the tile lies within about 26 degrees of the point's direction.
    EXPECT_GT(at.x * p.x + at.y * p.y, 0.9f * std::hypot(at.x, at.y) * std::hypot(p.x, p.y)) << p.x << "," << p.y;
  }
  EXPECT_EQ(g.TileAtPosition(5000.0f, 0.0f), nullptr);
}

TEST_F(BrainTest, NeighbourWalks) {
  std::vector<HexTile*> centre = G()->GetNeighbours(T(0, 0, 0));
  ASSERT_EQ(centre.size(), 6u);
  // The neighbours come in the order of the directions, which callers can rely on when all six
  // exist.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(centre[i]->coordinate, HexTile::Direction(i)) << i;

  std::vector<HexTile*> port = G()->GetNeighbours(T(0, 7, -7));
  ASSERT_EQ(port.size(), 1u);
  EXPECT_EQ(port[0], T(0, 6, -6));

  std::vector<HexTile*> corner = G()->GetNeighbours(T(6, -6, 0));
  EXPECT_EQ(corner.size(), 4u);  // three interior tiles and the port beyond
  // A shorter list at the edge is normal and logs nothing; only an empty one, as for the loose
  // tile below, is an error.
  EXPECT_TRUE(logs.empty());

  HexTile loose;
  loose.Init(40, -20, -20, G());
  EXPECT_TRUE(G()->GetNeighbours(&loose).empty());
  EXPECT_TRUE(Logged("ERROR:  returning an empty neighborlist!"));
}

TEST(GanglionColour, StepsRoundTheWheelWithDarkerBands) {
  Vector3 hsl0 = ZelColor::NewHex(0x5D7DA8).ToHsl();
  float h0 = hsl0.x, s0 = hsl0.y, l0 = hsl0.z;
  struct Case {
    int id;
    float hue;
    float lightness;
  };
  // The hue moves by 0.0675 per id and wraps at 1. Id 8 adds 0.54 and passes 1 once, so 1 is taken
  // off; its lightness is one band of 0.1 darker, and id 17 is two bands darker.
  const Case cases[] = {
      {0, h0, l0},
      {1, h0 + 0.0675f, l0},
      {8, h0 + 0.54f - 1.0f, l0 - 0.1f},
      {17, h0 + 17 * 0.0675f - 1.0f, l0 - 0.2f},
  };
  for (const auto& c : cases) {
    Ganglion g;
    g.id = c.id;
    // The first call fixes the colour, so the id has to be set before it.
    ZelColor colour = g.GetColour();
    Vector3 hsl = colour.ToHsl();
    EXPECT_NEAR(hsl.x, c.hue, 1e-3) << c.id;
    EXPECT_NEAR(hsl.y, s0, 1e-3) << c.id;
    EXPECT_NEAR(hsl.z, c.lightness, 1e-3) << c.id;
    // Made once: a later renumbering keeps it.
    g.id = c.id + 3;
    EXPECT_FLOAT_EQ(g.GetColour().GetR(), colour.GetR());
  }
}

TEST(HexTileHighlight, ResetClearsFlagsAndColour) {
  HexTile t;
  t.highlighted = t.marked = true;
  t.ResetHighlight();
  EXPECT_FALSE(t.highlighted || t.marked);
  // The reset gives the tile its plain colour again, not just cleared flags.
  EXPECT_FLOAT_EQ(t.colour.GetR(), 0x5E / 255.0f);
  EXPECT_FLOAT_EQ(t.colour.GetB(), 0xD8 / 255.0f);
}
