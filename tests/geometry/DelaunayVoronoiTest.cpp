/*
 * Checks the Delaunay triangulation, the Voronoi graph built from vertices, edges and cells, and
 * the blue noise points, each by itself. Small inputs pin down exact corners and their order,
 * while a seeded random set is tested for properties that hold for a correct triangulation. The
 * graph owns the vertices, cells and tiles it hands out, so the tests work with plain pointers
 * that last as long as the graph. The blue noise tests reset the shared random generator and
 * replay its draws, which makes the number and order of draws part of what they fix.
 */
#include <gtest/gtest.h>

#include "geometry/cells/BlueNoise.h"
#include "geometry/cells/Delaunay.h"
#include "geometry/cells/Voronoi.h"
#include "platform/Random.h"
#include "support/TestSupport.h"

namespace {

std::vector<DelaunayPoint> Pts(std::initializer_list<std::pair<float, float>> xy) {
  std::vector<DelaunayPoint> out;
  for (auto [x, y] : xy) out.push_back(DelaunayPoint().Init(x, y));
  return out;
}

// Compares corner by corner in the given order, so the same triangle started from another corner
// does not match.
bool SameCorners(const DelaunayTriangle& t, std::initializer_list<std::pair<float, float>> xy) {
  auto want = Pts(xy);
  return t.p1.Equals(want[0]) && t.p2.Equals(want[1]) && t.p3.Equals(want[2]);
}

}  // namespace

