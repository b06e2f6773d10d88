/*
 * Exercises ear clipping, the geometric predicates behind it, and the triangulation of outlines
 * with holes. Points live in flat x, y arrays, and polygons and triangles refer to them by the
 * offset of the x value, so valid offsets are even and y sits one further. Triangulations are
 * judged by triangle count and covered area instead of exact index order, which leaves room to
 * change the clipping order. Messages printed when buffers grow are part of the expected results.
 */
#include <gtest/gtest.h>

#include "geometry/CompoundPolygon.h"
#include "geometry/FlatPoints.h"
#include "geometry/IndexedPolygon.h"
#include "support/TestSupport.h"

namespace {

const std::vector<float> kSquare{0, 0, 1, 0, 1, 1, 0, 1};

// The polygon is given the pool's address, so pass a vector that outlives it, never a temporary.
IndexedPolygon OnPool(const std::vector<float>& pool, std::initializer_list<int32_t> offsets) {
  IndexedPolygon p;
  p.SetPool(&pool);
  p.offsets.assign(offsets);
  return p;
}

std::vector<float> Square(float x, float y, float s, bool clockwise = false) {
  // The same corners in reverse order give a negative signed area, which is how the triangulation
  // cases below mark a hole.
  if (clockwise) return {x, y, x, y + s, x + s, y + s, x + s, y};
  return {x, y, x + s, y, x + s, y + s, x, y + s};
}

// Sum of the absolute areas of the result's triangles.
float TriangleArea(const IndexedTriangles& t) {
  float sum = 0;
  for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
    const auto& p = t.points;
    // Absolute values make overlapping triangles count twice and gaps lower the sum, so either one
    // alone shifts the total away from the expected area.
    int a = t.indices[i], b = t.indices[i + 1], c = t.indices[i + 2];
    sum += std::fabs((p[b] - p[a]) * (p[c + 1] - p[a + 1]) - (p[c] - p[a]) * (p[b + 1] - p[a + 1])) / 2;
  }
  return sum;
}

}  // namespace

