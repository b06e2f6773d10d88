// The play mode headless: its loading steps, the player creature at the
// start, settling, going live and back, removing the creature, the exit
// question and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/files/Assets.h"
#include "app/sound/LineController.h"
#include "app/SharedObjects.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"
#include "gui/InterfaceStyle.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/ModeShaderManager.h"
#include "gui/title/MainMenuWindow.h"
#include "gui/title/MainMenuWorldMap.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/Fatal.h"
#include "platform/files/Files.h"
#include "platform/KeyCodes.h"
#include "render/DrawLayer.h"
#include "render/LightScripts.h"
#include "render/ZelLight.h"
#include "support/CreatureSamples.h"
#include "support/QuietWorkshop.h"
#include "support/StandInWorkshop.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "world/FileWindow.h"
#include "world/headless/HeadlessWorkshop.h"
#include "world/levels/LevelBeacon.h"
#include "world/levels/PlayFixture.h"
#include "world/WorldObjects.h"

namespace {

// A workshop that takes `stages` loading calls, with a step file of its own.
class TestWorkshop final : public QuietWorkshopBase {
 public:
  TestWorkshop(int stageCount, std::string file) : stages(stageCount), stepFile(std::move(file)) {}
  void Load() override { --stages; }
  bool Loaded() const override { return stages <= 0; }
  // As the workshop's undo stack reads its file: nothing past the cap.
  Files::CappedText ReadStepFile(size_t maxBytes) override {
    if (stepFile.size() > maxBytes) return {std::nullopt, true};
    return {stepFile, false};
  }
  void AddStep(const nlohmann::ordered_json&) override { ++steps; }
  std::string KeepStepFileAside() override {
    ++keptAside;
    stepsBeforeAside = steps;
    return "logs/kept.json";
  }
  int stages;
  std::string stepFile;
  int steps = 0;
  int keptAside = 0;
  int stepsBeforeAside = -1;
};

// The question asked, and the answer a test gives.
class RecordingConfirm final : public IConfirmModal {
 public:
  void Ask(const std::string& q, const std::string& k) override { question = q, key = k; }
  bool TakeAnswer(const std::string& k) override {
    auto it = result.find(k);
    if (it == result.end()) return false;
    const bool yes = it->second == "yes";
    result.erase(it);
    return yes;
  }
  void Update(IModeCanvas&) override {}
  void Draw(IModeCanvas&) override {}
  std::string question, key;
};

class GameWindowTest : public playtest::PlayTest {
 protected:
  StandInWorkshop& Workshop() { return dynamic_cast<StandInWorkshop&>(*window->workshop); }
  std::vector<ItemEgg*> PlayerEggs() {
    std::vector<ItemEgg*> eggs;
    for (const auto& item : window->dish->items) {
      auto* egg = dynamic_cast<ItemEgg*>(item.get());
      if (egg != nullptr && egg->playerEgg && !egg->dead) eggs.push_back(egg);
    }
    return eggs;
  }
};

TEST_F(GameWindowTest, LoadsStepByStepRepeatingTheWorkshopAndTheLevelSteps) {
  for (int stages : {1, 3}) {
    SetGameWorkshopMaker([stages](GameWindow&) { return std::make_unique<TestWorkshop>(stages, ""); });
    Play(playtest::LevelText(""));
    int calls = 0;
    while (!window->workshop) window->UpdateLoading(), ++calls;
    EXPECT_EQ(calls, 3);
    ASSERT_NE(window->Lines(), nullptr);
    window->Lines()->fadingOut = false;
    calls += LoadRest();
    EXPECT_TRUE(window->Lines()->fadingOut) << "the last step fades the voice line";
    // Five steps before the level, its eleven, five after; the workshop's
    // extra stages repeat step 3.
    EXPECT_EQ(calls, 21 + stages - 1) << stages;
    EXPECT_TRUE(TheLevel().Loaded());
    EXPECT_EQ(TheLevel().LoadingStep(), 11);
    EXPECT_NE(window->Player(), nullptr);
  }
  EXPECT_EQ(Logged("ERROR: level has no room"), 2);
}

// Making what an upward hook provides while none is installed is a wiring
// fault: the process ends naming what is missing, rather than play on
// without it.
TEST_F(GameWindowTest, AMissingHookEndsTheRunNamingIt) {
  const auto toStderr = [] { SetFatalHook([](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); }); };
  const auto loadToWorkshop = [this] {
    Play(playtest::LevelText(""));
    while (!window->workshop) window->UpdateLoading();
  };
  const struct {
    std::function<void()> unset;
    std::function<void()> use;
    const char* message;
  } cases[] = {
      {[] { SetPlayerSaveLoadMaker(nullptr); }, [this] { Play(playtest::LevelText("")); },
       "^ERROR: no player save and load is installed for the game window\n$"},
      {[] { SetGameWorkshopMaker(nullptr); }, loadToWorkshop,
       "^ERROR: no workshop is installed for the game window\n$"},
      {[] { SetFileWindowMaker(nullptr); }, [] { MakeFileWindow(); }, "^ERROR: no file window is installed\n$"},
      {[] { SetLightScripts(nullptr); }, [] { NewLight(0); }, "^ERROR: no light scripts are installed\n$"},
      {[] { SetWorldMapMaker(nullptr); },
       [] {
         MainMenuWindow menu{Shared()};
         MakeWorldMap(menu);
       },
       "^ERROR: no world map is installed\n$"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT((toStderr(), c.unset(), c.use()), testing::ExitedWithCode(255), c.message);
  }
}

TEST_F(GameWindowTest, ThePlayerCreatureComesFromTheAutosaveThenTheSettingThenASpawn) {
  roots.WriteUser("creatures/drifter.json", BaseCreatureText());
  const std::string base = BaseCreatureText();
  const std::string truncated = base.substr(0, base.size() / 2);
  roots.WriteUser("creatures/broken.json", truncated);
  // The player's file leads out of their folder: refused, said, and asked
  // of the server as a name not on disc.
  TempDir outside;
  ASSERT_TRUE(Files::SaveAtomic(outside / "linked.json", base));
  std::filesystem::create_symlink(outside / "linked.json", roots.User() + "creatures/linked.json");
  // Still a creature document, but past the cap: never read.
  const std::string huge = base + std::string(CreatureDocument::kMaxTextBytes, ' ');
  const struct {
    const char* autosave;
    const char* setting;
    bool atStart;
    bool playerAfterLoading;
    bool playerAfterUpdate;
    const char* logged;
    const char* shownLast = nullptr;  // the HUD's message after the update
  } cases[] = {
      {huge.c_str(), "", true, true, true, "ERROR: the autosaved creature is larger than 4194304 bytes; not loaded",
       "Failed to load autosave."},
      // A damaged named file: the usual creature, and the failure stays shown.
      {"", "broken", true, false, true, "Show: Auto-loading 'broken'", "Auto-loading 'broken'"},
      {"", "", true, true, true, "setting player creature as "},
      {BaseCreatureText().c_str(), "", true, true, true, "Show: Loaded autosave."},
      {"", "drifter", true, false, true, "Show: Auto-loading 'drifter'"},
      // No server to fetch it from: the usual creature as well.
      {"", "nobody", true, false, true, "the creature server is not available"},
      {"", "linked", true, false, true, "creatures/linked.json': it leads outside"},
      {"[1, 2", "", true, true, true, "ERROR: the autosaved creature is not a creature document",
       "Failed to load autosave."},
      // An array that builds no creature: the level still gets its creature.
      {"[1, 2]", "", true, true, true, "setting player creature as ", "Failed to load autosave."},
      {BaseCreatureText().c_str(), "drifter", false, false, false, "&&&&&&&&&& level load"},
  };
  for (const auto& c : cases) {
    logLines.clear();
    const std::string autosave = c.autosave;
    TestWorkshop* made = nullptr;
    SetGameWorkshopMaker([autosave, &made](GameWindow&) -> std::unique_ptr<IGameWorkshop> {
      auto workshop = std::make_unique<TestWorkshop>(1, autosave);
      made = workshop.get();
      return workshop;
    });
    settings.SetString("creature", c.setting, false);
    SCOPED_TRACE(c.logged);
    Play(playtest::LevelText(""));
    TheLevel().flags["creature_at_start"] = c.atStart;
    LoadToDish();
    BuildRoomInto(20, 12);
    LoadRest();
    EXPECT_EQ(window->Player() != nullptr, c.playerAfterLoading);
    EXPECT_EQ(Logged(c.logged), 1);
    // An autosave that failed goes aside before the usual creature's step
    // would replace it.
    const bool failed = c.shownLast != nullptr && std::string(c.shownLast) == "Failed to load autosave.";
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->keptAside, failed ? 1 : 0);
    EXPECT_EQ(made->stepsBeforeAside, failed ? 0 : -1);
    EXPECT_EQ(Logged("the autosave that failed to load is kept as 'logs/kept.json'"), failed ? 1 : 0);
    if (c.atStart) {
      EXPECT_EQ(settings.GetString("creature"), "");
    }
    Tick();
    EXPECT_EQ(window->Player() != nullptr, c.playerAfterUpdate);
    if (c.shownLast != nullptr) {
      EXPECT_EQ(TheLevel().ShowTextLabel()->text, c.shownLast);
    }
    if (window->Player() != nullptr) {
      EXPECT_EQ(window->Player()->GetPosition().ToString(true), "500, 300");
    }
  }
}

