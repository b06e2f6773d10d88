#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiTooltip.h"

namespace {

// Fonts are the fake one: lines 20 high, characters 10 wide.
class TooltipTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    anchor.Init(300, 300, 40, 20, 0);
    tip.AttachTo(&anchor, 260);
    tip.ShowNow();
  }
  ZelGuiShape anchor;
  ZelGuiTooltip tip;
};

TEST_F(TooltipTest, TitleStacksWithInsets) {
  tip.AddTitle("Title");
  EXPECT_FLOAT_EQ(tip.size.y, 40);  // title 20 + 20
  StepList({&tip});
  const float top = tip.GetTopLeft().y;
  EXPECT_FLOAT_EQ(tip.GetFirstLine()->GetTopLeft().y, top + 8);
  // Above the element, 20 away, centred on it.
  EXPECT_FLOAT_EQ(top + tip.size.y, 300 - 20);
  EXPECT_FLOAT_EQ(tip.GetTopLeft().x + 130, 320);
  EXPECT_EQ(tip.GetTitleText(), "Title");
}

TEST_F(TooltipTest, FirstTextLineSitsLowerAndWrapsInside) {
  ZelGuiLabel* text = tip.AddText("some words");
  EXPECT_FLOAT_EQ(tip.size.y, 50);
  EXPECT_EQ(text->wrapWidth, 236);
  ZelGuiTooltip withTitle;
  withTitle.AttachTo(&anchor, 260);
  withTitle.AddTitle("T");
  ZelGuiLabel* second = withTitle.AddText("more");
  EXPECT_FLOAT_EQ(withTitle.size.y, 40 + 24);  // a later line adds its height and the gap only
  StepList({&withTitle});
  EXPECT_FLOAT_EQ(second->GetTopLeft().y, withTitle.GetFirstLine()->GetTopLeft().y + 24);
  EXPECT_EQ(withTitle.GetLine(5), nullptr);
}

TEST_F(TooltipTest, FlipsToStayOnScreen) {
  anchor.position = {100, 5};
  tip.AddTitle("Title");
  StepList({&tip});
  EXPECT_FLOAT_EQ(tip.GetAnchorMode().y, 4);  // moved below
  StepList({&tip});
  EXPECT_FLOAT_EQ(tip.GetTopLeft().y, 25 + 20);

  // Right of an element at the right edge: flips only once its left edge is off screen.
  ZelGuiShape edge;
  edge.Init(700, 300, 40, 20, 0);
  ZelGuiTooltip side;
  side.AttachTo(&edge, 100);
  side.ShowNow();
  side.AddTitle("x");
  side.PlaceRight();
  StepList({&side});
  EXPECT_FLOAT_EQ(side.GetAnchorMode().x, 3);
  edge.position.x = 790;
  StepList({&side});
  EXPECT_FLOAT_EQ(side.GetAnchorMode().x, 0);
}

TEST_F(TooltipTest, HiddenTipFadesOutAndIsPlacedWhereItsElementIsWhenShown) {
  tip.AddTitle("Title");
  StepList({&tip});
  tip.SetShown(false);
  StepList({&tip});
  EXPECT_GT(tip.OwnAlpha(), 0);  // still fading
  EXPECT_LT(tip.OwnAlpha(), 1);
  for (int i = 0; i < 60; ++i) StepList({&tip});
  EXPECT_EQ(tip.OwnAlpha(), 0);

  // Moved to the top edge while hidden: the first frame shown puts the tip below it.
  anchor.position = {100, 5};
  for (int i = 0; i < 3; ++i) StepList({&tip});
  tip.SetShown(true);
  StepList({&tip});
  EXPECT_GT(tip.OwnAlpha(), 0);
  EXPECT_FLOAT_EQ(tip.GetAnchorMode().y, 4);
  StepList({&tip});
  EXPECT_FLOAT_EQ(tip.GetTopLeft().y, 25 + 20);
}

TEST_F(TooltipTest, ShiftsSidewaysIntoTheScreen) {
  anchor.position = {0, 300};
  tip.AddTitle("Title");
  StepList({&tip});
  StepList({&tip});
  EXPECT_GE(tip.GetTopLeft().x - tip.border.width, 0);
}

