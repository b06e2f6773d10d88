// The workshop window on a headless game window: its staged loading, the
// two modes and their sounds, when an edit becomes an undo step, the
// Escape chain and the spiderweb round the creature.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/Cursor.h"
#include "app/UndoStack.h"
#include "app/SharedObjects.h"
#include "bindings/CreatureDocument.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/KeyCodes.h"
#include "platform/gfx/DrawRecorder.h"
#include "platform/gfx/Gfx.h"
#include "workshop/menus/HamburgerMenu.h"
#include "workshop/menus/NaviMenu.h"
#include "workshop/panels/ObjectiveBoxPanel.h"
#include "workshop/WorkshopFixture.h"
#include "world/levels/Level.h"
#include "world/levels/LevelObjective.h"

namespace {

using workshoptest::LevelText;

class WorkshopWindowTest : public workshoptest::WorkshopTest {};

// A stage whose editor is not finished is run again by the next Load call, so slow editors
// lengthen the loading without skipping anything. Each row gives how many calls the body and the
// circuit editor need.
TEST_F(WorkshopWindowTest, LoadingRepeatsTheEditorStagesUntilTheyAreLoaded) {
  const struct { int bodyCalls, circuitCalls; } cases[] = {{1, 1}, {3, 1}, {1, 4}, {2, 5}};
  for (const auto& c : cases) {
    bodyLoadCalls = c.bodyCalls;
    circuitLoadCalls = c.circuitCalls;
    Play(LevelText(""));
    while (window->workshop == nullptr) window->UpdateLoading();
    int calls = 0;
    // From here the workshop's own loading is driven by hand so that its calls can be counted. The
    // cap of 100 turns a stage that never finishes into a wrong count instead of an endless loop.
    while (!workshop->Loaded() && calls < 100) {
      workshop->Load();
      ++calls;
    }
    // Twelve calls suffice when both editors load at their first; each further call an editor
    // needs adds one. For {2, 5} that is 12 + 1 + 4 = 17.
    EXPECT_EQ(calls, 12 + c.bodyCalls - 1 + c.circuitCalls - 1) << c.bodyCalls << " " << c.circuitCalls;
    EXPECT_EQ(workshop->Mode(), WorkshopWindow::kBodyMode);
    EXPECT_TRUE(body->active);
    EXPECT_FALSE(circuit->active);
  }
}

TEST_F(WorkshopWindowTest, ModeSwitchesPlayTheirSoundOnlyWhenTheModeChangesOrIsForced) {
  Play(LevelText(""));
  LoadRest();
  // The last loading stage forces body mode once.
  ASSERT_EQ(sounds.played, std::vector<std::string>{"sfx/ui/brain_close.ogg"});
  // Drops the sound of loading, so the list below holds only what the following calls play.
  sounds.played.clear();
  workshop->SetMode(WorkshopWindow::kBodyMode, false);
  workshop->SetMode(WorkshopWindow::kBrainMode, false);
  workshop->SetMode(WorkshopWindow::kBrainMode, false);
  EXPECT_TRUE(circuit->active);
  EXPECT_FALSE(body->active);
  workshop->SetMode(WorkshopWindow::kBodyMode, false);
  workshop->SetMode(WorkshopWindow::kBodyMode, true);
  // Five calls, three sounds: the switch to brain mode, the switch back, and the forced call that
  // stays in body mode. The two unforced calls that ask for the current mode are silent.
  EXPECT_EQ(sounds.played,
            (std::vector<std::string>{"sfx/ui/brain_open.ogg", "sfx/ui/brain_close.ogg", "sfx/ui/brain_close.ogg"}));
  // Another number is kept as the mode and changes nothing else.
  workshop->SetMode(7, false);
  EXPECT_EQ(workshop->Mode(), 7);
  EXPECT_EQ(sounds.played.size(), 3u);
}

TEST_F(WorkshopWindowTest, ToggleSwitchesTheEditorsAndTheirTools) {
  Edit();
  workshop->ToggleMode();
  EXPECT_EQ(workshop->Mode(), WorkshopWindow::kBrainMode);
  EXPECT_EQ(body->categoryClears, 1);
  EXPECT_TRUE(circuit->paintActive);
  // Tools may have been selected before this point, so the count is kept and only the one
  // selection made by the return to body mode is checked.
  const int selections = body->toolSelections;
  workshop->ToggleMode();
  EXPECT_EQ(workshop->Mode(), WorkshopWindow::kBodyMode);
  EXPECT_FALSE(circuit->paintActive);
  EXPECT_EQ(body->toolSelections, selections + 1);

  // In brain mode with the paint tool off, only the paint tool comes back.
  workshop->ToggleMode();
  // Paint is switched off behind the workshop's back. The first ToggleModeOrPaint then spends
  // itself on bringing the tool back, and only the second, finding it active, leaves brain mode.
  circuit->paintActive = false;
  workshop->ToggleModeOrPaint();
  EXPECT_EQ(workshop->Mode(), WorkshopWindow::kBrainMode);
  EXPECT_TRUE(circuit->paintActive);
  workshop->ToggleModeOrPaint();
  EXPECT_EQ(workshop->Mode(), WorkshopWindow::kBodyMode);
}

// Outside a live run either editor's change makes a step; during one a body change alone makes
// none, while a brain change does. The flags are cleared in every row, recorded or not, so a
// refused change is not picked up by a later tick.
TEST_F(WorkshopWindowTest, EditsBecomeOneStepByTheRulesOfEditingAndLive) {
  const struct {
    bool live, bodyEdit, brainEdit;
    bool recorded;
  } cases[] = {
      {false, true, false, true}, {false, false, true, true}, {false, true, true, true},
      {true, true, false, false}, {true, false, true, true},  {false, false, false, false},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.live << c.bodyEdit << c.brainEdit);
    // A fresh name each round, so that finding it in the cached JSON can't be the leftover of an
    // earlier row.
    const std::string name = "renamed" + std::to_string(++round);
    Edit();
    TheLevel().flags["creature_is_hatched"] = true;
    if (c.live) window->SetLive(true);
    Creature* creature = Player();
    ASSERT_NE(creature, nullptr);
    // Change the name only: a body section the live rule takes from the cache.
    creature->name = name;
    logLines.clear();
    body->changed = c.bodyEdit;
    circuit->changed = c.brainEdit;
    Tick();
    // One step at most: the row with both flags set also logs a single line, not one per editor.
    EXPECT_EQ(Logged("adding step"), c.recorded ? 1 : 0);
    EXPECT_FALSE(body->changed);
    EXPECT_FALSE(circuit->changed);
    if (c.recorded) {
      // The expected step is built the way the row calls for: from the creature as it stands, or,
      // while live, with ToJsonFromCache. Comparing the dumps makes the order of the keys count
      // too.
      const nlohmann::ordered_json expected =
          c.live ? CreatureDocument::ToJsonFromCache(*creature) : CreatureDocument::ToJson(*creature);
      EXPECT_EQ(creature->cachedJson->dump(), expected.dump());
    }
    if (c.recorded && c.live) {
      // The name was changed on the creature only. A live step must therefore still carry the old
      // one, which shows that the body sections were not read from the running creature.
      EXPECT_EQ(creature->cachedJson->dump().find(name), std::string::npos);
    }
  }
}