TEST_F(GameWindowTest, ANewRoomSettlesOnItsBudgetWithTheCreatureHeldAtTheStart) {
  PlayInRoom(playtest::LevelText(""));
  EXPECT_EQ(window->dish->SettleBudgetMs(), 0);
  EXPECT_EQ(window->Player()->GetPosition().ToString(true), "500, 300");

  Play(playtest::LevelText(""));
  LoadRest();
  EXPECT_FALSE(window->dish->SettlePending());
  EXPECT_EQ(window->dish->SettleBudgetMs(), 2000);
}

TEST_F(GameWindowTest, GoingLiveAndBackFollowsTheLevelFlags) {
  const struct {
    bool toggle, hatched, onPause;
    bool liveAfter;
    size_t eggsLive;
    bool playerLive, playerBack;
  } cases[] = {
      {false, true, true, false, 0, true, true},
      {true, true, true, true, 0, true, true},
      {true, false, true, true, 1, false, true},
      {true, true, false, true, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.toggle << c.hatched << c.onPause);
    logLines.clear();
    PlayInRoom(playtest::LevelText(""));
    Level& level = TheLevel();
    level.flags["can_toggle_live"] = c.toggle;
    level.flags["creature_is_hatched"] = c.hatched;
    level.flags["creature_on_pause"] = c.onPause;
    Creature* first = window->Player();
    const Vector2 at = first->GetPosition();
    window->SetLive(true);
    window->SetLive(true);
    EXPECT_EQ(window->live, c.liveAfter);
    EXPECT_EQ(window->dish->live, c.liveAfter);
    EXPECT_EQ(Logged("[ going live ]"), c.liveAfter ? 1 : 0);
    EXPECT_EQ(window->Player() != nullptr, c.playerLive);
    ASSERT_EQ(PlayerEggs().size(), c.eggsLive);
    if (c.eggsLive > 0) {
      EXPECT_EQ(PlayerEggs()[0]->GetPosition().ToString(true), at.ToString(true));
    }
    window->SetLive(false);
    EXPECT_FALSE(window->live);
    EXPECT_EQ(Logged("[ you are loved ]"), c.liveAfter ? 1 : 0);
    EXPECT_EQ(window->Player() != nullptr, c.playerBack);
    EXPECT_TRUE(PlayerEggs().empty());
    if (c.liveAfter && c.playerBack) {
      EXPECT_NE(window->Player(), first);
    }
  }
}

