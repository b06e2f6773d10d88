// The title screen driven through the whole application without a window:
// the real menu over stand-in services, a game window and map editor that
// take a few updates to load, keys and clicks fed to the game's input.
#include <gmock/gmock.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "GuiTestKit.h"
#include "app/Dendrell.h"
#include "app/Options.h"
#include "app/files/PrintLogger.h"
#include "app/time/PulseTimers.h"
#include "app/services/ShellAdapters.h"
#include "app/services/ShellServices.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "gui/title/CreditsPanel.h"
#include "gui/title/MainMenuMaker.h"
#include "gui/title/MainMenuWindow.h"
#include "gui/title/MainMenuWorldMap.h"
#include "gui/title/OptionsModal.h"
#include "gui/title/MainMenuAnim.h"
#include "gui/ShellGuiServices.h"
#include "gui/ShellVoiceLines.h"
#include "gui/ZelSubtitleView.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/gfx/Gfx.h"
#include "support/HeadlessDriver.h"

namespace {

constexpr int kEscape = 27;
constexpr int kMouseLeft = 1;

// A mode that needs `loadSteps` loading updates and counts its ticks (in a
// counter that outlives it: an abandoned mode is released).
class SlowMode : public PlayMode {
 public:
  explicit SlowMode(int& updates) : updates(updates) {}
  int loadSteps = 3;
  int& updates;
  void Build() override {}
  void Update() override { ++updates; }
  void End() override {}
  void UpdateLoading() override {
    if (++loadingStep >= loadSteps) loaded = true;
  }
  void Render() override {}
};

// The game window and map editor as slow modes; levels from the stand-ins.
class SlowModes : public IModeMaker {
 public:
  explicit SlowModes(IModeMaker* nulls) : nulls_(nulls) {}
  std::unique_ptr<MainMenuMode> MakeMainMenu() override { return nulls_->MakeMainMenu(); }
  std::unique_ptr<PlayMode> MakeGameWindow() override {
    auto mode = std::make_unique<SlowMode>(gameUpdates);
    game = mode.get();
    return mode;
  }
  std::unique_ptr<ILevel> MakeLevel() override { return nulls_->MakeLevel(); }
  std::unique_ptr<GameMode> MakeMapEditor() override {
    auto mode = std::make_unique<SlowMode>(editorUpdates);
    editor = mode.get();
    return mode;
  }
  SlowMode* game = nullptr;
  SlowMode* editor = nullptr;
  int gameUpdates = 0;
  int editorUpdates = 0;

 private:
  IModeMaker* nulls_;
};

// A world map whose open layers a test sets; it records zooms and can ask
// the menu for the map editor.
struct MapRecord {
  int layers = 1;
  int zoomIns = 0;
  int zoomOuts = 0;
  int updates = 0;
  bool openEditor = false;
};
class FakeWorldMap : public IWorldMap {
 public:
  FakeWorldMap(MainMenuWindow& menu, MapRecord& record) : menu_(menu), r_(record) {}
  bool Loaded() const override { return true; }
  int OpenLayers() const override { return r_.layers; }
  void UpdateLoading() override {}
  void Update(ZelCanvas&) override {
    ++r_.updates;
    if (r_.openEditor) {
      r_.openEditor = false;
      menu_.OpenMapEditor();
    }
  }
  void Draw(ZelCanvas&) override {}
  void StartZoomAt() override { ++r_.zoomIns; }
  void ZoomOut() override {
    ++r_.zoomOuts;
    --r_.layers;
  }