// The fallback needs no input: a single tick after the creature is gone is enough.
TEST_F(WorkshopWindowTest, WithoutAPlayerCreatureBrainModeFallsBackToBodyModeAtOnce) {
  Edit();
  workshop->SetMode(WorkshopWindow::kBrainMode, false);
  window->RemovePlayerCreature();
  Tick();
  EXPECT_EQ(workshop->Mode(), WorkshopWindow::kBodyMode);
}

// Each press may undo one thing only, so after each the next link of the chain is checked to be
// untouched: the mode after the book closes, the live run after brain mode is left, and no modal
// until nothing else remains.
TEST_F(WorkshopWindowTest, EscapeClosesThePatternBookThenLeavesBrainModeThenStopsTheLiveRunThenAsksToLeave) {
  Edit();
  TheLevel().flags["creature_is_hatched"] = true;
  window->SetLive(true);
  workshop->SetMode(WorkshopWindow::kBrainMode, false);
  ASSERT_TRUE(workshop->Navi()->patternBook->IsShown());
  Hit(KeyCode::kEscape);
  EXPECT_FALSE(workshop->Navi()->patternBook->IsShown());
  EXPECT_EQ(workshop->Mode(), WorkshopWindow::kBrainMode);
  Hit(KeyCode::kEscape);
  EXPECT_EQ(workshop->Mode(), WorkshopWindow::kBodyMode);
  EXPECT_TRUE(window->live);
  EXPECT_EQ(window->activeModal, nullptr);
  Hit(KeyCode::kEscape);
  EXPECT_FALSE(window->live);
  EXPECT_EQ(window->activeModal, nullptr);
  Hit(KeyCode::kEscape);
  EXPECT_EQ(Logged("asking: Return to the main menu?"), 1);

  // Live on a level that does not let the player go back: the question.
  Edit();
  TheLevel().flags["creature_is_hatched"] = true;
  window->SetLive(true);
  TheLevel().flags["can_toggle_live"] = false;
  workshop->Navi()->patternBook->HideNow();
  // The search below is for any question, and the one asked in the first half would be counted
  // with it.
  logLines.clear();
  Hit(KeyCode::kEscape);
  // The run goes on behind the question: Escape neither stops it nor is swallowed.
  EXPECT_TRUE(window->live);
  EXPECT_EQ(Logged("asking: "), 1);
}

