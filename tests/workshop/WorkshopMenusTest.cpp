// The workshop's menus on fake input: Play and Space, the pause key of
// levels that keep the player live, Undo and Redo with their keys, the File
// menu by level flags and the file window's results, the help panels, the
// level events of menu clicks and the clock's seven speeds.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/sound/SoundGroup.h"
#include "app/UndoStack.h"
#include "body/dish/DishEngine.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/InputState.h"
#include "platform/KeyCodes.h"
#include "platform/gfx/Gfx.h"
#include "render/FontTable.h"
#include "workshop/menus/HamburgerMenu.h"
#include "workshop/menus/NaviMenu.h"
#include "workshop/menus/PlayPauseMenu.h"
#include "workshop/menus/TimeMenu.h"
#include "workshop/panels/ObjectiveBoxPanel.h"
#include "workshop/WorkshopFixture.h"
#include "world/levels/LevelObjective.h"
#include "world/levels/ScriptedFileWindow.h"

namespace {

using workshoptest::LevelText;

constexpr int kKeyH = 72;
constexpr int kKeyS = 83;
constexpr int kKeyZ = 90;

std::string CreatureFixture(const std::string& name) {
  std::ifstream in(SourceDir() + "/tests/fixtures/creatures/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WorkshopMenusTest : public workshoptest::WorkshopTest {
 protected:
  WorkshopMenusTest() {
    // The workshop's file window is made once, with the navigation menu.
    SetFileWindowMaker([this] {
      auto made = std::make_unique<playtest::ScriptedFileWindow>(files.answers);
      fileWindow = made.get();
      return made;
    });
  }

  void SetUp() override {
    WorkshopTest::SetUp();
    // The game's smallest window: on a narrower one the File menu's
    // drop-down reaches over the editor controls.
    Gfx::SetDeviceSize(1024, 768);
  }

  NaviMenu& Navi() { return *workshop->Navi(); }
  HamburgerMenu& File() { return *Navi().hamburger; }
  ZelGuiElement* Item(const std::string& name) { return Navi().namedItems.at(name); }
  DishEngine& Dish() { return *window->dish; }

  void MoveOnto(ZelGuiElement* element) {
    const Vector2 at = element->GetTopLeft();
    MoveMouse(at.x + element->size.x / 2, at.y + element->size.y / 2);
    Tick();
  }
  void PressOn(ZelGuiElement* element) {
    MoveOnto(element);
    Press();
    Tick();
    Release();
    Tick();
    MoveMouse(1, 700);
  }
  // Keys held while another is hit.
  void Chord(std::initializer_list<int> held, int code) {
    for (int k : held) Press(k);
    Hit(code);
    for (int k : held) Release(k);
    Tick();
  }
  void OpenFileMenu() {
    File().Select(File().hamburgerItem);
    Tick(40);  // the drop-down slides in
  }
  // The game's sample creature, limbs and all, as the player creature.
  void AdoptCreatureWithLimbs() {
    ASSERT_TRUE(window->AdoptPlayerCreature(nlohmann::ordered_json::parse(CreatureFixture("game_creature.json"))));
    Tick();
  }
  // Edits recorded as steps, the creature renamed by each.
  void RecordEdits(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      Player()->name = name;
      body->changed = true;
      Tick();
    }
  }
  static bool Enabled(const ZelGuiElement* item) { return item->Button() != nullptr && item->Button()->enabled; }

  playtest::ScriptedFiles files;
  playtest::ScriptedFileWindow* fileWindow = nullptr;
};

TEST_F(WorkshopMenusTest, PlayNeedsALimbAndSpaceOrAPressGoesLive) {
  enum class Setup { kCoreAlone, kLimbs, kLimbsNoFreeChannel, kNoCreature };
  const struct {
    Setup setup;
    bool enabled;
    int splashes;
    const char* what;
  } cases[] = {
      {Setup::kCoreAlone, false, 0, "core alone"},
      {Setup::kLimbs, true, 1, "limbs"},
      {Setup::kLimbsNoFreeChannel, true, 0, "limbs, every gui channel busy"},
      {Setup::kNoCreature, true, 0, "no creature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Edit();
    Navi().patternBook->HideNow();
    if (c.setup == Setup::kLimbs || c.setup == Setup::kLimbsNoFreeChannel) AdoptCreatureWithLimbs();
    if (c.setup == Setup::kNoCreature) window->RemovePlayerCreature();
    Tick();
    ZelGuiElement* play = Item("play");
    EXPECT_EQ(Enabled(play), c.enabled);
    EXPECT_FLOAT_EQ(play->colour.alpha, c.enabled ? 1.0f : 0.5f);
    if (c.setup == Setup::kNoCreature) continue;
    // The two gui channels end their sounds, unless every one stays busy.
    if (c.setup != Setup::kLimbsNoFreeChannel) {
      sounds.End(2);
      sounds.End(3);
      UpdateSoundChannels();
    }
    sounds.played.clear();
    Hit(KeyCode::kSpace);
    EXPECT_EQ(window->live, c.enabled);
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "sfx/ui/live_splash.ogg"), c.splashes);
    if (!c.enabled) continue;
    // Back with a press on the same button, which now reads "Edit" at the
    // size it had.
    const Vector2 size = play->size;
    auto title = [&] { return Navi().playPause->FindTooltipFor(play)->GetTitleText(); };
    EXPECT_EQ(title(), "Edit");
    MoveOnto(play);
    Press();
    Tick();
    EXPECT_FALSE(window->live);
    EXPECT_EQ(title(), "Play");
    EXPECT_EQ(play->size.x, size.x);
    EXPECT_EQ(play->size.y, size.y);
    Release();
    Tick();
  }
}

