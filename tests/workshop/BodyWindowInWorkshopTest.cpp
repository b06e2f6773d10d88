// The real body editor inside the headless workshop: its edits become undo
// steps of the workshop, the edited body stands still, and its questions
// about the brain editor reach the workshop's circuit window.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/UndoStack.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"
#include "body/limbs/Branch.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/KeyCodes.h"
#include "workshop/body/BodyWindow.h"
#include "workshop/body/BodyToolColor.h"
#include "workshop/body/BodyToolLimb.h"
#include "workshop/body/BodyToolMuscle.h"
#include "workshop/menus/NaviMenu.h"
#include "workshop/WorkshopFixture.h"

namespace {

class BodyWindowInWorkshopTest : public workshoptest::WorkshopTest {
 protected:
  void SetUp() override {
    WorkshopTest::SetUp();
    realBody = true;
  }
  // Loaded and settled: the camera has reached the creature, so a point of
  // the screen stays on one point of the room.
  void Start() {
    Edit();
    ASSERT_NE(realBodyWindow, nullptr);
    ASSERT_TRUE(realBodyWindow->Loaded());
    // The pattern book opens with the workshop and would take the clicks.
    workshop->Navi()->patternBook->HideNow();
    Tick(60);
  }
  void PointAt(const Vector2& world) {
    ZelCanvas& zel = *window->Zel();
    const Vec2f screen = zel.LayerToScreen({world.x, world.y}, *zel.FindLayer("main"));
    MoveMouse(screen.x, screen.y);
  }
  void Click() {
    Press(1);
    Tick();
    Release(1);
    Tick();
  }
  int Limbs() const { return static_cast<int>(Player()->baseBranch->Children().size()); }
  // A fin clicked onto the core's right.
  void PlaceAFin() {
    realBodyWindow->SelectLimbIcon("fin");
    const Vector2 c = Player()->GetPosition();
    PointAt(Vector2(c.x + 30, c.y));
    Tick();
    Click();
    ASSERT_EQ(Limbs(), 1);
  }
  // A unit across the fin's joint, from a mark of its base to one of its
  // blade, left open as a swipe released on its last mark leaves it (click
  // mode); the muscle count before it.
  size_t OpenAChainAcrossTheFin() {
    BodyWindow& editor = *realBodyWindow;
    editor.SelectMuscleTool();
    Tick();
    Branch* base = Player()->baseBranch->Children().front();
    Branch* blade = base->Children().front();
    const size_t muscles = Player()->muscles.size();
    BodyToolMuscle& tool = *editor.MuscleTool();
    tool.currentMuscle =
        Player()->AddMuscle(base->body, blade->body, *base->MuscleMarks()[0].local, *blade->MuscleMarks()[1].local);
    tool.armed = true;
    EXPECT_NE(tool.currentMuscle, nullptr);
    return muscles;
  }
  // The two ways out of the body editor and back: a live run, the brain.
  struct Trip {
    const char* name;
    std::function<void()> go;
  };
  std::vector<Trip> Trips() {
    return {{"a live run",
             [this] {
               window->SetLive(true);
               Tick();
               window->SetLive(false);
             }},
            {"the brain and back", [this] {
               workshop->ToggleMode();
               Tick();
               workshop->ToggleMode();
             }}};
  }
};

TEST_F(BodyWindowInWorkshopTest, APlacedLimbRaisesTheChangedFlagAndIsOneUndoStep) {
  Start();
  const int limbsBefore = Limbs();
  const int stepsBefore = workshop->UndoSteps()->Count();
  realBodyWindow->SelectLimbIcon("fin");
  const Vector2 c = Player()->GetPosition();
  PointAt(Vector2(c.x + 30, c.y));
  Tick();
  // The update that attaches the limb raises the flag; the workshop's next
  // update records it and the body window's clears it.
  bool raised = false;
  Press(1);
  Tick();
  Release(1);
  Step([&] {
    window->Tick();
    raised = realBodyWindow->changed;
  });
  ASSERT_TRUE(raised);
  ASSERT_EQ(Limbs(), limbsBefore + 1);
  Tick();
  EXPECT_FALSE(realBodyWindow->changed);
  EXPECT_EQ(workshop->UndoSteps()->Count(), stepsBefore + 1);
  EXPECT_EQ(Player()->cachedJson->dump(), CreatureDocument::ToJson(*Player()).dump());

  // The body stands still while it is edited, new limb and all.
  std::vector<Vector2> placed;
  for (const Branch* b : Player()->branches) placed.push_back(b->GetPosition());
  Tick(30);
  ASSERT_EQ(Player()->branches.size(), placed.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(Player()->branches[i]->GetPosition().x, placed[i].x) << i;
    EXPECT_EQ(Player()->branches[i]->GetPosition().y, placed[i].y) << i;
  }

  // Back and forth through the game window's rebuild.
  workshop->HandOffUndo();
  Tick(2);
  EXPECT_EQ(Limbs(), limbsBefore);
  workshop->HandOffRedo();
  Tick(2);
  EXPECT_EQ(Limbs(), limbsBefore + 1);
  EXPECT_EQ(workshop->UndoSteps()->Count(), stepsBefore + 1);
}

TEST_F(BodyWindowInWorkshopTest, TheEditorAsksTheWorkshopsCircuitWindowAndSizesItsBottomBar) {
  Start();
  // Choosing a category drops the brain editor's paint tool.
  circuit->paintActive = true;
  realBodyWindow->SelectCategory(1);
  EXPECT_FALSE(circuit->paintActive);
  // The bottom bar starts where the category bar ends.
  const float barWidth = realBodyWindow->CategoryBar()->size.x;
  EXPECT_GT(barWidth, 0.0f);
  EXPECT_EQ(workshop->BottomBar()->position.x, barWidth);
  // An open brain panel hides the category bar.
  ASSERT_TRUE(realBodyWindow->CategoryBar()->IsShown());
  circuit->panelOpen = true;
  circuit->SetActive(true);
  Tick();
  EXPECT_FALSE(realBodyWindow->CategoryBar()->IsShown());
}

// A live run or a visit to the brain leaves the chosen category chosen,
// and its tool must come back with it: "Muscles" still highlighted with
// its swipe hint while the limb tool acts would pick limbs up off the
// creature where the player means to swipe muscles.
TEST_F(BodyWindowInWorkshopTest, TheChosenCategorysToolComesBackAfterLiveAndBrain) {
  Start();
  BodyWindow& editor = *realBodyWindow;
  for (const Trip& trip : Trips()) {
    SCOPED_TRACE(trip.name);
    editor.SelectMuscleTool();
    Tick();
    trip.go();
    Tick();
    EXPECT_EQ(editor.currentTool, editor.MuscleTool());
    EXPECT_EQ(workshop->CategoryName(), "muscles");

    editor.SelectCategory(1);
    Tick();
    trip.go();
    Tick();
    EXPECT_EQ(editor.currentTool, editor.LimbTool());
    EXPECT_EQ(workshop->CategoryName(), "organs");
  }
}

// A swipe released on its last mark leaves its chain open (click mode) and
// its muscle in no step. Going live hatches the recorded design and opening
// the brain leaves the body tools: each first records that muscle.
TEST_F(BodyWindowInWorkshopTest, AnOpenMuscleChainIsRecordedBeforeLiveAndBrain) {
  Start();
  ASSERT_NO_FATAL_FAILURE(PlaceAFin());
  for (const Trip& trip : Trips()) {
    SCOPED_TRACE(trip.name);
    const size_t muscles = OpenAChainAcrossTheFin();
    trip.go();
    Tick(2);
    EXPECT_EQ(Player()->muscles.size(), muscles + 1);
    const std::optional<nlohmann::ordered_json> design = workshop->CurrentDesign();
    ASSERT_TRUE(design.has_value());
    EXPECT_EQ(design->dump(), CreatureDocument::ToJson(*Player()).dump());
  }
}

// Ctrl+Z with a chain open takes back its muscle alone, not the fin placed
// before it as well; Ctrl+Shift+Z brings the muscle back.
TEST_F(BodyWindowInWorkshopTest, CtrlZWithAnOpenMuscleChainTakesBackThatMuscleOnly) {
  Start();
  ASSERT_NO_FATAL_FAILURE(PlaceAFin());
  const size_t muscles = OpenAChainAcrossTheFin();
  const struct {
    bool shift;
    size_t muscles;
  } keys[] = {{false, muscles}, {true, muscles + 1}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.shift ? "Ctrl+Shift+Z" : "Ctrl+Z");
    Press(KeyCode::kCtrl);
    if (k.shift) Press(KeyCode::kShift);
    Hit(KeyCode::kZ);
    if (k.shift) Release(KeyCode::kShift);
    Release(KeyCode::kCtrl);
    Tick(2);
    EXPECT_EQ(Limbs(), 1);
    EXPECT_EQ(Player()->muscles.size(), k.muscles);
  }
}