// On a screen-space layer moved to the middle of the screen and scaled (the
// brain view's), the screen's edges are taken in the layer's own units.
TEST_F(TooltipTest, StaysOnScreenOnAMovedAndScaledLayer) {
  for (const float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    DrawLayer& hud = Layer("hud");
    hud.position = {400, 300};
    hud.scale = scale;
    canvas.UpdateProjection();        // as each frame does
    const float right = 400 / scale;  // the screen's right edge, in layer units
    const float top = -300 / scale;
    // Near the right edge: shifted left until its right side is on screen.
    anchor.position = {right - 60, 0};
    tip.PlaceAbove();
    StepList({&tip});
    StepList({&tip});
    EXPECT_LE(tip.GetTopLeft().x + tip.size.x + tip.border.width, right);
    EXPECT_GT(tip.GetTopLeft().x + tip.size.x + tip.border.width, right - 2);
    // Near the top: flipped below the element.
    anchor.position = {0, top + 5};
    StepList({&tip});
    EXPECT_FLOAT_EQ(tip.GetAnchorMode().y, 4);
    // In the middle, where the layer's units once read as the screen's
    // left edge: left where it is.
    anchor.position = {-100, 0};
    tip.PlaceAbove();
    StepList({&tip});
    StepList({&tip});
    EXPECT_FLOAT_EQ(tip.GetTopLeft().x + 130, -100 + 20);
  }
}

TEST_F(TooltipTest, DisabledAndTaillessTooltips) {
  tip.AddTitle("Title");
  tip.disabled = true;
  EXPECT_FALSE(tip.IsVisible());
  EXPECT_EQ(tip.GetAlpha(), 0);
  tip.DrawAll(Layer("hud"));
  EXPECT_TRUE(TextsDrawn().empty());

  tip.disabled = false;
  tip.DrawAll(Layer("hud"));
  EXPECT_EQ(RecordsOf(DrawOp::Triangles).size(), 2u);  // the tail and its inside
  rec.backend.Forget();
  tip.tailLength = 0;
  tip.DrawAll(Layer("hud"));
  EXPECT_TRUE(RecordsOf(DrawOp::Triangles).empty());
  EXPECT_EQ(TextsDrawn(), std::vector<std::string>{"Title"});
}

class MenubarTest : public guitest::GuiTest {
 protected:
  ZelGuiShape* NewItem(int w, int h = 30) {
    items.push_back(std::make_unique<ZelGuiShape>());
    items.back()->Init(0, 0, w, h, 0);
    return items.back().get();
  }
  std::vector<std::unique_ptr<ZelGuiShape>> items;
  ZelGuiMenubar bar;
};

TEST_F(MenubarTest, RowsFromEitherEdge) {
  bar.Init(100, 50, 300, 40);
  ZelGuiElement* a = bar.AddItem(NewItem(40), 0, "", "");
  ZelGuiElement* b = bar.AddItem(NewItem(40), 0, "", "");
  ZelGuiElement* c = bar.AddItem(NewItem(40), 0, "", "");
  EXPECT_FLOAT_EQ(a->GetTopLeft().x, 104);
  EXPECT_FLOAT_EQ(b->GetTopLeft().x, 148);
  EXPECT_FLOAT_EQ(c->GetTopLeft().x, 192);
  EXPECT_FLOAT_EQ(a->GetTopLeft().y, 55);  // centred on the bar
  bar.FitSizeToItems(0);
  EXPECT_FLOAT_EQ(bar.size.x, 136);

  ZelGuiMenubar left;
  left.Init(100, 50, 300, 40);
  ZelGuiElement* d = left.AddItem(NewItem(40), 3, "", "");
  ZelGuiElement* e = left.AddItem(NewItem(20), 3, "", "");
  EXPECT_FLOAT_EQ(d->GetTopLeft().x + 40, 400 - 4);
  EXPECT_FLOAT_EQ(e->GetTopLeft().x + 20, d->GetTopLeft().x - 4);
  EXPECT_EQ(bar.Tooltips().size(), 0u);  // no title, no text: no tooltip
}

TEST_F(MenubarTest, ColumnsUpAndDown) {
  bar.Init(100, 100, 50, 10);
  ZelGuiElement* a = bar.AddItem(NewItem(30, 20), 2, "", "");
  ZelGuiElement* b = bar.AddItem(NewItem(30, 20), 2, "", "");
  EXPECT_FLOAT_EQ(a->GetTopLeft().x, 110);
  EXPECT_FLOAT_EQ(b->GetTopLeft().y - (a->GetTopLeft().y + 20), 4);
  bar.FitSizeToItems(2);
  EXPECT_FLOAT_EQ(bar.size.y, std::trunc(4 + b->position.y));
}