TEST_F(WorkshopWindowTest, EscapeClosesEveryHelpPanelOneAtATimeBeforeAskingToLeave) {
  const struct {
    const char* what;
    bool sheet, popout;
  } cases[] = {{"cheatsheet", true, false}, {"GIF popout", false, true}, {"both", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Edit();
    NaviMenu& navi = *workshop->Navi();
    navi.patternBook->HideNow();
    if (c.popout) navi.SetGifPopout("swim", "Gif");
    if (c.sheet) navi.ToggleControlsCheatsheet();
    Tick();
    // The popout is drawn over the sheet: it goes first. A hidden popout
    // is dropped once faded out.
    const std::function<bool()> sheetShown = [&] { return navi.cheatsheet->IsShown(); };
    const std::function<bool()> popoutShown = [&] { return navi.gifPopout && navi.gifPopout->IsShown(); };
    // The panels in the order Escape must close them. The "both" row takes two presses for the
    // panels and a third for the question.
    std::vector<std::function<bool()>> open;
    if (c.popout) open.push_back(popoutShown);
    if (c.sheet) open.push_back(sheetShown);
    logLines.clear();
    for (const auto& shown : open) {
      // In the "both" row this also proves that the press which closed the popout left the sheet
      // open.
      ASSERT_TRUE(shown());
      Hit(KeyCode::kEscape);
      EXPECT_FALSE(shown());
      EXPECT_EQ(Logged("asking: "), 0);
    }
    Hit(KeyCode::kEscape);
    EXPECT_EQ(Logged("asking: Return to the main menu?"), 1);
  }
}

TEST_F(WorkshopWindowTest, AClickOnTheCoreSwitchesModeAtEveryZoomUnlessAMenuTookTheMouse) {
  Edit();
  // The pattern book opens with the workshop and would take the clicks.
  if (workshop->Navi()->patternBook) workshop->Navi()->patternBook->HideNow();
  for (float zoom : {5.0f, 20.0f, 80.0f}) {
    SCOPED_TRACE(zoom);
    window->Zel()->zoom = zoom;
    Tick();
    const std::optional<ScreenBox> box = workshop->CoreButton();
    ASSERT_TRUE(box.has_value());
    // The core covers 14 by 14 units of the "main" layer, so the button must grow and shrink with
    // the zoom instead of keeping one size on screen.
    const Vec2f covered = window->Zel()->LayerToScreenScale({14, 14}, *window->Zel()->FindLayer("main"));
    EXPECT_NEAR(box->size.x, covered.x, 0.01f);
    // A click near the button's edge, pressed and released over it.
    const int mode = workshop->Mode();
    // At 0.9 of the width the click lies 0.4 of it right of the centre: on a box 100 wide, 40 from
    // the middle. A hit area smaller than the box would miss it.
    MoveMouse(box->topLeft.x + box->size.x * 0.9f, box->Centre().y);
    Tick();
    Press();
    Tick();
    Release();
    Tick();
    EXPECT_NE(workshop->Mode(), mode);
  }
  // Under a menu that already took the mouse, the core is not clicked.
  const std::optional<ScreenBox> box = workshop->CoreButton();
  ASSERT_TRUE(box.has_value());
  const int mode = workshop->Mode();
  MoveMouse(box->Centre().x, box->Centre().y);
  // The same gesture as above, one frame each for hover, press and release. The cursor is marked
  // as used inside every step, before the window ticks, because the workshop has to find it
  // already taken.
  for (int i = 0; i < 3; ++i) {
    if (i == 1) Press();
    if (i == 2) Release();
    Step([&] {
      Shared().cursor->MarkUsed();
      window->Tick();
    });
  }
  EXPECT_EQ(workshop->Mode(), mode);
}

TEST_F(WorkshopWindowTest, AnUndoneDesignThatBuildsNoCreatureKeepsTheCreatureAndTheNextEditIsRecorded) {
  Edit();
  Creature* kept = Player();
  // An older step no creature comes from, under the current design.
  workshop->AddStep(nlohmann::ordered_json::array());
  // This edit puts the current design on top of the empty array, which makes the array the step
  // that undo goes back to.
  body->changed = true;
  Tick();
  ASSERT_TRUE(workshop->CanUndo());
  logLines.clear();
  workshop->HandOffUndo();
  Tick();
  // The very same object, not one rebuilt from the same design: the failed step must leave the
  // creature in place and log one error.
  EXPECT_EQ(Player(), kept);
  EXPECT_EQ(Logged("ERROR: "), 1);
  // The failed undo must not leave the workshop ignoring changes.
  body->changed = true;
  Tick();
  EXPECT_EQ(Logged("adding step"), 1);
}

// A number is rounded up to a whole one and shown with one decimal, 12.3 becoming 13.0, whether
// the script passes it as text or as a number. The second argument picks the unit, or names a
// timer whose remaining time replaces the first argument. Other text is shown as it is.
TEST_F(WorkshopWindowTest, TheLevelsObjectiveShowsInTheWorkshopsBoxUntilTheLevelIsComplete) {
  const struct {
    const char* initialize;
    const char* update;
    std::function<std::string(Level&)> shows;
  } cases[] = {
      {"", "level.set_objective(\"12.3\", \"distance\");", [](Level&) { return "13.0 m"; }},
      {"", "level.set_objective(12.3, \"Calories\");", [](Level&) { return "13.0 calories remaining"; }},
      {"", "level.set_objective(\"Swim!\");", [](Level&) { return "Swim!"; }},
      {"level.timer_create(\"race\", 75);", "level.set_objective(\"anything\", \"race\");",
       [](Level& level) { return FindTimer(level.timers, "race")->RemainingText(); }},
  };
  for (const auto& c : cases) {
    Edit(LevelText(c.initialize, c.update));
    Level& level = *window->PlayedLevel();
    const LevelObjective& box = static_cast<ObjectiveBoxPanel&>(*workshop->Navi()->objective).Box();
    Tick(3);
    EXPECT_TRUE(box.IsShown()) << c.update;
    // The expected text is asked for only now, as a timer's remaining time depends on the ticks
    // already run.
    EXPECT_EQ(box.label->text, c.shows(level)) << c.update;
    // The box takes some frames to reach its width, the label's plus 56: a label 100 wide gives a
    // box of 156.
    Tick(80);
    EXPECT_FLOAT_EQ(box.size.x, box.label->size.x + 56) << c.update;
    // Completion hides the box, and the script's later calls leave it so.
    level.Complete("");
    Tick(3);
    EXPECT_FALSE(box.IsShown()) << c.update;
  }
}

TEST_F(WorkshopWindowTest, LevelScriptsSteerTheWorkshopAndItsPointerFindsTheCoreAndTheMenus) {
  // The script points only once "area" is set, so the loop below steers it by writing the level's
  // variables, and the pointer stays unused until then.
  Edit(LevelText("level.area = \"\";",
                 "if (level.area != \"\") { level.set_tutorialpointer(level.area, level.target); }"));
  IGameWorkshop& asked = *window->workshop;
  asked.SetMaxUndo(2);
  EXPECT_EQ(workshop->UndoSteps()->MaxSteps(), 2);
  ASSERT_FALSE(workshop->Navi()->objective->Element()->IsShown());
  asked.SetObjective("Swim");
  EXPECT_TRUE(workshop->Navi()->objective->Element()->IsShown());
  asked.SetGifPopout("swim", "Gif");
  ASSERT_NE(workshop->Navi()->gifPopout, nullptr);
  EXPECT_EQ(workshop->Navi()->gifPopout->Name(), "swim");
  body->symmetry = true;
  circuit->paintActive = true;
  EXPECT_TRUE(asked.Symmetry());
  EXPECT_TRUE(asked.PaintToolActive());

  const float width = static_cast<float>(Gfx::DeviceWidth());
  // The File bar's right edge meets the screen's.
  auto onFile = [&](const Vector2& p) { return p.x > width - 64 && p.x < width && p.y > 0 && p.y < 60; };
  const Vector2 at = Player()->GetPosition();
  const Vec2f core = window->Zel()->LayerToScreen({at.x, at.y}, *window->Zel()->FindLayer("main"));
  const ZelGuiElement* play = workshop->Navi()->namedItems.at("play");
  const struct {
    const char* area;
    const char* target;
    bool openDropDown;
    std::function<bool(const Vector2&)> placed;
    const char* where;
  } cases[] = {
      {"creature", "x", false,
       [&](const Vector2& p) { return std::fabs(p.x - core.x) < 1 && std::fabs(p.y - core.y) < 1; }, "on the core"},
      {"hud", "play", false,
       [&](const Vector2& p) {
         // The last screen position is the top left corner, so half the size is added to get the
         // centre.
         return std::fabs(p.x - (play->LastScreenPosition().x + play->size.x / 2)) < 1 &&
                std::fabs(p.y - (play->LastScreenPosition().y + play->size.y / 2)) < 1;
       },
       "on the Play button"},
      // Closed, the drop-down is out of sight: the File button that opens it.
      {"hud", "save", false, onFile, "on the File button"},
      {"hud", "save", true, [&](const Vector2& p) { return p.x < width - 64 && !onFile(p); },
       "left of the File button"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " " + c.target + " " + c.where);
    HamburgerMenu& file = *workshop->Navi()->hamburger;
    // Selecting nothing closes the drop-down, so each row starts from its own menu state and not
    // from the one before.
    file.Select(c.openDropDown ? file.hamburgerItem : nullptr);
    TheLevel().variables["area"] = c.area;
    TheLevel().variables["target"] = c.target;
    Tick(30);  // the drop-down slides in
    const TutorialPointer& pointer = TheLevel().tutorialPointer;
    ASSERT_TRUE(pointer.shown);
    EXPECT_TRUE(c.placed(pointer.position)) << pointer.position.ToString(false);
  }

  // Without a creature, no core to point at.
  workshop->Navi()->hamburger->Select(nullptr);
  window->RemovePlayerCreature();
  Tick();
  EXPECT_FALSE(asked.CoreButton().has_value());
}

class SpiderwebTest : public WorkshopWindowTest {
 protected:
  // The lines drawn on the spiderweb layer by one render of the workshop.
  std::vector<DrawRecord> WebLines() {
    // Records of earlier drawing are dropped first, and other layers and operations are filtered
    // out below, so the count is that of a single render.
    rec.backend.Forget();
    workshop->Render(*window->canvas);
    const DrawLayer* web = window->Zel()->FindLayer("edit_spiderweb");
    std::vector<DrawRecord> lines;
    for (const DrawRecord& r : rec.backend.Records()) {
      if (r.list == web && r.op == DrawOp::Lines) lines.push_back(r);
    }
    return lines;
  }
};

TEST_F(SpiderwebTest, FourteenRingsOfFortySegmentsAndFourteenRaysWhileEditing) {
  Edit();
  const std::vector<DrawRecord> lines = WebLines();
  ASSERT_EQ(lines.size(), 14u * 40u + 14u);
  // The rays come last: the first at 0 degrees, the eighth at 180, both
  // unmoved by the pulse; the others lean with it.
  for (float pulse : {-1.0f, 0.0f, 0.8f}) {
    appState->pulses.pulseSlow = pulse;
    const std::vector<DrawRecord> drawn = WebLines();
    // The 14 rings of 40 segments fill the first 560 records, so ray 0 is record 560. The angle
    // runs from the line's first vertex to its second.
    auto angle = [&](size_t ray) {
      const DrawRecord& r = drawn[14 * 40 + ray];
      return std::atan2(r.vertices[1].y - r.vertices[0].y, r.vertices[1].x - r.vertices[0].x) * 180.0 / M_PI;
    };
    EXPECT_NEAR(angle(0), 0.0, 1e-3) << pulse;
    // A ray pointing left may come out of atan2 as 180 or -180, depending on the sign of a tiny y
    // difference.
    EXPECT_NEAR(std::fabs(angle(7)), 180.0, 1e-3) << pulse;
    // The second ray stands at 15 degrees and leans 1.5 per unit of pulse: 13.5 at -1, 16.2 at
    // 0.8.
    EXPECT_NEAR(angle(1), 15.0 + 1.5 * pulse, 1e-2) << pulse;
  }
}

TEST_F(SpiderwebTest, NothingIsWovenWhileLiveOrWithoutACreature) {
  Edit();
  TheLevel().flags["creature_is_hatched"] = true;
  window->SetLive(true);
  EXPECT_TRUE(WebLines().empty());
  // Live is ended before the creature goes, so the second empty result is owed to the missing
  // creature alone.
  window->SetLive(false);
  window->RemovePlayerCreature();
  Tick();
  EXPECT_TRUE(WebLines().empty());
}

}  // namespace