TEST_F(GameWindowTest, ThePressThatLaysThePlayerEggDoesNotHatchIt) {
  PlayInRoom(playtest::LevelText(""));
  TheLevel().flags["creature_is_hatched"] = false;
  Hit(KeyCode::kSpace);  // the stand-in workshop goes live on Space
  ASSERT_TRUE(window->live);
  ASSERT_EQ(PlayerEggs().size(), 1u);
  EXPECT_EQ(window->Player(), nullptr);
  // A later click hatches it, even one let go before the update came.
  Press(1);
  Release(1);
  Tick();
  EXPECT_TRUE(PlayerEggs().empty());
  EXPECT_NE(window->Player(), nullptr);
}

TEST_F(GameWindowTest, BackToEditingBringsBackTheHatchlingOrANewCreature) {
  PlayInRoom(playtest::LevelText(""));
  TheLevel().flags["creature_is_hatched"] = false;
  window->SetLive(true);
  ASSERT_EQ(PlayerEggs().size(), 1u);
  Creature* hatchling = PlayerEggs()[0]->Hatch();
  ASSERT_NE(hatchling, nullptr);
  EXPECT_EQ(window->Player(), hatchling);
  const size_t steps = Workshop().StepCount();
  const int branches = hatchling->BranchCount();
  window->SetLive(false);
  ASSERT_NE(window->Player(), nullptr);
  EXPECT_NE(window->Player(), hatchling);
  EXPECT_TRUE(hatchling->IsDestroyed());
  EXPECT_EQ(window->Player()->BranchCount(), branches);
  // The adoption's step is undone and dropped again.
  EXPECT_EQ(Workshop().StepCount(), steps);

  // Nothing to bring back (the dish has dropped the hatched egg): a new creature.
  Tick();
  TheLevel().flags["creature_is_hatched"] = true;
  window->SetLive(true);
  window->RemovePlayerCreature();
  window->SetLive(false);
  ASSERT_NE(window->Player(), nullptr);
  EXPECT_EQ(window->Player()->BranchCount(), 1);
}

