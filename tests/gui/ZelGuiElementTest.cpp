/*
 * Checks what GUI elements have in common: anchored layout, fading, inheritance from a parent,
 * colours, borders, dragging and drawing order. Positions are worked out on request by GetTopLeft,
 * which follows the chain of parents, while fades, drags and inherited fields move on only when
 * StepList runs an update. Drawing goes through DrawAll or DrawGuiList and is checked in the
 * recorded draws. Elements marked onTop are set aside in a shared list, which DrawTopLabels draws
 * and empties later.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GuiTestKit.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiElement.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/Fatal.h"

namespace {

using guitest::GuiTest;

// An element that draws one point at its top-left, so draws can be counted.
class Dot : public ZelGuiElement {
 public:
  void Draw(DrawLayer& layer) override {
    const Vector2 t = GetTopLeft();
    layer.DrawPoint(t.x, t.y);
    ++draws;
  }
  // Tells which element was drawn, which the recorded points alone do not show.
  int draws = 0;
};

using ElementTest = GuiTest;

TEST_F(ElementTest, AnchoredLayout) {
  Dot parent;
  parent.position = {100, 50};
  parent.size = {200, 40};

  Dot free;
  free.position = {7, 9};
  free.offset = {1, 2};
  EXPECT_TRUE(free.GetTopLeft().EqualsXY(8, 11));

  Dot centre;
  centre.SetAnchor(6, 6, 0);
  centre.position = {5, -5};
  // Mode 6 measures from the middle of the 800 by 600 screen: 400 + 5 and 300 - 5.
  EXPECT_TRUE(centre.GetTopLeft().EqualsXY(405, 295));

  Dot right;
  right.SetParent(&parent, 3, 2, 8);
  // Mode 3 starts at the parent's far edge plus the gap, 100 + 200 + 8 = 308. Mode 2 takes the
  // parent's middle, 50 + 40 / 2 = 70, and adds no gap.
  EXPECT_TRUE(right.GetTopLeft().EqualsXY(308, 70));

  Dot before;
  before.size = {30, 10};
  before.SetParent(&parent, 1, 5, 4);
  // Mode 1 ends before the parent, so the element's own width counts as well: 100 - 30 - 4 = 66.
  EXPECT_FLOAT_EQ(before.GetTopLeft().x, 66);

  // Mode 2 and centred: centred on the parent.
  Dot onCentre;
  onCentre.size = {20, 10};
  onCentre.centred = true;
  onCentre.SetParent(&parent, 2, 2, 0);
  // The parent's middle is (200, 70); half the element's size, (10, 5), comes off.
  EXPECT_TRUE(onCentre.GetTopLeft().EqualsXY(190, 65));

  // A later mode on the same axis keeps the factor of mode 6.
  Dot kept;
  kept.SetAnchor(6, 1, 0);
  kept.SetAnchor(3, 1, 0);
  EXPECT_FLOAT_EQ(kept.GetAnchorFactor().x, 0.5f);
  EXPECT_FLOAT_EQ(kept.GetAnchorMode().x, 3);
}

TEST_F(ElementTest, FadesEaseSnapAndJump) {
  Dot e;
  e.SetShown(false);
  // SetShown picks the alpha to fade to and SetAlpha sets the present one, so the element now
  // starts opaque on its way to 0.
  e.SetAlpha(1);
  // 60 updates a second: 20 per cent of the distance per update.
  StepList({&e});
  EXPECT_NEAR(e.OwnAlpha(), 0.8f, 1e-5);
  // A speed of 1 goes straight to the target instead of covering part of the distance.
  e.fade.speed = 1;
  StepList({&e});
  EXPECT_EQ(e.OwnAlpha(), 0.0f);

  e.fade.speed = 0.4f;
  e.SetShown(true);
  // A plain step would only reach 0.995 + 0.005 x 0.2 = 0.996. The exact 1 below shows that an
  // alpha this close snaps to its target, so a fade does come to an end.
  e.SetAlpha(0.995f);
  StepList({&e});
  EXPECT_EQ(e.OwnAlpha(), 1.0f);
}

TEST_F(ElementTest, ChildInheritsVisibilityAndAlpha) {
  Dot parent, child;
  child.SetParent(&parent, 2, 2, 0);
  parent.SetAlpha(0.3f);
  EXPECT_FLOAT_EQ(child.GetAlpha(), 0.3f);
  parent.SetShown(false);
  EXPECT_FALSE(child.IsVisible());
  // Cuts off both at once: the hidden state and the alpha of 0.3.
  child.inherit.fromParent = false;
  EXPECT_TRUE(child.IsVisible());
  EXPECT_FLOAT_EQ(child.GetAlpha(), 1);
}

TEST_F(ElementTest, SlidingElementMovesAndKeepsColourAlpha) {
  Dot e;
  e.fade.transition = 1;
  e.SetAlpha(0.25f);
  e.fade.slide = Vector2(100, 0);
  // With a transition of 1 the fade shows as movement: the slide counts by the part still faded
  // out, (1 - 0.25) x 100 = 75.
  EXPECT_FLOAT_EQ(e.GetTopLeft().x, 75);
  e.colour.alpha = 0.6f;
  e.ApplyColor(Layer("hud"));
  EXPECT_FLOAT_EQ(Layer("hud").Alpha(), 0.6f);
  e.fade.transition = 0;
  e.ApplyColor(Layer("hud"));
  // Without the transition the element's alpha is back in the colour: 0.6 x 0.25 = 0.15.
  EXPECT_FLOAT_EQ(Layer("hud").Alpha(), 0.15f);
}

TEST_F(ElementTest, TintBlendsIntoColour) {
  Dot e;
  e.colour = ZelColor(0, 0, 0, 1);
  e.tint = ZelColor(1, 1, 1, 0.25f);
  e.ApplyColor(Layer("hud"));
  // The tint's alpha is its weight, 0 + (1 - 0) x 0.25 = 0.25, and does not touch the colour's own
  // alpha.
  EXPECT_FLOAT_EQ(Layer("hud").ColorR(), 0.25f);
  EXPECT_FLOAT_EQ(Layer("hud").Alpha(), 1);
}

// No layout is asked for here, so the loop has to be caught while the parent is being set.
// EXPECT_EXIT runs the statement in a child process, so ending the game does not end the test run.
TEST_F(ElementTest, OwnGrandparentEndsTheGame) {
  auto cycle = [] {
    Dot a;
    Dot b;
    b.SetParent(&a, 2, 2, 0);
    a.SetParent(&b, 2, 2, 0);
  };
  auto self = [] {
    Dot a;
    a.SetParent(&a, 2, 2, 0);
  };
  auto cycleAlone = [] {
    Dot a;
    Dot b;
    b.SetParentOnly(&a);
    a.SetParentOnly(&b);
  };
  EXPECT_EXIT(cycle(), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(self(), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(cycleAlone(), ::testing::ExitedWithCode(255), "");
}

// The depth limit is the layout pass's own: a chain just under it lays out
// every time, and a loop longer than the parent check looks, which setting
// the parent cannot see, still ends the game at layout.
TEST_F(ElementTest, LayoutDepthLimitHoldsPerPass) {
  // Sized once and never grown, because the elements point at one another and must not move in
  // memory.
  std::vector<Dot> chain(999);
  for (size_t i = 1; i < chain.size(); ++i) {
    chain[i].SetParentOnly(&chain[i - 1]);
    chain[i].position = {1, 0};
  }
  // Each of the 998 links adds 1. A depth count carried over from one pass to the next would go
  // beyond the limit in the second.
  for (int pass = 0; pass < 3; ++pass) EXPECT_FLOAT_EQ(chain.back().GetTopLeft().x, 998);
  auto loop = [] {
    // EXPECT_EXIT matches its pattern against stderr, so the message has to be written there.
    SetFatalHook([](const std::string& message) { std::fputs(message.c_str(), stderr); });
    std::vector<Dot> ring(1001);
    for (size_t i = 1; i < ring.size(); ++i) ring[i].SetParentOnly(&ring[i - 1]);
    ring.front().SetParentOnly(&ring.back());
    ring.front().GetTopLeft();
  };
  EXPECT_EXIT(loop(), ::testing::ExitedWithCode(255), "ZELGUI: I'M MY OWN GRANDPA");
}

TEST_F(ElementTest, DrawListPicksLayersAndSkipsUnknownOnes) {
  Dot plain, named, lost;
  plain.layerName = "";
  named.layerName = "tooltips";
  lost.layerName = "nowhere";
  testing::internal::CaptureStdout();
  DrawGuiList("hud", canvas, {&plain, &named, &lost});
  const std::string out = testing::internal::GetCapturedStdout();
  // An empty layer name is filled in with the list's layer, and stays so after the draw.
  EXPECT_EQ(plain.layerName, "hud");
  EXPECT_EQ(plain.draws, 1);
  EXPECT_EQ(named.draws, 1);
  EXPECT_EQ(lost.draws, 0);
  EXPECT_NE(out.find("trying to draw gui element at invalid layer 'nowhere'"), std::string::npos);
  auto points = RecordsOf(DrawOp::Points);
  ASSERT_EQ(points.size(), 2u);
}

// Drawing uses up the offset: 10 + 5 = 15 the first time, then 10. Whoever wants a lasting shift
// has to set it again before each draw.
TEST_F(ElementTest, OffsetShiftsOneDrawOnly) {
  Dot e;
  e.position = {10, 10};
  e.offset = {5, 0};
  e.DrawAll(Layer("hud"));
  e.DrawAll(Layer("hud"));
  auto points = RecordsOf(DrawOp::Points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0].vertices[0].x, 15);
  EXPECT_FLOAT_EQ(points[1].vertices[0].x, 10);
}

TEST_F(ElementTest, BordersFilledAndOutlined) {
  Dot e;
  e.position = {10, 20};
  e.size = {30, 40};
  e.border.width = 2;
  e.SetAlpha(0.5f);
  e.DrawAll(Layer("hud"));
  auto quads = RecordsOf(DrawOp::Quads);
  ASSERT_EQ(quads.size(), 1u);
  // The border reaches 2 beyond the element on each side: 10 - 2 = 8 and 20 - 2 = 18, up to 10 +
  // 30 + 2 = 42 and 20 + 40 + 2 = 62.
  EXPECT_FLOAT_EQ(quads[0].vertices[0].x, 8);
  EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 18);
  EXPECT_FLOAT_EQ(quads[0].vertices[2].x, 42);
  EXPECT_FLOAT_EQ(quads[0].vertices[2].y, 62);
  // The border's own alpha gives way to the element's.
  EXPECT_FLOAT_EQ(quads[0].alpha, 0.5f);
  EXPECT_FLOAT_EQ(quads[0].r, 0.2f);

  rec.backend.Forget();
  e.border.filled = false;
  e.DrawAll(Layer("hud"));
  // An outline: drawn, but no longer as one filled quad.
  EXPECT_FALSE(rec.backend.Records().empty());
  for (const auto& q : RecordsOf(DrawOp::Quads)) EXPECT_FALSE(q.vertices[0].x == 8 && q.vertices[2].x == 42);

  rec.backend.Forget();
  e.border.shape = 1;
  e.border.filled = true;
  e.DrawAll(Layer("hud"));
  auto ovals = RecordsOf(DrawOp::Oval);
  ASSERT_EQ(ovals.size(), 1u);
  EXPECT_FLOAT_EQ(ovals[0].rect[0], 8);
  // An oval is recorded by its size, not its far corner: 30 + 2 x 2 = 34.
  EXPECT_FLOAT_EQ(ovals[0].rect[2], 34);
}

TEST_F(ElementTest, DraggingKeepsTheGrabPointUnderTheMouse) {
  ZelGuiShape e;
  e.Init(100, 100, 50, 50, 0);
  // Dragging begins with a press on the element's button, so a draggable shape needs one.
  e.AddButton(false);
  e.draggable = true;
  MoveMouse(110, 120);
  StepList({&e});
  Press();
  StepList({&e});
  ASSERT_TRUE(e.IsDragged());
  MoveMouse(140, 100);
  StepList({&e});
  StepList({&e});
  // Grabbed 10 right of and 20 below the top-left, so with the mouse at (140, 100) the corner
  // belongs at (130, 80).
  EXPECT_TRUE(e.GetTopLeft().EqualsXY(130, 80));
  Release();
  StepList({&e});
  EXPECT_FALSE(e.IsDragged());
}

TEST_F(ElementTest, InheritsOffsetAndOnTop) {
  Dot parent, child;
  child.SetParent(&parent, 2, 2, 0);
  // The offset is handed down only on request, whereas onTop comes down without a switch being set
  // here.
  child.inherit.offset = true;
  parent.offset = {3, 4};
  parent.onTop = true;
  StepList({&child});
  EXPECT_TRUE(child.offset.EqualsXY(3, 4));
  EXPECT_TRUE(child.onTop);
  parent.onTop = false;
  StepList({&child});
  EXPECT_TRUE(child.onTop);  // never cleared by inheritance
}

TEST_F(ElementTest, OnTopElementsDrawOnceAfterTheRest) {
  ZelGuiLabel first, second;
  first.Init("first", "fake", 0, 0);
  second.Init("second", "fake", 0, 0);
  second.onTop = true;
  ZelGuiGraphic picture;
  picture.onTop = true;
  // The two onTop elements are only queued by this call, although second stands before first in
  // the list.
  DrawGuiList("hud", canvas, {&second, &first, &picture});
  EXPECT_EQ(TextsDrawn(), std::vector<std::string>{"first"});
  // The label joins at the front, the graphic at the back.
  ASSERT_EQ(TopLabels().size(), 2u);
  EXPECT_EQ(TopLabels()[0], &second);
  DrawTopLabels(canvas, "hud");
  EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"first", "second"}));
  // Emptied by drawing; otherwise the label would be drawn again after it had left the screen's
  // list.
  EXPECT_TRUE(TopLabels().empty());
  // Drawn from the list, the label defers again on the next frame.
  DrawGuiList("hud", canvas, {&second});
  EXPECT_EQ(TopLabels().size(), 1u);
}

}  // namespace
