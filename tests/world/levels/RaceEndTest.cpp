/*
 * Checks the bar that closes a race: when it appears, what its buttons send to the level script,
 * how it shares the window's width with the times table, and what takes it down. The first test
 * builds the bar alone into a list; the rest play a whole level in a room and drive it through
 * Complete, lose, Uncomplete and SetLive. Completing a level only starts a wait, so those tests
 * move the clock on with Frame before they expect the bar, and tick on where it must have faded
 * in. Scripts report back by writing level variables, which the tests read as strings.
 */
#include "world/races/RaceEnd.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gui/GuiFrame.h"
#include "gui/GuiInput.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "world/levels/PlayFixture.h"
#include "world/races/ContestantTimeTable.h"
#include "support/TestServices.h"

namespace {

// Finds the message by its leading dash, since the list also holds the buttons and the table.
// Gives null when no label starts that way.
ZelGuiLabel* MessageLine(const GuiList& list) {
  for (ZelGuiElement* e : list) {
    auto* label = dynamic_cast<ZelGuiLabel*>(e);
    // Searching backwards from position 0 can only match at the very start, so a dash later in a
    // text does not count.
    if (label != nullptr && label->text.rfind("- ", 0) == 0) return label;
  }
  return nullptr;
}

// On a 1024-pixel window the times take 430 on the right, which leaves the bar 1024 - 430 = 594;
// the table then starts exactly where the bar ends.
TEST(RaceEndLayoutTest, TheBarLeavesTheRightCornerToTheTimes) {
  Gfx::SetDeviceSize(1024, 768);
  GuiList list;
  RaceEnd end(TestServices::Objects());
  end.Build(&list);
  ASSERT_FALSE(list.empty());
  // Relies on Build putting the bar into the list before its other elements.
  ZelGuiElement* bar = list.front();
  EXPECT_EQ(bar->size.x, 594);
  EXPECT_EQ(bar->GetTopLeft().y, 768 - 190);
  ContestantTimeTable* table = nullptr;
  for (ZelGuiElement* e : list) {
    if (auto* t = dynamic_cast<ContestantTimeTable*>(e)) table = t;
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetTopLeft().x, 594);
  ASSERT_NE(MessageLine(list), nullptr);
  EXPECT_EQ(MessageLine(list)->text, "- Level complete! -");
  end.SetMessage("");
  // An empty message leaves the standard wording standing rather than a pair of bare dashes.
  EXPECT_EQ(MessageLine(list)->text, "- Level complete! -");
  end.SetMessage("Race over!");
  EXPECT_EQ(MessageLine(list)->text, "- Race over! -");
}

class RaceEndTest : public playtest::PlayTest {
 protected:
  // One update that spans the given time. The tick itself advances the clock by 16 ms, so only the
  // rest is added by hand: Frame(2750) adds 2734 and the tick completes it.
  void Frame(int ms) {
    clock.now += ms - 16;
    Tick();
  }
};

TEST_F(RaceEndTest, TheButtonsSpeakOnlyWhileTheBarShows) {
  // The event body strings together the name of each event it receives, so one comparison checks
  // both which events came and their order.
  PlayInRoom(playtest::LevelText("", "", "level.got = level.got + level.event_name + \";\";"));
  Level& level = TheLevel();
  // Set after loading, so the record starts empty whatever events the loading sent, and the script
  // has a value to append to.
  level.variables["got"] = "";
  ZelGuiShape* back = ButtonReading(level.guiList, "< back");
  ZelGuiShape* next = ButtonReading(level.guiList, "replay?");
  ASSERT_NE(back, nullptr);
  ASSERT_NE(next, nullptr);
  level.Complete("");
  ClickOn(back);  // completed, but the bar is still waiting
  EXPECT_EQ(level.variables["got"], "");
  // Uncompleted before its time: the bar never comes.
  level.Uncomplete();
  // Longer than the whole wait, so a wait that Uncomplete had failed to cancel would show the bar
  // here.
  Frame(3000);
  EXPECT_FALSE(level.raceEnd.shown);

  level.Complete("");
  // The wait starts afresh with the second Complete: still hidden after 2600 ms, shown after 2600
  // + 150 = 2750. The other tests use 2750 for this reason.
  Frame(2600);
  EXPECT_FALSE(level.raceEnd.shown);
  Frame(150);
  ASSERT_TRUE(level.raceEnd.shown);
  for (int i = 0; i < 30; ++i) Tick();  // faded in
  ClickOn(back);
  ClickOn(next);
  EXPECT_EQ(level.variables["got"], "level_complete_back;level_complete_next;");
  // The pointer over the bar or its table is the bar's, not the world's below.
  const Vector2 screen = GuiDeviceSize();
  // The bar is 190 high. The points below lie in the bar at the left, in the table at the right,
  // ten pixels above the bar, and well up in the world.
  const float barTop = screen.y - 190;
  const struct {
    float x, y;
    bool busy;
  } points[] = {{20, screen.y - 20, true},
                {screen.x - 20, screen.y - 100, true},
                {20, barTop - 10, false},
                {screen.x / 2, screen.y / 3, false}};
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    MoveMouse(p.x, p.y);
    Tick(2);
    EXPECT_EQ(GuiBusy(), p.busy);
  }
}