// The hatchling is the player's creature again, under its own name (what a
// level's script finds it by); an unnamed one hatches as the egg's default.
TEST_F(GameWindowTest, ThePlayersEggHatchesTheCreatureUnderItsName) {
  for (const auto& [name, hatchedAs] : {std::pair<std::string, std::string>{"racer", "racer"}, {"", "mystery"}}) {
    SCOPED_TRACE(name);
    logLines.clear();
    PlayInRoom(playtest::LevelText(""));
    TheLevel().flags["creature_is_hatched"] = false;
    window->Player()->name = name;
    window->SetLive(true);
    ASSERT_EQ(PlayerEggs().size(), 1u);
    Creature* hatchling = PlayerEggs()[0]->Hatch();
    ASSERT_NE(hatchling, nullptr);
    EXPECT_EQ(hatchling->name, hatchedAs);
    EXPECT_EQ(Logged("'" + hatchedAs + "' egg is hatching at "), 1);
    EXPECT_EQ(Logged("setting player creature as " + hatchedAs + " at "), 1);
  }
}

// A level that takes the creature while live (a beacon captures it, the
// script clears the dish) leaves the design being edited to come back,
// whether the creature went live whole or hatched from its egg.
TEST_F(GameWindowTest, ACreatureTheLevelTookComesBackAsTheDesignBeingEdited) {
  for (const bool hatched : {true, false}) {
    SCOPED_TRACE(hatched ? "live whole" : "hatched from its egg");
    PlayInRoom(playtest::LevelText(""));
    TheLevel().flags["creature_is_hatched"] = hatched;
    std::unique_ptr<Creature> sample = SampleCreature(*window->dish, 2, 4);
    const int branches = sample->BranchCount();
    ASSERT_GT(branches, 1);
    ASSERT_TRUE(window->AdoptPlayerCreature(CreatureDocument::ToJson(*sample)));
    sample->Destroy();
    window->SetLive(true);
    if (!hatched) {
      ASSERT_EQ(PlayerEggs().size(), 1u);
      ASSERT_NE(PlayerEggs()[0]->Hatch(), nullptr);
      Tick();  // the dish drops the hatched egg
    }
    ASSERT_NE(window->Player(), nullptr);
    window->Player()->Destroy();
    window->SetLive(false);
    ASSERT_NE(window->Player(), nullptr);
    EXPECT_EQ(window->Player()->BranchCount(), branches);
  }
}

