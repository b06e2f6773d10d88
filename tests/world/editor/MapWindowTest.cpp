// The world map headless: fixture pictures, icons and level scripts in a
// temporary data folder, the map's loading steps, its zooms, its dots'
// places, looks and clicks, and the debug keys.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Log.h"
#include "app/Options.h"
#include "gui/GuiTestKit.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSVG.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "world/levels/Level.h"
#include "world/map/LevelDot.h"
#include "world/levels/LevelTestKit.h"
#include "world/editor/MapLayer.h"
#include "world/map/MapWindow.h"
#include "world/map/UnlockedLevels.h"
#include "platform/LongWork.h"
#include "platform/Termination.h"
#include "platform/files/Files.h"

namespace {

constexpr int kMouseLeft = 1;
constexpr int kKeyHome = 36;
constexpr int kKeyEnd = 35;
constexpr int kKeyM = 77;

// A 20 x 20 icon drawing with the named groups.
std::string Icon(const std::vector<std::string>& parts) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"20\" height=\"20\">\n";
  for (const std::string& part : parts) {
    svg += "<g inkscape:label=\"" + part + "\"><path d=\"M 2 2 L 18 2 L 18 18 L 2 18 Z\" fill=\"#336699\"/></g>\n";
  }
  return svg + "</svg>\n";
}

class MapWindowTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Room for the 800 x 600 picture at full size, with the title and BACK.
    canvas.Resize(1280, 1024);
    canvas.UpdateProjection();
    roots.WriteData("gfx/unsheeted/map/map_world.png", guitest::PngBytes(800, 600));
    roots.WriteData("gfx/unsheeted/map/sub.png", guitest::PngBytes(400, 300));
    roots.WriteData("gfx/unsheeted/map/alert.png", guitest::PngBytes(8, 8));
    roots.WriteData("gfx/unsheeted/map/map_icon_compass.svg", Icon({"bottom", "middle", "top"}));
    roots.WriteData("gfx/unsheeted/map/map_icon_compass_off.svg", Icon({"bottom"}));
    roots.WriteData("gfx/unsheeted/map/plain.svg", Icon({"bottom"}));
    settings = CreateOptions();
  }
  void TearDown() override {
    map.reset();
    settings.reset();
    GuiTest::TearDown();
  }

  // World levels: script name and setinfo body, listed in that order.
  void World(const std::vector<std::pair<std::string, std::string>>& levels) {
    std::string list = "# the world\n";
    for (const auto& [name, body] : levels) {
      roots.WriteData("levels/" + name, LevelText(body));
      list += name + "\n";
    }
    roots.WriteData("levels/scripts.txt", list);
  }
  // A map loaded through its steps; the number of calls it took.
  int Load(LevelBudget budget = {}) {
    map = std::make_unique<MapWindow>(nullptr, shared.Objects());
    map->levelBudget = budget;
    map->startGame = [this](const std::string& script) { started.push_back(script); };
    map->openMapEditor = [this] { ++editorOpened; };
    int calls = 0;
    while (!map->loaded && calls < 1000) {
      map->UpdateLoading();
      ++calls;
    }
    return calls;
  }
  void Update(int n = 1) {
    for (int i = 0; i < n; ++i) Step([&] { map->Update(canvas); });
  }
  LevelDot& Dot(size_t i) { return *map->CurrentLayer().dots.at(i); }
  // A left click at the dot's icon, over two updates.
  void Click(LevelDot& dot) {
    const Vector2 at = dot.OnIcon().front()->ComputeScreenPosition();
    MoveMouse(at.x, at.y);
    Update();
    Press(kMouseLeft);
    Update();
    Release(kMouseLeft);
    Update();
  }
  // A hand-made submap with one dot per setinfo body under "levels/sub/".
  MapLayer& GiveSubmap(LevelDot& dot, const std::vector<std::string>& bodies) {
    dot.submap = std::make_unique<MapLayer>(shared.Objects());
    dot.submap->SetImage("sub.png");
    dot.submap->window = map.get();
    for (size_t i = 0; i < bodies.size(); ++i) {
      const std::string name = "sub/l" + std::to_string(i) + ".mc";
      roots.WriteData("levels/" + name, LevelText(bodies[i]));
      dot.submap->levels.push_back(name);
    }
    while (!dot.submap->loaded) dot.submap->UpdateLoading();
    return *dot.submap;
  }
  int LogCount(const std::string& part) const {
    int n = 0;
    for (const auto& line : logLines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  std::unique_ptr<Options> settings;
  std::unique_ptr<MapWindow> map;
  std::vector<std::string> started;
  int editorOpened = 0;
};

TEST_F(MapWindowTest, LoadsOneLevelPerStepAndGivesDotsOnlyToNamedLevels) {
  World({{"a.mc", "level.name = \"Alpha\";"},
         {"b.mc", "level.desc = \"no name\";"},
         {"c.mc", "level.name = \"Gamma\"; level.coord_x = 0.5;"}});
  EXPECT_EQ(Load(), 10);
  MapLayer& world = map->CurrentLayer();
  ASSERT_EQ(world.dots.size(), 2u);
  EXPECT_EQ(world.dots[0]->info.name, "Alpha");
  EXPECT_EQ(world.dots[1]->info.name, "Gamma");
  EXPECT_EQ(world.dots[1]->ScriptName(), "c.mc");
  EXPECT_EQ(map->OpenLayers(), 1);

  ASSERT_TRUE(map->title);
  EXPECT_EQ(map->title->text, "Select a site to visit:");
  EXPECT_FLOAT_EQ(map->title->colour.GetR(), 0.85f);
  EXPECT_EQ(map->title->Parent(), world.image.get());
  ASSERT_TRUE(map->editorButton);
  EXPECT_EQ(map->editorButton->size.x, 200);
  EXPECT_EQ(map->editorButton->size.y, 32);
  EXPECT_FALSE(map->editorButton->IsShown());
}

// A setinfo that passes a small budget but not the game's stops, in the
// world's levels and in a submap's.
TEST_F(MapWindowTest, ItsLevelsAndItsSubmapsLevelsRunUnderItsBudget) {
  const std::string counting = "level.name = \"Long\"; i = 0; while (i < 20000) { i = i + 1; }";
  World({{"a.mc", counting}, {"b.mc", "level.name = \"B\";"}});
  Load({2000, 1 << 20});
  EXPECT_EQ(LogCount("ERROR: stopped the level's setinfo"), 1);
  ASSERT_FALSE(map->CurrentLayer().dots.empty());
  GiveSubmap(Dot(0), {counting});
  EXPECT_EQ(LogCount("ERROR: stopped the level's setinfo"), 2);
}

// Asked to end while the map reads its levels at start (each runs its
// setinfo, and a player's own may take long): no further level is read.
TEST_F(MapWindowTest, AskedToEndItReadsNoFurtherLevel) {
  World({{"a.mc", "level.name = \"A\"; level.print(\"asks\");"},
         {"b.mc", "level.name = \"B\";"},
         {"c.mc", "level.name = \"C\";"}});
  SetLogMirror([this](const std::string& m) {
    if (m == "asks") Termination::Request();
    logLines.push_back(m);
  });
  Load();
  Termination::Clear();
  EXPECT_EQ(LogCount("MAKING LEVEL FROM SCRIPT"), 1);
}

// The map keeps a level's dot, not the level: a file named again, in the
// world's list or a submap's, is not read again and still gets its dot.
TEST_F(MapWindowTest, EachLevelFileIsReadOnceAndOnlyItsDotIsKept) {
  World({{"isle/level.mc",
          "level.name = \"Isle\"; level.submap(\"sub.png\");"
          "level.submap_levels(\"b.mc\", \"b.mc\", \"b.mc\");"},
         {"isle/b.mc", "level.name = \"Bay\"; level.coord_x = 0.4; level.next_level(\"Isle\");"},
         {"again.mc", "level.name = \"Again\";"}});
  roots.WriteData("levels/scripts.txt", "isle/level.mc\nisle/b.mc\nagain.mc\nisle/b.mc\nagain.mc\n");
  Load();
  for (const char* script : {"isle/level.mc", "isle/b.mc", "again.mc"})
    EXPECT_EQ(LogCount(std::string("MAKING LEVEL FROM SCRIPT : ") + script), 1) << script;
  MapLayer& world = map->CurrentLayer();
  ASSERT_EQ(world.dots.size(), 5u);
  ASSERT_TRUE(world.dots[0]->submap);
  const MapLayer& sub = *world.dots[0]->submap;
  ASSERT_EQ(sub.dots.size(), 3u);
  for (const LevelDot* dot : {world.dots[1], world.dots[3], sub.dots[0], sub.dots[2]}) {
    EXPECT_EQ(dot->GetLevel(), nullptr) << "the level is let go once read";
    EXPECT_EQ(dot->LevelName(), "Bay");
    EXPECT_EQ(dot->ScriptName(), "isle/b.mc");
    EXPECT_FLOAT_EQ(dot->info.coord.x, 0.4f);
    EXPECT_EQ(dot->unlockOnWin, std::vector<std::string>{"Isle"});
  }
  EXPECT_EQ(world.dots[4]->LevelName(), "Again");
  EXPECT_NE(world.dots[1], world.dots[3]) << "one dot for each time it is named";
}

// A level of the largest legal size, its text mostly texts the program
// holds, keeps its name on the map and so its dot.
TEST_F(MapWindowTest, ALevelOfTheLargestLegalSizeKeepsItsDot) {
  const std::string filler(1000, 'x');
  std::string body = "level.name = \"Big\";";
  std::string text = LevelText(body);
  for (int i = 0; text.size() + filler.size() + 40 < LevelBudget::kMostScriptFileBytes; ++i) {
    body += " var t" + std::to_string(i) + " = \"" + filler + "\";";
    text = LevelText(body);
  }
  ASSERT_GT(text.size(), LevelBudget::kMostScriptFileBytes - 2000);
  ASSERT_LE(text.size(), LevelBudget::kMostScriptFileBytes);
  roots.WriteData("levels/big.mc", text);
  roots.WriteData("levels/scripts.txt", "big.mc\n");
  map = std::make_unique<MapWindow>(nullptr, shared.Objects());  // the map's own budget
  while (!map->loaded) map->UpdateLoading();
  ASSERT_EQ(map->CurrentLayer().dots.size(), 1u);
  EXPECT_EQ(Dot(0).info.name, "Big");
}

// The whole reading has one budget of time and of memory: past either, the
// levels not read yet are left out in one line and the map is shown.
TEST_F(MapWindowTest, TheReadingStopsWhenItRunsOutOfTimeOrMemory) {
  static int64_t fakeMs = 0, fakeBytes = 0;
  LongWork::SetSourcesForTests([] { return fakeMs += 7; }, [] { return fakeBytes += 4096; });
  const struct {
    const char* why;
    int64_t ms, bytes;
  } rows[] = {{"took more than", 300, int64_t{1} << 40}, {"grew memory by more than", int64_t{1} << 40, 1 << 20}};
  std::vector<std::pair<std::string, std::string>> levels;
  for (int i = 0; i < 200; ++i)
    levels.push_back({"l" + std::to_string(i) + ".mc", "level.name = \"L" + std::to_string(i) + "\";"});
  World(levels);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    logLines.clear();
    map = std::make_unique<MapWindow>(nullptr, shared.Objects());
    map->readingMs = row.ms;
    map->readingBytes = row.bytes;
    int steps = 0;
    while (!map->loaded && ++steps < 1000) map->UpdateLoading();
    EXPECT_TRUE(map->loaded);
    EXPECT_GT(map->CurrentLayer().dots.size(), 0u);
    EXPECT_LT(map->CurrentLayer().dots.size(), levels.size());
    EXPECT_EQ(LogCount(std::string("ERROR: the world map's reading ") + row.why), 1);
    EXPECT_EQ(LogCount("the levels not read yet are left out of the map"), 1);
  }
  LongWork::SetSourcesForTests(nullptr, nullptr);
}