TEST(Delaunay, SquareDiagonalFollowsInsertionOrder) {
  auto forward = DelaunayTriangulate(Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  ASSERT_EQ(forward.size(), 2u);
  // Inserted from (0, 0) round the square, the diagonal runs from (0, 0) to (1, 1). The reversed
  // list gives the other diagonal.
  EXPECT_TRUE(SameCorners(forward[0], {{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_TRUE(SameCorners(forward[1], {{0, 0}, {1, 1}, {0, 1}}));

  auto backward = DelaunayTriangulate(Pts({{0, 1}, {1, 1}, {1, 0}, {0, 0}}));
  ASSERT_EQ(backward.size(), 2u);
  // The diagonal runs from (1, 0) to (0, 1): both triangles hold those two corners.
  for (const auto& t : backward) {
    auto corners = {t.p1, t.p2, t.p3};
    int hits = 0;
    for (const auto& c : corners) hits += c.Equals(Pts({{1, 0}})[0]) + c.Equals(Pts({{0, 1}})[0]);
    EXPECT_EQ(hits, 2);
  }
}

TEST(Delaunay, SmallAndDegenerateInputs) {
  auto one = DelaunayTriangulate(Pts({{0, 0}, {1, 0}, {0, 1}}));
  ASSERT_EQ(one.size(), 1u);
  // The three accepted forms are rotations of one counter-clockwise triangle; a clockwise one
  // fails.
  EXPECT_TRUE(SameCorners(one[0], {{0, 0}, {1, 0}, {0, 1}}) || SameCorners(one[0], {{1, 0}, {0, 1}, {0, 0}}) ||
              SameCorners(one[0], {{0, 1}, {0, 0}, {1, 0}}));
  // Three points so close to a line that the triangle is dropped as flat.
  EXPECT_TRUE(DelaunayTriangulate(Pts({{-1, 0}, {1, 0}, {0, 0.001f}})).empty());
  // Starts with one triangle, so an empty result shows that the call returned an empty list.
  std::vector<DelaunayTriangle> none{DelaunayTriangle()};
  EXPECT_EQ(CapturedStdout([&] {
              none = DelaunayTriangulate(Pts({{0, 0}, {1, 1}}));
            }),
            "ERROR: Can not t:riangulate less than three vertices!\n");
  EXPECT_TRUE(none.empty());

  DelaunayEdge ab, ba;
  ab.Init(Pts({{0, 0}})[0], Pts({{1, 2}})[0]);
  ba.Init(Pts({{1, 2}})[0], Pts({{0, 0}})[0]);
  EXPECT_TRUE(ab.Equals(ba));
  EXPECT_FALSE(ab.p1.Equals(nullptr));
  EXPECT_FALSE(ab.Equals(nullptr));
  DelaunayTriangle super = SuperTriangle(Pts({{3, -4}, {1, 1}}));
  // The corners lie far outside the input points, and the positive determinant at the origin shows
  // the sign that means inside the circumcircle.
  EXPECT_TRUE(SameCorners(super, {{40, 0}, {0, 40}, {-40, -40}}));
  EXPECT_GT(super.CircumcircleDeterminant(Pts({{0, 0}})[0]), 0);
}

// Every triangle of a random set is empty of the other points (Delaunay),
// counter-clockwise, and the triangles tile the points' convex region.
TEST(Delaunay, RandomSetsAreDelaunay) {
  GameRandom::SetSeed(99);
  std::vector<DelaunayPoint> pts;
  for (int i = 0; i < 200; ++i)
    pts.push_back(DelaunayPoint().Init(GameRandom::Range(-50, 50), GameRandom::Range(-50, 50)));
  auto tris = DelaunayTriangulate(pts);
  // A triangulation of n points with h on the hull has 2n - 2 - h triangles: 398 - h here, above
  // 300 as long as fewer than 98 points lie on the hull.
  ASSERT_GT(tris.size(), 300u);
  for (const auto& t : tris) {
    // Twice the signed area, positive for a counter-clockwise triangle. The sign of the
    // circumcircle determinant depends on this winding.
    float turn = (t.p2.x - t.p1.x) * (t.p3.y - t.p1.y) - (t.p3.x - t.p1.x) * (t.p2.y - t.p1.y);
    EXPECT_GT(turn, 0);
    // The triangle's own corners are among the points and give about 0, so the limit leaves room
    // for float rounding.
    for (const auto& p : pts) EXPECT_LE(t.CircumcircleDeterminant(p), 1e-2f);
  }
}

TEST(Voronoi, CircumcentreAndLines) {
  // In a right triangle the circumcentre is the middle of the hypotenuse, here from (2, 0) to (0,
  // 2).
  EXPECT_TRUE(Circumcenter({0, 0}, {2, 0}, {0, 2}).EqualsXY(1, 1));
  auto cross = IntersectLines({0, 0}, {2, 2}, {0, 2}, {2, 0});
  ASSERT_TRUE(cross);
  EXPECT_TRUE(cross->EqualsXY(1, 1));
  EXPECT_FALSE(IntersectLines({0, 0}, {1, 0}, {0, 1}, {1, 1}));
  // The inputs stand for whole lines: the crossing at (5, 0) lies beyond the first pair of points,
  // which ends at x = 1. Parallel lines give no result.
  auto outside = IntersectLines({0, 0}, {1, 0}, {5, -1}, {5, 1});
  ASSERT_TRUE(outside);
  EXPECT_TRUE(outside->EqualsXY(5, 0));
}

TEST(Voronoi, EdgesAreMadeOncePerVertexPair) {
  VoronoiGraph graph;
  VoronoiVertex* a = graph.NewVertex()->Init({0, 0});
  VoronoiVertex* b = graph.NewVertex()->Init({3, 4});
  VoronoiPolygon* left = graph.NewCell();
  VoronoiPolygon* right = graph.NewCell();
  VoronoiEdge* e = VoronoiEdge::Create(graph, a, b, left, right);
  EXPECT_FLOAT_EQ(e->length, 5.0f);
  EXPECT_FLOAT_EQ(left->perimeter, 5.0f);
  // Asking again with the ends swapped returns the existing edge and must not add its length to
  // the perimeters a second time.
  EXPECT_EQ(VoronoiEdge::Create(graph, b, a, left, right), e);
  EXPECT_FLOAT_EQ(right->perimeter, 5.0f);
  EXPECT_EQ(graph.Edges().size(), 1u);
  EXPECT_EQ(a->edges.size(), 1u);
  EXPECT_EQ(b->edges.size(), 1u);
  EXPECT_EQ(left->edges.size(), 1u);
  EXPECT_EQ(left->vertices, (std::vector<VoronoiVertex*>{a, b}));

  // A second edge from b adds only its new vertex to the cell.
  VoronoiVertex* c = graph.NewVertex()->Init({3, 0});
  VoronoiEdge* f = VoronoiEdge::Create(graph, b, c, left, right);
  EXPECT_TRUE(f->Equals(*f));
  EXPECT_FALSE(f->Equals(*e));
  EXPECT_EQ(left->vertices, (std::vector<VoronoiVertex*>{a, b, c}));
  // The first edge is 5 long and the one from (3, 4) to (3, 0) is 4, which makes 9.
  EXPECT_FLOAT_EQ(left->perimeter, 9.0f);
  // Adding an edge the cell already holds leaves its list unchanged.
  left->AddEdge(e);
  EXPECT_EQ(left->edges.size(), 2u);
}

TEST(Voronoi, TilesShareAnEdgeOnTwoCorners) {
  VoronoiGraph graph;
  // Makes a new vertex on each call, so tiles can share corners by position alone, not by pointer.
  auto vertex = [&](float x, float y) { return graph.NewVertex()->Init({x, y}); };
  DelaunayTile* t1 = graph.NewTile();
  DelaunayTile* t2 = graph.NewTile();
  DelaunayTile* t3 = graph.NewTile();
  t1->corners = {vertex(0, 0), vertex(1, 0), vertex(0, 1)};
  t2->corners = {vertex(1, 0), vertex(0.0000005f, 1), vertex(1, 1)};  // two corners, one within 1e-6
  t3->corners = {vertex(0, 0), vertex(-1, 0), vertex(0, -1)};         // one corner
  EXPECT_TRUE(t1->CountSharedPoints(*t2));
  EXPECT_FALSE(t1->CountSharedPoints(*t3));
}

TEST(BlueNoise, SeededDrawsInOrderAndSpacing) {
  Box box = Box::NewXYWH(-1, -1, 58, 58);
  GameRandom::SetSeed(4321);
  std::vector<Vector2> pts;
  std::string log = CapturedStdout([&] { pts = GenerateBlueNoise(box, 140, 0.1f); });
  EXPECT_EQ(log.substr(0, log.find('\n')), "GENERATING blue noise in box [ pos: -1.0, -1.0 size: 58.0, 58.0 ]");
  EXPECT_NE(log.find("     points : 140 with looseness : 0.10000000149011612\n"), std::string::npos);
  ASSERT_EQ(pts.size(), 140u);
  // The first point is the first two draws.
  GameRandom::SetSeed(4321);
  float u1 = GameRandom::Next(), u2 = GameRandom::Next();
  EXPECT_TRUE(pts[0].EqualsXY(-1 + 58 * u1, -1 + 58 * u2));
  // The spacing is the box area per point times the looseness: 3364 / 140 * 0.1, about 2.4.
  float r = (58.0f * 58.0f / 140) * 0.1f;
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_TRUE(PointInRect(pts[i], box.pos, box.size, 1e-4f));
    for (size_t j = 0; j < i; ++j) {
      float dx = std::fabs(pts[i].x - pts[j].x), dy = std::fabs(pts[i].y - pts[j].y);
      // The spacing is held in an approximate length, not the exact one: for dx = 3 and dy = 4 it
      // gives about 5.23 where the true length is 5. A check with the exact distance could reject
      // pairs that the generator accepts.
      EXPECT_GE(1007.0f / 1024 * std::max(dx, dy) + 441.0f / 1024 * std::min(dx, dy), r);
    }
  }
}

TEST(BlueNoise, EdgeCounts) {
  Box box = Box::NewXYWH(0, 0, 10, 10);
  GameRandom::SetSeed(1);
  std::vector<Vector2> pts;
  EXPECT_EQ(CapturedStdout([&] { pts = GenerateBlueNoise(box, 0, 0.1f); }).find(">>"), std::string::npos);
  EXPECT_TRUE(pts.empty());
  // A single point has no neighbour to keep away from, so even a large looseness never makes it
  // give up.
  EXPECT_EQ(CapturedStdout([&] { pts = GenerateBlueNoise(box, 1, 5); }).find(">>"), std::string::npos);
  EXPECT_EQ(pts.size(), 1u);
  // Looseness 0: every first throw counts, so the draws are plain uniform points.
  GameRandom::SetSeed(77);
  CapturedStdout([&] { pts = GenerateBlueNoise(box, 3, 0); });
  GameRandom::SetSeed(77);
  for (const auto& p : pts) {
    float u1 = GameRandom::Next(), u2 = GameRandom::Next();
    EXPECT_TRUE(p.EqualsXY(10 * u1, 10 * u2));
  }
  // So loose that the first point excludes the box: each later point gives up
  // after L + 1 throws (L = int(sqrt(2) * 1000) = 1414).
  GameRandom::SetSeed(5);
  std::string log = CapturedStdout([&] { pts = GenerateBlueNoise(box, 2, 1000); });
  EXPECT_NE(log.find("     >> forced to give up finding a spot!\n"), std::string::npos);
  EXPECT_EQ(GameRandom::Seed(), [] {
    GameRandom::SetSeed(5);
    // A throw takes two draws. The first point needs one throw and the second uses up 1415, so the
    // generator must have moved on by 2 * 1416 = 2832 draws.
    for (int i = 0; i < 2 * (1 + 1415); ++i) GameRandom::Next();
    return GameRandom::Seed();
  }());
}
