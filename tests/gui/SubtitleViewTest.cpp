#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "app/sound/LineSet.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/ShellVoiceLines.h"
#include "gui/ZelSubtitleView.h"

namespace {

// The fixture's fonts: every character 10 wide, lines 20 high, on an
// 800 x 600 screen.
using SubtitleViewTest = guitest::GuiTest;

// Index of the first drawing record of that kind, -1 when none.
int FirstOf(const std::vector<DrawRecord>& records, DrawOp op) {
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].op == op) return static_cast<int>(i);
  }
  return -1;
}

// Layout through screen fractions is not exact in floats.
void ExpectNear(const Vector2& v, float x, float y) {
  EXPECT_NEAR(v.x, x, 1e-3f);
  EXPECT_NEAR(v.y, y, 1e-3f);
}

TEST_F(SubtitleViewTest, WrapsLikeTheLabelWithoutTouchingTheShownLine) {
  struct Case {
    std::string text;
    int width;
    size_t count;
    std::string first, last;
  };
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += (i ? " w" : "w") + std::to_string(i % 10);
  const Case cases[] = {
      {"abc def ghi", 80, 2, "abc def", "ghi"},
      {"ab verylongword cd", 60, 3, "ab", "cd"},  // a long word stays whole
      {"", 600, 1, "", ""},
      {forty, 20, 31, "w0", "w0"},  // 31 lines at most: the 31st word is w0
  };
  ZelSubtitleView view;
  view.SetText("shown");
  for (const Case& c : cases) {
    std::vector<std::string> lines = view.Wrap(c.text, c.width);
    ASSERT_EQ(lines.size(), c.count) << c.text;
    EXPECT_EQ(lines.front(), c.first) << c.text;
    EXPECT_EQ(lines.back(), c.last) << c.text;
  }
  EXPECT_EQ(view.Text(), "shown");
  // The shown line never wraps, whatever width the wrapping used.
  view.SetText("abc def ghi");
  EXPECT_EQ(view.label.lineCount, 1);
  EXPECT_TRUE(view.TextSize().EqualsXY(110, 20));
  view.SetText("");
  EXPECT_TRUE(view.TextSize().EqualsXY(0, 20));
}

TEST_F(SubtitleViewTest, CentredOnItsScreenFractionsWithThePanelBehind) {
  ZelSubtitleView view;
  view.SetText("hello");  // 50 x 20
  EXPECT_EQ(view.label.fontName, "rawengulk_bold");
  // By default at (0.5, 0.78) of 800 x 600: centre (400, 468).
  ExpectNear(view.label.GetTopLeft(), 375, 458);
  view.Place(0.25f, 0.5f);
  ExpectNear(view.label.GetTopLeft(), 175, 290);

  view.SetPanel(true, {66, 32});
  view.LayOut(&canvas);
  EXPECT_TRUE(view.panel.size.EqualsXY(66, 32));
  ExpectNear(view.panel.GetTopLeft(), 200 - 33, 300 - 16);
  EXPECT_FLOAT_EQ(view.panel.GetAlpha(), 1.0f);  // no easing in

  view.SetPanel(false, {16, 32});
  view.LayOut(&canvas);
  EXPECT_FLOAT_EQ(view.panel.GetAlpha(), 0.0f);  // nor out
  EXPECT_TRUE(view.panel.size.EqualsXY(66, 32));
  view.LayOut(nullptr);  // without a canvas nothing moves
  EXPECT_FLOAT_EQ(view.panel.GetAlpha(), 0.0f);
}

TEST_F(SubtitleViewTest, DrawsThePanelThenTheLabelAndOnlyShownParts) {
  ZelSubtitleView view;
  view.SetText("hello");
  view.Wrap("the whole subtitle", 600);
  view.SetPanel(true, {66, 32});
  view.LayOut(&canvas);
  view.DrawOn(&Layer("hud"));
  const std::vector<DrawRecord>& records = rec.backend.Records();
  int panel = FirstOf(records, DrawOp::Quads);
  int text = FirstOf(records, DrawOp::Text);
  ASSERT_GE(panel, 0);
  ASSERT_GE(text, 0);
  EXPECT_LT(panel, text);
  const DrawRecord& quad = records[static_cast<size_t>(panel)];
  EXPECT_FLOAT_EQ(quad.r + quad.g + quad.b, 0.0f);
  EXPECT_FLOAT_EQ(quad.alpha, 0.75f);
  EXPECT_EQ(TextsDrawn(), std::vector<std::string>{"hello"});  // the wrapping label is never drawn

  const size_t before = records.size();
  view.SetPanel(false, {66, 32});
  view.LayOut(&canvas);
  view.DrawOn(&Layer("hud"));
  view.DrawOn(nullptr);
  const std::vector<DrawRecord> after(records.begin() + static_cast<long>(before), records.end());
  EXPECT_EQ(FirstOf(after, DrawOp::Quads), -1);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].text, "hello");
}

// The game's voice lines lay the subtitle out and draw it on the mode's
// game canvas: the panel is the text plus 16 x 12 while there is text.
TEST_F(SubtitleViewTest, GameVoiceLinesDrawTheSubtitleOnTheModeHud) {
  ShellVoiceLines lines{TestServices::Objects()};
  lines.Build();
  auto* view = dynamic_cast<ZelSubtitleView*>(&lines.controller.View());
  ASSERT_NE(view, nullptr);
  ModeCanvasOverZel mode;
  lines.controller.View().SetText("hello");
  lines.Update(mode);
  EXPECT_TRUE(view->panel.IsShown());
  EXPECT_TRUE(view->panel.size.EqualsXY(66, 32));
  lines.Draw(mode);
  EXPECT_FALSE(mode.Zel().FindLayer("hud")->IsEmpty());
  EXPECT_EQ(TextsDrawn(), std::vector<std::string>{"hello"});

  lines.controller.ClearSubtitle();
  lines.Update(mode);
  EXPECT_FALSE(view->panel.IsShown());
}

TEST_F(SubtitleViewTest, PassageQueuesOneSecondLater) {
  roots.WriteData("lines/passage.csv", "bible_youtakeaway\tx\t4\tYou take away.\n");
  ShellVoiceLines lines{TestServices::Objects()};
  lines.Build();
  lines.LoadLineSet("passage");
  EXPECT_FALSE(lines.QueuePassage("frankenstein_ifeelmyheart"));
  EXPECT_EQ(lines.controller.lineTimer.remaining, 10);
  EXPECT_TRUE(lines.QueuePassage("bible_youtakeaway"));
  EXPECT_EQ(lines.controller.lineTimer.duration, 1000);
  EXPECT_EQ(lines.controller.lineTimer.remaining, 1000);
  EXPECT_FALSE(lines.controller.lineTimer.done);
  ClearLineSets();
}

}  // namespace
