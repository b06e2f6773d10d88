/*
 * Checks how a column of labels lays out its entries, splits them into pages and reacts to keys,
 * wheel, filter and clicks. Tests add entries, run a Frame, which steps the column as the only
 * widget of a list, and then read the layout, page count and page buttons. ShownEntries holds the
 * entries that pass the filter, on whatever page they lie, while IsShown on a label tells whether
 * the current page shows it. Page numbers count from 0, but the page label counts from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GuiTestKit.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiTextColumn.h"

namespace {

class TextColumnTest : public guitest::GuiTest {
 protected:
  // One column of 10 lines (a text area 200 high, lines 20 high).
  void BuildTen(int entries, int columnCount = 1) {
    // The font name is set before Build, as the line height comes from the font. Of the height of
    // 232, insets of 16 at top and bottom leave 200.
    column.fontName = "fake";
    column.Build(50, 400, 232, columnCount);
    column.position.x = 100;
    for (int i = 0; i < entries; ++i) {
      // Even entries read "cd0", "cd2" and odd ones "Ab1", "Ab3", so a filter can pick out half of
      // them, and the tag tells which entry was picked.
      column.AddEntry((i % 2 ? "Ab" : "cd") + std::to_string(i), "tag" + std::to_string(i));
    }
  }
  void Frame() { StepList({&column}); }
  int VisibleEntries() const {
    int n = 0;
    // Counts the labels on the current page only, as the others in the list are hidden.
    for (ZelGuiLabel* e : column.ShownEntries()) n += e->IsShown();
    return n;
  }
  ZelGuiTextColumn column;
};

TEST_F(TextColumnTest, LineMetricsAndCentredOverflow) {
  column.fontName = "fake";
  column.Build(0, 300, 140, 1);
  EXPECT_EQ(column.Metrics().lineHeight, 20);
  // The text area is 140 - 32 = 108 high, room for 5.4 lines, which is taken up to 6. Those need
  // 120, so the 12 too many are shared out and the text starts 6 higher than the inset of 16.
  EXPECT_EQ(column.Metrics().linesPerColumn, 6);
  EXPECT_FLOAT_EQ(column.Metrics().textArea.size.y, 108);
  EXPECT_FLOAT_EQ(column.Metrics().textArea.pos.y, 16 - 6);
  EXPECT_EQ(column.Metrics().columnWidth, 300);
  // A new height lays the lines out as a column built at it.
  column.SetHeight(232);
  EXPECT_EQ(column.Metrics().linesPerPage, 10);
  EXPECT_FLOAT_EQ(column.Metrics().textArea.size.y, 200);
  EXPECT_FLOAT_EQ(column.size.y, 232);
}

TEST_F(TextColumnTest, NoFontOrNoRoomStillPages) {
  ZelGuiTextColumn noFont;
  noFont.fontName = "missing";
  noFont.Build(0, 200, 200, 0);
  EXPECT_EQ(noFont.Metrics().lineHeight, 0);
  // Without a font the line height is 0, yet a page still holds one line, so the page count never
  // divides by zero.
  EXPECT_EQ(noFont.Metrics().linesPerPage, 1);
  ZelGuiTextColumn tiny;
  tiny.fontName = "fake";
  tiny.Build(0, 20, 20, 2);  // smaller than its insets
  EXPECT_GE(tiny.Metrics().linesPerPage, 1);
  for (ZelGuiTextColumn* c : {&noFont, &tiny}) {
    c->AddEntry("one", "1");
    c->AddEntry("two", "2");
    StepList({c});
    // With one line a page, two entries take 2 / 1 = 2 pages.
    EXPECT_EQ(c->PageCount(), 2 / c->Metrics().linesPerPage);
  }
}

TEST_F(TextColumnTest, PagesAndPageButtons) {
  BuildTen(25);
  Frame();
  EXPECT_EQ(column.PageCount(), 3);
  EXPECT_EQ(VisibleEntries(), 10);
  EXPECT_EQ(column.pageLabel->text, "1/3");
  EXPECT_FALSE(column.pageButtons[0]->Button()->enabled);
  EXPECT_TRUE(column.pageButtons[1]->Button()->enabled);
  // Page 7 does not exist. After the next frame the column stands on its last page, index 2, with
  // the 5 entries left over from 25.
  column.SetPage(7);
  Frame();
  EXPECT_EQ(column.CurrentPage(), 2);
  EXPECT_EQ(VisibleEntries(), 5);
  EXPECT_FALSE(column.pageButtons[1]->Button()->enabled);
  EXPECT_FLOAT_EQ(column.pageButtons[1]->colour.rgb.x, 0.3f);
  EXPECT_EQ(column.pageLabel->text, "3/3");

  // Hidden with the column, the page buttons come back with it.
  column.SetShown(false);
  Frame();
  EXPECT_FALSE(column.pageButtons[0]->IsShown());
  column.SetShown(true);
  Frame();
  for (ZelGuiShape* b : column.pageButtons) EXPECT_TRUE(b->IsShown());

  // Entries fill the text area top to bottom.
  Frame();
  // Entry 20 is the first on page index 2, as 2 * 10 entries come before it.
  ZelGuiLabel* first = column.ShownEntries()[20];
  EXPECT_TRUE(first->GetTopLeft().EqualsXY(100 + 16, 50 + 16));
  EXPECT_FLOAT_EQ(column.ShownEntries()[21]->GetTopLeft().y, 50 + 16 + 20);
}

TEST_F(TextColumnTest, TwoColumnsFillLeftThenRight) {
  BuildTen(15, 2);
  Frame();
  Frame();
  EXPECT_EQ(column.Metrics().linesPerPage, 20);
  EXPECT_EQ(column.PageCount(), 1);
  EXPECT_EQ(column.pageLabel->text, "");
  // Entry 12 is the third line of the right column: one column width of 200 across and two lines
  // of 20 down.
  EXPECT_TRUE(column.ShownEntries()[12]->GetTopLeft().EqualsXY(100 + 200 + 16, 50 + 16 + 40));
  // Full-height strips just outside the column.
  EXPECT_TRUE(column.pageButtons[0]->GetTopLeft().EqualsXY(100 - 38, 50));
  EXPECT_TRUE(column.pageButtons[1]->GetTopLeft().EqualsXY(500, 50));
}

TEST_F(TextColumnTest, GroupsAreNotPartedByAColumnOrAPage) {
  // Two columns of 10 lines a page. Each group size adds entries that join
  // the one before; 0 adds a blank entry.
  struct Case {
    const char* what;
    std::vector<int> groups;
    size_t probe;  // an entry
    int line;      // the line it takes counted over the pages; -1 none
    int pages;
  };
  // Single entries, then the groups.
  auto after = [](int singles, std::vector<int> groups) {
    // A single entry is a group of size 1, so the singles go in front as that many ones.
    groups.insert(groups.begin(), static_cast<size_t>(singles), 1);
    return groups;
  };
  const std::vector<Case> cases = {
      {"a pair the column's end would cut", after(9, {2}), 9, 10, 1},
      {"a group the page's end would cut", after(19, {3}), 19, 20, 2},
      {"a group taller than a column flows on", after(5, {12}), 16, 16, 1},
      {"a blank line that would open a column", after(10, {0, 2}), 11, 10, 1},
      {"the blank line itself", after(10, {0, 2}), 10, -1, 1},
  };
  BuildTen(0, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    column.ClearEntries();
    column.SetPage(0);
    for (int size : c.groups) {
      for (int i = 0; i < std::max(size, 1); ++i) column.AddEntry(size == 0 ? "" : "x", "", i > 0);
    }
    Frame();
    EXPECT_EQ(column.PageCount(), c.pages);
    int line = -1;
    for (int page = 0; page < column.PageCount(); ++page) {
      column.SetPage(page);
      Frame();
      ZelGuiLabel* e = column.ShownEntries()[c.probe];
      // An entry that no page shows leaves line at -1, the value expected for the dropped blank.
      if (!e->IsShown()) continue;
      const Vector2 at = e->GetTopLeft();
      // Turns the position back into a line number: 116 and 66 are the text area's corner, 200 a
      // column's width, 20 a line's height. On page 0, a label at (316, 106) gives 1 * 10 + 2 =
      // 12. The integer divisions must come before the factor 10.
      line = page * 20 + static_cast<int>(at.x - 116) / 200 * 10 + static_cast<int>(at.y - 66) / 20;
    }
    EXPECT_EQ(line, c.line);
  }
}

TEST_F(TextColumnTest, KeysAndWheelTurnPages) {
  BuildTen(95);
  Frame();
  Press(35);  // End
  Frame();
  EXPECT_EQ(column.CurrentPage(), 9);
  Release(35);
  Press(36);  // Home
  Frame();
  EXPECT_EQ(column.CurrentPage(), 0);
  Release(36);
  // A negative wheel step turns one page on, a positive one turns back.
  GameInput().WheelMoved(-1);
  Frame();
  EXPECT_EQ(column.CurrentPage(), 1);
  GameInput().WheelMoved(1);
  Frame();
  EXPECT_EQ(column.CurrentPage(), 0);
  // Page Up: five pages forward, and the cursor's wheel step one more.
  // (each step clamped), also while a text box holds the keyboard.
  Key::SetOwner("some text box");
  column.SetPage(2);
  Press(33);
  Frame();
  // Key 33 goes a net four pages on, from 2 to 6, and key 34 below the same four back.
  EXPECT_EQ(column.CurrentPage(), 6);
  Release(33);
  Press(34);
  Frame();
  EXPECT_EQ(column.CurrentPage(), 2);
}

TEST_F(TextColumnTest, FilterAndReturnToTheSavedPage) {
  BuildTen(25);
  Frame();
  column.SetPage(1);
  column.SetFilter("AB");
  EXPECT_EQ(column.Filter(), "ab");
  Frame();
  // The odd numbers from 1 to 23 make 12 entries, hence two pages.
  EXPECT_EQ(column.ShownEntries().size(), 12u);
  for (ZelGuiLabel* e : column.ShownEntries()) EXPECT_EQ(e->text.substr(0, 2), "Ab");
  EXPECT_EQ(column.PageCount(), 2);
  column.SetFilter("ab1");
  Frame();
  EXPECT_EQ(column.ShownEntries().size(), 6u);  // Ab1, Ab11 .. Ab19
  // The second filter did not overwrite the page saved by the first. Clearing the filter brings
  // back page 1 and the full list at once, without a frame.
  column.SetFilter("");
  EXPECT_EQ(column.CurrentPage(), 1);
  EXPECT_EQ(column.ShownEntries().size(), 25u);
}

TEST_F(TextColumnTest, ClickedEntryCarriesItsTag) {
  BuildTen(3);
  Frame();
  Frame();
  ZelGuiLabel* second = column.ShownEntries()[1];
  const Vector2 t = second->GetTopLeft();
  MoveMouse(t.x + 5, t.y + 5);
  Frame();
  EXPECT_TRUE(column.Button()->pointer.hover);
  Press();
  Frame();
  Release();
  Frame();
  std::string picked;
  for (ZelGuiLabel* e : column.ShownEntries()) {
    // The click is read in the frame after the release, from the label's own button rather than
    // the column's.
    if (e->Button()->pointer.clicked) picked = e->tag;
  }
  EXPECT_EQ(picked, "tag1");
  column.ClearEntries();
  // Clearing does not touch the page count; the next frame works it out anew and gets 0.
  EXPECT_EQ(column.PageCount(), 1);
  Frame();
  EXPECT_EQ(column.PageCount(), 0);
  EXPECT_EQ(column.pageLabel->text, "");
}

}  // namespace