 private:
  MainMenuWindow& menu_;
  MapRecord& r_;
};

class MainMenuWindowTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    roots.WriteData("gfx/fonts/rawengulkPcs.xml", guitest::FakeFontText(10, 20));
    roots.WriteData("gfx/fonts/rawengulkPcs_0.png", guitest::PngBytes(16, 16));
    modes = std::make_unique<SlowModes>(app.services.modes);
    menus = std::make_unique<MainMenuMaker>(modes.get(), Shared());  // as main makes it
    app.services.input = &input;
    app.services.modes = menus.get();
    app.userDataFolder = roots.User() + "internal";
    SetWorldMapMaker([this](MainMenuWindow& menu) { return std::make_unique<FakeWorldMap>(menu, mapRecord); });
  }

  MainMenuWindow& Menu() { return *dynamic_cast<MainMenuWindow*>(app.mainMenu); }
  void Updates(int n = 1) { driver.Updates(n); }
  // Updates until the menu reaches `state`; false if it never does.
  bool UpdateUntil(int state, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (app.mainMenu && Menu().state == state) return true;
      Updates();
    }
    return Menu().state == state;
  }
  // Up to the title buttons, faded in.
  void ToButtons() {
    ASSERT_TRUE(UpdateUntil(MainMenuWindow::kMenuPressAnyKey));
    driver.Input().TypedChar('a');
    Updates();
    ASSERT_EQ(Menu().state, MainMenuWindow::kMenuButtons);
    Updates(60);
  }
  // A left click at the centre of a shown element, over two updates.
  void Click(ZelGuiShape& shape) {
    const Vector2 at = shape.LastScreenPosition();
    driver.Input().MouseMoved(at.x, at.y);
    Updates();
    driver.Press(kMouseLeft);
    Updates();
    driver.Release(kMouseLeft);
    Updates();
  }
  void Escape() {
    driver.Tap(kEscape);
    Updates();
  }
  // What state 2 shows, and that the menu is the current mode again.
  void ExpectButtons() {
    MainMenuWindow& m = Menu();
    EXPECT_EQ(m.state, MainMenuWindow::kMenuButtons);
    for (auto& [name, b] : m.buttons) EXPECT_TRUE(b->IsShown()) << name;
    EXPECT_FALSE(m.backButton->IsShown());
    EXPECT_FALSE(m.creditsPanel->IsShown());
    EXPECT_FALSE(m.optionsModal->active);
    EXPECT_FALSE(m.anim->Title()->IsShown());
    EXPECT_EQ(m.prompt->text, " ");
    Updates();
    EXPECT_EQ(app.currentMode, app.mainMenu);
    EXPECT_TRUE(m.active);
  }
  // "exit" and BACK share a place: never both shown.
  void ExpectExitOrBack() {
    EXPECT_FALSE(Menu().buttons["exit"]->IsShown() && Menu().backButton->IsShown()) << "state " << Menu().state;
  }

  KeyCursorInput input{shared.Objects()};
  MapRecord mapRecord;
  std::unique_ptr<SlowModes> modes;
  std::unique_ptr<MainMenuMaker> menus;
  std::unique_ptr<ShellVoiceLines> voiceLines;  // when a test wants the real subtitle
  ShellGuiServices gameGui;                     // and the game canvas it is laid out on
  Dendrell app;
  HeadlessDriver driver{app, 800, 600};
};

TEST_F(MainMenuWindowTest, WaitsForTheStartUpThenTheFirstKeyShowsTheButtons) {
  driver.Frame(0);
  ASSERT_NE(dynamic_cast<MainMenuWindow*>(app.mainMenu), nullptr);
  MainMenuWindow& m = Menu();
  EXPECT_EQ(m.prompt->text, MainMenuWindow::kLoadingText);
  // Clicks and keys while the game initialises do not leave the wait.
  while (!app.initialised) {
    EXPECT_EQ(m.state, MainMenuWindow::kMenuWait);
    EXPECT_EQ(m.prompt->text, MainMenuWindow::kLoadingText);
    driver.Press(kMouseLeft);
    Updates();
    driver.Release(kMouseLeft);
    Updates();
  }
  ASSERT_TRUE(m.loaded);
  Updates();
  ASSERT_EQ(m.state, MainMenuWindow::kMenuPressAnyKey);
  EXPECT_EQ(m.prompt->text, MainMenuWindow::kPressAnyKeyText);
  for (int i = 0; i < 20; ++i) {
    EXPECT_GE(m.prompt->OwnAlpha(), 0.2f - 1e-6f);
    EXPECT_LE(m.prompt->OwnAlpha(), 1.0f + 1e-6f);
    Updates();
  }
  EXPECT_EQ(m.state, MainMenuWindow::kMenuPressAnyKey);

  driver.Input().TypedChar('q');
  Updates();
  EXPECT_EQ(m.state, MainMenuWindow::kMenuButtons);
  EXPECT_FALSE(driver.Input().HasChar()) << "the key is consumed";
  EXPECT_FLOAT_EQ(m.prompt->OwnAlpha(), 1);
  ExpectButtons();
  ExpectExitOrBack();
}