// Going back to editing takes the bar down at once with its buttons and
// empties its table; a level that leads on offers "next >", not a replay.
TEST_F(RaceEndTest, BackToEditingTakesTheBarAwayAndALevelThatLeadsOnOffersNext) {
  PlayInRoom(playtest::LevelText("level.next_level(\"Drift Race\");", "",
                                 "level.got = level.got + level.event_name + \";\";"));
  Level& level = TheLevel();
  // Completion here happens in a live level, so that SetLive(false) further down is a real return
  // to editing.
  window->SetLive(true);
  level.Complete("");
  EXPECT_EQ(ButtonReading(level.guiList, "replay?"), nullptr);
  ZelGuiShape* next = ButtonReading(level.guiList, "next >");
  ASSERT_NE(next, nullptr);
  // Gives the table a row, without which the later check for empty times would prove nothing.
  level.raceEnd.AddContestantTime("Drifter", 1000);
  Frame(2750);
  for (int i = 0; i < 30; ++i) Tick();
  ASSERT_TRUE(level.raceEnd.shown);
  window->SetLive(false);
  // The completion is withdrawn but the win is kept, so the two must stay separate states.
  EXPECT_FALSE(level.IsComplete());
  EXPECT_TRUE(level.Won());
  EXPECT_FALSE(level.raceEnd.shown);
  EXPECT_TRUE(level.raceEnd.times.empty());
  EXPECT_LE(next->GetAlpha(), 0.0f);
  // Drops whatever the script recorded up to now; only the click on the hidden button is to be
  // judged.
  level.variables["got"] = "";
  // The button object outlives the bar's showing, so the pointer is still valid and the click
  // lands on its old place.
  ClickOn(next);
  EXPECT_EQ(level.variables["got"], "");
}

// A lost run (level.lose) shows the bar with its message and rows but
// earns nothing: no win, and its button offers a replay even where the
// level leads on. A later win still counts.
TEST_F(RaceEndTest, ALostRunShowsTheBarWithoutAWin) {
  PlayInRoom(playtest::LevelText("level.next_level(\"Reef Sprint\");", "",
                                 "if (level.event_name == \"lose\") {"
                                 "  level.add_contestant_to_endscreen(\"sculler\", 900);"
                                 "  level.lose(\"The sculler won the race\"); level.result = level.completed; }"
                                 "if (level.event_name == \"win\") { level.complete(\"won\"); }"));
  Level& level = TheLevel();
  window->SetLive(true);
  // The script adds the row before it calls lose, then copies level.completed out, which shows
  // that the script sees the level as completed within the same event.
  level.RunScriptEvent(Level::kEvent, "lose");
  EXPECT_EQ(level.variables["result"], "1.0");
  EXPECT_TRUE(level.IsComplete());
  EXPECT_FALSE(level.Won());
  EXPECT_EQ(Logged("level lost: The sculler won the race"), 1);
  // The script asked for a next level while loading, yet the loss takes that label away; it
  // returns once the level is won below.
  EXPECT_EQ(ButtonReading(level.guiList, "next >"), nullptr);
  ASSERT_NE(ButtonReading(level.guiList, "replay?"), nullptr);
  Frame(2750);
  Tick();
  EXPECT_TRUE(level.raceEnd.shown);
  ASSERT_NE(MessageLine(level.guiList), nullptr);
  EXPECT_EQ(MessageLine(level.guiList)->text, "- The sculler won the race -");
  EXPECT_EQ(level.raceEnd.times.size(), 1u);
  // The loss has to be withdrawn first, so that the win that follows is a completion of its own.
  level.Uncomplete();
  level.RunScriptEvent(Level::kEvent, "win");
  EXPECT_TRUE(level.Won());
  EXPECT_NE(ButtonReading(level.guiList, "next >"), nullptr);
}

