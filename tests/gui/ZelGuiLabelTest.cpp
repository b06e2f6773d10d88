#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/Termination.h"

namespace {

using LabelTest = guitest::GuiTest;

// The fake font: every character 10 wide, lines 20 high.
std::vector<std::string> LinesOf(const ZelGuiLabel& l) { return {l.lines.begin(), l.lines.begin() + l.lineCount}; }

TEST_F(LabelTest, WrapsAfterSpaces) {
  struct Case {
    std::string text;
    int wrap;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // "abc def" is 70 wide; "abc def g" 90 does not fit 80.
      {"abc def ghi", 80, {"abc def", "ghi"}},
      {"abc def ghi", 0, {"abc def ghi"}},
      {"", 50, {""}},
      // A word wider than the wrap width stays whole, on a line of its own.
      {"ab verylongword cd", 60, {"ab", "verylongword", "cd"}},
      {"verylongword", 50, {"verylongword"}},
  };
  for (const Case& c : cases) {
    ZelGuiLabel l;
    l.Init("", "fake", 0, 0);
    l.SetText(c.text, c.wrap);
    EXPECT_EQ(LinesOf(l), c.lines) << c.text << " @" << c.wrap;
  }
}

TEST_F(LabelTest, MeasuresOneOrSeveralLines) {
  ZelGuiLabel l;
  l.Init("verylongword", "fake", 0, 0);
  l.SetText("verylongword", 50);
  EXPECT_TRUE(l.size.EqualsXY(120, 20));  // the text width, not the wrap width
  l.SetText("abc def ghi", 80);
  EXPECT_EQ(l.lineCount, 2);
  EXPECT_TRUE(l.size.EqualsXY(80, 42));  // 20 x 2 + 20 x 1 x 0.1
  ASSERT_TRUE(l.measuredSize);
  EXPECT_TRUE(l.measuredSize->EqualsXY(80, 42));
  ZelGuiLabel empty;
  empty.Init("", "fake", 0, 0);
  EXPECT_TRUE(empty.size.EqualsXY(0, 20));
}

TEST_F(LabelTest, AtMostThirtyOneLinesAreKept) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += (i ? " w" : "w") + std::to_string(i % 10);
  ZelGuiLabel l;
  l.Init("", "fake", 0, 0);
  l.SetText(text, 20);
  EXPECT_EQ(l.lineCount, 31);
  EXPECT_FLOAT_EQ(l.size.y, 20 * 31 + 20 * 30 * 0.1f);
  l.DrawAll(Layer("hud"));
  EXPECT_EQ(TextsDrawn().size(), 31u);
}

// A line is measured anew at each character: a level's text of millions
// kept the game from ending. Lines past the last drawn one are not laid
// out, none once the game is asked to end, and a line only as far as a
// screen could show.
TEST_F(LabelTest, ALongTextIsLaidOutOnlyAsFarAsItIsDrawnOrTheGameLasts) {
  std::string words;
  for (int i = 0; i < 10000; ++i) words += "w ";
  const struct {
    const char* what;
    int wrap;
    bool askedToEnd;
    int lineCount;
    size_t mostLaidOut;  // bytes of the text on the lines
  } rows[] = {
      {"many lines", 20, false, 31, 31},
      {"long lines, asked to end", 20000, true, 3, 4096},
      {"one line wider than any screen", 0, false, 1, ZelGuiLabel::kMostLineBytes},
  };
  for (const auto& row : rows) {
    if (row.askedToEnd) Termination::Request();
    ZelGuiLabel l;
    l.Init("", "fake", 0, 0);
    l.SetText(words, row.wrap);
    Termination::Clear();
    EXPECT_EQ(l.lineCount, row.lineCount) << row.what;
    size_t laidOut = 0;
    for (const std::string& line : l.lines) laidOut += line.size();
    EXPECT_LE(laidOut, row.mostLaidOut) << row.what;
  }
}

TEST_F(LabelTest, SameTextKeepsItsWrapUnlessTheWidthChanges) {
  ZelGuiLabel l;
  l.Init("", "fake", 0, 0);
  l.SetText("abc def ghi", 80);
  l.lines[0] = "marker";
  l.SetText("abc def ghi", -1);
  EXPECT_EQ(l.lines[0], "marker");
  l.SetText("abc def ghi", 80);
  EXPECT_EQ(l.lines[0], "marker");
  l.SetText("abc def ghi", 200);
  EXPECT_EQ(LinesOf(l), std::vector<std::string>{"abc def ghi"});
}

TEST_F(LabelTest, AlignmentAndScale) {
  ZelGuiLabel l;
  l.Init("", "fake", 10, 5);
  l.SetText("abcd ef", 50);  // two lines: "abcd" (40) and "ef" (20)
  l.alignment = 3;
  l.DrawAll(Layer("hud"));
  auto texts = RecordsOf(DrawOp::Text);
  ASSERT_EQ(texts.size(), 2u);
  // Right-aligned in the 50-wide label; the second line 22 lower.
  EXPECT_FLOAT_EQ(texts[0].rect[0], 20);
  EXPECT_FLOAT_EQ(texts[0].rect[1], 5);
  EXPECT_FLOAT_EQ(texts[1].rect[0], 40);
  EXPECT_FLOAT_EQ(texts[1].rect[1], 27);
  rec.backend.Forget();
  l.alignment = 0;
  l.centreLines = true;
  l.DrawAll(Layer("hud"));
  texts = RecordsOf(DrawOp::Text);
  EXPECT_FLOAT_EQ(texts[1].rect[0], 25);
  rec.backend.Forget();

  ZelGuiLabel one;
  one.Init("hi", "fake", 0, 0);
  one.alignment = 2;
  one.textScale = 2;
  one.position = {100, 40};
  one.DrawAll(Layer("hud"));
  auto scaled = RecordsOf(DrawOp::Text);
  ASSERT_EQ(scaled.size(), 1u);
  // Drawn through a doubled matrix at the halved top-left: lands on (100, 40).
  EXPECT_FLOAT_EQ(scaled[0].matrix.ix, 2);
  EXPECT_FLOAT_EQ(scaled[0].matrix.Apply(50, 20).x, 100);
}

}  // namespace
