/*
 * Tests the way from an outline to shapes the physics library accepts: the hull, the cut into
 * convex parts, the polygon that wraps both, and the split into fixture-sized pieces. Vertices are
 * shared objects, so several tests compare pointers as well as values to fix where an object is
 * kept and where a new one is made. Refused outlines print a line, which is captured and compared.
 * The last test feeds random outlines through the whole path and into a Box2D world.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/ConvexDecomposition.h"
#include "geometry/Polygon.h"
#include "support/TestSupport.h"

namespace {

std::vector<Vector2> ValuesOf(const std::vector<SharedVector2>& v) {
  std::vector<Vector2> out;
  for (const auto& p : v) out.push_back(*p);
  return out;
}

// Order counts as well as position. A size mismatch returns before the loop, which would otherwise
// index past the shorter list.
void ExpectPoints(const std::vector<Vector2>& got, const std::vector<Vector2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(got[i].Equals(want[i])) << i << ": " << got[i].ToString(false) << " vs " << want[i].ToString(false);
}

// Counter-clockwise, with a single inward corner at (1, 1), the point where it has to be cut.
const std::vector<Vector2> kLShape{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

}  // namespace

TEST(ConvexHull, AnswersTheHullVerticesInItsOrder) {
  struct Case {
    std::vector<Vector2> in;
    std::vector<int> hull;
  };
  // The answers are indices into the input. For the four-cornered hulls they run clockwise even
  // though the input runs the other way: 0, 3, 2, 1 visits (0, 0), (0, 4), (4, 4), (4, 0).
  const Case cases[] = {
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 3}},                 // collinear: the two ends
      {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}}, {0, 3, 2, 1}},   // centre on a triangle border: dropped
      {{{5, 5}, {0, 0}, {1, 1}}, {0, 1, 2}},                      // fewer than four: as given
      {{{0, 0}, {4, -1}, {2, 1}, {4, 3}, {0, 2}}, {0, 4, 3, 1}},  // inner point dropped
  };
  for (const auto& c : cases) EXPECT_EQ(ConvexHull(c.in), c.hull);
}

TEST(DecomposeConvex, SquareStaysLShapeCutsInTwo) {
  std::vector<b2Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  auto one = DecomposeConvex(square);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  ExpectPoints(CopyVector2Array((*one)[0]), CopyVector2Array(square));

  auto two = DecomposeConvex(ToB2Vec2Array(kLShape));
  ASSERT_TRUE(two);
  // The cut runs from the inward corner (1, 1) to a new point (0, 1) on the left side. The lower
  // piece does not list (1, 1), since it lies in the middle of that piece's top edge.
  ASSERT_EQ(two->size(), 2u);
  ExpectPoints(CopyVector2Array((*two)[0]), {{0, 0}, {2, 0}, {2, 1}, {0, 1}});
  ExpectPoints(CopyVector2Array((*two)[1]), {{0, 1}, {1, 1}, {1, 2}, {0, 2}});

  // A single point gives no result at all, which differs from a result without pieces.
  EXPECT_FALSE(DecomposeConvex({{1, 1}}));
}

TEST(DecomposeConvex, Predicates) {
  // The tolerance is per axis and strict: 0.0999 off on both axes still matches, although the
  // points are about 0.14 apart, while 0.1 on one axis does not.
  EXPECT_TRUE(PointsMatch(0, 0, 0.0999f, 0.0999f));
  EXPECT_FALSE(PointsMatch(0, 0, 0.1f, 0));
  // Twice the signed area of the triangle, so 1 for an area of one half.
  EXPECT_FLOAT_EQ(TriangleDeterminant({0, 0}, {1, 0}, {0, 1}), 1.0f);
  EXPECT_TRUE(TurnsLeft({0, 0}, {1, 0}, {1, 1}));
  // Going straight on is not a left turn, so collinear points fail.
  EXPECT_FALSE(TurnsLeft({0, 0}, {1, 0}, {2, 0}));
  EXPECT_TRUE(PointInTriangleInclusive({0.5f, 0}, {0, 0}, {1, 0}, {0, 1}));
  EXPECT_FALSE(PointInTriangleInclusive({1, 1}, {0, 0}, {1, 0}, {0, 1}));
  // The first two points give the ray, from (2, 1) through (1, 1) and on; the last two are the
  // ends of the segment, met at (0, 1).
  auto hit = RayHitsSegment(2, 1, 1, 1, 0, 2, 0, 0);
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->x, 0);
  EXPECT_FLOAT_EQ(hit->y, 1);
  EXPECT_FALSE(RayHitsSegment(0, 1, 1, 1, 0, 2, 0, 0));  // the segment lies behind the ray
  EXPECT_TRUE(PointOnLine({0.05f, 7}, {0, 0}, {0, 1}));  // near-vertical: the box test decides
}

TEST(Polygon, ValidateVertsFixesWindingOrRefuses) {
  auto ccw = MakeSharedVertices({{0, 0}, {10, 0}, {0, 10}});
  auto same = Polygon::ValidateVerts(ccw);
  ASSERT_EQ(same.size(), 3u);
  // A counter-clockwise outline comes back with the same vertex objects, not copies.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(same[i], ccw[i]);

  auto cw = MakeSharedVertices({{0, 0}, {0, 10}, {10, 0}});
  auto reversed = Polygon::ValidateVerts(cw);
  ASSERT_EQ(reversed.size(), 3u);
  // A clockwise one is put in reverse order, again with the caller's own objects.
  EXPECT_EQ(reversed[0], cw[2]);
  EXPECT_EQ(reversed[2], cw[0]);

  struct Case {
    std::vector<SharedVector2> in;
    const char* line;
    size_t size;
  };
  auto withNull = MakeSharedVertices({{0, 0}, {1, 0}, {0, 1}});
  withNull[1] = nullptr;
  // A list that is too short comes back as it was, with its 2 points, so an empty answer is not
  // the sole sign of a refusal. MakeConvexPieces still has to give no pieces for it.
  const Case refusals[] = {
      {MakeSharedVertices({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), "VALIDATION ERROR: one of the checked verts was null\n",
       0},
      {MakeSharedVertices({{0, 0}, {1, 0}}), "ERROR: not enough verts to validate\n", 2},
      {withNull, "ERROR: tried to validate a null vertex\n", 0},
  };
  for (const auto& c : refusals) {
    std::vector<SharedVector2> out;
    EXPECT_EQ(CapturedStdout([&] { out = Polygon::ValidateVerts(c.in); }), c.line);
    EXPECT_EQ(out.size(), c.size);
    std::vector<Polygon> pieces;
    CapturedStdout([&] { pieces = Polygon::MakeConvexPieces(c.in, 1, 1, 1, 1); });
    EXPECT_TRUE(pieces.empty());
  }
}

TEST(Polygon, ConvexOutlineIsOnePieceWithItsColourAndHull) {
  Polygon p;
  p.SetColor(MakeSharedVertices({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), 2.0f, 0.5f, -1.0f, 1.5f);
  // The colour parts are held to the range 0 to 1, so 2 becomes 1 and -1 becomes 0, but alpha
  // keeps its 1.5.
  EXPECT_EQ(p.colour.GetR(), 1.0f);
  EXPECT_EQ(p.colour.GetB(), 0.0f);
  EXPECT_EQ(p.colour.alpha, 1.5f);
  auto pieces = p.Decompose();
  ASSERT_EQ(pieces.size(), 1u);
  ExpectPoints(ValuesOf(pieces[0].vertices), ValuesOf(p.vertices));
  EXPECT_NE(pieces[0].vertices[0], p.vertices[0]);  // new vector objects
  EXPECT_EQ(pieces[0].colour.GetG(), 0.5f);
  ASSERT_TRUE(pieces[0].hull);
  // The hull holds the outline's own vertex objects.
  for (const auto& v : pieces[0].hull->vertices)
    EXPECT_NE(std::find(p.vertices.begin(), p.vertices.end(), v), p.vertices.end());
}

TEST(Polygon, PiecesShareOneCentreAndStayTogetherWhenScaled) {
  auto outline = MakeSharedVertices(kLShape);
  auto pieces = Polygon::MakeConvexPieces(outline, 0.2f, 0.4f, 0.6f, 1);
  ASSERT_EQ(pieces.size(), 2u);
  // Pointer comparison: the pieces hold one and the same centre object, and the hull holds it too.
  EXPECT_EQ(pieces[0].centre, pieces[1].centre);
  EXPECT_EQ(pieces[0].hull, pieces[1].hull);
  EXPECT_EQ(pieces[0].hull->centre, pieces[0].centre);
  // The centre is the mean of the six outline corners, whose x and y values both add up to 6. The
  // centre of area would be about 0.83 on both axes.
  EXPECT_TRUE(pieces[0].centre->EqualsXY(6.0f / 6, 6.0f / 6));
  // The cut edge (0,1)-(2,1)... is shared by both pieces: after scaling about
  // the shared centre its ends still coincide.
  for (auto& piece : pieces) piece.ScaleAboutCenter(0.5f);
  EXPECT_TRUE(pieces[0].vertices[3]->Equals(*pieces[1].vertices[0]));
  // The corner (0, 1) moves halfway towards the centre (1, 1), which gives (0.5, 1).
  EXPECT_TRUE(pieces[0].vertices[3]->EqualsXY(0.5f, 1.0f));
  // Moving the shared centre is seen by every piece.
  pieces[0].centre->SetXY(7, 7);
  EXPECT_TRUE(pieces[1].centre->EqualsXY(7, 7));
}

TEST(Polygon, CentreOffsetFlattenAndFans) {
  Polygon p;
  p.vertices = MakeSharedVertices({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_TRUE(p.ComputeCenter()->EqualsXY(1, 1));
  p.SubtractOffset({1, 1});
  // The offset is taken from the vertices but not from the centre, so the square now lies around
  // the origin while its centre stays at (1, 1).
  EXPECT_TRUE(p.centre->EqualsXY(1, 1));
  EXPECT_EQ(p.FlattenVertices(), (std::vector<float>{-1, -1, 1, -1, 1, 1, -1, 1}));
  // Factor 0 draws the vertices onto the stored centre, (1, 1), and not onto the middle of the
  // moved square.
  p.ScaleAboutCenter(0);
  for (const auto& v : p.vertices) EXPECT_TRUE(v->EqualsXY(1, 1));

  auto fan = Polygon::RegularFanVertices(6, 10, 0);
  // The centre, then seven rim points, as the first is repeated at 360 degrees to close the fan: 8
  // points of 2 floats. Angles start at the top, so x is the sine and y the cosine.
  ASSERT_EQ(fan.size(), 16u);
  EXPECT_EQ(fan[0], 0.0f);
  EXPECT_NEAR(fan[2], 0.0f, 1e-5f);
  EXPECT_NEAR(fan[3], 10.0f, 1e-5f);
  EXPECT_NEAR(fan[4], std::sin(60 * 0.017453292f) * 10, 1e-5f);
  EXPECT_NEAR(fan[14], 0.0f, 1e-4f);
  EXPECT_NEAR(fan[15], 10.0f, 1e-4f);
  auto seven = Polygon::RegularFanVertices(7, 1, 0);
  // The step is a whole number of degrees: 360 / 7 is cut to 51, so the last rim point lies at 7 *
  // 51 = 357 and the fan stops just short of closing.
  EXPECT_NEAR(seven[16], std::sin(357 * 0.017453292f), 1e-5f);
  EXPECT_TRUE(Polygon::RegularFanVertices(0, 1, 0).empty());
}

TEST(FixturePieces, SplitsLargePiecesAndDropsDegenerateOnes) {
  // A 20-gon: more vertices than a fixture takes.
  std::vector<b2Vec2> circle;
  for (int i = 0; i < 20; ++i) circle.emplace_back(std::cos(i * 0.314159f) * 5, std::sin(i * 0.314159f) * 5);
  auto parts = FixturePieces(circle);
  // With at most 8 corners to a piece and two shared at each cut, 20 corners need at least three
  // pieces: 3 * 8 = 24 = 20 + 2 * 2.
  ASSERT_GE(parts.size(), 3u);
  size_t total = 0;
  for (const auto& part : parts) {
    EXPECT_LE(part.size(), 8u);
    EXPECT_GE(part.size(), 3u);
    total += part.size();
  }
  EXPECT_EQ(total, 20u + 2 * (parts.size() - 1));  // neighbours share a fan edge
  // Three collinear points, a sliver and a collinear midpoint.
  EXPECT_TRUE(FixturePieces({{0, 0}, {1, 0}, {2, 0}}).empty());
  EXPECT_TRUE(FixturePieces({{0, 0}, {1, 0}, {2, 0.00001f}}).empty());
  auto square = FixturePieces({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}});
  // The point (1, 0) lies in the middle of an edge and is dropped, which leaves the four corners.
  ASSERT_EQ(square.size(), 1u);
  EXPECT_EQ(square[0].size(), 4u);

  // A 20-gon outline becomes several fixture-sized pieces through the polygon too.
  auto pieces = Polygon::MakeConvexPieces(MakeSharedVertices(CopyVector2Array(circle)), 1, 1, 1, 1);
  EXPECT_EQ(pieces.size(), parts.size());
}

// Every piece of a random simple outline must be accepted by the physics
// library as it is: same vertex count after its own welding and hull.
TEST(FixturePieces, RandomOutlinesGiveValidFixtures) {
  // A fixed seed gives the same outlines on each run, so a trial number in a failure message can
  // be looked up again.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  b2World world(b2Vec2(0, -10));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  int pieceCount = 0;
  for (int trial = 0; trial < 300; ++trial) {
    // Star-shaped outlines are simple: sorted angles, random radii.
    int n = 3 + static_cast<int>(unit(rng) * 30);
    std::vector<float> angles;
    for (int i = 0; i < n; ++i) angles.push_back(unit(rng) * 6.2831853f);
    std::sort(angles.begin(), angles.end());
    std::vector<Vector2> outline;
    float scale = 0.5f + unit(rng) * 40;
    for (float a : angles) {
      float r = scale * (0.2f + unit(rng));
      outline.emplace_back(std::cos(a) * r, std::sin(a) * r);
    }
    // Odd trials run clockwise, so the winding correction is exercised too.
    if (trial % 2) std::reverse(outline.begin(), outline.end());
    std::vector<Polygon> pieces;
    CapturedStdout([&] { pieces = Polygon::MakeConvexPieces(MakeSharedVertices(outline), 1, 1, 1, 1); });
    for (const Polygon& piece : pieces) {
      ++pieceCount;
      std::vector<b2Vec2> pts;
      for (const auto& v : piece.vertices) pts.push_back(ToB2Vec2(*v));
      ASSERT_GE(pts.size(), 3u);
      // Checked before Set, which requires a count from 3 up to b2_maxPolygonVertices.
      ASSERT_LE(pts.size(), static_cast<size_t>(b2_maxPolygonVertices));
      b2PolygonShape shape;
      shape.Set(pts.data(), static_cast<int32>(pts.size()));
      // Set merges points that lie too close and keeps the hull of the rest, so a lower count
      // means the piece had a near-duplicate or a corner that was not on its hull.
      EXPECT_EQ(shape.m_count, static_cast<int32>(pts.size())) << "trial " << trial;
      b2MassData mass;
      shape.ComputeMass(&mass, 1.0f);
      EXPECT_GT(mass.mass, 0.0f);
      body->CreateFixture(&shape, 1.0f);
    }
  }
  // More pieces than trials shows that outlines were really split, and guards against the loop
  // passing because nearly everything was refused.
  EXPECT_GT(pieceCount, 300);
  // Steps the body with the accepted pieces attached; a bad mass or shape could show up as a
  // position that is not finite.
  world.Step(1.0f / 60, 8, 3);
  EXPECT_TRUE(std::isfinite(body->GetPosition().x));
}