TEST_F(MainMenuWindowTest, AClickAlsoCountsAsAnyKey) {
  ASSERT_TRUE(UpdateUntil(MainMenuWindow::kMenuPressAnyKey));
  driver.Press(kMouseLeft);
  Updates();
  driver.Release(kMouseLeft);
  EXPECT_EQ(Menu().state, MainMenuWindow::kMenuButtons);
}

TEST_F(MainMenuWindowTest, EscapeAndBackBeforeTheButtonsChangeNothing) {
  driver.Frame(0);
  Escape();
  EXPECT_EQ(Menu().state, MainMenuWindow::kMenuWait);
  ASSERT_TRUE(UpdateUntil(MainMenuWindow::kMenuPressAnyKey));
  // Escape is a key press but not a typed character: it neither steps
  // back nor skips the prompt.
  Escape();
  EXPECT_EQ(Menu().state, MainMenuWindow::kMenuPressAnyKey);
  EXPECT_EQ(Menu().prompt->text, MainMenuWindow::kPressAnyKeyText);
}

TEST_F(MainMenuWindowTest, EscapeOnTheButtonsKeepsThemAndTheMenuCurrent) {
  ToButtons();
  Escape();
  ExpectButtons();
  Escape();
  ExpectButtons();
}

// Each title button opens its state; BACK or Escape returns to the buttons.
TEST_F(MainMenuWindowTest, TitleButtonsOpenTheirStateAndBackOrEscapeReturns) {
  struct Case {
    const char* button;
    int state;
    bool back;  // shown in that state
    bool useBackButton;
  };
  const Case cases[] = {
      {"play", MainMenuWindow::kMenuWorldMap, true, false},    {"play", MainMenuWindow::kMenuWorldMap, true, true},
      {"credits", MainMenuWindow::kMenuCredits, true, false},  {"credits", MainMenuWindow::kMenuCredits, true, true},
      {"options", MainMenuWindow::kMenuOptions, false, false},
  };
  ToButtons();
  MainMenuWindow& m = Menu();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.useBackButton ? " BACK" : " Escape"));
    Click(*m.buttons[c.button]);
    ASSERT_EQ(m.state, c.state);
    Updates(60);
    EXPECT_EQ(m.backButton->IsShown(), c.back);
    // The title's version line would stand on the map's title.
    EXPECT_EQ(m.versionLabel->IsShown(), !c.back);
    for (auto& [name, b] : m.buttons) EXPECT_FALSE(b->IsShown()) << name;
    EXPECT_EQ(m.creditsPanel->IsShown(), c.state == MainMenuWindow::kMenuCredits);
    EXPECT_EQ(m.optionsModal->active, c.state == MainMenuWindow::kMenuOptions);
    if (c.state == MainMenuWindow::kMenuOptions) {
      EXPECT_NE(m.activeModal, nullptr);
    }
    if (c.state == MainMenuWindow::kMenuCredits) {
      EXPECT_FLOAT_EQ(m.creditsPanel->OwnAlpha(), 1);
    }
    ExpectExitOrBack();
    EXPECT_EQ(app.currentMode, app.mainMenu);
    if (c.useBackButton) {
      Click(*m.backButton);
    } else {
      Escape();
    }
    ExpectButtons();
    Updates(60);
    ExpectExitOrBack();
    EXPECT_TRUE(m.versionLabel->IsShown());
  }
}