TEST_F(MapWindowTest, RoomEditorButtonShowsOnlyWhenEnabledAndOpensTheEditor) {
  World({});
  settings->SetBool("enable_map_editor", true, false);
  Load();
  ASSERT_TRUE(map->editorButton->IsShown());
  Update(5);
  const Vector2 at = map->editorButton->GetTopLeft();
  MoveMouse(at.x + 100, at.y + 16);
  Update();
  Press(kMouseLeft);
  Update();
  Release(kMouseLeft);
  Update();
  EXPECT_EQ(editorOpened, 1);
}

// A map handed settings of its own reads those, not the game's.
TEST_F(MapWindowTest, AMapReadsTheSettingsItIsHanded) {
  World({});
  Options own;
  own.SetBool("enable_map_editor", true, false);
  SharedObjects ownObjects = shared.Objects();
  ownObjects.options = &own;
  map = std::make_unique<MapWindow>(nullptr, ownObjects);
  for (int calls = 0; !map->loaded && calls < 1000; ++calls) map->UpdateLoading();
  ASSERT_TRUE(map->editorButton);
  EXPECT_TRUE(map->editorButton->IsShown());
  EXPECT_FALSE(Shared().options->GetBool("enable_map_editor"));
  map.reset();  // before the settings it reads
}

TEST_F(MapWindowTest, SubmapLevelsLoadAfterTheWorldsFromTheDeclaringFolderAndNoLevelLoadsItself) {
  World({{"isle/level.mc",
          "level.name = \"Isle\"; level.submap(\"sub.png\");"
          "level.submap_levels(\"a.mc\", \"b.mc\", \"level.mc\");"},
         {"z.mc", "level.name = \"Zed\"; level.coord_x = 0.5;"}});
  roots.WriteData("levels/isle/a.mc", LevelText("level.name = \"A\";"));
  roots.WriteData("levels/isle/b.mc", LevelText("level.name = \"B\"; level.coord_x = 0.5;"));
  Load();
  std::vector<std::string> made;
  for (const std::string& line : logLines) {
    if (line.rfind("MAKING LEVEL FROM SCRIPT : ", 0) == 0) made.push_back(line.substr(27));
  }
  EXPECT_EQ(made, (std::vector<std::string>{"isle/level.mc", "z.mc", "isle/a.mc", "isle/b.mc"}));
  EXPECT_EQ(LogCount("ERROR: level 'isle/level.mc' leads back to itself"), 1);
  ASSERT_TRUE(Dot(0).submap);
  MapLayer& sub = *Dot(0).submap;
  EXPECT_TRUE(sub.loaded);
  ASSERT_EQ(sub.dots.size(), 2u);
  EXPECT_EQ(sub.dots[1]->ScriptName(), "isle/b.mc");
  // The submap's picture sets the place of its dots.
  EXPECT_EQ(sub.dots[1]->position.x, 100);
}

TEST_F(MapWindowTest, SubmapsNestAtMostEightDeep) {
  for (int i = 0; i < 11; ++i) {
    roots.WriteData("levels/d/l" + std::to_string(i) + ".mc", LevelText("level.name = \"L" + std::to_string(i) +
                                                                        "\"; level.submap(\"sub.png\");"
                                                                        "level.submap_levels(\"l" +
                                                                        std::to_string(i + 1) + ".mc\");"));
  }
  roots.WriteData("levels/scripts.txt", "d/l0.mc\n");
  Load();
  EXPECT_EQ(LogCount("MAKING LEVEL FROM SCRIPT : d/l8.mc"), 1);
  EXPECT_EQ(LogCount("MAKING LEVEL FROM SCRIPT : d/l9.mc"), 0);
  EXPECT_EQ(LogCount("ERROR: the submap of 'd/l8.mc' nests deeper than 8"), 1);
  // Opening every submap in turn stacks the world and eight submaps.
  for (int depth = 0; depth < 8; ++depth) map->ZoomIn(*map->CurrentLayer().dots.at(0));
  EXPECT_EQ(map->layers.size(), 9u);
  EXPECT_FALSE(map->CurrentLayer().dots.at(0)->submap);
}