// A disabled button reports no hover, yet the greyed Play of a bare core
// shows its tooltip, which says why; with a limb it names the key again.
TEST_F(WorkshopMenusTest, TheGreyedPlayButtonSaysWhy) {
  Edit();
  Navi().patternBook->HideNow();
  Tick();
  ZelGuiElement* play = Item("play");
  ASSERT_FALSE(Enabled(play));
  ZelGuiTooltip* tip = Navi().playPause->FindTooltipFor(play);
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->IsShown());
  MoveOnto(play);
  Tick();
  EXPECT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->GetLastLine()->text, "Add a limb first: the core alone cannot swim.");
  MoveMouse(1, 700);
  Tick(2);
  EXPECT_FALSE(tip->IsShown());
  AdoptCreatureWithLimbs();
  Tick();
  EXPECT_EQ(tip->GetLastLine()->text, "( Spacebar )");
}

TEST_F(WorkshopMenusTest, WhereThePlayerCannotReturnToEditingSpacePausesAndResumes) {
  Edit();
  TheLevel().flags["can_toggle_live"] = false;
  Tick();
  EXPECT_FALSE(Navi().playPause->IsShown());
  Dish().SetSpeed(2);
  Hit(KeyCode::kSpace);
  EXPECT_EQ(Dish().Speed(), 0.0f);
  EXPECT_EQ(Dish().StepsPerSecond(), 0);
  Hit(KeyCode::kSpace);
  EXPECT_EQ(Dish().Speed(), 2.0f);
  EXPECT_EQ(Dish().StepsPerSecond(), 120);
  EXPECT_FALSE(window->live);

  // Paused from elsewhere with nothing remembered: Space leaves it paused.
  Edit();
  TheLevel().flags["can_toggle_live"] = false;
  Dish().SetSpeed(0);
  Hit(KeyCode::kSpace);
  EXPECT_EQ(Dish().Speed(), 0.0f);
}

