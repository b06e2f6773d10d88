#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestKit.h"
#include "app/DriverLines.h"
#include "gui/LayoutPrint.h"
#include "gui/widgets/ZelGuiShape.h"

namespace {

class LayoutPrintTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    SetDriverLines(true);  // as the end-to-end runs ask
    box.Init(100, 50, 40, 30, 0);
    box.layerName = "draggable_panel";
  }
  // Frames of the box noted; the layout lines printed over them.
  std::vector<std::string> Frames(int n) {
    logLines.clear();
    for (int i = 0; i < n; ++i) {
      Step([&] { box.Update(canvas); });
      print.Note("box", box, canvas);
    }
    std::vector<std::string> lines;
    for (const std::string& line : logLines) {
      if (line.starts_with("layout: ")) lines.push_back(line);
    }
    return lines;
  }
  ZelGuiShape box;
  LayoutPrint print{"test"};
};

TEST_F(LayoutPrintTest, APlaceIsPrintedOnceTheShownElementRestsThereAndAgainAfterAMoveOrAHide) {
  using Lines = std::vector<std::string>;
  const Lines first{"layout: test 'box' 100 50 40 30"};
  EXPECT_EQ(Frames(3), Lines{}) << "printed before it stood still";
  EXPECT_EQ(Frames(10), first);
  EXPECT_EQ(Frames(10), Lines{}) << "printed again where it stood";

  // Each frame somewhere else (a slide): nothing until it rests.
  logLines.clear();
  for (int i = 0; i < 10; ++i) {
    box.position.x += 3;
    EXPECT_EQ(Frames(1), Lines{});
  }
  EXPECT_EQ(Frames(10), Lines{"layout: test 'box' 130 50 40 30"});

  // Fading in, it takes no clicks yet: no line; shown again, the same place again.
  box.HideNow();
  EXPECT_EQ(Frames(10), Lines{});
  box.SetShown(true);
  box.fade.speed = 0.0001f;
  box.SetAlpha(0.5f);
  EXPECT_EQ(Frames(10), Lines{});
  box.SetAlpha(1);
  EXPECT_EQ(Frames(10), Lines{"layout: test 'box' 130 50 40 30"});
}

// A player's run (no driver asked for them) prints none: the title screen
// notes its buttons every frame.
TEST_F(LayoutPrintTest, NothingIsPrintedUnlessADriverAsks) {
  SetDriverLines(false);
  EXPECT_EQ(Frames(20), std::vector<std::string>{});
  SetDriverLines(true);
  EXPECT_EQ(Frames(10), std::vector<std::string>{"layout: test 'box' 100 50 40 30"});
}

}  // namespace