// Where a dot sits from the picture's centre on an 800 x 600 world.
TEST_F(MapWindowTest, DotsSitAtTheirCoordinatesOrAtAPlaceDerivedFromTheirTexts) {
  struct Case {
    const char* setinfo;
    Vector2 place;
  };
  const Case cases[] = {
      {"level.name = \"A\"; level.coord_x = 1; level.coord_y = -1;", {400, -300}},
      {"level.name = \"Abcd\";", {336, -148}},                                    // 4 units of text
      {"level.name = \"Abcd\"; level.desc = \"0123456789abcdef\";", {16, -276}},  // 20 units
      {"level.name = \"A\"; level.coord_x = -0.5; level.coord_y = 0.25;", {-200, 75}},
  };
  std::vector<std::pair<std::string, std::string>> levels;
  for (size_t i = 0; i < std::size(cases); ++i) levels.push_back({"l" + std::to_string(i) + ".mc", cases[i].setinfo});
  World(levels);
  Load();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Dot(i).position.x, cases[i].place.x) << cases[i].setinfo;
    EXPECT_EQ(Dot(i).position.y, cases[i].place.y) << cases[i].setinfo;
    EXPECT_EQ(Dot(i).Parent(), map->CurrentLayer().image.get());
  }
}

TEST_F(MapWindowTest, APictureThatDidNotLoadPutsDotsAtItsCentre) {
  roots.WriteData("gfx/unsheeted/map/map_world.png", "not a picture");
  World({{"a.mc", "level.name = \"A\"; level.desc = \"x\";"}, {"b.mc", "level.name = \"B\"; level.coord_x = 1;"}});
  Load();
  ASSERT_EQ(map->CurrentLayer().dots.size(), 2u);
  for (LevelDot* dot : map->CurrentLayer().dots) {
    EXPECT_EQ(dot->position.x, 0);
    EXPECT_EQ(dot->position.y, 0);
  }
  EXPECT_EQ(LogCount("ERROR: the map picture of dot"), 2);
}

TEST_F(MapWindowTest, IconsFallBackToTheCompassAndUseTheOnDrawingsWhenLocked) {
  World({{"a.mc", "level.name = \"Own\"; level.icon = \"plain.svg\";"},
         {"b.mc", "level.name = \"Missing\"; level.icon = \"nothere.svg\";"},
         {"c.mc", "level.name = \"Refused\"; level.icon = \"../../secret.svg\";"},
         {"d.mc", "level.name = \"Compass\";"}});
  Load();
  ASSERT_EQ(map->CurrentLayer().dots.size(), 4u);
  // A one-part icon without a locked drawing is locked in its own drawing.
  EXPECT_EQ(Dot(0).OnIcon().size(), 1u);
  EXPECT_EQ(Dot(0).OffIcon().front()->path, "gfx/unsheeted/map/plain.svg");
  for (size_t i : {1, 2, 3}) {
    EXPECT_EQ(Dot(i).OnIcon().size(), 3u) << Dot(i).info.name;
    EXPECT_EQ(Dot(i).OnIcon().front()->path, "gfx/unsheeted/map/map_icon_compass.svg");
    EXPECT_EQ(Dot(i).OffIcon().size(), 1u);
    EXPECT_EQ(Dot(i).OffIcon().front()->path, "gfx/unsheeted/map/map_icon_compass_off.svg");
  }
  EXPECT_EQ(LogCount("ERROR: map icon 'gfx/unsheeted/map/nothere.svg'"), 1);
  EXPECT_EQ(LogCount("ERROR: refused map icon name"), 1);

  ZelGuiButton* button = Dot(3).GetButton();
  ASSERT_TRUE(button);
  EXPECT_FLOAT_EQ(button->hitArea.scale, 2.5f);
  EXPECT_EQ(Dot(3).Tooltip()->size.x, 240);
}

TEST_F(MapWindowTest, WithoutAnyDrawableIconTheDotIsLeftOut) {
  roots.WriteData("gfx/unsheeted/map/map_icon_compass.svg", Icon({"middle"}));
  World({{"a.mc", "level.name = \"A\";"}});
  Load();
  EXPECT_TRUE(map->CurrentLayer().dots.empty());
  EXPECT_EQ(LogCount("left out"), 1);
}

TEST_F(MapWindowTest, StartZoomAtGrowsThePictureByEasingScaleSnapsPositionDoesNot) {
  World({});
  Load();
  map->StartZoomAt();
  ZelGuiGraphic& picture = *map->CurrentLayer().image;
  EXPECT_FLOAT_EQ(picture.scale, 0.1f);
  EXPECT_FLOAT_EQ(picture.size.x, 80);
  picture.position = {10, 0};
  Update();
  // 60 updates per second: the frame factor is 0.5.
  EXPECT_FLOAT_EQ(picture.scale, 0.1f + 0.9f * 0.15f);
  EXPECT_FLOAT_EQ(picture.size.x, 800 * picture.scale);
  EXPECT_FLOAT_EQ(picture.position.x, 8.5f);
  Update(200);
  EXPECT_EQ(picture.scale, 1.0f);
  EXPECT_GT(picture.position.x, 0.0f) << "positions ease without a snap";
}