TEST_F(WorkshopMenusTest, UndoAndRedoByKeysAndPressesOnlyWhileEditingWhereLimbsMayChange) {
  Edit();
  Navi().patternBook->HideNow();
  ZelGuiElement* undo = Item("undo");
  ZelGuiElement* redo = Item("redo");
  const std::string first = Player()->name;
  Tick();
  // One step: nothing to take back.
  EXPECT_FALSE(Enabled(undo));
  EXPECT_FALSE(Enabled(redo));
  EXPECT_FLOAT_EQ(undo->colour.alpha, 0.3f);
  EXPECT_FLOAT_EQ(redo->colour.alpha, 0.3f);
  RecordEdits({"second"});
  ASSERT_EQ(workshop->UndoSteps()->Count(), 2);
  Tick();
  EXPECT_TRUE(Enabled(undo));
  EXPECT_FLOAT_EQ(undo->colour.alpha, 1.0f);
  EXPECT_FALSE(Enabled(redo));

  // Each rebuilds the design it takes, under the name it had.
  const struct {
    const char* what;
    std::function<void()> act;
    std::string name;
    bool undoOn, redoOn;
  } steps[] = {
      {"Ctrl+Shift+Z with nothing undone",
       [&] {
         Chord({KeyCode::kCtrl, KeyCode::kShift}, kKeyZ);
       },
       "second", true, false},
      {"Ctrl+Z", [&] { Chord({KeyCode::kCtrl}, kKeyZ); }, first, false, true},
      {"Ctrl+Z at the oldest", [&] { Chord({KeyCode::kCtrl}, kKeyZ); }, first, false, true},
      {"Ctrl+Shift+Z",
       [&] {
         Chord({KeyCode::kCtrl, KeyCode::kShift}, kKeyZ);
       },
       "second", true, false},
      {"a press on Undo", [&] { PressOn(undo); }, first, false, true},
      {"a press on Redo", [&] { PressOn(redo); }, "second", true, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    Tick();
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->name, s.name);
    // The autosave follows the design shown: a restart brings back that one.
    const std::string saved = workshop->UndoSteps()->ReadStepFile();
    EXPECT_EQ(saved.find("\"second\"") != std::string::npos, s.name == "second") << saved;
    EXPECT_EQ(Enabled(undo), s.undoOn);
    EXPECT_EQ(Enabled(redo), s.redoOn);
  }
  EXPECT_EQ(workshop->UndoSteps()->Count(), 2);

  // While live, and where limbs may not change, the keys do nothing.
  for (const char* block : {"live", "edit_limbs"}) {
    SCOPED_TRACE(block);
    if (std::string(block) == "live") {
      window->SetLive(true);
    } else {
      window->SetLive(false);
      Tick();
      TheLevel().flags["edit_limbs"] = false;
    }
    logLines.clear();
    Chord({KeyCode::kCtrl}, kKeyZ);
    EXPECT_EQ(Logged("getting undo step"), 0);
  }
}

// An edit the editors reported in the last update is recorded by the
// workshop only after its menus have run: Space or Ctrl+Z in the very next
// update still act on the design with that edit.
TEST_F(WorkshopMenusTest, AnEditReportedJustBeforeSpaceOrCtrlZIsTheDesignTheyTake) {
  const struct {
    const char* what;
    std::function<void()> act;
    const char* shown;  // the design the player sees afterwards
  } cases[] = {
      {"Space there and back: the live run hatched the edit",
       [&] {
         Hit(KeyCode::kSpace);
         ASSERT_TRUE(window->live);
         Tick();
         window->SetLive(false);
       },
       "late"},
      {"Ctrl+Z: only the edit is taken back", [&] { Chord({KeyCode::kCtrl}, kKeyZ); }, "recorded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Edit();
    Navi().patternBook->HideNow();
    AdoptCreatureWithLimbs();
    RecordEdits({"recorded"});
    Player()->name = "late";
    body->changed = true;
    c.act();
    Tick(2);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->name, c.shown);
  }
}

TEST_F(WorkshopMenusTest, TheFileMenuOpensOnItsButtonAndClosesOnAnyPressBesideIt) {
  Edit();
  Navi().patternBook->HideNow();
  const struct {
    const char* what;
    std::function<void()> press;
    bool open;
  } presses[] = {
      {"on the File button", [&] { PressOn(File().hamburgerItem); }, true},
      {"on the drop-down", [&] { PressOn(File().dropDown); }, true},
      {"right, on the File button",
       [&] {
         MoveOnto(File().hamburgerItem);
         Hit(2);
       },
       false},
      {"on the File button", [&] { PressOn(File().hamburgerItem); }, true},
      {"on the File button again", [&] { PressOn(File().hamburgerItem); }, false},
      {"on the File button", [&] { PressOn(File().hamburgerItem); }, true},
      {"beside it",
       [&] {
         MoveMouse(400, 300);
         Hit(1);
       },
       false},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.what);
    p.press();
    Tick(40);
    EXPECT_EQ(File().IsOpen(), p.open);
    EXPECT_EQ(File().dropDown->IsShown(), p.open);
  }
}