// A click on the creature's core is the tool's while a body tool is at
// work (a limb in hand lands on the core, a light goes on it) and switches
// to the brain only when no tool holds the mouse.
TEST_F(BodyWindowInWorkshopTest, AClickOnTheCoreIsTheToolsWhileOneIsAtWork) {
  Start();
  BodyWindow& editor = *realBodyWindow;
  const struct {
    const char* name;
    std::function<void()> take;
    bool switches;
    std::function<bool()> done;
  } cases[] = {
      {"no tool", [&] { editor.DeactivateTools(); }, true, [] { return true; }},
      {"the limb tool without a part", [&] { editor.SetTool(editor.LimbTool()); }, true, [] { return true; }},
      {"a fin in hand", [&] { editor.SelectLimbIcon("fin"); }, false, [&] { return Limbs() == 1; }},
      {"the light brush",
       [&] {
         editor.SetTool(editor.ColorTool());
         editor.ColorTool()->mode = 1;
         editor.ColorTool()->open = true;
       },
       false, [&] { return Player()->baseBranch->lights.size() == 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    workshop->SetMode(WorkshopWindow::kBodyMode, false);
    c.take();
    PointAt(Player()->GetPosition());
    Tick();
    ASSERT_TRUE(workshop->CoreButton().has_value());
    Click();
    EXPECT_EQ(workshop->Mode(), c.switches ? WorkshopWindow::kBrainMode : WorkshopWindow::kBodyMode);
    EXPECT_TRUE(c.done());
  }
}

// What a level script asks of the body editor (the tutorial pointer's
// targets, the selected category) comes from the editor's own bars.
TEST_F(BodyWindowInWorkshopTest, LevelQueriesAnswerFromTheEditorsBars) {
  Start();
  BodyWindow& editor = *realBodyWindow;
  auto entry = [&](int category, const std::string& tag) -> ZelGuiElement* {
    for (ZelGuiElement* item : editor.CategoryMenus()[static_cast<size_t>(category)]->Items()) {
      if (item->tag == tag) return item;
    }
    return nullptr;
  };
  const auto expectBox = workshoptest::ExpectBoxOf;
  expectBox(workshop->MuscleCategory(), editor.MusclesItem());
  expectBox(workshop->Paintbrush(), editor.ColorTool()->menuItems.at("paint"));

  // An entry of the open category menu is pointed at itself; one of a
  // closed menu at its category's button.
  ZelGuiElement* fin = entry(0, "fin");
  ZelGuiElement* jet = entry(1, "jet");
  struct Case {
    int category;  // -1: the Muscles item
    const char* name;
    ZelGuiElement* finTarget;
    ZelGuiElement* jetTarget;
  };
  const Case cases[] = {
      {0, "basic", fin, editor.CategoryItems().at(1)},
      {1, "organs", editor.CategoryItems().at(0), jet},
      {-1, "muscles", editor.CategoryItems().at(0), editor.CategoryItems().at(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.category < 0) {
      editor.SelectMuscleTool();
    } else {
      editor.SelectCategory(c.category);
    }
    Tick();
    EXPECT_EQ(workshop->CategoryName(), c.name);
    expectBox(workshop->BodyEntry("fin"), c.finTarget);
    expectBox(workshop->BodyEntry("JET"), c.jetTarget);
    EXPECT_FALSE(workshop->BodyEntry("no such limb").has_value());
  }
  editor.ClearCategorySelection();
  EXPECT_EQ(workshop->CategoryName(), "n/a");
}

}  // namespace
