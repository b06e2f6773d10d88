/*
 * Checks the geometry that the arc, ring, outline and segment helpers produce, down to vertex
 * positions and the number of shapes. The helpers draw into a list, and the fixture reads the
 * result back from the recording backend. Tests with several drawings call Forget between them,
 * because records pile up and both Count and the indices cover everything since the last reset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/DrawList.h"
#include "render/DrawPrimitives.h"
#include "support/GfxTestSupport.h"

namespace {

class DrawPrimitivesTest : public ::testing::Test {
 protected:
  size_t Count(DrawOp op) const {
    size_t n = 0;
    for (const auto& r : rec.backend.Records()) n += r.op == op;
    return n;
  }
  const std::vector<DrawRecord>& Records() const { return rec.backend.Records(); }
  // Members are built in order of declaration, so the recording scope exists before the list and
  // outlives it.
  RecordingScope rec;
  DrawList list;
};

TEST_F(DrawPrimitivesTest, ArcFollowsTheCompassConvention) {
  // Four segments of 22.5 degrees. Angle 0 lies at (0, 10) and angle 90 at (10, 0), so x follows
  // the sine and y the cosine.
  DrawArc(list, 4, 0, 0, 10, 10, 0, 90, 1);
  ASSERT_EQ(Records().size(), 4u);
  EXPECT_EQ(Count(DrawOp::Lines), 4u);
  const auto& first = Records()[0].vertices;
  EXPECT_NEAR(first[0].x, 0.5f, 1e-4);  // (0, 10) + half a pixel
  EXPECT_NEAR(first[0].y, 10.5f, 1e-4);
  const auto& last = Records()[3].vertices;
  EXPECT_NEAR(last[1].x, 10.5f, 1e-4);  // toward (10, 0)
  EXPECT_NEAR(last[1].y, 0.5f, 1e-4);

  rec.backend.Forget();
  // The filled arc mirrors y, starting at (0, -10), and has no half-pixel shift. Four segments
  // need five arc points, plus the centre.
  DrawFilledArc(list, 4, 0, 0, 10, 10, 0, 90);
  ASSERT_EQ(Records().size(), 1u);
  const auto& fan = Records()[0].vertices;
  ASSERT_EQ(fan.size(), 6u);  // centre and 5 arc points
  EXPECT_NEAR(fan[1].x, 0, 1e-4);
  EXPECT_NEAR(fan[1].y, -10, 1e-4);
  EXPECT_NEAR(fan[5].x, 10, 1e-4);
}

TEST_F(DrawPrimitivesTest, ThickArcsUseQuadsAndCapsWhileCapsAreOn) {
  DrawArc(list, 3, 0, 0, 10, 10, 0, 90, 1.5f);
  EXPECT_EQ(Count(DrawOp::Polygon), 3u);
  // Each of the three segments brings its own two caps, so neighbouring segments both put one on
  // their shared joint.
  EXPECT_EQ(Count(DrawOp::Oval), 6u);
  EXPECT_EQ(Count(DrawOp::Lines), 0u);
  rec.backend.Forget();
  DrawArc(list, 3, 0, 0, 10, 10, 0, 90, 1.5f, false);
  EXPECT_EQ(Count(DrawOp::Polygon), 3u);
  EXPECT_EQ(Count(DrawOp::Oval), 0u);
}

TEST_F(DrawPrimitivesTest, DegenerateCountsDrawNothing) {
  DrawArc(list, 0, 0, 0, 10, 10, 0, 90, 1);
  DrawFilledArc(list, 0, 0, 0, 10, 10, 0, 90);
  DrawFilledArc(list, 2339, 0, 0, 10, 10, 0, 90);
  EXPECT_TRUE(Records().empty());
  // The largest count accepted. By the n + 2 rule seen in the first test, it makes a fan of 2340
  // vertices.
  DrawFilledArc(list, 2338, 0, 0, 10, 10, 0, 90);
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(DrawPrimitivesTest, CircleArcDrawsTwiceWithoutCaps) {
  DrawCircleArc(list, 5, 10, 10, 4, 0, 180, 1);
  EXPECT_EQ(Count(DrawOp::Lines), 5u);
  EXPECT_NEAR(Records()[0].vertices[0].x, 10.0f, 1e-4);  // centre moved by -0.5, line by +0.5
  rec.backend.Forget();
  DrawCircleArc(list, 5, 10, 10, 4, 0, 180, 1, false);
  // Without caps there are eight lines more than the five asked for, so the flag changes the line
  // count and not just the ends.
  EXPECT_EQ(Count(DrawOp::Lines), 13u);
}

TEST_F(DrawPrimitivesTest, RingOfEqualRadiiStillDrawsEightBands) {
  DrawRing(list, 0, 0, 5, 5, 0, 360);
  EXPECT_EQ(Count(DrawOp::Polygon), 8u);
  EXPECT_EQ(Count(DrawOp::Lines), 8u);
  // Record 1 is a line from the inner to the outer radius; with equal radii both its ends
  // coincide.
  const auto& radial = Records()[1].vertices;
  EXPECT_FLOAT_EQ(radial[0].x, radial[1].x);
  EXPECT_FLOAT_EQ(radial[0].y, radial[1].y);
}

TEST_F(DrawPrimitivesTest, RectOutline) {
  DrawRectOutline(list, 10, 20, 30, 40, 1);
  ASSERT_EQ(Count(DrawOp::Lines), 4u);
  // The bottom edge lies at 20 + 40 = 60, and thin lines are shifted by half a pixel.
  EXPECT_FLOAT_EQ(Records()[3].vertices[0].y, 60.5f);  // bottom edge
  rec.backend.Forget();
  DrawRectOutline(list, 10, 20, 30, 40, 4);
  EXPECT_EQ(Count(DrawOp::Polygon), 4u);
  EXPECT_EQ(Count(DrawOp::Oval), 0u);  // no caps: corners stay open
  const auto& top = Records()[0].vertices;
  // A width of 4 is centred on the edge at y = 20, so the quad reaches from 18 to 22.
  EXPECT_FLOAT_EQ(top[0].y, 18);
  EXPECT_FLOAT_EQ(top[1].y, 22);
}

TEST_F(DrawPrimitivesTest, ZeroLengthSegmentDrawsOnlyItsCaps) {
  DrawThickSegment(list, true, 5, 5, 5, 5, 4);
  // Without a length there is no perpendicular to build a quad from, so the quad is left out. The
  // caps need just the end point and the width.
  EXPECT_EQ(Count(DrawOp::Polygon), 0u);
  EXPECT_EQ(Count(DrawOp::Oval), 2u);
  for (const auto& r : Records()) {
    for (float v : r.rect) EXPECT_TRUE(std::isfinite(v));
  }
  rec.backend.Forget();
  DrawThickSegment(list, false, 0, 0, 10, 0, 4);
  ASSERT_EQ(Records().size(), 1u);
  const auto& quad = Records()[0].vertices;
  EXPECT_FLOAT_EQ(quad[0].y, -2);
  EXPECT_FLOAT_EQ(quad[1].y, 2);
  EXPECT_FLOAT_EQ(quad[2].x, 10);
}

}  // namespace