TEST_F(WorkshopMenusTest, TheOpenFileMenuNeverCoversTheObjectiveNorTheEditingButtons) {
  Edit();
  Navi().patternBook->HideNow();
  // Where the row drops below the bar (800 and 640 wide), an objective
  // wrapped onto more lines than the bar holds reaches down onto it.
  const struct { int width, height; } sizes[] = {{1024, 768}, {1920, 1080}, {800, 600}, {1280, 720}, {640, 480}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Gfx::SetDeviceSize(size.width, size.height);
    // Long enough to reach under the row at either width; in words, so that
    // it wraps where one line would run under the File button.
    std::string objective;
    while (objective.size() < static_cast<size_t>(size.width / 14)) objective += "WWWW ";
    workshop->SetObjective(objective);
    Tick(60);
    ZelGuiElement* box = Navi().objective->Element();
    ZelGuiElement* row = File().dropDown;
    const Vector2 top = box->GetTopLeft();
    OpenFileMenu();
    const Vector2 rowAt = row->GetTopLeft();
    ASSERT_GT(top.x + box->size.x, rowAt.x) << "the objective is too short to show the fault";
    const Vector2 boxAt = box->GetTopLeft();
    const bool apart =
        boxAt.x + box->size.x <= rowAt.x || boxAt.y >= rowAt.y + row->size.y || boxAt.y + box->size.y <= rowAt.y;
    EXPECT_TRUE(apart) << "objective at (" << boxAt.x << ", " << boxAt.y << ") under the File menu at (" << rowAt.x
                       << ", " << rowAt.y << ")";
    ZelGuiElement& buttons = *Navi().editorControls;
    ASSERT_TRUE(buttons.IsShown());
    EXPECT_TRUE(buttons.GetTopLeft().x + buttons.size.x <= rowAt.x ||
                buttons.GetTopLeft().y + buttons.size.y <= rowAt.y)
        << "the File menu at (" << rowAt.x << ", " << rowAt.y << ") covers the editing buttons";
    File().Select(nullptr);
    Tick(40);
    EXPECT_EQ(box->GetTopLeft().y, top.y) << "the objective did not go back to the top";
  }
}

// A long objective wraps short of the File button where one line would run
// under it (a narrow window), and stays on one line where it fits.
TEST_F(WorkshopMenusTest, ALongObjectiveStaysClearOfTheFileButtonAtEverySize) {
  Edit();
  Navi().patternBook->HideNow();
  const std::string text = "Drag from the other eye's neuron to the other jet's neuron";
  const struct {
    int width, height;
    bool oneLine;
  } sizes[] = {{800, 600, false}, {1920, 1080, true}, {1024, 768, false}, {1920, 1080, true}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Gfx::SetDeviceSize(size.width, size.height);
    workshop->SetObjective(text);
    Tick(80);
    LevelObjective& box = static_cast<ObjectiveBoxPanel&>(*Navi().objective).Box();
    EXPECT_EQ(box.label->text, text);
    EXPECT_LT(box.GetTopLeft().x + box.size.x, File().GetTopLeft().x);
    EXPECT_EQ(box.label->lineCount == 1, size.oneLine) << box.label->lineCount << " lines";
    EXPECT_LE(box.label->size.y, box.size.y) << "the lines stand inside the box";
    EXPECT_FLOAT_EQ(box.size.x, box.label->size.x + 56);
  }
}

// The help panels, buttons and all, keep inside the window, below the bars
// and the File row, and clear of the toolbar a tutorial points into; the
// book keeps its full size wherever it fits.
TEST_F(WorkshopMenusTest, TheHelpPanelsFitBetweenTheBarsAndTheToolbarAtEverySize) {
  Edit();
  constexpr float kBars = 60;
  const struct {
    int width, height;
    bool fullBook;
  } sizes[] = {{1024, 768, true}, {1920, 1080, true}, {800, 600, false}, {1280, 720, true}};
  for (const auto& size : sizes) {
    Gfx::SetDeviceSize(size.width, size.height);
    for (const bool sheetShown : {false, true}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + (sheetShown ? " sheet" : " book"));
      IHelpPanel& panel = sheetShown ? *Navi().cheatsheet : *Navi().patternBook;
      (sheetShown ? Navi().patternBook : Navi().cheatsheet)->HideNow();
      panel.ShowNow();
      OpenFileMenu();
      Tick(20);
      const PanelBox box = panel.Extent();
      EXPECT_GE(box.topLeft.x, 0);
      EXPECT_GE(box.topLeft.y, kBars);
      EXPECT_LE(box.bottomRight.x, size.width);
      EXPECT_LE(box.bottomRight.y, size.height - kBars) << "over the toolbar";
      ZelGuiElement* row = File().dropDown;
      const Vector2 rowAt = row->GetTopLeft();
      EXPECT_TRUE(box.topLeft.y >= rowAt.y + row->size.y || box.bottomRight.x <= rowAt.x)
          << "under the File row at (" << rowAt.x << ", " << rowAt.y << ")";
      if (!sheetShown) {
        EXPECT_EQ(box.Height() > 500, size.fullBook) << "book " << box.Height() << " high";
      }
      File().Select(nullptr);
      Tick();
    }
  }
}