TEST_F(MainMenuWindowTest, ClosingTheOptionsDialogReturnsToTheButtons) {
  ToButtons();
  MainMenuWindow& m = Menu();
  Click(*m.buttons["options"]);
  ASSERT_EQ(m.state, MainMenuWindow::kMenuOptions);
  m.optionsModal->Close({});
  Updates();
  ExpectButtons();
}

TEST_F(MainMenuWindowTest, PlayZoomsIntoTheMapAndEscapeClosesNestedLayersFirst) {
  MapRecord map;
  SetWorldMapMaker([&map](MainMenuWindow& menu) { return std::make_unique<FakeWorldMap>(menu, map); });
  ToButtons();
  MainMenuWindow& m = Menu();
  Click(*m.buttons["play"]);
  ASSERT_EQ(m.state, MainMenuWindow::kMenuWorldMap);
  EXPECT_EQ(map.zoomIns, 1);
  EXPECT_EQ(m.prompt->text, " ");
  const int before = map.updates;
  Updates(3);
  EXPECT_EQ(map.updates, before + 3) << "the map updates with the menu";
  EXPECT_FALSE(m.anim->Logo()->IsShown());

  map.layers = 3;
  Escape();
  EXPECT_EQ(m.state, MainMenuWindow::kMenuWorldMap);
  EXPECT_EQ(map.zoomOuts, 1);
  Escape();
  EXPECT_EQ(m.state, MainMenuWindow::kMenuWorldMap);
  EXPECT_EQ(map.zoomOuts, 2);
  Escape();  // only the world layer is left
  EXPECT_EQ(map.zoomOuts, 2);
  ExpectButtons();
}

TEST_F(MainMenuWindowTest, TheTutorialLoadsBehindTheMenuThenReturnsToTheMap) {
  ToButtons();
  MainMenuWindow& m = Menu();
  Click(*m.buttons["tutorial"]);
  EXPECT_EQ(m.state, MainMenuWindow::kMenuLoading);
  EXPECT_THAT(app.startedLevels, testing::Contains(MainMenuWindow::kTutorialLevel));
  ASSERT_NE(modes->game, nullptr);
  EXPECT_EQ(app.currentMode, modes->game);
  EXPECT_EQ(m.prompt->text, MainMenuWindow::kLoadingText);
  EXPECT_FALSE(m.backButton->IsShown());
  for (auto& [name, b] : m.buttons) EXPECT_FALSE(b->IsShown()) << name;
  EXPECT_FALSE(modes->game->loaded) << "the load takes updates";

  // The menu goes on animating while the game loads.
  const int32_t animTime = m.anim->SwingTimer().remaining;
  const size_t from = rec.backend.Records().size();
  Updates();
  EXPECT_NE(m.anim->SwingTimer().remaining, animTime);
  const std::vector<DrawRecord>& records = rec.backend.Records();
  EXPECT_TRUE(std::any_of(records.begin() + static_cast<std::ptrdiff_t>(from), records.end(), [](const DrawRecord& r) {
    return r.op == DrawOp::Text && r.text == MainMenuWindow::kLoadingText;
  })) << "the prompt is drawn while the game loads";

  while (!modes->game->loaded) Updates();
  EXPECT_EQ(m.state, MainMenuWindow::kMenuWorldMap);
  EXPECT_EQ(m.prompt->text, " ");
  Updates(2);
  EXPECT_EQ(app.currentMode, modes->game);
  EXPECT_GT(modes->gameUpdates, 0);

  // The game ends: the menu comes back on the world map, and Escape
  // returns to the buttons.
  modes->game->active = false;
  Updates();
  EXPECT_EQ(app.currentMode, app.mainMenu);
  EXPECT_EQ(m.state, MainMenuWindow::kMenuWorldMap);
  Escape();
  ExpectButtons();
}