// On a window smaller than the picture, the open picture shrinks so it, its
// title and BACK fit; its dots take the mouse where they are drawn.
TEST_F(MapWindowTest, ThePictureFitsASmallWindowAndItsDotsStillTakeTheMouse) {
  const struct {
    float w, h, scale;
  } cases[] = {
      {1280, 1024, 1.0f},
      {1024, 768, 1.0f},
      {800, 600, (600 - 128) / 600.0f},
      {640, 1024, (640 - 20) / 800.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_FLOAT_EQ(MapWindow::FitScale({800, 600}, {c.w, c.h}), c.scale);
  }
  canvas.Resize(800, 600);
  canvas.UpdateProjection();
  World({{"a.mc", "level.name = \"Island\"; level.coord_x = 0.5; level.coord_y = 0.5;"}});
  Load();
  Update(200);
  const ZelGuiGraphic& picture = *map->CurrentLayer().image;
  EXPECT_NEAR(picture.scale, (600 - 128) / 600.0f, 1e-3);
  EXPECT_LE(picture.size.y, 600 - 2 * MapWindow::kEdgeRoom + 0.5f);
  LevelDot& island = Dot(0);
  ASSERT_TRUE(island.GetButton()->enabled);
  // The dot is drawn at its place times the scale, from the screen's centre.
  const Vector2 shift = island.position.ScaledCopy(picture.scale - 1);
  const Vector2 at = island.OnIcon().front()->ComputeScreenPosition();
  MoveMouse(at.x + shift.x, at.y + shift.y);
  Update();
  EXPECT_TRUE(island.GetButton()->pointer.hover);
}

TEST_F(MapWindowTest, ZoomingInAndOut) {
  World({{"a.mc", "level.name = \"Island\"; level.coord_x = 0.5; level.coord_y = 0.5;"}});
  Load();
  Update(100);
  LevelDot& island = Dot(0);
  MapLayer& sub = GiveSubmap(island, {"level.name = \"In\";", "level.name = \"Back\"; level.coord_x = 0.2;"});
  sub.dots[1]->info.zoomsOut = true;

  map->ZoomIn(island);
  EXPECT_EQ(map->OpenLayers(), 2);
  ASSERT_EQ(map->layers.size(), 2u);
  EXPECT_EQ(sub.focus.x, island.position.x);
  EXPECT_FLOAT_EQ(sub.image->scale, 0.05f);
  Update();
  EXPECT_FALSE(sub.dots[0]->GetButton()->enabled) << "still growing";
  EXPECT_TRUE(sub.dots[1]->GetButton()->enabled) << "a zooms-out dot takes the mouse at once";
  EXPECT_FALSE(island.GetButton()->enabled) << "the world is not active";
  while (sub.image->scale <= 0.95f) Update();
  Update();
  EXPECT_TRUE(sub.dots[0]->GetButton()->enabled);

  map->ZoomOut();
  EXPECT_EQ(map->OpenLayers(), 1);
  EXPECT_EQ(map->layers.size(), 2u) << "the submap shrinks away first";
  int updates = 0;
  while (map->layers.size() == 2 && updates < 500) {
    Update();
    ++updates;
    if (map->layers.size() == 2) {
      EXPECT_GT(sub.image->scale, 0.05f);
    }
  }
  EXPECT_EQ(map->layers.size(), 1u);
  EXPECT_LE(sub.image->scale, 0.05f);

  map->ZoomOut();
  EXPECT_EQ(map->currentIndex, 0) << "the world does not close";
  EXPECT_EQ(map->layers.size(), 1u);

  // A dot without a submap cannot open one.
  LevelDot plain(LevelDotReads{.objects = shared.Objects()});
  plain.info.name = "Plain";
  map->ZoomIn(plain);
  EXPECT_EQ(LogCount("ERROR: 'Plain' dot has null submap, can't activate!"), 1);
  EXPECT_EQ(map->layers.size(), 1u);
}

// A window resized while a submap is open: the world under it fits the new
// window as well, so it neither sticks out round the submap over BACK nor
// keeps its title hidden behind it.
TEST_F(MapWindowTest, TheWorldUnderAnOpenSubmapFollowsAResizedWindow) {
  const struct {
    float fromW, fromH, toW, toH;
  } cases[] = {
      {1280, 1024, 800, 600},
      {800, 600, 1280, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toW);
    canvas.Resize(c.fromW, c.fromH);
    canvas.UpdateProjection();
    World({{"a.mc", "level.name = \"Island\";"}});
    Load();
    Update(200);
    MapLayer& sub = GiveSubmap(Dot(0), {"level.name = \"In\";"});
    map->ZoomIn(Dot(0));
    Update(200);
    canvas.Resize(c.toW, c.toH);
    canvas.UpdateProjection();
    Update(200);
    const ZelGuiGraphic& world = *map->layers.front()->image;
    const float fit = MapWindow::FitScale({800, 600}, {c.toW, c.toH});
    EXPECT_NEAR(world.scale, fit, 1e-3);
    EXPECT_NEAR(world.size.y, 600 * fit, 0.5f);
    EXPECT_NEAR(sub.image->scale, MapWindow::FitScale({400, 300}, {c.toW, c.toH}), 1e-3);
    map.reset();
  }
}

TEST_F(MapWindowTest, ReopeningASubmapWhileItShrinksGrowsItOnce) {
  World({{"a.mc", "level.name = \"Island\";"}});
  Load();
  MapLayer& sub = GiveSubmap(Dot(0), {"level.name = \"In\";"});
  map->ZoomIn(Dot(0));
  Update(3);
  map->ZoomOut();
  Update();
  map->ZoomIn(Dot(0));
  ASSERT_EQ(map->layers.size(), 2u);
  EXPECT_EQ(map->layers[1], &sub);
  EXPECT_EQ(map->currentIndex, 1);
  Update(200);
  EXPECT_EQ(sub.image->scale, 1.0f);
  EXPECT_EQ(map->layers.size(), 2u);
}

TEST_F(MapWindowTest, ClicksPlayZoomInOrZoomOutAndLockedOrScenicDotsStartNothing) {
  World({{"play.mc", "level.name = \"Play\"; level.coord_x = -0.5;"},
         {"locked.mc", "level.name = \"Locked\"; level.coord_x = 0.5;"},
         {"scenic.mc", "level.name = \"Scenic\"; level.coord_y = 0.5;"},
         {"isle.mc", "level.name = \"Isle\"; level.coord_y = -0.5;"}});
  Load();
  Dot(1).info.startLocked = true;
  Dot(1).Refresh();
  Dot(2).info.scenic = true;
  Dot(2).info.startHighlight = true;
  Dot(2).Refresh();
  MapLayer& sub = GiveSubmap(Dot(3), {"level.name = \"Back\"; level.coord_x = 0.5;"});
  sub.dots[0]->info.zoomsOut = true;
  Update(100);

  Click(Dot(1));
  Click(Dot(2));
  EXPECT_TRUE(started.empty());
  Click(Dot(0));
  EXPECT_EQ(started, std::vector<std::string>{"play.mc"});

  Click(Dot(3));
  EXPECT_EQ(map->OpenLayers(), 2);
  Update(100);
  Click(*sub.dots[0]);
  EXPECT_EQ(map->OpenLayers(), 1);
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(MapWindowTest, HoverOpensTheTooltipAlsoOnALockedDot) {
  World({{"a.mc", "level.name = \"Reef\"; level.desc = \"Shallow water.\";"}});
  Load();
  Dot(0).info.startLocked = true;
  Dot(0).Refresh();
  Update(60);
  const Vector2 at = Dot(0).OnIcon().front()->ComputeScreenPosition();
  MoveMouse(at.x, at.y);
  Update();
  map->Draw(canvas);
  EXPECT_TRUE(Dot(0).Tooltip()->IsShown());
  EXPECT_EQ(Dot(0).Tooltip()->GetTitleText(), "Reef");
  MoveMouse(0, 0);
  Update();
  map->Draw(canvas);
  EXPECT_FALSE(Dot(0).Tooltip()->IsShown());
}

TEST_F(MapWindowTest, TwoOverlappingDotsStartOneGame) {
  World({{"a.mc", "level.name = \"A\"; level.coord_x = 0.1;"}, {"b.mc", "level.name = \"B\"; level.coord_x = 0.1;"}});
  Load();
  Update(100);
  Click(Dot(0));
  EXPECT_EQ(started, std::vector<std::string>{"a.mc"});
}

TEST_F(MapWindowTest, HighlightAlertVisitedLevelsAndTheDebugKeys) {
  World({{"a.mc", "level.name = \"A\";"}, {"b.mc", "level.name = \"B\"; level.coord_x = 0.4;"}});
  Load();
  Dot(0).info.startHighlight = true;
  Dot(0).Refresh();
  Dot(1).info.startLocked = true;
  Dot(1).Refresh();
  Update();
  EXPECT_TRUE(Dot(0).highlighted);
  EXPECT_TRUE(Dot(0).Alert()->IsShown());
  EXPECT_FALSE(Dot(1).Alert()->IsShown());

  map->Visited().insert("a.mc");
  Update();
  EXPECT_FALSE(Dot(0).highlighted) << "a level played in this run loses its alert";
  EXPECT_FALSE(Dot(0).Alert()->IsShown());

  Press(kKeyHome);
  Update();
  Release(kKeyHome);
  EXPECT_TRUE(Dot(1).unlocked);

  Press(kKeyEnd);
  Update();
  Release(kKeyEnd);
  EXPECT_FALSE(Dot(1).unlocked);
  EXPECT_TRUE(map->Visited().empty());
  EXPECT_TRUE(Dot(0).highlighted);
  Update();
  EXPECT_TRUE(Dot(0).Alert()->IsShown());
}

TEST_F(MapWindowTest, UnlockingMatchesNamesOfTheOpenLayerIgnoringCase) {
  World({{"a.mc", "level.name = \"Deep Reef\";"}, {"b.mc", "level.name = \"Shoal\"; level.coord_x = 0.3;"}});
  Load();
  for (size_t i : {0, 1}) {
    Dot(i).info.startLocked = true;
    Dot(i).Refresh();
  }
  map->UnlockLevels({"deep reef", "nowhere"});
  EXPECT_TRUE(Dot(0).unlocked);
  EXPECT_FALSE(Dot(1).unlocked);
  EXPECT_EQ(LogCount("UNLOCKED LEVEL : Deep Reef"), 1);
}

// Unlocking runs at the game's exit: a dot named again and again unlocks
// once, in one line, and the work stops when LongWork says so.
TEST_F(MapWindowTest, UnlockingSaysEachDotOnceAndStopsWhenTheWorkMustEnd) {
  World({{"a.mc", "level.name = \"Deep Reef\"; level.start_locked();"},
         {"b.mc", "level.name = \"Shoal\"; level.coord_x = 0.3; level.start_locked();"}});
  Load();
  std::vector<std::string> names(100000, "DEEP REEF");
  names.push_back("shoal");
  for (bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "whole");
    logLines.clear();
    for (size_t i : {0, 1}) Dot(i).Refresh();
    LongWork::Stretch exit("the exit", 0, 0);
    if (stopped) exit.Halt(LongWork::Stop::Deadline);
    map->UnlockLevels(names);
    EXPECT_TRUE(Dot(0).unlocked);
    EXPECT_EQ(Dot(1).unlocked, !stopped);
    EXPECT_EQ(LogCount("UNLOCKED LEVEL : Deep Reef"), 1);
    EXPECT_EQ(LogCount("ERROR: unlocking stopped after 1024 of 100001 names"), stopped ? 1 : 0);
  }
}

TEST_F(MapWindowTest, LeavingACompletedLevelUnlocksTheDotsItNamesOnce) {
  World({{"a.mc", "level.name = \"Deep Reef\";"}, {"b.mc", "level.name = \"Shoal\"; level.coord_x = 0.3;"}});
  roots.WriteData("levels/played.mc", LevelText("level.name = \"Start\"; level.unlock_on_win(\"deep reef\");"));
  Load();
  for (size_t i : {0, 1}) {
    Dot(i).info.startLocked = true;
    Dot(i).Refresh();
  }
  Level played(shared.Objects());
  played.InitFromScript("played.mc");
  played.ApplyUnlocks();  // not complete: nothing opens
  EXPECT_FALSE(Dot(0).unlocked);
  played.Complete("");
  played.ApplyUnlocks();
  EXPECT_TRUE(Dot(0).unlocked);
  EXPECT_FALSE(Dot(1).unlocked);
  EXPECT_TRUE(played.dot->unlockOnWin.empty());
  played.ApplyUnlocks();
  EXPECT_EQ(LogCount("UNLOCKED LEVEL : Deep Reef"), 1);
}

// Left through the game window's end, or the game quit inside the level.
TEST_F(MapWindowTest, AWinKeepsItsUnlocksAfterTheLevelIsNoLongerComplete) {
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit inside the level" : "left");
    World({{"a.mc", "level.name = \"Deep Reef\"; level.start_locked();"}});
    roots.WriteData("levels/played.mc", LevelText("level.name = \"Start\"; level.next_level(\"Deep Reef\");"));
    Load();
    Level played(shared.Objects());
    played.InitFromScript("played.mc");
    played.Complete("");
    played.Uncomplete();  // back to editing after the goal
    quit ? played.KeepUnlocksAtExit() : played.ApplyUnlocks();
    EXPECT_TRUE(Dot(0).unlocked);
  }
}