TEST(IndexedPolygon, AreaOrientationAndPointTests) {
  IndexedPolygon square = OnPool(kSquare, {0, 2, 4, 6});
  EXPECT_EQ(square.ComputeOrientation(), 1);
  // The area is filled in by ComputeOrientation, so this check must follow that call.
  EXPECT_FLOAT_EQ(square.area, 1.0f);
  IndexedPolygon reversed = OnPool(kSquare, {6, 4, 2, 0});
  EXPECT_EQ(reversed.ComputeOrientation(), -1);
  EXPECT_FLOAT_EQ(IndexedSignedArea(kSquare, reversed.offsets), -1.0f);

  struct Case {
    float x, y;
    bool in;
  };
  // Edges are half open: a point on the bottom edge is outside, one on the top edge inside. Both
  // the flat and the indexed version must agree on this.
  const Case cases[] = {{0.5f, 0.5f, true}, {1.5f, 0.5f, false}, {0.5f, 0, false}, {0.5f, 1, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(PointInFlatPolygon(c.x, c.y, kSquare), c.in) << c.x << "," << c.y;
    EXPECT_EQ(PointInIndexedPolygon(c.x, c.y, kSquare, square.offsets), c.in);
  }
  EXPECT_FALSE(PointInFlatPolygon(0, 0, {}));
  EXPECT_TRUE(AllPointsInPolygon(kSquare, {}));
  EXPECT_FALSE(AllPointsInPolygon(kSquare, {0.5f, 0.5f, 2, 2}));
  EXPECT_EQ(SignOf(-3), -1.0f);
  EXPECT_EQ(SignOfInt(0), 0);
}

TEST(IndexedPolygonDeathTest, OrientationNeedsAPool) {
  IndexedPolygon empty;
  // The process ends instead of returning an error, so the call runs in a child process that must
  // exit with status 255.
  EXPECT_EXIT(empty.ComputeOrientation(), testing::ExitedWithCode(255), "");
}

TEST(IndexedPolygon, ClipEarCutsOffTheEnd) {
  IndexedPolygon square = OnPool(kSquare, {0, 2, 4, 6});
  ASSERT_TRUE(square.ClipEar());
  // The ear is the last vertex with its neighbours: 4 before it and, wrapping round, 0 after it.
  // Removing 6 leaves 0, 2, 4; clipping stops once two vertices remain.
  EXPECT_EQ(square.ear, (std::array<int32_t, 3>{4, 6, 0}));
  EXPECT_EQ(square.offsets, (OffsetList{0, 2, 4}));
  ASSERT_TRUE(square.ClipEar());
  EXPECT_EQ(square.ear, (std::array<int32_t, 3>{2, 4, 0}));
  EXPECT_EQ(square.offsets, (OffsetList{0, 2}));
  EXPECT_FALSE(square.ClipEar());

  // Concave: the last vertex (1, 1) of an arrow shape is reflex, so the list
  // rotates and the ear belongs to the vertex that then stands last.
  const std::vector<float> arrow{0, 0, 2, 0, 2, 2, 1, 1};
  IndexedPolygon concave = OnPool(arrow, {0, 2, 4, 6});
  ASSERT_TRUE(concave.ClipEar());
  // Moving 6 to the front gives 6, 0, 2, 4. Vertex 4 now stands last, between 2 and 6, and
  // clipping it leaves 6, 0, 2.
  EXPECT_EQ(concave.ear, (std::array<int32_t, 3>{2, 4, 6}));
  EXPECT_EQ(concave.offsets, (OffsetList{6, 0, 2}));
}

TEST(IndexedPolygon, SegmentTests) {
  // Square 0..2; a segment from a vertex runs along its own edges without counting them.
  const std::vector<float> pool{0, 0, 2, 0, 2, 2, 0, 2, 1, 1, 3, 1, 0, 1};
  // In this pool offset 8 is (1, 1), 10 is (3, 1) and 12 is (0, 1), which lies on the left edge.
  OffsetList square{0, 2, 4, 6};
  EXPECT_FALSE(SegmentCrossesPolygon(0, 8, square, pool));  // from a corner to the inside
  EXPECT_TRUE(SegmentCrossesPolygon(8, 10, square, pool));  // inside to outside
  EXPECT_TRUE(SegmentCrossesPolygon(8, 12, square, pool));  // b on an edge counts
  EXPECT_TRUE(SegmentCrossesPolygon(12, 8, square, pool));  // a on an edge but no vertex: counts
  EXPECT_FALSE(SegmentCrossesPolygon(0, 8, {}, pool));

  struct Case {
    float s[8];
    int want;
  };
  // The results are codes, not booleans: 4 for a crossing, 0 for parallel lines, 1 for segments on
  // one line, and 2 here where the lines meet at (2, 2), beyond both segments. Testing the result
  // for non-zero would not mean a crossing.
  const Case cases[] = {
      {{0, 0, 2, 2, 0, 2, 2, 0}, 4},
      {{0, 0, 1, 0, 0, 1, 1, 1}, 0},
      {{0, 0, 1, 0, 2, 0, 3, 0}, 1},
      {{0, 0, 1, 1, 3, 0, 4, -2}, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IntersectSegments(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7]), c.want);

  std::vector<Vector2> convex{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_TRUE(PointInConvexPolygon({1, 1}, convex));
  // Border points count as inside, with a small tolerance beyond the edge, and the winding
  // direction does not matter. Fewer than three points contain nothing, not even their own vertex.
  EXPECT_TRUE(PointInConvexPolygon({2, 1}, convex));
  EXPECT_TRUE(PointInConvexPolygon({0.0000005f, -0.0000005f}, convex));
  EXPECT_FALSE(PointInConvexPolygon({3, 1}, convex));
  std::reverse(convex.begin(), convex.end());
  EXPECT_TRUE(PointInConvexPolygon({1, 1}, convex));
  EXPECT_FALSE(PointInConvexPolygon({0, 0}, {{0, 0}, {1, 1}}));
}

TEST(TriangulateWithHoles, OutlinesAndHoles) {
  struct Case {
    const char* name;
    std::vector<PointList> lists;
    size_t points, triangles;
    float area;
    const char* lines;
  };
  // Joining a hole to its outline repeats two vertices: 4 + 4 + 2 = 10 corners give 8 triangles.
  // Two holes make 16 corners and 14 triangles, whose 42 indices exceed the 36 set aside for 12
  // points, hence the message. A hole listed before any outline is filled on its own, so the area
  // is 4 + 16 = 20.
  const Case cases[] = {
      {"square with hole", {Square(0, 0, 4), Square(1, 1, 2, true)}, 8, 8, 12, ""},
      {"two outers", {Square(0, 0, 1), Square(5, 5, 1)}, 8, 4, 2, ""},
      {"outer and two holes",
       {Square(0, 0, 10), Square(1, 1, 2, true), Square(5, 5, 2, true)},
       12,
       14,
       92,
       "Resize Indexes 42 36\n"},
      {"hole listed first", {Square(1, 1, 2, true), Square(0, 0, 4)}, 8, 4, 20, ""},
      {"empty list among holes", {Square(0, 0, 4), {}, Square(1, 1, 2, true)}, 8, 8, 12, ""},
      {"nothing", {}, 0, 0, 0, ""},
      {"odd list", {{0, 0, 1, 0, 1, 1, 5}}, 3, 1, 0.5f, ""},
      // Every corner doubled, as curve data repeats the pen: still filled whole.
      {"doubled corners", {{0, 0, 0, 0, 4, 0, 4, 0, 4, 4, 4, 4, 0, 4, 0, 4}}, 8, 6, 16, ""},
  };
  for (const auto& c : cases) {
    IndexedTriangles t;
    EXPECT_EQ(CapturedStdout([&] { t = TriangulateWithHoles(c.lists); }), c.lines) << c.name;
    EXPECT_EQ(t.points.size(), c.points * 2) << c.name;
    EXPECT_EQ(t.indices.size(), c.triangles * 3) << c.name;
    EXPECT_NEAR(TriangleArea(t), c.area, 1e-4f) << c.name;
    for (int32_t i : t.indices) {
      EXPECT_EQ(i % 2, 0);
      EXPECT_LT(static_cast<size_t>(i) + 1, t.points.size());
    }
  }
}

TEST(TriangulateWithHoles, BuffersAppendAndVertexNumbers) {
  IndexedTriangles a;
  a.Init(4, 3);
  IndexedTriangles b;
  b.points = {0, 0, 1, 0, 0, 1};
  b.indices = {0, 2, 4};
  a.Append(b);
  IndexedTriangles c;
  c.points = {5, 5, 6, 5, 5, 6};
  c.indices = {0, 2, 4};
  // The second append brings the totals to 12 floats and 6 indices, so both buffers grow. The text
  // is compared exactly.
  EXPECT_EQ(CapturedStdout([&] { a.Append(c); }), "Resize Points 12\nResize Indexes 6 3\n");
  EXPECT_EQ(c.indices, (std::vector<int32_t>{6, 8, 10}));  // shifted in the other's own array
  a.Trim();
  // Halving the float offsets 0, 2, 4, 6, 8, 10 gives plain vertex numbers.
  EXPECT_EQ(a.GetVertexIndices(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(HexToInt, SkipsWhatIsNoDigit) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Eight f digits fill all 32 bits and so read as -1 in the signed result.
  const Case cases[] = {{"ff", 255}, {"1A", 26}, {"#10", 16}, {"zz", 0}, {"", 0}, {"ffffffff", -1}};
  for (const auto& c : cases) EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
  std::vector<float> pts{1, 2, 3, 4};
  ScaleFlatPoints(pts, 2, 3);
  OffsetFlatPoints(pts, 1, 1);
  // Scaling comes first: (1, 2) becomes (2, 6), then (3, 7). The other order would give (4, 9).
  EXPECT_EQ(pts, (std::vector<float>{3, 7, 7, 13}));
}