TEST_F(WorkshopMenusTest, SaveLoadAndClearShowByLevelFlagsAndCtrlSOpensTheFileWindowWhereSaveLoadShows) {
  const struct {
    bool editLimbs, fileLoad, fileSave;
    bool save, burn;
    const char* opened;  // the file window Ctrl+S opens, or none
  } cases[] = {
      {true, true, true, true, true, "creatures/"},  {true, true, false, true, true, "creatures/ load only"},
      {true, false, true, true, true, "creatures/"}, {true, false, false, false, true, nullptr},
      {false, true, true, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.editLimbs << c.fileLoad << c.fileSave);
    Edit();
    TheLevel().flags["edit_limbs"] = c.editLimbs;
    TheLevel().flags["file_load"] = c.fileLoad;
    TheLevel().flags["file_save"] = c.fileSave;
    Tick();
    EXPECT_EQ(File().save->IsShown(), c.save);
    EXPECT_EQ(File().burn->IsShown(), c.burn);
    Press(KeyCode::kCtrl);
    Hit(kKeyS);
    Release(KeyCode::kCtrl);
    ASSERT_NE(fileWindow, nullptr);
    if (c.opened == nullptr) {
      EXPECT_TRUE(fileWindow->opened.empty());
      EXPECT_EQ(window->activeModal, nullptr);
    } else {
      EXPECT_EQ(fileWindow->opened, std::vector<std::string>{c.opened});
      EXPECT_EQ(fileWindow->turnedToSave, 1) << "the save key opens on SAVE";
      EXPECT_NE(window->activeModal, nullptr);
    }
  }
  // The Save/Load item leaves the switch where it was.
  Edit();
  OpenFileMenu();
  PressOn(File().save);
  EXPECT_EQ(fileWindow->opened, std::vector<std::string>{"creatures/"});
  EXPECT_EQ(fileWindow->turnedToSave, 0);
  // Nor while live.
  Edit();
  window->SetLive(true);
  Chord({KeyCode::kCtrl}, kKeyS);
  EXPECT_TRUE(fileWindow->opened.empty());
}

TEST_F(WorkshopMenusTest, TheFileWindowsResultSavesOrLoadsThePlayerCreature) {
  roots.WriteUser("creatures/pip.json", CreatureFixture("base.json"));  // three branches
  const struct {
    playtest::FileAnswer answer;
    const char* logged;  // what the game's save and load helper answers
    size_t branches;     // of the player creature afterwards
  } cases[] = {
      {{{"save", "fish"}}, "'fish' was not saved", 1},
      {{{"load", "pip"}}, nullptr, 3},
      {{{"load", "srv"}, {"remote", "yes"}}, "the creature server is not available; 'srv' was not loaded", 1},
      {{{"remote", "yes"}}, nullptr, 1},
      {{}, nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.empty() ? "nothing chosen" : c.answer.begin()->first + " " + c.answer.begin()->second);
    std::filesystem::remove(roots.User() + "logs/autosaved_creature.json");
    Edit();
    ASSERT_EQ(Player()->branches.size(), 1u);
    files.answers.push_back(c.answer);
    workshop->OpenCreatureFileModal();
    logLines.clear();
    Tick(3);
    EXPECT_EQ(window->activeModal, nullptr);
    EXPECT_EQ(Logged("ERROR"), c.logged != nullptr ? 1 : 0);
    if (c.logged != nullptr) {
      EXPECT_EQ(Logged(c.logged), 1);
    }
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->branches.size(), c.branches);
  }
}

