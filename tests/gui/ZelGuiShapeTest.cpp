/*
 * Checks what a GUI shape draws for its numbered kinds, and how it stretches and carries a label
 * or icon. Most of the tests set up a shape with Init, draw it on the hud layer and compare the
 * recorded vertices with corners worked out by hand. Stretching is applied by an update instead,
 * so that test steps the shape and reads its size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GuiTestKit.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"

namespace {

using ShapeTest = guitest::GuiTest;

// Every vertex of every record, as drawn.
std::vector<DrawRecord::Vertex> AllVertices(const std::vector<DrawRecord>& records) {
  std::vector<DrawRecord::Vertex> out;
  for (const auto& r : records) out.insert(out.end(), r.vertices.begin(), r.vertices.end());
  return out;
}

TEST_F(ShapeTest, TrianglesPointTheirWay) {
  struct Case {
    int kind;
    float xy[6];
  };
  // Box (0, 0) .. (10, 20).
  const Case cases[] = {
      {3, {5, 0, 10, 20, 0, 20}},
      {4, {0, 0, 10, 10, 0, 20}},
      {5, {0, 0, 10, 0, 5, 20}},
      {6, {0, 10, 10, 0, 10, 20}},
  };
  for (const Case& c : cases) {
    rec.backend.Forget();
    ZelGuiShape s;
    s.Init(0, 0, 10, 20, c.kind);
    s.DrawAll(Layer("hud"));
    auto tris = RecordsOf(DrawOp::Triangles);
    ASSERT_EQ(tris.size(), 1u) << c.kind;
    // xy holds x and y in turns, in the order in which the vertices are drawn, so a change of
    // order fails too.
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(tris[0].vertices[i].x, c.xy[2 * i]) << c.kind;
      EXPECT_FLOAT_EQ(tris[0].vertices[i].y, c.xy[2 * i + 1]) << c.kind;
    }
    // Texture coordinates go with the vertex's number, not its place: kind 4 starts at x = 0 and
    // still has u = 0.5.
    EXPECT_FLOAT_EQ(tris[0].vertices[0].u, 0.5f);
    EXPECT_FLOAT_EQ(tris[0].vertices[1].v, 1);
  }
}

TEST_F(ShapeTest, RectangleEllipseAndUnknownKinds) {
  ZelGuiShape s;
  s.Init(10, 20, 30, 40, 0);
  s.colour = ZelColor(1, 0, 0, 0.5f);
  s.DrawAll(Layer("hud"));
  auto quads = RecordsOf(DrawOp::Quads);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].vertices[2].x, 40);
  EXPECT_FLOAT_EQ(quads[0].vertices[2].y, 60);
  EXPECT_FLOAT_EQ(quads[0].vertices[2].u, 1);
  EXPECT_FLOAT_EQ(quads[0].alpha, 0.5f);
  rec.backend.Forget();
  s.kind = 1;
  s.DrawAll(Layer("hud"));
  ASSERT_EQ(RecordsOf(DrawOp::Oval).size(), 1u);
  rec.backend.Forget();
  // An unknown kind draws nothing and raises no error.
  s.kind = 42;
  s.DrawAll(Layer("hud"));
  EXPECT_TRUE(rec.backend.Records().empty());
}

TEST_F(ShapeTest, DiamondReachesItsFullWidthFromTheCentre) {
  ZelGuiShape s;
  s.Init(0, 0, 10, 10, 2);
  s.DrawAll(Layer("hud"));
  float reach = 0;
  for (const auto& v : AllVertices(rec.backend.Records())) reach = std::max(reach, std::hypot(v.x - 5, v.y - 5));
  // The centre is (5, 5), and the tips lie the full 10 away, twice as far as the box reaches.
  EXPECT_NEAR(reach, 10, 1e-4);
}

TEST_F(ShapeTest, PolygonIsBuiltOnceAtItsFirstSize) {
  ZelGuiShape s;
  s.Init(0, 0, 20, 20, 8);
  // Has to be set before the first draw, which builds the polygon.
  s.segments = 5;
  s.DrawAll(Layer("hud"));
  // The polygon keeps its first radius, 20 / 2 = 10. Built anew, it would have 60 / 2 = 30.
  s.size = {60, 60};
  rec.backend.Forget();
  s.DrawAll(Layer("hud"));
  auto tris = RecordsOf(DrawOp::Triangles);
  ASSERT_EQ(tris.size(), 3u);  // a pentagon in three triangles
  // Centred on the new centre (30, 30) but still radius 10.
  for (const auto& v : AllVertices(tris)) EXPECT_NEAR(std::hypot(v.x - 30, v.y - 30), 10, 1e-4);
}

TEST_F(ShapeTest, StretchFollowsTheDevice) {
  Gfx::SetDeviceSize(1024, 768);
  ZelGuiShape s;
  s.Init(0, 0, 10, 10, 0);
  s.stretchWidth = true;
  s.stretchFraction = {0.5f, 1};
  s.stretchExtra = {-20, 0};
  StepList({&s});
  // 1024 x 0.5 - 20 = 492. The height stays at 10, since only the width was set to stretch.
  EXPECT_FLOAT_EQ(s.size.x, 492);
  EXPECT_FLOAT_EQ(s.size.y, 10);
}

TEST_F(ShapeTest, ChildrenCentredAndDrawnWithoutTheBody) {
  ZelGuiShape s;
  s.Init(100, 100, 200, 50, 0);
  auto* label = s.Make<ZelGuiLabel>();
  label->Init("abcd", "fake", 0, 0);
  s.SetLabel(label);
  EXPECT_TRUE(label->GetTopLeft().EqualsXY(180, 115));  // centre (200, 125) less (20, 10)
  // A clear colour hides only the shape's own body, while SetAlpha(0) further down takes the label
  // with it.
  s.colour.alpha = 0;
  s.DrawAll(Layer("hud"));
  EXPECT_TRUE(RecordsOf(DrawOp::Quads).empty());
  EXPECT_EQ(TextsDrawn(), std::vector<std::string>{"abcd"});
  rec.backend.Forget();
  s.SetAlpha(0);
  s.DrawAll(Layer("hud"));
  EXPECT_TRUE(TextsDrawn().empty());
}

// Nothing is drawn or laid out here, so SetIcon itself must notice the loop.
TEST_F(ShapeTest, ShapeAsItsOwnChildEndsTheGame) {
  auto selfIcon = [] {
    ZelGuiShape s;
    s.SetIcon(&s);
  };
  EXPECT_EXIT(selfIcon(), ::testing::ExitedWithCode(255), "");
}

}  // namespace
