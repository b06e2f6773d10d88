/*
 * Pins the arithmetic of the 2D and 3D vectors, the distance helpers and the axis-aligned box.
 * Much of it concerns conventions that callers can't guess from a signature: argument order,
 * whether a limit is inclusive, when movement snaps to its target, and which calls change the
 * vector in place. Expected values are small enough to work out by hand, and vector results are
 * mostly compared through the vectors' own equality methods, so the equality tests come first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Box.h"
#include "geometry/Vector2.h"
#include "geometry/Vector3.h"
#include "geometry/VectorDistances.h"

TEST(Vector2, EqualityAndZero) {
  struct Case {
    Vector2 a, b;
    bool equal;
  };
  // Equality allows a difference of roughly a millionth: 0.0000005 passes and 0.000002 does not.
  const Case cases[] = {
      {{0, 0}, {0.000002f, 0}, false},
      {{0, 0}, {0.0000005f, 0}, true},
      {{1, 1}, {1, 1.000002f}, false},
      {{-3, 4}, {-3, 4}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.b.ToString(false);
  // IsZero has no such tolerance. Negative zero passes because it compares equal to zero, while
  // even 1e-30 fails.
  EXPECT_TRUE(Vector2(-0.0f, 0.0f).IsZero());
  EXPECT_FALSE(Vector2(1e-30f, 0).IsZero());
}

TEST(Vector2, HashCodeWrapsAndStaysNonNegative) {
  struct Case {
    Vector2 v;
    int32_t hash;
  };
  // The sign takes part in the hash, as (1, 2) and (-1, 2) differ, yet the result stays
  // non-negative.
  const Case cases[] = {
      {{1, 2}, 21539}, {{-1, 2}, 41116}, {{0.5f, 0.25f}, 17770}, {{300, 400}, 24626}, {{0.00004f, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.HashCode(), c.hash) << c.v.ToString(false);
}

TEST(Vector2, InPlaceOperationsChainOnOneVector) {
  Vector2 v(1, 2);
  // Each call changes v and returns a reference to it: (1, 2) becomes (2, 3), then (4, 6), then
  // (3, 5).
  Vector2& same = v.AddXY(1, 1).MultiplyScalar(2).SubtractScalar(1);
  EXPECT_EQ(&same, &v);
  EXPECT_TRUE(v.EqualsXY(3, 5));
  // The upper limits come first, then the lower ones: -5 rises to 0 and 20 drops to 10.
  // Vector3::Clamp takes them the other way round.
  EXPECT_TRUE(Vector2(-5, 20).Clamp(10, 10, 0, 0).EqualsXY(0, 10));
  Vector2 c = v.ScaledCopy(2);
  EXPECT_TRUE(v.EqualsXY(3, 5));
  EXPECT_TRUE(c.EqualsXY(6, 10));
}

TEST(Vector2, ApproachSnapsOnProductApproachXYOnRate) {
  // rate 0.5, dt 2: both land on the target.
  EXPECT_TRUE(Vector2(0, 0).Approach({10, 4}, 0.5f, 2).EqualsXY(10, 4));
  EXPECT_TRUE(Vector2(0, 0).ApproachXY(10, 4, 0.5f, 2).EqualsXY(10, 4));
  // rate 0.5, dt 4: Approach snaps, ApproachXY steps by 2 and overshoots to the mirror point.
  EXPECT_TRUE(Vector2(0, 0).Approach({10, 4}, 0.5f, 4).EqualsXY(10, 4));
  // The step is the difference times rate times dt, 10 * 0.5 * 4 = 20, and a rate below 1 does not
  // trigger the snap.
  EXPECT_TRUE(Vector2(0, 0).ApproachXY(10, 4, 0.5f, 4).EqualsXY(20, 8));
  // rate 1, dt 0.5: ApproachXY snaps, Approach moves half way.
  EXPECT_TRUE(Vector2(0, 0).ApproachXY(10, 4, 1, 0.5f).EqualsXY(10, 4));
  EXPECT_TRUE(Vector2(0, 0).Approach({10, 4}, 1, 0.5f).EqualsXY(5, 2));
}

TEST(Vector2, TextLengthsAndConversions) {
  // Whole-number text cuts towards zero, so -2.9 becomes -2, not -3.
  EXPECT_EQ(Vector2(2.9f, -2.9f).ToString(true), "2, -2");
  EXPECT_EQ(Vector2(1, 0.5f).ToString(false), "1.0, 0.5");
  EXPECT_FLOAT_EQ(Vector2(3, 4).Length(), 5.0f);
  EXPECT_FLOAT_EQ(Vector2::DistanceBetween({1, 1}, {4, 5}), 5.0f);
  EXPECT_FLOAT_EQ(Vector2::ManhattanDistance({1, 1}, {4, -3}), 7.0f);
  EXPECT_FLOAT_EQ(LengthXY(6, 8), 10.0f);
  b2Vec2 p = ToB2Vec2(Vector2(1.5f, -2));
  EXPECT_EQ(p.x, 1.5f);
  EXPECT_EQ(p.y, -2.0f);
  EXPECT_TRUE(CopyVector2(p).EqualsXY(1.5f, -2));
  // The cast selects the pointer overload, which answers null with an empty optional.
  EXPECT_FALSE(ToB2Vec2(static_cast<const Vector2*>(nullptr)).has_value());
  EXPECT_FALSE(CopyVector2(static_cast<const b2Vec2*>(nullptr)).has_value());
  EXPECT_TRUE(CopyVector2Array({}).empty());
  EXPECT_EQ(Vector2::FlattenArray({{1, 2}, {3, 4}}), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_NEAR(RadiansToDegrees(DegreesToRadians(90)), 90.0f, 1e-4f);
}

TEST(VectorDistances, FastAndExactDistances) {
  // The fast distance is an estimate: about 5.23 where the exact value is 5. Swapping the points
  // or flipping signs must not change it.
  EXPECT_FLOAT_EQ(FastDistance({0, 0}, {3, 4}), 5351.0f / 1024.0f);
  EXPECT_FLOAT_EQ(FastDistance({3, 4}, {0, 0}), 5351.0f / 1024.0f);
  EXPECT_FLOAT_EQ(FastLength({-3, -4}), 5351.0f / 1024.0f);
  // Signed: the two sides of the x axis (line from (0,0) to (1,0)) differ in sign.
  EXPECT_FLOAT_EQ(DistanceToLine({5, 2}, {0, 0}, {1, 0}), -2.0f);
  EXPECT_FLOAT_EQ(DistanceToLine({5, -2}, {0, 0}, {1, 0}), 2.0f);

  struct Case {
    Vector2 p, a, b, want;
  };
  // The projection is limited to the segment: (15, 5) falls at 1.5 times its length and is pulled
  // back to b. A segment of zero length has no direction to project on, so its single point is the
  // answer.
  const Case cases[] = {
      {{5, 5}, {0, 0}, {10, 0}, {5, 0}},    // inside the segment
      {{-5, 5}, {0, 0}, {10, 0}, {0, 0}},   // before a
      {{15, 5}, {0, 0}, {10, 0}, {10, 0}},  // past b
      {{3, 3}, {1, 1}, {1, 1}, {1, 1}},     // zero-length segment
  };
  for (const auto& c : cases) EXPECT_TRUE(ClosestPointOnSegment(c.p, c.a, c.b).Equals(c.want));
}

TEST(Vector3, HashKeyClampLerpApproachText) {
  struct Case {
    Vector3 v;
    int32_t key;
  };
  // The key adds whole parts weighted by 1, 1000 and 1000000: 1 + 2000 + 3000000 = 3002001. A
  // negative x lowers the total, giving 3001999.
  const Case cases[] = {
      {{1, 2, 3}, 3002001},
      {{-1, 2, 3}, 3001999},
      {{1.9f, 2.9f, 3.9f}, 3002001},
      {{0, 0, -1}, -1000000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.HashKey(), c.key) << c.v.ToString();
  EXPECT_TRUE(Vector3(-0.5f, 0.5f, 2).Clamp(0, 1).Equals({0, 0.5f, 1}));
  // With the limits crossed, the lower one is tested first and its result stands: 0 and 1.5 become
  // 2, and only 3 falls to the upper limit 1.
  EXPECT_TRUE(Vector3(0, 1.5f, 3).Clamp(2, 1).Equals({2, 2, 1}));
  EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 0.25f).Equals({2.5f, 5, 7.5f}));
  EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 1).Equals({10, 20, 30}));
  EXPECT_TRUE(Vector3(0, 0, 0).ApproachXYZ(4, 6, 8, 0.5f, 2).Equals({4, 6, 8}));
  // A rate of 1 snaps to the target even when dt is 0, where a step scaled by time would not move
  // at all.
  EXPECT_TRUE(Vector3(0, 0, 0).ApproachXYZ(4, 6, 8, 1, 0).Equals({4, 6, 8}));
  EXPECT_TRUE(Vector3(0, 0, 0).ApproachXYZ(4, 6, 8, 0.25f, 1).Equals({1, 1.5f, 2}));
  EXPECT_TRUE(Vector3(1, 2, 3).EqualsYZ(2, 3));
  EXPECT_EQ(Vector3(1, 2, 3).ToString(), "1.0, 2.0, 3.0");
}

TEST(Box, ContainmentWithMargins) {
  Box b = Box::NewXYWH(0, 0, 10, 10);
  struct Case {
    Vector2 p;
    float m;
    bool in;
  };
  // Points on the border are outside. A margin of 1 widens the range to -1..11, but -1 itself
  // still fails.
  const Case cases[] = {
      {{0, 5}, 0, false},    {{10, 5}, 0, false},   {{0.001f, 5}, 0, true},
      {{-0.5f, 5}, 1, true}, {{10.5f, 5}, 1, true}, {{-1, 5}, 1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(b.ContainsPointWithMargin(c.p, c.m), c.in) << c.p.ToString(false);
  Box empty;
  EXPECT_FALSE(empty.ContainsPoint({0, 0}));
  EXPECT_TRUE(empty.ContainsPointWithMargin({0.9f, -0.9f}, 1));
  EXPECT_FALSE(empty.ContainsPointWithMargin({1, 0}, 1));
  // Box containment includes the border, unlike the point test, so a box contains itself. The next
  // one reaches x = 5 + 6 = 11 and fails.
  EXPECT_TRUE(b.ContainsBox(b));
  EXPECT_FALSE(b.ContainsBox(Box::NewXYWH(5, 5, 6, 1)));
  EXPECT_TRUE(PointInSize({5, 5}, {10, 10}, 0));
}

TEST(Box, KeepsItsOwnVectors) {
  Vector2 pos(1, 2), size(3, 4);
  Box b = Box::NewFromVectors(pos, size);
  // Changing the source vectors after construction must not move the box.
  pos.SetXY(100, 100);
  size.SetXY(100, 100);
  EXPECT_EQ(b.ToString(), "[ pos: 1.0, 2.0 size: 3.0, 4.0 ]");
  Box g = b.Copy();
  g.Grow(2).Shrink(2);
  EXPECT_EQ(g.ToString(), b.ToString());
  EXPECT_TRUE(b.Center().EqualsXY(2.5f, 4));
  // Corners run from the position along x first, then y: (1, 2), (4, 2), (4, 6), (1, 6).
  auto corners = b.Corners();
  ASSERT_EQ(corners.size(), 4u);
  EXPECT_TRUE(corners[1].EqualsXY(4, 2));
  EXPECT_TRUE(corners[2].EqualsXY(4, 6));
  EXPECT_TRUE(corners[3].EqualsXY(1, 6));
}