TEST_F(WorkshopMenusTest, ThePatternBookAndTheCheatsheetShowOneAtATime) {
  Edit();
  Navi().patternBook->HideNow();
  OpenFileMenu();
  IHelpPanel& book = *Navi().patternBook;
  IHelpPanel& sheet = *Navi().cheatsheet;
  const struct {
    const char* what;
    std::function<void()> act;
    bool book, sheet;
  } steps[] = {
      {"H", [&] { Hit(kKeyH); }, true, false},
      {"Controls", [&] { PressOn(File().controls); }, false, true},
      {"Patterns", [&] { PressOn(File().patterns); }, true, false},
      {"Patterns again", [&] { PressOn(File().patterns); }, false, false},
      {"Controls", [&] { PressOn(File().controls); }, false, true},
      {"Controls again", [&] { PressOn(File().controls); }, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    Tick();
    EXPECT_EQ(book.IsShown(), s.book);
    EXPECT_EQ(sheet.IsShown(), s.sheet);
  }
  // Where limbs or the brain may not change, the book hides at once.
  for (const char* flag : {"edit_limbs", "edit_brain"}) {
    Edit();
    ASSERT_TRUE(Navi().patternBook->IsShown());
    TheLevel().flags[flag] = false;
    Tick();
    EXPECT_FALSE(Navi().patternBook->IsShown()) << flag;
    Hit(kKeyH);
    Tick();
    EXPECT_FALSE(Navi().patternBook->IsShown()) << flag;
  }
}

TEST_F(WorkshopMenusTest, TheControlsTooltipGivesWayToTheSheetItOpened) {
  Edit();
  Navi().patternBook->HideNow();
  OpenFileMenu();
  ZelGuiTooltip* tooltip = File().dropDown->FindTooltipFor(File().controls);
  ASSERT_NE(tooltip, nullptr);
  MoveOnto(File().controls);
  Tick(30);
  ASSERT_TRUE(tooltip->IsVisible());
  // Pressed and left resting on the item: the sheet, without the tooltip
  // over its close button.
  Press();
  Tick();
  Release();
  Tick(30);
  ASSERT_TRUE(Navi().cheatsheet->IsShown());
  EXPECT_FALSE(tooltip->IsVisible());
  // Closed again, the item tells what it does.
  Press();
  Tick();
  Release();
  Tick(30);
  ASSERT_FALSE(Navi().cheatsheet->IsShown());
  EXPECT_TRUE(tooltip->IsVisible());
}

// The workshop waits under a dialog: the tooltip of the item that opened
// it would stand frozen beside the dialog.
TEST_F(WorkshopMenusTest, ADialogOpenedFromTheFileMenuLeavesNoTooltipShowing) {
  for (const char* name : {"save", "options", "home"}) {
    SCOPED_TRACE(name);
    Edit();
    Navi().patternBook->HideNow();
    OpenFileMenu();
    ZelGuiTooltip* tooltip = File().dropDown->FindTooltipFor(Item(name));
    ASSERT_NE(tooltip, nullptr);
    MoveOnto(Item(name));
    Tick(30);
    ASSERT_TRUE(tooltip->IsVisible());
    Press();
    Tick();
    ASSERT_NE(window->activeModal, nullptr);
    EXPECT_FALSE(tooltip->IsVisible());
    Release();
    Tick(30);
    // The stand-in file window answers at once; the others wait for Escape.
    if (window->activeModal == nullptr) continue;
    EXPECT_FALSE(tooltip->IsVisible());
    Hit(KeyCode::kEscape);
    Tick();
    ASSERT_EQ(window->activeModal, nullptr);
  }
}

// Save/Load, Options and Exit to Map open a dialog on the press; the
// workshop waits under it and sees the release once it has closed.
TEST_F(WorkshopMenusTest, AClickOnANamedItemRunsItsMenuEventAPressAloneDoesNot) {
  const char* names[] = {"play", "time", "undo",     "redo",     "symmetry", "hamburger",
                         "save", "burn", "patterns", "controls", "options",  "home"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Edit(LevelText("", "", "level.print(\"event \" + level.event_name);"));
    Navi().patternBook->HideNow();
    // Play needs limbs; Undo and Redo stay available after one more of each.
    AdoptCreatureWithLimbs();
    RecordEdits({"a", "b", "c"});
    workshop->HandOffUndo();
    Tick();
    workshop->HandOffUndo();
    Tick();
    const auto& dropped = File().dropDown->Items();
    if (std::find(dropped.begin(), dropped.end(), Item(name)) != dropped.end()) OpenFileMenu();
    const std::string event = std::string("event menu_") + name;
    MoveOnto(Item(name));
    Press();
    Tick();
    EXPECT_EQ(Logged(event), 0);
    Release();
    Tick();
    const bool dialog = window->activeModal != nullptr;
    EXPECT_EQ(Logged(event), dialog ? 0 : 1);
    if (dialog) {
      Tick(30);  // the exit question takes no answer at once
      Hit(KeyCode::kEscape);
      Tick();
      EXPECT_EQ(window->activeModal, nullptr);
    }
    EXPECT_EQ(Logged(event), 1);
  }
}

TEST_F(WorkshopMenusTest, OptionsOpenFromTheFileMenuAndEscapeClosesThemAlone) {
  Edit();
  Navi().patternBook->HideNow();
  OpenFileMenu();
  logLines.clear();
  MoveOnto(Item("options"));
  Press();
  Tick();
  Release();
  // The File menu and the experiment menu both answer the press.
  EXPECT_EQ(Logged("~ activating modal ~"), 2);
  ASSERT_NE(window->activeModal, nullptr);
  Tick();
  Hit(KeyCode::kEscape);
  EXPECT_EQ(window->activeModal, nullptr);
  Tick();
  EXPECT_EQ(Logged("asking: "), 0) << "the Escape that closed the options went on down the chain";
  // The File row the options came from is the next layer down.
  ASSERT_TRUE(File().IsOpen());
  Hit(KeyCode::kEscape);
  EXPECT_FALSE(File().IsOpen());
  EXPECT_EQ(Logged("asking: "), 0);
  Hit(KeyCode::kEscape);
  EXPECT_EQ(Logged("asking: "), 1);
}

// The percentage stands centred on the clock face whatever its width, the
// bar is no wider than the clock, and the slider opens centred under it.
TEST_F(WorkshopMenusTest, TheSpeedStandsOnTheClockAndItsSliderOpensUnderIt) {
  Edit();
  Navi().patternBook->HideNow();
  TimeMenu& clock = *Navi().time;
  auto centre = [](ZelGuiElement* e) {
    const Vector2 at = e->GetTopLeft();
    return Vector2(at.x + e->size.x / 2, at.y + e->size.y / 2);
  };
  EXPECT_EQ(clock.size.x, clock.clock->size.x);
  const struct {
    int key, hits;
    const char* label;
  } speeds[] = {{0, 0, "100%"}, {219, 1, "75%"}, {219, 2, "0%"}, {221, 6, "400%"}};
  for (const auto& s : speeds) {
    for (int i = 0; i < s.hits; ++i) Hit(s.key);
    Tick();
    ASSERT_EQ(clock.label->text, s.label);
    EXPECT_NEAR(centre(clock.label).x, centre(clock.clock).x, 1.0f) << s.label;
    EXPECT_NEAR(centre(clock.label).y, centre(clock.clock).y, 1.0f) << s.label;
  }
  PressOn(clock.clock);
  Tick(40);
  ASSERT_TRUE(clock.slider->IsShown());
  const Vector2 sliderTop = clock.slider->GetTopLeft();
  EXPECT_NEAR(sliderTop.y, clock.GetTopLeft().y + clock.size.y, 1.0f);
  // Its middle at most its 6-pixel offset from the clock's.
  EXPECT_NEAR(centre(clock.slider).x, centre(clock.clock).x, 6.5f);
  // Escape closes the open slider alone; the next one asks to leave.
  logLines.clear();
  Hit(KeyCode::kEscape);
  Tick();
  EXPECT_FALSE(clock.slider->IsShown());
  EXPECT_EQ(Logged("asking: "), 0);
  Hit(KeyCode::kEscape);
  Tick();
  EXPECT_EQ(Logged("asking: "), 1);
}

// The percentage reads clear of the clock at every speed the slider offers:
// no drawn pixel of the shipped clock icon (ring, hands, marks) lies under
// the label's text box, taken to whole pixels. "100%" and "400%" ran into
// the ring.
TEST_F(WorkshopMenusTest, TheSpeedLabelStandsClearOfTheClockAtEverySpeed) {
  // The label's own font, as shipped, in place of the test's stand-in.
  ASSERT_EQ(FontTable::Find(FontName::kSmall), nullptr);
  for (const char* file : {"rawengulk_small.xml", "rawengulk_small_0.png"}) {
    std::filesystem::copy_file(SourceDir() + "/data/gfx/fonts/" + file, roots.Data() + "gfx/fonts/" + file,
                               std::filesystem::copy_options::overwrite_existing);
  }
  Edit();
  Navi().patternBook->HideNow();
  TimeMenu& clock = *Navi().time;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load((SourceDir() + "/data/gfx/menus/icon_clock.png").c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  std::vector<uint8_t> alpha(static_cast<size_t>(w * h));
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = pixels[i * 4 + 3];
  stbi_image_free(pixels);
  // The icon is drawn about the clock item's centre, at the item's scale.
  const float scale = clock.clock->scale;
  const Vector2 item = clock.clock->GetTopLeft();
  const float left = item.x + (clock.clock->size.x - w * scale) / 2;
  const float top = item.y + (clock.clock->size.y - h * scale) / 2;
  for (int i = 0; i < 3; ++i) Hit(219);
  Tick();
  std::vector<std::string> shown;
  for (size_t notch = 0; notch < clock.slider->notchItems.size(); ++notch) {
    if (notch > 0) Hit(221);
    Tick();
    ZelGuiLabel& label = *clock.label;
    shown.push_back(label.text);
    const Vector2 at = label.GetTopLeft();
    const int x0 = static_cast<int>(std::floor((at.x - left) / scale));
    const int y0 = static_cast<int>(std::floor((at.y - top) / scale));
    const int x1 = static_cast<int>(std::ceil((at.x + label.size.x - left) / scale));
    const int y1 = static_cast<int>(std::ceil((at.y + label.size.y - top) / scale));
    int covered = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) covered += alpha[static_cast<size_t>(y * w + x)] > 8;
    }
    EXPECT_EQ(covered, 0) << label.text << ": " << label.size.x << " x " << label.size.y << " at " << x0 << ", " << y0
                          << " on the icon";
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"0%", "50%", "75%", "100%", "200%", "300%", "400%"}));
}