TEST_F(GameWindowTest, RemovingThePlayerCreatureDestroysItOnce) {
  PlayInRoom(playtest::LevelText(""));
  Creature* creature = window->Player();
  window->RemovePlayerCreature();
  EXPECT_TRUE(creature->IsDestroyed());
  EXPECT_EQ(window->playerCreature, nullptr);
  window->RemovePlayerCreature();
  Tick();
  EXPECT_TRUE(window->dish->creatures.empty());
}

TEST_F(GameWindowTest, TheExitQuestionNamesWhereItLeadsAndYesEndsTheMode) {
  Dendrell app;
  shared.SetApp(&app);
  // The application's state is new: the game window's parts go in again.
  InstallStandInWorkshop();
  InstallHeadlessSaveLoad();
  GameMode* below = nullptr;
  for (const char* question : {"Return to the main menu?", "Return to previous screen?"}) {
    PlayInRoom(playtest::LevelText(""));
    if (below != nullptr) app.PushMode(below);
    auto confirm = std::make_unique<RecordingConfirm>();
    RecordingConfirm* asked = confirm.get();
    window->confirmModal = std::move(confirm);
    window->ShowExitPrompt();
    EXPECT_EQ(asked->question, question);
    EXPECT_EQ(asked->key, "exit");
    EXPECT_EQ(window->activeModal, asked);
    asked->Close({{"exit", "no"}});
    Tick();
    EXPECT_FALSE(window->ending);
    asked->result = {{"exit", "yes"}};
    Tick();
    EXPECT_TRUE(window->ending);
    below = window.get();
  }
  app.modeStack.clear();
  shared.SetApp(nullptr);
  window.reset();  // the mode goes before the application whose state it uses
}

// Escape in the body view: a live run goes back to editing, unless the
// level is complete (its bar is up) or may not toggle; then the question.
TEST_F(GameWindowTest, EscapeStopsALiveRunOrAsksToLeaveWhileTheLevelIsComplete) {
  const struct {
    bool live, complete, toggle;
    bool liveAfter, asked;
  } cases[] = {
      {false, false, true, false, true},
      {true, false, true, false, false},
      {true, true, true, true, true},
      {true, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.live << c.complete << c.toggle);
    PlayInRoom(playtest::LevelText(""));
    auto confirm = std::make_unique<RecordingConfirm>();
    RecordingConfirm* asked = confirm.get();
    window->confirmModal = std::move(confirm);
    window->SetLive(c.live);
    if (c.complete) TheLevel().Complete("");
    TheLevel().flags["can_toggle_live"] = c.toggle;
    Hit(KeyCode::kEscape);
    EXPECT_EQ(window->live, c.liveAfter);
    EXPECT_EQ(!asked->question.empty(), c.asked);
  }
}

