/*
 * Checks a button that switches a trace graph between short and tall: its place in the panel, the
 * icon and tooltip of each state, and its two triggers. One test sets the state directly; the
 * other feeds mouse and key input frame by frame and reads the hits.
 */
#include <filesystem>

#include "gui/GuiTestKit.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "workshop/panels/ExpandButton.h"

namespace {

class ExpandButtonTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    CopyShippedData({"gfx/brain"});
    panel.Init(100, 200, 400, 190, 0, &list);
    button = ExpandButton::Create(&panel, &list);
  }
  std::vector<std::string> TooltipLines() {
    std::vector<std::string> out;
    for (ZelGuiLabel* l : button->FindTooltipFor(button->iconShape)->lines) out.push_back(l->text);
    return out;
  }

  // Members die in reverse order, so the button goes before the panel and list it was created
  // with.
  GuiList list;
  ZelGuiShape panel;
  std::unique_ptr<ExpandButton> button;
};

TEST_F(ExpandButtonTest, IconAndTitleFollowTheTallStateEitherWay) {
  EXPECT_EQ(button->GetTopLeft().x, 106);
  EXPECT_EQ(button->GetTopLeft().y, 202);
  EXPECT_EQ(button->size.x, 26);
  EXPECT_EQ(button->size.y, 26);
  ASSERT_EQ(button->Items().size(), 1u);
  EXPECT_EQ(button->icon->path, "gfx/brain/graph_expand.png");
  EXPECT_EQ(TooltipLines(),
            (std::vector<std::string>{"Expand trace", "( Backtick ` )", "Scroll on the graph to zoom."}));

  // The repeated true sets a state already held; three lines after every call show that the
  // tooltip text is replaced, not appended.
  for (bool tall : {true, true, false, true}) {
    button->SetExpanded(tall);
    EXPECT_EQ(button->expanded, tall);
    EXPECT_EQ(button->icon->path, tall ? "gfx/brain/graph_contract.png" : "gfx/brain/graph_expand.png");
    const std::vector<std::string> lines = TooltipLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], tall ? "Shrink trace" : "Expand trace");
  }
}

TEST_F(ExpandButtonTest, AClickOnTheIconAndTheBacktickKeyAreHitsOfOneFrame) {
  // The bar sits at (6, 2) inside the panel: the icon's centre is at (119, 215).
  MoveMouse(119, 215);
  StepList(list);
  EXPECT_FALSE(button->Clicked());
  Press(1);
  StepList(list);
  Release(1);
  StepList(list);
  EXPECT_TRUE(button->Clicked());
  StepList(list);
  EXPECT_FALSE(button->Clicked());

  bool hit = false;
  Press(ExpandButton::kBacktick);
  Step([&] { hit = ExpandButton::BacktickHit(); });
  EXPECT_TRUE(hit);
  // The key is still down in this second frame, so holding it gives one hit, not one per frame.
  Step([&] { hit = ExpandButton::BacktickHit(); });
  EXPECT_FALSE(hit);
  Release(ExpandButton::kBacktick);
}

}  // namespace