TEST_F(MapWindowTest, HoldingMLogsTheCursorInMapCoordinates) {
  World({});
  Load();
  Update(200);
  // Half the 800 x 600 picture is 400 x 300 around the screen's centre.
  MoveMouse(canvas.screenSize.x / 2 + 135, canvas.screenSize.y / 2 - 77.4f);
  Press(kKeyM);
  Update();
  Release(kKeyM);
  EXPECT_EQ(LogCount("cursor map coords : 0.34, -0.26"), 1);
}

// Two locked levels; the map made again, as a new run of the game makes it.
class UnlockedLevelsTest : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    World({{"a.mc", "level.name = \"Deep Reef\"; level.start_locked();"},
           {"b.mc", "level.name = \"Shoal\"; level.coord_x = 0.3; level.start_locked();"}});
  }
  std::string File() const { return roots.User() + UnlockedLevels::kFileName; }
  std::string Read(const std::string& path) const { return Files::LoadText(path).value_or("<none>"); }
  // A new run: the list read afresh from the user data, then the map.
  void Restart() {
    ForgetPlayerUnlockedLevels();
    Load();
  }
};

TEST_F(UnlockedLevelsTest, AnUnlockIsKeptForTheNextRunAndUnknownNamesStay) {
  roots.WriteUser(UnlockedLevels::kFileName, "unlocked levels\nLost Lagoon\nend\n");
  Load();
  EXPECT_FALSE(Dot(0).unlocked);
  map->UnlockLevels({"deep reef"});
  EXPECT_EQ(Read(File()), "unlocked levels\nLost Lagoon\nDeep Reef\nend\n");
  Restart();
  EXPECT_TRUE(Dot(0).unlocked);
  EXPECT_FALSE(Dot(1).unlocked);
  // The debug reset goes back to the shipped start for this run only.
  Press(kKeyEnd);
  Update();
  Release(kKeyEnd);
  EXPECT_FALSE(Dot(0).unlocked);
  EXPECT_EQ(Read(File()), "unlocked levels\nLost Lagoon\nDeep Reef\nend\n");
  EXPECT_EQ(LogCount("ERROR"), 0);
}