// Leaving empties the autosave: the question says when that loses a design
// never saved or loaded, or one taken from the autosave as it stood, and how
// to keep it where the level lets it be saved.
TEST_F(GameWindowTest, TheExitQuestionWarnsOfADesignThatLeavingWouldLose) {
  const std::string plain = "Return to the main menu?";
  const std::string lost = " Your creature has changes that were never saved and will be lost.";
  const std::string restoredLost =
      " Your creature came from the autosave, which is emptied when you leave: unless you saved it, it will be "
      "lost.";
  const std::string howTo = " To keep it, say NO and press Ctrl+S while editing.";
  const struct {
    bool changed, kept, fileSave;
    std::string question;
    bool fromAutosave = false;
  } cases[] = {
      {false, false, true, plain},
      {true, false, true, plain + lost + howTo},
      {true, false, false, plain + lost},
      {true, true, true, plain},
      {false, false, true, plain + restoredLost + howTo, true},
      {true, false, true, plain + lost + howTo, true},
      {false, true, true, plain, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string autosave = c.fromAutosave ? BaseCreatureText() : "";
    SetGameWorkshopMaker([autosave](GameWindow& w) -> std::unique_ptr<IGameWorkshop> {
      auto workshop = std::make_unique<StandInWorkshop>(w);
      workshop->stepFile = autosave;
      return workshop;
    });
    logLines.clear();
    PlayInRoom(playtest::LevelText(""));
    ASSERT_EQ(Logged("Show: Loaded autosave."), c.fromAutosave ? 1 : 0);
    TheLevel().flags["file_save"] = c.fileSave;
    auto confirm = std::make_unique<RecordingConfirm>();
    RecordingConfirm* asked = confirm.get();
    window->confirmModal = std::move(confirm);
    if (c.changed) {
      nlohmann::ordered_json design = *Workshop().CurrentDesign();
      design.push_back("a fin");
      Workshop().AddStep(design);
    }
    if (c.kept) window->MarkDesignKept();
    // The level's own leave asks only when something would be lost.
    window->Leave();
    EXPECT_EQ(window->ending, c.question == plain);
    EXPECT_EQ(asked->question, c.question == plain ? "" : c.question);
    window->ShowExitPrompt();
    EXPECT_EQ(asked->question, c.question);
  }
}

// An event the event program raises itself (going back to editing raises
// "edit") runs after it; events that keep raising each other stop.
TEST_F(GameWindowTest, EventsRaisedByTheEventProgramRunAfterIt) {
  PlayInRoom(playtest::LevelText("", "",
                                 "level.got = level.got + level.event_name + \";\";"
                                 "if (level.event_name == \"go\") { level.live = 1; }"
                                 "if (level.event_name == \"back\") { level.live = 0; }"));
  Level& level = TheLevel();
  level.variables["got"] = "";
  logLines.clear();
  level.RunScriptEvent(Level::kEvent, "go");
  EXPECT_TRUE(window->live);
  level.RunScriptEvent(Level::kEvent, "back");
  EXPECT_FALSE(window->live);
  EXPECT_EQ(level.variables["got"], "go;live;back;edit;new_player_creature;");
  EXPECT_EQ(Logged("ERROR"), 0);

  PlayInRoom(playtest::LevelText("", "",
                                 "if (level.event_name == \"live\") { level.live = 0; }"
                                 "if (level.event_name == \"edit\") { level.live = 1; }"));
  logLines.clear();
  TheLevel().RunScriptEvent(Level::kEvent, "edit");
  EXPECT_EQ(Logged("Level script event: "), 32);
  EXPECT_EQ(Logged("ERROR: the level's events keep raising events; "), 1);
}

// The countdown is drawn on the top layer, over the workshop's panels.
TEST_F(GameWindowTest, TheCountdownDrawsAboveEveryPanel) {
  PlayInRoom(playtest::LevelText(""));
  TheLevel().RunCountdown(3000);
  Tick(10);
  DrawLayer& top = *window->Zel()->FindLayer("hudmodal");
  DrawLayer& hud = *window->Zel()->FindLayer("hud");
  top.Reset();
  hud.Reset();
  TheLevel().DrawHud(*window->canvas);
  EXPECT_GT(top.VertexCount(), 0u);
  EXPECT_EQ(hud.VertexCount(), 0u);
}

// A message shown while the countdown runs is drawn above its band, and
// only while it runs: afterwards it is back on "hud".
TEST_F(GameWindowTest, AMessageDuringTheCountdownDrawsAboveItsBand) {
  PlayInRoom(playtest::LevelText(""));
  Level& level = TheLevel();
  level.RunCountdown(3000);
  level.ShowText("False start!");
  Tick(10);
  // The records name the draw list that made them.
  const DrawList* top = window->Zel()->FindLayer("hudmodal");
  const DrawList* hud = window->Zel()->FindLayer("hud");
  // Where the band and the message were recorded, in drawing order.
  auto drawn = [&] {
    rec.backend.Forget();
    level.DrawHud(*window->canvas);
    const std::vector<DrawRecord>& records = rec.backend.Records();
    int band = -1, message = -1;
    const void* messageList = nullptr;
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
      if (records[i].list == top && band < 0 && records[i].op != DrawOp::Text) band = i;
      if (records[i].op == DrawOp::Text && records[i].text == "False start!") {
        message = i;
        messageList = records[i].list;
      }
    }
    return std::make_tuple(band, message, messageList);
  };
  auto [band, message, list] = drawn();
  ASSERT_GE(band, 0);
  ASSERT_GE(message, 0);
  EXPECT_EQ(list, top);
  EXPECT_GT(message, band);

  for (int ticks = 0; level.GetCountdown()->Running() && ticks < 400; ++ticks) Tick();
  ASSERT_TRUE(level.ShowTextLabel()->IsShown());
  std::tie(band, message, list) = drawn();
  EXPECT_EQ(band, -1);
  EXPECT_EQ(list, hud);
}