// A subtitle line as wide as the wrapping lets it be stands clear of every
// element of the title buttons, the credits and the options dialog at the
// common window sizes.
TEST_F(MainMenuWindowTest, TheSubtitleCoversNoTitleElement) {
  roots.WriteData("gfx/unsheeted/menupanels/save_panel.png", guitest::PngBytes(760, 440));
  voiceLines = std::make_unique<ShellVoiceLines>(Shared());
  ShellVoiceLines& lines = *voiceLines;
  app.services.lines = &lines;
  app.services.gui = &gameGui;  // the subtitle is laid out on a game canvas only
  ToButtons();
  MainMenuWindow& m = Menu();
  auto* view = dynamic_cast<ZelSubtitleView*>(&lines.controller.View());
  ASSERT_NE(view, nullptr);
  struct Box {
    Vector2 from, to;
  };
  auto box = [](ZelGuiElement& e) {
    const float b = static_cast<float>(std::max(e.border.width, 0));
    const Vector2 at = e.GetTopLeft();
    return Box{{at.x - b, at.y - b}, {at.x + e.size.x + b, at.y + e.size.y + b}};
  };
  auto overlap = [](const Box& a, const Box& b) {
    return a.from.x < b.to.x && b.from.x < a.to.x && a.from.y < b.to.y && b.from.y < a.to.y;
  };
  auto expectClear = [&](const char* state) {
    SCOPED_TRACE(state);
    ASSERT_TRUE(view->panel.IsShown());
    const Box subtitle = box(view->panel);
    std::vector<std::pair<std::string, ZelGuiElement*>> shown;
    for (auto& [name, b] : m.buttons) shown.emplace_back(name, b);
    shown.emplace_back("back", m.backButton);
    shown.emplace_back("credits panel", m.creditsPanel);
    if (m.optionsModal->active) shown.emplace_back("options dialog", m.optionsModal->panel);
    for (auto& [name, e] : shown) {
      if (e->IsShown()) {
        EXPECT_FALSE(overlap(subtitle, box(*e))) << name;
      }
    }
  };
  for (auto [w, h] : std::vector<std::pair<int, int>>{{800, 600}, {1024, 768}, {1366, 768}, {1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    driver.Window().Resize(w, h);
    Gfx::SetDeviceSize(w, h);  // as the game's loop does each frame
    const int wrap = std::min(w * 3 / 4, 600);
    lines.controller.View().SetText(std::string(static_cast<size_t>(wrap / 10), 'w'));  // 10 a character
    Updates(2);
    EXPECT_FLOAT_EQ(view->panel.size.x, static_cast<float>(wrap + 16));
    expectClear("buttons");
    Click(*m.buttons["credits"]);
    ASSERT_EQ(m.state, MainMenuWindow::kMenuCredits);
    Updates(60);
    expectClear("credits");
    Escape();
    Updates(60);
    Click(*m.buttons["options"]);
    ASSERT_EQ(m.state, MainMenuWindow::kMenuOptions);
    Updates(60);
    expectClear("options");
    m.optionsModal->Close({});
    Updates(60);
  }
}

// The logo swings all the way round on its centre: whatever way up, the
// shipped picture stays off PLAY, and the egg and its creature too, at the
// scale a tall window builds it with (1) and at the one any resize gives (0.5).
TEST_F(MainMenuWindowTest, TheSwingingLogoNeverCoversPlay) {
  const char* folder = "gfx/unsheeted/islandanim/";
  CopyShippedData({folder});
  int w = 0, h = 0, channels = 0;
  stbi_uc* px = stbi_load((roots.Data() + folder + "logo_quillon.png").c_str(), &w, &h, &channels, 4);
  ASSERT_NE(px, nullptr);
  float reach = 0;  // the farthest drawn pixel from the picture's centre
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (px[(y * w + x) * 4 + 3] == 0) continue;
      const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(w) / 2;
      const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(h) / 2;
      reach = std::max(reach, std::hypot(dx, dy));
    }
  }
  stbi_image_free(px);

  driver.Window().Resize(1920, 1080);
  Gfx::SetDeviceSize(1920, 1080);
  ToButtons();
  MainMenuWindow& m = Menu();
  ZelGuiShape& play = *m.buttons["play"];
  ZelGuiGraphic& logo = *m.anim->Logo();
  for (auto [sw, sh, scale] :
       std::vector<std::tuple<int, int, float>>{{1920, 1080, 1}, {1024, 768, 0.5f}, {800, 600, 0.5f}}) {
    SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
    driver.Window().Resize(sw, sh);
    Gfx::SetDeviceSize(sw, sh);
    for (int step = 0; step < 24; ++step) {
      m.anim->SwingTimer().SetProgress(static_cast<float>(step) / 24);
      Updates();
      ASSERT_FLOAT_EQ(logo.scale, scale);
      ASSERT_TRUE(play.IsShown());
      const Vector2 from = play.GetTopLeft(), to = Vector2::Add(from, play.size);
      const Vector2 centre = Vector2::Add(logo.GetTopLeft(), logo.size.HalfCopy());
      const float dx = std::max({from.x - centre.x, 0.0f, centre.x - to.x});
      const float dy = std::max({from.y - centre.y, 0.0f, centre.y - to.y});
      EXPECT_GT(std::hypot(dx, dy), reach * logo.scale) << "turned " << logo.rotation << " degrees";
      for (ZelGuiGraphic* e : {m.anim->Egg(), m.anim->Creature()}) {
        const Vector2 at = e->GetTopLeft();
        EXPECT_LT(at.y + e->size.y, from.y) << (e == m.anim->Egg() ? "egg" : "creature");
      }
    }
  }
}

