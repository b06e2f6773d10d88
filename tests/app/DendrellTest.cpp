/*
 * Drives a whole application through a headless frame loop and checks which service calls and log
 * lines it makes, in which order. One recorder object stands behind the service interfaces and
 * adds its calls to a shared journal, which the log mirror feeds as well, so tests compare slices
 * of that one list. The recorder also builds the modes the application asks for and keeps raw
 * pointers to them, through which tests steer loading and ending. The journal is global and
 * emptied in the fixture's set-up. Exit paths run in death tests, where the parent process judges
 * the child by its exit code, its standard error and the files it leaves behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Dendrell.h"
#include "app/LayerListCanvas.h"
#include "app/Log.h"
#include "app/files/Assets.h"
#include "app/files/PrintLogger.h"
#include "app/AppState.h"
#include "app/services/ShellServices.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/Device.h"
#include "platform/Fatal.h"
#include "platform/Random.h"
#include "support/HeadlessDriver.h"
#include "support/TempFolders.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
namespace fs = std::filesystem;

// Every call the application makes to a service, and every game-print
// line, in order.
std::vector<std::string> journal;
// Appends at the end, so an index taken from journal.size() before an action marks where that
// action's entries begin.
void Note(const std::string& entry) { journal.push_back(entry); }

// A main menu that loads in a chosen number of steps and keeps its prompt state and status text
// where tests can read them.
class TestMenu : public MainMenuMode {
 public:
  // Calls to UpdateLoading needed before the menu counts as loaded; 0 and 1 both finish on the
  // first call.
  int loadSteps = 1;
  void Build() override { Note("menu.Build"); }
  void Update() override { Note("menu.Update"); }
  void End() override { Note("menu.End"); }
  void UpdateLoading() override {
    Note("menu.UpdateLoading");
    // Counts before comparing: with loadSteps 3 the calls leave 1, 2 and 3 in loadingStep, and the
    // third sets loaded.
    if (++loadingStep >= loadSteps) loaded = true;
  }
  void Render() override { Note("menu.Render"); }
  void ShowPrompt(int state) override {
    // Asking for the state already shown changes nothing, so a status set in the meantime
    // survives. A new state other than loading leaves the status text alone too; the caller sets
    // it through SetStatus.
    if (state == prompt) return;
    prompt = state;
    if (state == kPromptLoading) status = "( Loading, please wait... )";
  }
  int PromptState() const override { return prompt; }
  void SetStatus(const std::string& text) override { status = text; }
  int prompt = 0;
  std::string status;
};

// Serves as both the game window and the map editor; the name given at construction prefixes its
// journal entries, so "game.Update" and "editor.Update" stay apart.
class TestMode : public PlayMode {
 public:
  explicit TestMode(std::string name) : name_(std::move(name)) {}
  int loadSteps = 1;
  int updates = 0;
  // Set by a test to make the next Update ask for the mode's end.
  bool endNow = false;
  void Build() override { Note(name_ + ".Build"); }
  void Update() override {
    ++updates;
    Note(name_ + ".Update");
    // Only raises the request. The mode stays active for some updates after this, so tests loop
    // until active turns false.
    if (endNow) ending = true;
  }
  void End() override { Note(name_ + ".End"); }
  void UpdateLoading() override {
    Note(name_ + ".UpdateLoading");
    if (++loadingStep >= loadSteps) loaded = true;
  }
  void Render() override { Note(name_ + ".Render"); }
  // Said on standard error too: a death test sees only that of the run.
  void KeepAtExit() override {
    // The journal entry made in a death test's child is lost with that process, hence the second
    // copy on standard error. The base version still runs afterwards, so its own work is kept.
    Note(name_ + ".KeepAtExit");
    std::fputs((name_ + ".KeepAtExit\n").c_str(), stderr);
    PlayMode::KeepAtExit();
  }

 private:
  std::string name_;
};

// A level that is loaded from the start and does nothing but note the calls tests look for: the
// script path, shown texts and the unlocks kept at exit.
class TestLevel : public ILevel {
 public:
  void InitFromScript(const std::string& path) override { Note("level.InitFromScript " + path); }
  void UpdateLoading() override {}
  // Being loaded at once leaves the length of a game's loading to the mode's loadSteps alone.
  bool Loaded() const override { return true; }
  void Update() override {}
  void DrawHud(IModeCanvas&) override {}
  bool GetFlag(const std::string&) const override { return false; }
  void RunScriptEvent(const std::string&) override {}
  void ShowText(const std::string& text) override { Note("level.ShowText " + text); }
  // Said on standard error too: a death test sees only that of the run.
  void KeepUnlocksAtExit() override {
    Note("level.KeepUnlocksAtExit");
    std::fputs("level.KeepUnlocksAtExit\n", stderr);
  }
};

// A dialog that never gives an answer, so nothing in these tests can proceed through a
// confirmation.
class TestConfirm : public IConfirmModal {
 public:
  void Update(IModeCanvas&) override {}
  void Draw(IModeCanvas&) override {}
  void Ask(const std::string&, const std::string&) override {}
  bool TakeAnswer(const std::string&) override { return false; }
};

// A generator registry that needs a set number of LoadFolder calls to finish, to show that the
// application repeats an unfinished load.
class Registry : public IGeneratorRegistry {
 public:
  explicit Registry(std::string name) : name_(std::move(name)) {}
  int parts = 1;  // calls until finished
  void LoadFolder(const std::string& folder) override {
    Note(name_ + ".LoadFolder " + folder);
    ++loaded_;
  }
  // With parts 2, one LoadFolder leaves this false and the second makes it true; calls beyond that
  // keep it true.
  bool Finished() const override { return loaded_ >= parts; }
  void Clear() override {
    Note(name_ + ".Clear");
    // Starting again from zero makes a reload take the full number of parts once more.
    loaded_ = 0;
  }

 private:
  std::string name_;
  int loaded_ = 0;
};

// Every service at once, each call noted in the journal.
class Recorder : public IGuiServices,
                 public IAssetServices,
                 public ISoundServices,
                 public IVoiceLines,
                 public IInputServices,
                 public IScreenshots,
                 public IAsyncEvents,
                 public ICreatureServer,
                 public IScriptCaches,
                 public IModeMaker {
 public:
  // IGuiServices
  std::unique_ptr<IModeCanvas> MakeCanvas() override { return std::make_unique<LayerListCanvas>(); }
  // A fresh dialog per call, owned by the caller; it has no link back to the recorder.
  std::unique_ptr<IConfirmModal> MakeConfirmModal() override { return std::make_unique<TestConfirm>(); }
  void LoadFont(const std::string& name) override { Note("gui.LoadFont " + name); }
  // IAssetServices
  void ResetCaches() override { Note("assets.ResetCaches"); }
  void LoadLightImage() override { Note("assets.LoadLightImage"); }
  void LoadSliderDrawings() override { Note("assets.LoadSliderDrawings"); }
  void LoadMungedTexts(const std::string& file, const std::string& index, bool svg) override {
    // The flag becomes a trailing word, so the text and SVG loads can be told apart in the
    // journal.
    Note("assets.LoadMungedTexts " + file + " " + index + (svg ? " svg" : " text"));
  }
  void LoadMungedImages(const std::string& file, const std::string& index) override {
    Note("assets.LoadMungedImages " + file + " " + index);
  }
  void LoadButtonSounds() override { Note("assets.LoadButtonSounds"); }
  void ClearSvgCache() override { Note("assets.ClearSvgCache"); }
  void ClearTextCache() override { Note("assets.ClearTextCache"); }
  void ClearImageCache() override { Note("assets.ClearImageCache"); }
  // ISoundServices
  void CreateSoundGroups() override { Note("sound.CreateSoundGroups"); }
  void UpdateChannels() override { Note("sound.UpdateChannels"); }
  void UpdateMusic() override { Note("sound.UpdateMusic"); }
  void SwitchMusic(const std::string& path) override { Note("sound.SwitchMusic " + path); }
  void PauseLines() override { Note("sound.PauseLines"); }
  void ResumeLines() override { Note("sound.ResumeLines"); }
  // Volumes and the subtitle height are stored rather than noted, so they add no entries to the
  // exact call lists.
  void SetMusicVolume(float v) override { musicVolume = v; }
  void SetSoundVolume(float v) override { soundVolume = v; }
  // IVoiceLines
  void Build() override { Note("lines.Build"); }
  void LoadLineSet(const std::string& set) override { Note("lines.LoadLineSet " + set); }
  bool QueuePassage(const std::string& name) override {
    Note("lines.QueuePassage " + name);
    // Reports the passage as accepted each time, whatever its name.
    return true;
  }
  void PlaceSubtitle(float height) override { subtitleHeight = height; }
  // Differs from the input service's Update only by its canvas parameter; one class implements
  // both, and the distinct journal names show which one ran.
  void Update(IModeCanvas&) override { Note("lines.Update"); }
  void Draw(IModeCanvas&) override { Note("lines.Draw"); }
  void ForgetQueued() override { Note("lines.ForgetQueued"); }
  // IInputServices (keys from the platform's input state)
  void Create() override { Note("input.Create"); }
  void Update() override { Note("input.Update"); }
  // Passes through to the real input state, as do Down and Hit below, so keys pressed through the
  // driver reach the application. None of the three writes to the journal.
  void ResetInput() override { GameInput().Clear(); }
  bool Down(int code) override { return GameInput().Down(code); }
  // The platform counts hits, and any count above zero reads as one hit here.
  bool Hit(int code) override { return GameInput().Hits(code) > 0; }
  // IScreenshots
  void BeginCapture(IModeCanvas&) override { Note("screenshots.BeginCapture"); }
  void SaveCapture(IModeCanvas&) override { Note("screenshots.SaveCapture"); }
  // IAsyncEvents
  void Dispatch() override { Note("async.Dispatch"); }
  // ICreatureServer
  void Init() override { Note("server.Init"); }
  void CreateEntryHelper() override { Note("server.CreateEntryHelper"); }
  void UpdateEntryHelper() override { Note("server.UpdateEntryHelper"); }
  void LoadBackerData() override { Note("server.LoadBackerData"); }
  void ClearRequestTable() override { Note("server.ClearRequestTable"); }
  // IScriptCaches
  void ClearLimbScripts() override { Note("scripts.ClearLimbScripts"); }
  void ClearCellScripts() override { Note("scripts.ClearCellScripts"); }
  void ClearIonChannelScripts() override { Note("scripts.ClearIonChannelScripts"); }
  // IModeMaker
  std::unique_ptr<MainMenuMode> MakeMainMenu() override {
    // The caller gets ownership; the recorder keeps a raw pointer, valid only while the
    // application holds the mode.
    auto menu = std::make_unique<TestMenu>();
    menu->loadSteps = menuLoadSteps;
    // The local variable hides the member of the same name, so this-> is needed to reach it.
    this->menu = menu.get();
    return menu;
  }
  std::unique_ptr<PlayMode> MakeGameWindow() override {
    auto mode = std::make_unique<TestMode>("game");
    // Copied when the mode is made: gameLoadSteps has to be set before NewGame, and menuLoadSteps
    // before the first frame.
    mode->loadSteps = gameLoadSteps;
    game = mode.get();
    return mode;
  }
  std::unique_ptr<ILevel> MakeLevel() override { return std::make_unique<TestLevel>(); }
  std::unique_ptr<GameMode> MakeMapEditor() override {
    auto mode = std::make_unique<TestMode>("editor");
    editor = mode.get();
    return mode;
  }

  // Limbs and cells share one interface, which a single class cannot answer in two ways, so they
  // are separate objects with separate names and counts.
  Registry limbs{"limbs"};
  Registry cells{"cells"};
  int menuLoadSteps = 1;
  int gameLoadSteps = 1;
  TestMenu* menu = nullptr;
  TestMode* game = nullptr;
  TestMode* editor = nullptr;
  // Starts at -1, a value the tests never expect, so reading 0 proves that the volume was really
  // set.
  float musicVolume = -1;
  float soundVolume = -1;
  float subtitleHeight = -1;  // where the subtitle was last placed
};

// An application over recording services, temporary data and user-data
// roots, and the headless frame loop. The log mirror and the clock set here
// belong to the application's state and go with it.
class DendrellTest : public testing::Test {
 protected:
  // Runs after the members are built but before any frame, so the start-up already sees the
  // recording services, the log mirror and the temporary folder.
  void SetUp() override {
    journal.clear();
    // Filled by position: the recorder converts to a different interface in each slot, with the
    // limb and cell registries tenth and eleventh of twelve. A service added or moved in
    // ShellServices has to be matched here and in the null-object test near the end.
    app.services = {&rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec.limbs, &rec.cells, &rec};
    // The "log: " prefix marks game print; Calls drops entries by it, so no service entry may
    // start with the same text.
    SetLogMirror([](const std::string& line) { Note("log: " + line); });
    // A fixed time makes the archived log's name predictable: 7 May 2020, 9:05 gives
    // log_2020_5_7_905.txt. The driver's own clock is set separately, in the tests that check the
    // banner.
    SetLocalTimeSource([] { return LocalDateTime{2020, 5, 7, 9, 5, 30}; });
    // Given without a trailing slash, while the banner prints the folder with one.
    app.userDataFolder = roots.User() + "internal";
    logs = roots.User() + "internal/logs/";
  }
  // Writes the settings file the next start reads.
  void WriteSettings(const std::string& lines) {
    // Fields are separated by a tab and rows end in a newline. Call this before the first frame,
    // because the settings are read at start-up.
    roots.WriteUser("internal/settings.csv", "version\t0.7.18\n" + lines);
  }
  // Runs updates until the first-updates initialisation is done; returns
  // how many it took.
  int InitialiseAll() {
    // The limit of 100 keeps a step that never finishes from hanging the run; the result is then
    // 100 and app.initialised is still false.
    int n = 0;
    while (!app.initialised && n < 100) {
      driver.Updates(1);
      ++n;
    }
    return n;
  }
  // The journal entries from index `from` on that are not game print.
  std::vector<std::string> Calls(size_t from = 0) const {
    std::vector<std::string> calls;
    for (size_t i = from; i < journal.size(); ++i) {
      // rfind with position 0 can match only at the start, so this tests for the prefix, not for
      // "log: " anywhere in the entry.
      if (journal[i].rfind("log: ", 0) != 0) calls.push_back(journal[i]);
    }
    return calls;
  }
  // Presses without releasing, so the keys stay held until ReleaseAll; driver.Tap is used where a
  // test wants a single stroke.
  void Press(std::initializer_list<int> codes) {
    for (int code : codes) driver.Press(code);
  }
  void ReleaseAll(std::initializer_list<int> codes) {
    for (int code : codes) driver.Release(code);
  }

  // Members are destroyed in reverse order: the driver goes before the application it was given,
  // and the application before the recorder its services point to and the temporary folders.
  Recorder rec;
  TempRoots roots;
  std::string logs;
  Dendrell app;
  HeadlessDriver driver{app};
};

// Compares the start of the journal with the full start-up list, game print included, so a moved
// step shows up even between two log lines.
TEST_F(DendrellTest, CreateRunsTheStartUpInOrder) {
  driver.Clock().SetLocal({2021, 3, 4, 10, 20, 30});
  // This one frame creates the application and also runs its first update and render.
  driver.Frame(0);
  EXPECT_EQ(Shared().app, &app);
  const std::vector<std::string> expected = {
      "log:  %%% saving user data to : " + roots.User() + "internal/",
      "log: QUILLON TARN v0.7.18",
      "log: Operating system: PC (linux)",
      "log: Game directory: " + roots.Data(),
      "log: 2021 3 4",
      "log: 10:20",
      "log: rand seed : 6000",
      "log: Special build mode? : NORMAL",
      "assets.ResetCaches",
      "assets.LoadLightImage",
      "gui.LoadFont rawengulk",
      "gui.LoadFont rawengulk_bold",
      "gui.LoadFont rawengulk_small",
      "gui.LoadFont rawengulkPcs",
      "sound.CreateSoundGroups",
      "server.Init",
      "server.CreateEntryHelper",
      "input.Create",
      "lines.Build",
      "log: NEW ZELCANVAS",
      "menu.Build",
  };
  // The first frame goes on with an update and a render.
  ASSERT_GE(journal.size(), expected.size());
  // Only the leading entries are compared, since the journal goes on with that first update. The
  // size check above keeps the range inside the vector.
  EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + expected.size()), expected);
  ASSERT_TRUE(Shared().logger);
  EXPECT_TRUE(fs::exists(logs + "crashlog.txt"));
  EXPECT_EQ(app.currentMode, app.mainMenu);
  EXPECT_FALSE(app.mainMenu->loaded) << "the menu loads in the first updates";
  EXPECT_EQ(app.state.fontFolder, "gfx/fonts/");
  EXPECT_EQ(app.state.tooltipLayerName, "tooltips");
  ASSERT_TRUE(Shared().options);
  EXPECT_EQ(Shared().options->GetString("framerate"), "60.0");
  ASSERT_TRUE(app.state.pulses.blinkTimer);
  EXPECT_EQ(app.state.pulses.pulseTimerSlow->duration, 22000);
}

// The seed is hour times minute times second: 10 * 20 * 30 = 6000 and 23 * 59 * 59 = 80063. A zero
// field makes the whole product 0, and the date plays no part.
TEST_F(DendrellTest, BannerSeedIsTheProductOfTheTimeFields) {
  struct Case {
    DateTime time;
    uint32_t seed;
  };
  const Case cases[] = {{{2021, 1, 1, 10, 20, 30}, 6000},
                        {{2021, 1, 1, 0, 20, 30}, 0},
                        {{2021, 1, 1, 10, 0, 30}, 0},
                        {{2021, 1, 1, 23, 59, 59}, 80063}};
  for (const Case& c : cases) {
    driver.Clock().SetLocal(c.time);
    journal.clear();
    // Called directly, without a frame, so each case sees only the banner's own lines and seed.
    app.StartupBanner();
    EXPECT_EQ(GameRandom::Seed(), c.seed);
    EXPECT_THAT(journal, Contains("log: rand seed : " + std::to_string(c.seed)));
  }
}

// Slices every update's calls down to the initialisation work. The three menu steps and two limb
// parts chosen here must appear as repeated rows, one per update, before the next step starts.
TEST_F(DendrellTest, FirstUpdatesRunOneInitStepEachAndRepeatUnfinishedOnes) {
  rec.menuLoadSteps = 3;
  rec.limbs.parts = 2;
  driver.Clock().SetLocal({2021, 3, 4, 10, 20, 30});
  driver.Frame(0);  // OnCreate and the first update (step 0)
  // Sets the seed the banner derived from 10:20:30 and draws once to work out the expected
  // passage. For a draw in [0, 1), 1 + 6 * draw cut to an integer lies in 1 to 6; a draw of 0.5
  // gives 4.
  GameRandom::SetSeed(6000);
  const std::string passage = PassageName(static_cast<int>(1.0f + 6.0f * GameRandom::Next()));

  // The work of each update between the main menu's tick and the voice lines.
  std::vector<std::vector<std::string>> steps;
  // The cap of 40 ends the loop if initialisation gets stuck; the comparison of steps then fails
  // instead of the test hanging.
  while (!app.initialised && steps.size() < 40) {
    size_t from = journal.size();
    Press({115});  // developer keys do nothing before the end
    driver.Updates(1);
    ReleaseAll({115});
    std::vector<std::string> calls = Calls(from);
    // Five service calls, the menu's tick and lines.Update make seven at least; with fewer, the
    // index 5 and the offset 6 below would not be sound.
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(calls[5], "menu.Update") << "the menu is ticked every update";
    auto lines = std::find(calls.begin(), calls.end(), "lines.Update");
    ASSERT_NE(lines, calls.end());
    // Takes what lies after the menu's tick and before the voice lines. An update that called no
    // service in between gives an empty row.
    steps.emplace_back(calls.begin() + 6, lines);
  }
  // One row per update. The first frame already used step 0, so the list starts with the music and
  // the passage; the two empty rows at the end are updates that call no service here.
  const std::vector<std::vector<std::string>> expected = {
      {"sound.SwitchMusic sfx/Uluru_underwater.ogg", "lines.LoadLineSet passage", "lines.QueuePassage " + passage},
      {"assets.LoadSliderDrawings"},
      {"menu.UpdateLoading"},
      {"menu.UpdateLoading"},
      {"menu.UpdateLoading"},
      {"assets.LoadMungedTexts mungedText mungedTextMap text"},
      {"assets.LoadMungedTexts mungedSVG mungedSVGMap svg"},
      {"assets.LoadMungedImages mungedPNG mungedPNGMap"},
      {"assets.LoadButtonSounds"},
      {"server.LoadBackerData"},
      {"limbs.LoadFolder limbs"},
      {"limbs.LoadFolder limbs"},
      {"cells.LoadFolder cells"},
      {},
      {},
  };
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(app.state.buttonSoundGroup, "buttons");
  EXPECT_THAT(journal,
              Contains("log: ____________________________ game is initialized _________________________________"));
  EXPECT_TRUE(app.mainMenu->loaded);

  // From now on the developer keys work.
  driver.Tap(115);
  // The same key that was pressed during initialisation without effect now clears the caches, so
  // the earlier silence came from the gate and not from a dead key.
  driver.Updates(1);
  EXPECT_THAT(journal, Contains("log: --CLEARING CACHES--"));
}

// Six numbers give five names, as 1 and 3 share one; that passage is therefore twice as likely
// when the number is drawn evenly.
TEST(Passage, NamesByDrawnNumber) {
  EXPECT_EQ(PassageName(1), "bible_allgotothesame");
  EXPECT_EQ(PassageName(2), "bible_youtakeaway");
  EXPECT_EQ(PassageName(3), "bible_allgotothesame");
  EXPECT_EQ(PassageName(4), "frankenstein_iwillpioneer");
  EXPECT_EQ(PassageName(5), "frankenstein_whenceioftenask");
  EXPECT_EQ(PassageName(6), "frankenstein_ifeelmyheart");
}

// Demands the exact call list of one settled update and its render. Adding a per-frame service
// call to the application means extending this list and the fixed offsets in the initialisation
// test.
TEST_F(DendrellTest, UpdateAndRenderRunTheServicesInOrder) {
  InitialiseAll();
  size_t from = journal.size();
  driver.Updates(1);
  EXPECT_THAT(Calls(from), ElementsAre("input.Update", "sound.UpdateChannels", "sound.UpdateMusic", "async.Dispatch",
                                       "server.UpdateEntryHelper", "menu.Update", "lines.Update",  // the update
                                       "menu.Render", "lines.Draw"));                              // the render
  // The cast holds because the recorder's MakeCanvas hands out nothing but LayerListCanvas.
  auto& canvas = static_cast<LayerListCanvas&>(*app.mainMenu->canvas);
  EXPECT_EQ(canvas.rendered.front(), "bgcolor");
  EXPECT_EQ(canvas.rendered.back(), "hudmodal");
}

// Follows the hand-over in both directions: the menu stays on screen while the game loads, the
// game takes over when loading ends, and the menu returns after the game has ended.
TEST_F(DendrellTest, NewGameLoadsBehindTheMenuThenTakesOverAndEndsBackToTheMenu) {
  InitialiseAll();
  rec.gameLoadSteps = 2;
  // Differs from the 0.78 expected once the game is shown, so the stored height reveals which mode
  // placed the subtitle.
  rec.menu->subtitleHeight = 0.9f;  // the subtitle follows the mode that is shown
  app.NewGame("tutorials/full/level.mc");
  ASSERT_TRUE(rec.game);
  EXPECT_EQ(Shared().gameWindow, rec.game);
  EXPECT_FALSE(rec.menu->active);
  EXPECT_EQ(rec.menu->status, "( Loading, please wait... )");
  EXPECT_THAT(app.startedLevels, ElementsAre("tutorials/full/level.mc"));
  EXPECT_THAT(journal, Contains("level.InitFromScript tutorials/full/level.mc"));

  size_t from = journal.size();
  driver.Updates(1);  // loading step 1 of 2; the menu still shown
  EXPECT_THAT(Calls(from), testing::IsSupersetOf({"game.UpdateLoading", "menu.Update", "menu.Render"}));
  EXPECT_EQ(rec.menu->status, "( Loading, please wait... )");
  EXPECT_FLOAT_EQ(rec.subtitleHeight, 0.9f);

  from = journal.size();
  driver.Frame(0);    // a render alone: still the menu
  driver.Updates(1);  // loading done: the menu is ticked once more
  std::vector<std::string> calls = Calls(from);
  EXPECT_THAT(calls, testing::IsSupersetOf({"menu.Render", "game.UpdateLoading", "menu.Update", "game.Render"}));
  // The update that completes loading ticks the menu, not the game; the game is already rendered
  // in that frame but gets its first Update in the next one.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "game.Update"), 0);
  EXPECT_EQ(rec.menu->prompt, MainMenuMode::kPromptWorldMap);
  EXPECT_EQ(rec.menu->status, " ");
  // The menu's fade has been started again by now, ready for its return.
  EXPECT_FALSE(rec.menu->fadeFromBlack.done);
  EXPECT_FLOAT_EQ(rec.subtitleHeight, 0.78f);

  rec.game->endNow = true;
  int updates = 0;
  while (rec.game->active && updates < 100) {
    driver.Updates(1);
    ++updates;
  }
  // Integer division gives 18, so at most 20 updates may pass between the request to end and the
  // mode going inactive.
  EXPECT_LE(updates, 300 / 16 + 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "game.End"), 1);
  from = journal.size();
  // Inactive is not yet replaced: it takes one more update for the menu to become the current mode
  // and be ticked again.
  driver.Updates(1);
  EXPECT_EQ(app.currentMode, app.mainMenu);
  EXPECT_TRUE(rec.menu->active);
  EXPECT_THAT(Calls(from), testing::IsSupersetOf({"menu.Update", "menu.Render"}));
  EXPECT_FLOAT_EQ(rec.subtitleHeight, 0.9f);
}

// Plays a level from inside the editor and checks that the same editor object comes back, not a
// new one and not the menu.
TEST_F(DendrellTest, MapEditorTestPlayReturnsToTheEditorUnchanged) {
  InitialiseAll();
  app.EnterMapEditor();
  TestMode* editor = rec.editor;
  ASSERT_TRUE(editor);
  EXPECT_EQ(app.mapEditor, editor);
  driver.Updates(3);
  // Snapshot taken before the test play, to compare with the count after the return.
  const int editorUpdates = editor->updates;
  EXPECT_GT(editorUpdates, 0);

  // Pushing the editor first is what makes the game's end lead back to it; with an empty stack the
  // menu takes over, as in the previous test.
  app.PushMode(editor);
  app.NewGame("levels/test.mc");
  EXPECT_FALSE(editor->active);
  driver.Updates(2);
  ASSERT_EQ(app.currentMode, rec.game);
  rec.game->endNow = true;
  while (rec.game->active) driver.Updates(1);
  driver.Updates(1);
  EXPECT_EQ(app.currentMode, editor);
  EXPECT_TRUE(editor->active);
  EXPECT_TRUE(editor->fadeFromBlack.done) << "resumed without a fade";
  // Exactly one more update: the editor stood still while the game loaded and ran, and was ticked
  // in the very update that resumed it.
  EXPECT_EQ(editor->updates, editorUpdates + 1);
  EXPECT_TRUE(app.modeStack.empty());
}

// Starts from 45, which is neither of the two rates. The first press goes to 60, and only from 60
// does the key go down to 30, hence 60, 30, 60.
TEST_F(DendrellTest, FramerateKeyTogglesBetweenSixtyAndThirty) {
  WriteSettings("framerate\t45.0\n");
  InitialiseAll();
  EXPECT_EQ(app.state.framerate, 45);
  EXPECT_EQ(Device::UpdateRate(), 45);
  std::vector<int> rates;
  for (int i = 0; i < 3; ++i) {
    driver.Tap(117);
    driver.Updates(1);
    rates.push_back(Device::UpdateRate());
  }
  EXPECT_THAT(rates, ElementsAre(60, 30, 60));
  // Number options read back as text with a decimal, so the comparison is with "60.0" rather than
  // "60".
  EXPECT_EQ(Shared().options->GetString("framerate"), "60.0");
}

// No settings are written, so the default rate of 60 applies and the first press goes to 30. The
// message reaches the level only because a game is the current mode by then.
TEST_F(DendrellTest, FramerateKeyTellsThePlayModesLevel) {
  InitialiseAll();
  app.NewGame("a.mc");
  driver.Updates(2);
  driver.Tap(117);
  driver.Updates(1);
  EXPECT_THAT(journal, Contains("level.ShowText Set framerate from 60 to 30"));
}

TEST_F(DendrellTest, DeveloperKeys) {
  WriteSettings("fullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\n");
  InitialiseAll();
  EXPECT_EQ(driver.Window().lastFlags, kWindowResizable | kWindowDecorated);

  driver.Tap(112);  // F1: silence
  driver.Updates(1);
  EXPECT_EQ(rec.musicVolume, 0.0f);
  EXPECT_EQ(rec.soundVolume, 0.0f);
  EXPECT_EQ(Shared().options->GetString("volume_music"), "0.0");

  // The call count is read after this change, so the single extra call below belongs to the key
  // press.
  Shared().options->SetInt("resolution_x", 800, false);
  int before = driver.Window().setWindowCalls;
  driver.Tap(123);  // F12: apply the resolution
  driver.Updates(1);
  EXPECT_EQ(driver.Window().setWindowCalls, before + 1);
  EXPECT_EQ(driver.Window().Width(), 800);

  // Two presses bring caching back on, and both log lines have to appear.
  driver.Tap(114);  // F3 twice
  driver.Updates(1);
  EXPECT_FALSE(AssetCachingOn());
  driver.Tap(114);
  driver.Updates(1);
  EXPECT_TRUE(AssetCachingOn());
  EXPECT_THAT(journal, Contains("log: --DISABLING ASSET CACHING--"));
  EXPECT_THAT(journal, Contains("log: --ENABLING ASSET CACHING--"));

  // Raised after initialisation: clearing resets the registry's count, and the reload then needs
  // two calls. Both happen inside this one update, unlike the start-up, which spreads them over
  // updates.
  rec.limbs.parts = 2;
  size_t from = journal.size();
  driver.Tap(115);  // F4
  driver.Updates(1);
  std::vector<std::string> calls = Calls(from);
  auto first = std::find(calls.begin(), calls.end(), "assets.ClearSvgCache");
  ASSERT_NE(first, calls.end());
  // Thirteen entries, ending with lines.Update, so the list also proves that nothing else ran
  // between the last reload and the voice lines. The render that follows adds further entries.
  EXPECT_EQ(std::vector<std::string>(first, first + 13),
            (std::vector<std::string>{"assets.ClearSvgCache", "assets.ClearTextCache", "assets.ClearImageCache",
                                      "server.ClearRequestTable", "scripts.ClearLimbScripts", "limbs.Clear",
                                      "limbs.LoadFolder limbs", "limbs.LoadFolder limbs", "scripts.ClearCellScripts",
                                      "scripts.ClearIonChannelScripts", "cells.Clear", "cells.LoadFolder cells",
                                      "lines.Update"}));
}

// One stroke with Ctrl held must give one capture, begun and saved once, however many frames
// follow.
TEST_F(DendrellTest, CtrlPTakesExactlyOneScreenshotAtTheNextRender) {
  InitialiseAll();
  driver.Tap(80);  // P alone does nothing
  driver.Updates(1);
  EXPECT_FALSE(app.screenshotRequested);

  // Ctrl stays down across the update, because the update is where the combination is read.
  driver.Press(17);
  driver.Tap(80);
  size_t from = journal.size();
  driver.Updates(1);
  driver.Release(17);
  // Two more frames, to show that the request was used up and does not capture again.
  driver.Updates(2);
  std::vector<std::string> calls = Calls(from);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "screenshots.BeginCapture"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "screenshots.SaveCapture"), 1);
  EXPECT_THAT(journal, Contains("log: HIT SCREENSHOT BUTTON"));
  EXPECT_FALSE(app.screenshotRequested);
}

// A width of 8 is taken for a minimise and must not reach the saved resolution, while 1280 x 720
// goes to both the options and the canvas.
TEST_F(DendrellTest, ResizeFollowsTheWindowButNotAMinimise) {
  InitialiseAll();
  driver.Window().Resize(8, 600);
  driver.Updates(1);
  EXPECT_THAT(journal, Contains("log:     (I think it was a minimize)"));
  EXPECT_NE(Shared().options->GetString("resolution_x"), "8.0");

  driver.Window().Resize(1280, 720);
  driver.Updates(1);
  EXPECT_EQ(Shared().options->GetString("resolution_x"), "1280.0");
  EXPECT_EQ(Shared().options->GetString("resolution_y"), "720.0");
  EXPECT_EQ(static_cast<LayerListCanvas&>(*app.mainMenu->canvas).width, 1280);
}

// Sets up three modes at once, the menu, a running game and an editor waiting on the stack, since
// a resize has to reach all of them.
TEST_F(DendrellTest, EveryCanvasTakesTheSizeTheWindowReallyHas) {
  InitialiseAll();
  app.EnterMapEditor();
  app.PushMode(rec.editor);
  app.NewGame("levels/test.mc");
  driver.Updates(2);
  auto width = [](GameMode* mode) { return static_cast<LayerListCanvas&>(*mode->canvas).width; };
  auto height = [](GameMode* mode) { return static_cast<LayerListCanvas&>(*mode->canvas).height; };

  // Half resolution in full screen asks for 1024 x 768; this display keeps
  // its 1920 x 1080 mode, and the canvases follow the window, not the ask.
  driver.Window().fullscreenKeepsDesktop = true;
  Shared().options->SetBool("fullscreen", true, false);
  Shared().options->SetBool("half_resolution", true, false);
  Shared().options->Apply("resolution");
  ASSERT_EQ(driver.Window().Width(), 1920);
  for (GameMode* mode : std::initializer_list<GameMode*>{app.mainMenu, rec.game, rec.editor}) {
    EXPECT_EQ(width(mode), 1920);
    EXPECT_EQ(height(mode), 1080);
  }

  // A display that switches: the asked size, for the mode waiting on the
  // stack as well.
  driver.Window().fullscreenKeepsDesktop = false;
  // The options are unchanged from the first half; only the display's behaviour differs, so the
  // new size comes from the window.
  Shared().options->Apply("resolution");
  for (GameMode* mode : std::initializer_list<GameMode*>{app.mainMenu, rec.game, rec.editor}) {
    EXPECT_EQ(width(mode), 1024);
    EXPECT_EQ(height(mode), 768);
  }
}

// The clock moves 2500 ms between suspend and resume. Only "2." is matched, which leaves the
// printed decimals free.
TEST_F(DendrellTest, SuspendPausesTheVoiceLineAndResumeMeasuresThePause) {
  InitialiseAll();
  driver.Core().Suspend();
  driver.Clock().Advance(2500);
  driver.Core().Resume();
  EXPECT_THAT(Calls(), testing::IsSupersetOf({"sound.PauseLines", "sound.ResumeLines"}));
  EXPECT_THAT(journal, Contains(HasSubstr("time pass (sec): 2.")));
}

// Binary mode keeps line ends as written, which the checks for "\r\n" depend on. A file that
// cannot be opened gives an empty string, so the content checks fail rather than crash.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sorted because directory iteration has no defined order. A missing folder throws, which fails
// the test.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DendrellDeathTest : public DendrellTest {
 protected:
  // The window's close request, or Ctrl+Q; either must end the process.
  [[noreturn]] void Quit(bool viaClose) {
    // Close goes straight to the core, while Ctrl+Q is read in an update and so needs one to run
    // after the keys are down.
    if (viaClose) {
      driver.Core().Close();
    } else {
      driver.Press(17);
      driver.Tap(81);
      driver.Updates(1);
    }
    // Reached only if the process outlived the request. Aborting ends the child by a signal
    // instead of exit code 0, so the test fails instead of running on.
    std::abort();
  }
};

// Also while the game still loads: the quit keys were read only once it had.
TEST_F(DendrellDeathTest, CtrlQAndCloseEndGracefully) {
  // Both ways of quitting, each with the game loaded and still loading.
  const struct {
    bool viaClose;
    bool loaded;
  } rows[] = {{false, true}, {true, true}, {false, false}, {true, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.viaClose ? "window close" : "Ctrl+Q") + (row.loaded ? "" : " while loading"));
    // The children write to the same temporary folders and use the same fixed time, so an archive
    // left by an earlier row could pass for this row's.
    fs::remove_all(logs);
    EXPECT_EXIT(
        {
          driver.Updates(2);
          if (row.loaded) InitialiseAll();
          Shared().options->SetString("creature", "kept", false);
          Quit(row.viaClose);
        },
        testing::ExitedWithCode(0), "");
    // The child's memory is gone but its files remain: the option changed just before quitting
    // must have been saved on the way out.
    EXPECT_THAT(ReadAll(roots.User() + "internal/settings.csv"), HasSubstr("creature\tkept\n"));
    // An exact list: after a graceful end the log exists only under its dated name and no
    // crashlog.txt is left.
    EXPECT_THAT(Names(logs), ElementsAre("log_2020_5_7_905.txt"));
    std::string archived = ReadAll(logs + "log_2020_5_7_905.txt");
    EXPECT_THAT(archived, HasSubstr("~~~~~ ending with grace ~~~~~\r\n"));
  }
}

// Quitting inside a level skips the game window's end and its destructor:
// the level is told to keep what a win unlocked all the same, and the game
// window what it must not lose (a recording in progress).
TEST_F(DendrellDeathTest, QuittingInsideALevelKeepsItsUnlocks) {
  // Each pass checks one way of quitting against both messages. EXPECT_EXIT matches a single
  // pattern against standard error, so every message gets a child process of its own.
  for (int viaClose = 0; viaClose < 2; ++viaClose) {
    SCOPED_TRACE(viaClose ? "window close" : "Ctrl+Q");
    for (const char* kept : {"level.KeepUnlocksAtExit", "game.KeepAtExit"}) {
      EXPECT_EXIT(
          {
            InitialiseAll();
            app.NewGame("levels/test.mc");
            driver.Updates(2);
            Quit(viaClose);
          },
          testing::ExitedWithCode(0), kept);
    }
  }
}

// The opposite of a graceful end: the exit code is 255, and the log stays under crashlog.txt with
// the fatal message as its last line.
TEST_F(DendrellDeathTest, TheFatalPathKeepsTheRunLogAsACrashLog) {
  EXPECT_EXIT(
      {
        driver.Updates(2);
        Fatal("something impossible");
      },
      testing::ExitedWithCode(255), "");
  std::string log = ReadAll(logs + "crashlog.txt");
  EXPECT_THAT(log, HasSubstr("QUILLON TARN v0.7.18\r\n"));
  EXPECT_THAT(log, testing::EndsWith("something impossible\r\n"));
}

// The start-up check reads this list: a service its owner forgot stays on
// its null object and is named.
TEST(DendrellServices, NamesTheServicesLeftOnTheirNullObjects) {
  Dendrell app;
  // A copy taken before the services are replaced, so one of the original null objects can be put
  // back later.
  const ShellServices nulls = app.services;
  // Matches the twelve slots filled below; a new service changes this number and both lists.
  EXPECT_EQ(app.ServicesLeftNull().size(), 12u);
  Recorder rec;
  app.services = {&rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec.limbs, &rec.cells, &rec};
  EXPECT_TRUE(app.ServicesLeftNull().empty());
  // Putting one null object back must name that service and no other.
  app.services.lines = nulls.lines;
  EXPECT_EQ(app.ServicesLeftNull(), std::vector<std::string>{"voice lines"});
}

// Both objects live in the child process, so the exit does not touch the test run itself.
TEST(DendrellSingleDeathTest, ASecondApplicationEndsTheProcess) {
  EXPECT_EXIT(
      {
        Dendrell first;
        Dendrell second;
      },
      testing::ExitedWithCode(255), "");
}

}  // namespace