TEST_F(UnlockedLevelsTest, ADamagedFileIsKeptAsideAndTheLevelsStartAsShipped) {
  const std::string big = "unlocked levels\n" + std::string(10 * 1024 * 1024, 'x') + "\nend\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not text", std::string("unlocked levels\nDeep\0Reef\nend\n", 30)},
      {"not text", "\x89PNG\r\n\x1a\n\x01\x02unlocked levels\nDeep Reef\nend\n"},
      {"too large", big},
      {"no header", "Deep Reef\nend\n"},
      {"no header", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    logLines.clear();
    roots.WriteUser(UnlockedLevels::kFileName, c.bytes);
    Restart();
    EXPECT_FALSE(Dot(0).unlocked);
    EXPECT_EQ(LogCount("ERROR"), 1);
    EXPECT_EQ(LogCount(std::string("damaged (") + c.what + ")"), 1);
    // Kept aside under a name of its own, never over an earlier one.
    const std::string aside = File() + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
    EXPECT_EQ(LogCount(aside), 1);
    EXPECT_EQ(Read(aside), c.bytes);
    // The next unlock starts a new file.
    map->UnlockLevels({"Shoal"});
    EXPECT_EQ(Read(File()), "unlocked levels\nShoal\nend\n");
    std::filesystem::remove(File());
  }
}