TEST_F(RaceEndTest, TheBarFollowsTheWindowsWidth) {
  PlayInRoom(playtest::LevelText(""));
  Level& level = TheLevel();
  ZelGuiShape* back = ButtonReading(level.guiList, "< back");
  ASSERT_NE(back, nullptr);
  // The bar has no name to search for; it is reached as the parent of one of its buttons.
  ZelGuiElement* bar = back->Parent();
  ContestantTimeTable* table = nullptr;
  for (ZelGuiElement* e : level.guiList) {
    if (auto* t = dynamic_cast<ContestantTimeTable*>(e)) table = t;
  }
  ASSERT_NE(table, nullptr);
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{800, 600}}) {
    Gfx::SetDeviceSize(w, h);
    // The device size alone does not tell the window; OnResize does, and the tick then gives the
    // layout an update. The widths expected are 1280 - 430 = 850 and 800 - 430 = 370.
    window->OnResize(static_cast<float>(w), static_cast<float>(h));
    Tick();
    EXPECT_EQ(bar->size.x, w - 430) << w;
    EXPECT_EQ(table->GetTopLeft().x, w - 430) << w;
  }
}

// The buttons and the message stand inside the bar, left of the times, at
// every width: a 640-pixel window leaves the bar 210 wide, less than the
// two buttons' 320 and the message's one line; wider ones keep the layout.
TEST_F(RaceEndTest, TheButtonsAndTheMessageStayInsideTheBarAtEveryWidth) {
  PlayInRoom(playtest::LevelText(""));
  Level& level = TheLevel();
  ZelGuiShape* back = ButtonReading(level.guiList, "< back");
  ZelGuiShape* next = ButtonReading(level.guiList, "replay?");
  ASSERT_NE(back, nullptr);
  ASSERT_NE(next, nullptr);
  window->SetLive(true);
  // A time is needed for the bar to leave room for the table; without one it would span the window
  // and never get narrow enough.
  level.raceEnd.AddContestantTime("grappler", 22000);
  level.Complete("The grappler won the race");
  Frame(2750);
  for (int i = 0; i < 30; ++i) Tick();
  ASSERT_TRUE(level.raceEnd.shown);
  ZelGuiLabel* message = MessageLine(level.guiList);
  ASSERT_NE(message, nullptr);
  const struct {
    int width, height;
    float buttonWidth;
    int lines;
  } sizes[] = {{1024, 768, 160, 1}, {800, 600, 160, 1}, {640, 480, 105, 2}, {1024, 768, 160, 1}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Gfx::SetDeviceSize(size.width, size.height);
    window->OnResize(static_cast<float>(size.width), static_cast<float>(size.height));
    Tick(3);
    const float barRight = static_cast<float>(size.width - ContestantTimeTable::kWidth);
    for (ZelGuiElement* e :
         {static_cast<ZelGuiElement*>(back), static_cast<ZelGuiElement*>(next), static_cast<ZelGuiElement*>(message)}) {
      EXPECT_GE(e->GetTopLeft().x, 0);
      EXPECT_LE(e->GetTopLeft().x + e->size.x, barRight);
    }
    EXPECT_FLOAT_EQ(back->size.x, size.buttonWidth);
    // Touching is allowed: at 640 the two buttons fill the bar exactly, 105 + 105 = 210.
    EXPECT_LE(back->GetTopLeft().x + back->size.x, next->GetTopLeft().x) << "the buttons overlap";
    EXPECT_EQ(message->text, "- The grappler won the race -");
    EXPECT_EQ(message->lineCount, size.lines);
  }
}

// Only a race fills the times: a level completed without any (a tutorial)
// shows its bar across the window with no table; a race keeps its table.
TEST_F(RaceEndTest, ALevelWithoutTimesShowsNoTimesTable) {
  const struct {
    int times;
    bool table;
  } cases[] = {{0, false}, {1, true}, {4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.times);
    // Each case gets a new window and level, so pointers from the case before must not be kept.
    PlayInRoom(playtest::LevelText(""));
    Level& level = TheLevel();
    const float width = GuiDeviceSize().x;
    ContestantTimeTable* table = nullptr;
    for (ZelGuiElement* e : level.guiList) {
      if (auto* t = dynamic_cast<ContestantTimeTable*>(e)) table = t;
    }
    // The table is in the list even when no race is run; only its visibility differs.
    ASSERT_NE(table, nullptr);
    ZelGuiElement* bar = ButtonReading(level.guiList, "< back")->Parent();
    window->SetLive(true);
    // The first racer's time is 0, which must still count as a time, or the case with one racer
    // would hide the table.
    for (int i = 0; i < c.times; ++i) level.raceEnd.AddContestantTime("racer " + std::to_string(i), 1000.0f * i);
    level.Complete("done");
    Frame(2750);
    for (int i = 0; i < 30; ++i) Tick();
    ASSERT_TRUE(level.raceEnd.shown);
    EXPECT_EQ(table->IsVisible(), c.table);
    EXPECT_EQ(table->rows.front()->IsVisible(), c.table);
    EXPECT_EQ(bar->size.x, c.table ? width - ContestantTimeTable::kWidth : width);
  }
}

}  // namespace