TEST_F(MenubarTest, SelectionAndCycling) {
  bar.Init(0, 0, 300, 40);
  for (int i = 0; i < 3; ++i) bar.AddItem(NewItem(40), 0, "", "");
  EXPECT_FALSE(bar.CycleSelection(1));  // nothing selected
  EXPECT_TRUE(bar.SelectIndex(2));
  EXPECT_TRUE(bar.SelectionChanged());
  bar.ClearFrameFlags();
  EXPECT_FALSE(bar.Select(bar.GetItem(2)));
  EXPECT_FALSE(bar.SelectionChanged());
  EXPECT_FALSE(bar.CycleSelection(1));
  EXPECT_TRUE(bar.CycleSelection(-1));
  EXPECT_EQ(bar.GetSelectedIndex(), 1);
  EXPECT_FALSE(bar.SelectIndex(3));
  EXPECT_EQ(bar.GetItem(-1), nullptr);

  // The wheel cycles only when asked to.
  GuiList list{&bar};
  GameInput().WheelMoved(1);
  StepList(list);
  EXPECT_EQ(bar.GetSelectedIndex(), 1);
  bar.wheelCycles = true;
  GameInput().WheelMoved(1);
  StepList(list);
  EXPECT_EQ(bar.GetSelectedIndex(), 2);
  EXPECT_TRUE(bar.CycledByWheel() && bar.SelectionChanged());
  StepList(list);
  EXPECT_FALSE(bar.CycledByWheel() || bar.SelectionChanged());
}

TEST_F(MenubarTest, HoveredItemShowsItsTooltipNextFrame) {
  bar.Init(0, 500, 300, 40);
  ZelGuiElement* a = bar.AddItem(NewItem(40), 0, "First", "the first item");
  bar.AddItem(NewItem(40), 0, "Second", "");
  ASSERT_EQ(bar.Tooltips().size(), 2u);
  ZelGuiTooltip* tip = bar.FindTooltipFor(a);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->layerName, "tooltips");
  EXPECT_EQ(tip->GetTitleText(), "First");
  GuiList list{&bar};
  MoveMouse(20, 520);
  StepList(list);
  EXPECT_EQ(bar.HoveredItem(), a);
  EXPECT_FALSE(tip->IsShown());
  StepList(list);
  EXPECT_TRUE(tip->IsShown());
  EXPECT_FALSE(bar.GetLastTooltip()->IsShown());
  MoveMouse(250, 300);
  StepList(list);
  StepList(list);
  EXPECT_FALSE(tip->IsShown());

  // A cycled-to item shows its tooltip for 500 ms.
  bar.SelectIndex(0);
  bar.CycleSelection(1);
  StepList(list);
  StepList(list);
  EXPECT_TRUE(bar.GetLastTooltip()->IsShown());
  for (int i = 0; i < 40; ++i) StepList(list);
  EXPECT_FALSE(bar.GetLastTooltip()->IsShown());

  bar.ClearItems();
  EXPECT_EQ(bar.Tooltips().size(), 2u);
  EXPECT_EQ(bar.GetSelected(), nullptr);
}

TEST_F(MenubarTest, HoveredBarTakesTheMouseFromLaterButtons) {
  bar.Init(0, 0, 300, 40);
  ZelGuiShape under;
  under.Init(0, 0, 300, 40, 0);
  under.AddButton(false);
  MoveMouse(150, 20);
  StepList({&bar, &under});
  StepList({&bar, &under});
  EXPECT_TRUE(bar.Button()->pointer.hover);
  EXPECT_FALSE(under.Button()->pointer.hover);
  bar.claimBusy = false;
  StepList({&bar, &under});
  StepList({&bar, &under});
  EXPECT_TRUE(under.Button()->pointer.hover);
}

TEST_F(MenubarTest, SelectedAndMarkedItemsDrawHighlighted) {
  bar.Init(0, 0, 300, 40);
  bar.colour.alpha = 0;
  for (int i = 0; i < 3; ++i) {
    ZelGuiShape* item = NewItem(40);
    item->colour.alpha = 0;
    bar.AddItem(item, 0, "", "");
  }
  bar.SelectIndex(0);
  bar.MarkItem(bar.GetItem(2));
  bar.MarkItem(bar.GetItem(2));
  EXPECT_EQ(bar.MarkedItems().size(), 1u);
  bar.DrawAll(Layer("hud"));
  auto quads = RecordsOf(DrawOp::Quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].alpha, 0.7f);
  EXPECT_FLOAT_EQ(quads[1].vertices[0].x, 92);
}

}  // namespace