TEST_F(WorkshopMenusTest, TheClockStepsThroughSevenSpeedsAndEnterStepsOnceWhilePaused) {
  Edit();
  Navi().patternBook->HideNow();
  TimeMenu& clock = *Navi().time;
  EXPECT_EQ(clock.label->text, "100%");
  const struct {
    int key;
    const char* label;
    float speed;
  } steps[] = {
      {219, "75%", 0.75f}, {219, "50%", 0.5f},  {219, "0%", 0.0f}, {219, "0%", 0.0f},
      {221, "50%", 0.5f},  {221, "75%", 0.75f}, {221, "100%", 1},  {221, "200%", 2},
      {221, "300%", 3},    {221, "400%", 4},    {221, "400%", 4},
  };
  for (const auto& s : steps) {
    Hit(s.key);
    Tick();
    EXPECT_EQ(clock.label->text, s.label);
    EXPECT_EQ(Dish().Speed(), s.speed) << s.label;
    EXPECT_EQ(Dish().StepsPerSecond(), static_cast<int>(s.speed * 60)) << s.label;
  }

  // The wheel steps it only over the clock.
  MoveMouse(500, 500);
  Tick();
  GameInput().WheelMoved(-1);
  Tick();
  EXPECT_EQ(clock.label->text, "400%");
  MoveOnto(clock.clock);
  GameInput().WheelMoved(-1);
  Tick();
  EXPECT_EQ(clock.label->text, "300%");
  GameInput().WheelMoved(1);
  Tick();
  EXPECT_EQ(clock.label->text, "400%");

  // Enter while running does nothing; at 0% it runs one update and pauses again.
  Hit(KeyCode::kEnter);
  EXPECT_FALSE(Dish().SingleStepPending());
  EXPECT_EQ(Dish().Speed(), 4.0f);
  for (int i = 0; i < 6; ++i) Hit(219);
  Tick();
  ASSERT_EQ(Dish().Speed(), 0.0f);
  Press(KeyCode::kEnter);
  Step([&] {
    window->Tick();
    EXPECT_TRUE(Dish().SingleStepPending() || Dish().Speed() == 0.0f);
  });
  Release(KeyCode::kEnter);
  Tick();
  EXPECT_EQ(Dish().Speed(), 0.0f);
  EXPECT_FALSE(Dish().SingleStepPending());
  EXPECT_EQ(clock.label->text, "0%");
}

}  // namespace