// An open floating panel lies above "hud" where the message may stand (the
// pattern book over the left of a small window): the message goes above
// the panels then, and stays on "hud" without one.
TEST_F(GameWindowTest, AMessageDrawsAboveAnOpenPanel) {
  PlayInRoom(playtest::LevelText(""));
  Level& level = TheLevel();
  ZelCanvas& zel = *window->Zel();
  const struct {
    bool panel, countdown;
    const char* layer;
  } cases[] = {{false, false, "hud"}, {true, false, "tooltips"}, {true, true, "hudmodal"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    if (c.countdown) level.RunCountdown(3000);
    level.ShowText("Failed to load broken.");
    Tick(10);
    DrawLayer& panels = *zel.FindLayer("draggable_panel");
    panels.Reset();
    if (c.panel) panels.DrawRect(0, 0, 580, 600);  // as the workshop drew it this frame
    rec.backend.Forget();
    level.DrawHud(*window->canvas);
    const void* list = nullptr;
    for (const DrawRecord& record : rec.backend.Records()) {
      if (record.op == DrawOp::Text && record.text == "Failed to load broken.") list = record.list;
    }
    EXPECT_EQ(list, static_cast<const DrawList*>(zel.FindLayer(c.layer)));
  }
}

// The tutorial ring and the tooltip of the button it rings share
// "tooltips": the tooltip is drawn after the ring, or the ring hides its text.
TEST_F(GameWindowTest, ATooltipDrawsOverTheTutorialRing) {
  // A workshop whose open tooltip is drawn as its menubars draw theirs.
  class TooltipWorkshop final : public HeadlessWorkshop {
   public:
    using HeadlessWorkshop::HeadlessWorkshop;
    void Render(IModeCanvas& canvas) override {
      if (DrawLayer* tips = ZelCanvasOf(canvas)->FindLayer("tooltips"))
        tips->DrawText("Fin", 400, 560, InterfaceStyle::titleFont, 1);
    }
  };
  SetGameWorkshopMaker([](GameWindow& w) { return std::make_unique<TooltipWorkshop>(w); });
  PlayInRoom(playtest::LevelText(""));
  TheLevel().tutorialPointer.PointAt(Vector2(400, 570));
  Tick();
  const DrawList* tips = window->Zel()->FindLayer("tooltips");
  rec.backend.Forget();
  window->Render();
  int ring = -1, tip = -1;
  const std::vector<DrawRecord>& records = rec.backend.Records();
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    if (records[i].list != tips) continue;
    if (records[i].op == DrawOp::Text && records[i].text == "Fin") tip = i;
    if (records[i].op != DrawOp::Text && ring < 0) ring = i;
  }
  ASSERT_GE(ring, 0);
  ASSERT_GE(tip, 0);
  EXPECT_LT(ring, tip);
}