// One bad line loses that line alone; a file another editor wrote (a
// byte-order mark, CR LF line ends, UTF-16) reads as the game's own.
TEST_F(UnlockedLevelsTest, EveryGoodNameOfADamagedOrForeignFileStays) {
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("unlocked levels\r\nDeep Reef\r\nend\r\n")) utf16 += std::string{c, '\0'};
  const struct {
    const char* what;
    std::string bytes;
    const char* damage;  // "" for a sound file
  } cases[] = {
      {"the last line cut", "unlocked levels\nDeep Reef\nSho", "cut short"},
      {"cut after a whole line", "unlocked levels\nDeep Reef\n", "cut short"},
      {"one name too long", "unlocked levels\n" + std::string(300, 'x') + "\nDeep Reef\nend\n", "a name too long"},
      {"a control character", "unlocked levels\nSh\x01oal\nDeep Reef\nend\n", "not text"},
      {"a byte-order mark", "\xEF\xBB\xBFunlocked levels\nDeep Reef\nend\n", ""},
      {"CR LF line ends", "unlocked levels\r\nDeep Reef\r\nend\r\n", ""},
      {"a mark and CR LF", "\xEF\xBB\xBFunlocked levels\r\nDeep Reef\r\nend\r\n", ""},
      {"UTF-16", utf16, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logLines.clear();
    roots.WriteUser(UnlockedLevels::kFileName, c.bytes);
    Restart();
    EXPECT_TRUE(Dot(0).unlocked);
    EXPECT_FALSE(Dot(1).unlocked);
    const std::string aside = File() + ".damaged";
    if (*c.damage == '\0') {
      EXPECT_EQ(LogCount("ERROR"), 0);
      EXPECT_FALSE(std::filesystem::exists(aside));
      continue;
    }
    EXPECT_EQ(LogCount("ERROR"), 1);
    EXPECT_EQ(LogCount(std::string("damaged (") + c.damage + "); kept as '" + aside + "'"), 1);
    EXPECT_EQ(Read(aside), c.bytes);
    // The good names are in the file again: the next run has them too.
    EXPECT_EQ(Read(File()), "unlocked levels\nDeep Reef\nend\n");
    Restart();
    EXPECT_TRUE(Dot(0).unlocked);
    EXPECT_EQ(LogCount("ERROR"), 1);
    std::filesystem::remove(aside);
  }
}

// Two games run in one folder, each with the list it read at its start:
// neither write loses what the other unlocked, and a file damaged between
// them is set aside before it is replaced.
TEST_F(UnlockedLevelsTest, TwoGamesInOneFolderKeepEachOthersUnlocks) {
  UnlockedLevels first(File());
  UnlockedLevels second(File());
  first.Load();
  second.Load();
  first.Add({"Deep Reef"});
  second.Add({"Shoal"});
  EXPECT_EQ(Read(File()), "unlocked levels\nShoal\nDeep Reef\nend\n");
  first.Add({"Lost Lagoon"});
  EXPECT_EQ(Read(File()), "unlocked levels\nDeep Reef\nLost Lagoon\nShoal\nend\n");
  EXPECT_EQ(LogCount("ERROR"), 0);

  roots.WriteUser(UnlockedLevels::kFileName, "unlocked levels\nDeep Re");
  second.Add({"Kelp Maze"});
  EXPECT_EQ(Read(File() + ".damaged"), "unlocked levels\nDeep Re");
  EXPECT_EQ(LogCount("ERROR"), 1);
  EXPECT_EQ(Read(File()), "unlocked levels\nShoal\nDeep Reef\nKelp Maze\nend\n");
}

TEST_F(UnlockedLevelsTest, AnUnwritableFolderLosesOnlyTheFileAndTheGameGoesOn) {
  Load();
  // A file where the folder should be: nothing can be written under it.
  roots.WriteUser("blocked", "");
  UnlockedLevels list(roots.User() + "blocked/" + UnlockedLevels::kFileName);
  list.Add({"Deep Reef"});
  EXPECT_TRUE(list.Has("deep reef"));
  // One line, with the reason.
  EXPECT_EQ(LogCount("ERROR: could not write the unlocked levels to '" + roots.User() + "blocked/" +
                     UnlockedLevels::kFileName +
                     "' (cannot make a temporary file: Not a directory); they last until the game ends"),
            1);
  list.Add({"Deep Reef"});  // nothing new: nothing written, nothing logged
  EXPECT_EQ(LogCount("ERROR"), 1);
}

}  // namespace