TEST_F(MainMenuWindowTest, EscapeWhileLoadingAbandonsTheGame) {
  ToButtons();
  MainMenuWindow& m = Menu();
  Click(*m.buttons["tutorial"]);
  ASSERT_EQ(m.state, MainMenuWindow::kMenuLoading);
  ASSERT_FALSE(modes->game->loaded);
  Escape();
  EXPECT_FALSE(modes->game->active);
  EXPECT_EQ(shared.Objects().gameWindow, nullptr);
  ExpectButtons();  // the game is released here
  Updates(10);
  EXPECT_EQ(modes->gameUpdates, 0) << "the abandoned game never runs";
  EXPECT_EQ(app.currentMode, app.mainMenu);
}

TEST_F(MainMenuWindowTest, TheMapEditorLoadsBehindTheMenuAndEscapeAbandonsIt) {
  MapRecord map;
  SetWorldMapMaker([&map](MainMenuWindow& menu) { return std::make_unique<FakeWorldMap>(menu, map); });
  for (bool abandon : {false, true}) {
    SCOPED_TRACE(abandon ? "abandoned" : "loaded");
    if (!abandon) {
      ToButtons();
    }
    modes->editorUpdates = 0;
    MainMenuWindow& m = Menu();
    Click(*m.buttons["play"]);
    ASSERT_EQ(m.state, MainMenuWindow::kMenuWorldMap);
    map.openEditor = true;
    Updates();
    EXPECT_EQ(m.state, MainMenuWindow::kMenuLoading);
    EXPECT_EQ(m.prompt->text, MainMenuWindow::kLoadingText);
    EXPECT_FALSE(m.backButton->IsShown());
    ASSERT_NE(modes->editor, nullptr);
    EXPECT_EQ(app.mapEditor, modes->editor);
    SlowMode* editor = modes->editor;
    Updates();
    EXPECT_EQ(app.currentMode, editor);
    if (abandon) {
      Escape();
      EXPECT_EQ(app.mapEditor, nullptr);
      ExpectButtons();
      Updates(10);
      EXPECT_EQ(modes->editorUpdates, 0);
    } else {
      while (!editor->loaded) Updates();
      EXPECT_EQ(m.state, MainMenuWindow::kMenuWorldMap);
      Updates();
      EXPECT_GT(modes->editorUpdates, 0);
      editor->active = false;
      Updates();
      EXPECT_EQ(app.currentMode, app.mainMenu);
      Escape();
      ExpectButtons();
      Updates(60);
    }
  }
}

}  // namespace