TEST_F(GameWindowTest, EndLetsGoOfTheGameAndTheCachedLevelTexts) {
  roots.WriteData("levels/notes.txt", "before");
  PlayInRoom(playtest::LevelText(""));
  EXPECT_EQ(LoadTextAsset("levels/notes.txt"), "before");
  roots.WriteData("levels/notes.txt", "after");
  EXPECT_EQ(World().levelHost, window.get());
  window->End();
  EXPECT_EQ(Shared().gameWindow, nullptr);
  EXPECT_EQ(World().levelHost, nullptr);
  EXPECT_EQ(CurrentDish(Shared()), nullptr);
  EXPECT_EQ(LoadTextAsset("levels/notes.txt"), "after");
}

// Over the blurred world the creature being edited shows which way it
// faces on "edit_main"; not while live, and not once a beacon's capture has
// begun on it.
TEST_F(GameWindowTest, TheCreatureBeingEditedShowsItsHeadingUnlessLiveOrCaptured) {
  CopyShippedData({"shaders"});
  settings.SetBool("enable_shaders", true, false);
  PlayInRoom(playtest::LevelText(""));
  Tick();
  ASSERT_NE(window->Zel()->shaderEffect, nullptr);
  const DrawList* edit = window->Zel()->FindLayer("edit_main");
  // Drawing in the markers' white at half alpha on "edit_main".
  auto markerDrawn = [&] {
    rec.backend.Forget();
    window->Render();
    return std::any_of(rec.backend.Records().begin(), rec.backend.Records().end(), [&](const DrawRecord& r) {
      return r.list == edit && r.r == 1 && r.g == 1 && r.b == 1 && r.alpha == 0.5f && !r.vertices.empty();
    });
  };
  ASSERT_NE(window->Player(), nullptr);
  EXPECT_TRUE(markerDrawn());
  window->SetLive(true);
  Tick();
  EXPECT_FALSE(markerDrawn());
  window->SetLive(false);
  Tick();
  Creature* creature = window->Player();
  ASSERT_NE(creature, nullptr);
  EXPECT_TRUE(markerDrawn());

  LevelBeacon beacon(shared.Objects());
  beacon.Setup("goal", {100, 100}, window->dish.get());
  BeaconBeam& beam = beacon.GetBeam(*creature);
  beam.end = creature->GetPosition();
  beam.Update(beacon.position, 1);
  ASSERT_TRUE(beam.capturing);
  EXPECT_FALSE(markerDrawn());
}

TEST_F(GameWindowTest, TheBlurCoversTheWorldWhileEditingAndTheBackdropWhileLive) {
  PlayInRoom(playtest::LevelText(""));
  Tick();
  EXPECT_EQ(window->shaders->blur->cutoff, 40);
  window->SetLive(true);
  Tick();
  EXPECT_EQ(window->shaders->blur->cutoff, -2);
  // The stand-in workshop: Space goes back, Escape while editing asks to leave.
  Hit(KeyCode::kSpace);
  EXPECT_FALSE(window->live);
  Hit(KeyCode::kEscape);
  EXPECT_EQ(window->activeModal, window->confirmModal.get());
}

}  // namespace
