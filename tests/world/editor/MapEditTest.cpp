// The room editor headless: its loading, the rebuilding operations its tools
// share, saving and loading level folders, undo and the terrain brush.
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "app/Cursor.h"
#include "app/ModeKinds.h"
#include "app/SharedObjects.h"
#include "body/dish/DishEngine.h"
#include "body/dish/DishItem.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "platform/files/Files.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolders.h"
#include "world/editor/MapEditFixture.h"
#include "world/editor/MapToolMarkers.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomPlacements.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/levels/ScriptedFileWindow.h"
#include "world/WorldModeMaker.h"
#include "world/DishCamera.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomGenerator.h"

namespace {

using namespace mapedit;

TEST_F(MapEditTest, LoadsInFortyStepsWithARandomRoomAndTheTilesButtonChosen) {
  EXPECT_EQ(Load(), MapEditWindow::kLastLoadingStep + 1);
  EXPECT_EQ(Logged("map editor finished loading"), 1);
  ASSERT_NE(editor->Description(), nullptr);
  ASSERT_TRUE(editor->Description()->Bounds().has_value());
  EXPECT_EQ(editor->Description()->Bounds()->size.x, 24);
  EXPECT_EQ(editor->Description()->Bounds()->size.y, 24);
  ASSERT_NE(editor->GetDishRoom(), nullptr);
  EXPECT_EQ(editor->Toolbar()->GetSelected(), static_cast<ZelGuiElement*>(editor->Button("tiles")));
  EXPECT_NE(editor->TerrainTool(), nullptr);
  EXPECT_EQ(CurrentMapEditor(), editor.get());
  editor->End();
  EXPECT_EQ(CurrentMapEditor(), nullptr);
}

TEST_F(MapEditTest, LookupsOfPointsCellsAndTheRoomBox) {
  Load();
  // Whole-number parts decide at radius 0.
  editor->Description()->points.insert(editor->Description()->points.begin(), DelaunayPoint().Init(10.2f, 5.9f));
  EXPECT_EQ(editor->FindRoomPoint({10.7f, 5.1f}, 0), 0);
  EXPECT_EQ(editor->FindRoomPoint({11.0f, 5.1f}, 0), -1);
  EXPECT_EQ(editor->FindRoomPoint({13.0f, 5.9f}, 4), 0);
  // The border itself is outside at margin 0.
  const float w = editor->GetDishRoom()->size.x * 50;
  EXPECT_FALSE(editor->IsInsideRoom({0, 100}, 0));
  EXPECT_FALSE(editor->IsInsideRoom({w, 100}, 0));
  EXPECT_TRUE(editor->IsInsideRoom({1, 100}, 0));
  EXPECT_FALSE(editor->IsInsideRoom({1, 100}, 1.1f));
  VoronoiPolygon* cell = editor->Description()->cells.front();
  EXPECT_EQ(editor->FindCell(cell->site, 0), cell);
}

TEST_F(MapEditTest, RecomputingKeepsEveryOtherCellsFillAndTheMovedSiteStartsEmpty) {
  Load();
  RoomGenerator& room = *editor->Description();
  // A filled inner cell's site moves a little.
  VoronoiPolygon* moved = nullptr;
  for (VoronoiPolygon* cell : room.cells) {
    if (!cell->border && cell->fill) moved = cell;
  }
  ASSERT_NE(moved, nullptr);
  const Vector2 from = moved->site;
  std::map<std::pair<float, float>, bool> before = Fills();
  before.erase({from.x, from.y});
  for (DelaunayPoint& point : room.points) {
    if (point.x == from.x && point.y == from.y) point.x += 3.0f;
  }
  editor->SettleEdits();
  editor->RecomputeCells();
  EXPECT_TRUE(editor->Dirty());
  std::map<std::pair<float, float>, bool> after = Fills();
  ASSERT_TRUE(after.count({from.x + 3.0f, from.y}));
  EXPECT_FALSE((after[{from.x + 3.0f, from.y}]));
  after.erase({from.x + 3.0f, from.y});
  EXPECT_EQ(after, before);
}

TEST_F(MapEditTest, RebuildingForStampsKeepsTheCellsDrawn) {
  Load();
  auto cellSprites = [&] {
    int n = 0;
    for (auto& sprite : editor->GetDishRoom()->staticSprites) n += sprite->tag >= 1 && !sprite->IsRemoved() ? 1 : 0;
    return n;
  };
  const int before = cellSprites();
  ASSERT_GT(before, 0);
  editor->Description()->stamps = {"reef"};
  editor->RebuildDishRoom();
  EXPECT_EQ(cellSprites(), before);
}

// A window dragged to another size: the background the dish keeps from
// frame to frame is drawn again over the whole new window, not left at the
// old size with the rest of the window bare.
TEST_F(MapEditTest, AResizedWindowGetsItsBackgroundOverTheWholeNewSize) {
  Load();
  editor->Render();
  const DrawLayer* back = editor->Zel()->FindLayer("bgcolor");
  ASSERT_NE(back, nullptr);
  for (const auto& [w, h] : {std::pair{1300, 900}, std::pair{900, 700}}) {
    SCOPED_TRACE(w);
    Gfx::SetDeviceSize(w, h);
    editor->OnResize(static_cast<float>(w), static_cast<float>(h));
    rec.backend.Forget();
    editor->Render();
    int quads = 0;
    for (const DrawRecord& r : rec.backend.Records()) {
      if (r.list != back || r.vertices.size() != 4) continue;
      ++quads;
      EXPECT_FLOAT_EQ(r.vertices[2].x, static_cast<float>(w));
      EXPECT_FLOAT_EQ(r.vertices[2].y, static_cast<float>(h));
    }
    EXPECT_EQ(quads, 1);
  }
}

TEST_F(MapEditTest, CellColoursKeepSomeOpacityAndShiftTheSameWayEachTime) {
  Load();
  auto& sprites = editor->GetDishRoom()->staticSprites;
  ASSERT_FALSE(sprites.empty());
  auto vary = [&] {
    for (auto& sprite : sprites) sprite->color = ZelColor(0, 0, 0, 0.05f).SetHsl(0.99f, 0.5f, 0.5f);
    editor->VaryCellColours();
    std::vector<Vector3> hsl;
    for (auto& sprite : sprites) {
      if (sprite->tag >= 1) {
        EXPECT_FLOAT_EQ(sprite->color.alpha, 0.15f);
      }
      hsl.push_back(sprite->color.ToHsl());
    }
    return hsl;
  };
  const std::vector<Vector3> first = vary();
  const std::vector<Vector3> again = vary();
  int wrapped = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(again[i].x, first[i].x, 1e-5f);
    if (sprites[i]->tag < 1) continue;
    // A shift of -0.025 to +0.0245: past 1 the hue wraps to just above 0.
    const bool wraps = first[i].x < 0.5f;
    wrapped += wraps ? 1 : 0;
    EXPECT_TRUE(wraps ? first[i].x < 0.015f : (first[i].x > 0.964f && first[i].x < 1.0f)) << first[i].x;
  }
  EXPECT_GT(wrapped, 0);
}

TEST_F(MapEditTest, SavingMakesTheLevelScriptOnceAndLoadingGivesTheSameRoom) {
  Load();
  ASSERT_TRUE(editor->SaveLevel(editor->Description()->ToJsonText(), "reef/map.json"));
  const std::string map = UserFile("levels/reef/map.json");
  EXPECT_EQ(map, editor->Description()->ToJsonText());
  EXPECT_EQ(UserFile("levels/reef/level.mc"), "// Reef\nname = \"Reef\";\n");
  // An existing level script is the player's: never written over.
  roots.WriteUser("levels/reef/level.mc", "mine");
  ASSERT_TRUE(editor->SaveLevel("[]", "reef/map.json"));
  EXPECT_EQ(UserFile("levels/reef/level.mc"), "mine");
  ASSERT_TRUE(editor->SaveLevel(map, "reef/map.json"));
  // Loaded and saved again, byte for byte.
  ASSERT_EQ(editor->LoadLevelText("reef/map.json"), map);
  editor->UseRoom(RoomGenerator::FromJsonText(editor->LoadLevelText("reef/map.json")));
  EXPECT_EQ(editor->Description()->ToJsonText(), map);
  // A folder name that climbs out is refused; nothing is written.
  EXPECT_FALSE(editor->SaveLevel(map, "../escape/map.json"));
  EXPECT_FALSE(std::filesystem::exists(roots.User() + "escape"));
  EXPECT_EQ(editor->LoadLevelText("../../secret"), "");
}

// A level folder the player linked out of "levels/" is neither written nor
// read; one linked inside is the folder it names.
TEST_F(MapEditTest, LinkedLevelFoldersAreUsedOnlyWhenTheyStayInside) {
  namespace fs = std::filesystem;
  Load();
  TempDir outside;
  fs::create_directories(roots.User() + "levels/reef");
  ASSERT_TRUE(Files::SaveAtomic(outside / "map.json", "{\"outside\":1}"));
  fs::create_symlink(outside.Path(), roots.User() + "levels/away");
  fs::create_symlink("reef", roots.User() + "levels/alias");
  const std::string map = editor->Description()->ToJsonText();
  EXPECT_FALSE(editor->SaveLevel(map, "away/map.json"));
  EXPECT_EQ(Logged("ERROR: refused '" + roots.User() + "levels/away': it leads outside"), 1);
  EXPECT_EQ(editor->LoadLevelText("away/map.json"), "");
  EXPECT_EQ(Files::LoadText(outside / "map.json"), "{\"outside\":1}");
  EXPECT_FALSE(fs::exists(outside / "level.mc"));
  ASSERT_TRUE(editor->SaveLevel(map, "alias/map.json"));
  EXPECT_EQ(UserFile("levels/reef/map.json"), map);
  EXPECT_EQ(editor->LoadLevelText("alias/map.json"), map);
}

// The editor's own file window, scripted.
class MapEditFilesTest : public MapEditTest {
 protected:
  // Ctrl+S, the window answering with the map.
  void SaveOrLoad(playtest::FileAnswer answer) {
    files.answers.push_back(std::move(answer));
    Keys({KeyCode::kCtrl, 'S'});
    Tick(2);
  }
  playtest::ScriptedFiles files;
};

TEST_F(MapEditFilesTest, TheFileWindowSavesAndLoadsLevelFoldersAndRefusesTheRest) {
  Load();
  Frame(2);
  const std::string saved = editor->Description()->ToJsonText();
  SaveOrLoad({{"save", "reef"}});
  auto* window = dynamic_cast<playtest::ScriptedFileWindow*>(editor->FileWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->opened, std::vector<std::string>{"levels/"});
  EXPECT_EQ(window->turnedToSave, 1) << "Ctrl+S opens on SAVE";
  EXPECT_EQ(window->nameRules, "-_ 32");
  EXPECT_EQ(Logged("MAP EDIT COMMAND: save this: 'reef/map.json'"), 1);
  EXPECT_TRUE(UserFile("levels/reef/map.json") == saved);
  EXPECT_TRUE(editor->Saved());
  EXPECT_EQ(editor->LevelFolder(), "reef");

  // An edit, then answers that must change nothing: a name that is no level
  // folder, a folder without a map, a map that is not a room.
  Keys({kKeyX});
  const std::string edited = editor->Description()->ToJsonText();
  roots.WriteUser("levels/broken/map.json", "{ not a room");
  std::filesystem::create_directories(roots.User() + "levels/empty");
  // Past the cap the file is not even read: parsing it would take the memory.
  roots.WriteUser("levels/huge/map.json", "[" + std::string(LevelBudget::kMostLevelFileBytes, ' ') + "]");
  for (const std::string name : {"../reef", "empty", "broken", "huge"}) {
    SaveOrLoad({{"load", name}});
    // Said on screen too: the window closes on it.
    ASSERT_NE(editor->Message(), nullptr);
    EXPECT_TRUE(editor->Message()->IsShown()) << name;
    EXPECT_EQ(editor->Message()->text, name == "../reef" ? "'../reef' is no level folder name."
                                                         : "Failed to load " + name + ": no room in its map.json.");
    EXPECT_TRUE(editor->Description()->ToJsonText() == edited) << name;
    EXPECT_FALSE(editor->Saved()) << name;
    EXPECT_EQ(editor->LevelFolder(), "reef") << name;
  }
  EXPECT_EQ(Logged("ERROR: '../reef' is no level folder name"), 1);
  EXPECT_EQ(Logged("ERROR: no room to load in 'levels/"), 3);
  EXPECT_EQ(Logged("levels/huge/map.json': larger than the 8388608 bytes a level file may have"), 1);
  SaveOrLoad({{"save", "up there"}});
  EXPECT_FALSE(std::filesystem::exists(roots.User() + "levels/up there"));
  // A folder the player named by hand with capitals is theirs all the same.
  std::filesystem::create_directories(roots.User() + "levels/Deep");
  SaveOrLoad({{"save", "Deep"}});
  EXPECT_TRUE(UserFile("levels/Deep/map.json") == edited);
  EXPECT_EQ(editor->LevelFolder(), "Deep");
  SaveOrLoad({{"load", "reef"}});
  SaveOrLoad({{"load", "Deep"}});
  EXPECT_TRUE(editor->Description()->ToJsonText() == edited);
  EXPECT_EQ(editor->LevelFolder(), "Deep");

  // Loading the saved folder brings its room back, text for text; the
  // rebuild is an edit, so Test waits for the next save.
  SaveOrLoad({{"load", "reef"}});
  EXPECT_TRUE(editor->Description()->ToJsonText() == saved);
  EXPECT_FALSE(editor->Saved());
  EXPECT_EQ(editor->LevelFolder(), "reef");
}

// A loaded room comes into view as a new room does, wherever the player had
// panned and whatever the size of the room before; a load that fails
// leaves the view alone.
TEST_F(MapEditFilesTest, ALoadedRoomComesIntoTheMiddleOfTheView) {
  Load();
  Frame(2);
  ASSERT_TRUE(editor->SaveLevel(RoomGenerator::Generate({60, 30})->ToJsonText(), "wide/map.json"));
  roots.WriteUser("levels/broken/map.json", "{ not a room");
  // The room point in the middle of the window.
  auto viewMiddle = [&] {
    ZelCanvas& zel = *editor->Zel();
    zel.UpdateProjection();
    const Vec2f screen = zel.screenSize;
    const Vec2f at = zel.ScreenToLayer({screen.x * 0.5f, screen.y * 0.5f}, zel.FindLayer("main"));
    return Vector2(at.x, at.y);
  };
  const Vector2 opened = viewMiddle();
  Press('D');
  Frame(40);
  Release('D');
  Frame(60);  // the view eases to a stop
  const Vector2 panned = viewMiddle();
  ASSERT_GT(panned.x - opened.x, 300.0f) << "D pans the view";
  SaveOrLoad({{"load", "broken"}});
  Frame(2);
  EXPECT_LT(Vector2::Subtract(viewMiddle(), panned).Length(), 1.0f);

  SaveOrLoad({{"load", "wide"}});
  Frame(2);
  const Vector2 middle(60 * 0.5f * kCellPixels, 30 * 0.5f * kCellPixels);
  EXPECT_LT(Vector2::Subtract(viewMiddle(), middle).Length(), 1.0f)
      << viewMiddle().ToString(true) << " after panning to " << panned.ToString(true);
}

TEST_F(MapEditFilesTest, AFailedSaveLeavesTheRoomUnsavedAndNoTemporaryFile) {
  Load();
  Frame(2);
  // A folder where the map goes: no write gets through, not even root's.
  std::filesystem::create_directories(roots.User() + "levels/reef/map.json/inside");
  SaveOrLoad({{"save", "reef"}});
  EXPECT_EQ(Logged("MAP EDIT COMMAND: save this: 'reef/map.json'"), 1);
  EXPECT_EQ(Logged("ERROR: failed to create file"), 1);
  EXPECT_FALSE(editor->Saved());
  EXPECT_EQ(editor->LevelFolder(), "");
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(roots.User() + "levels/reef"))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"level.mc", "map.json"}));
}

TEST(MapEditFolderNames, OnlyLettersDigitsDashAndUnderscoreUpTo32) {
  const std::vector<std::pair<std::string, bool>> names = {{"reef", true},
                                                           {"my-level_2", true},
                                                           {std::string(32, 'a'), true},
                                                           {std::string(33, 'a'), false},
                                                           {"", false},
                                                           {"Reef", true},
                                                           {"DEEP_2", true},
                                                           {"../x", false},
                                                           {"a.b", false},
                                                           {"a/b", false},
                                                           {"a b", false},
                                                           {"caf\xc3\xa9", false}};
  for (const auto& [name, ok] : names) EXPECT_EQ(MapEditWindow::IsLevelFolderName(name), ok) << name;
}

TEST_F(MapEditTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  Load();
  const std::string folder = roots.User() + "levels/reef";
  ASSERT_TRUE(editor->SaveLevel("old", "reef/map.json"));
  const std::string big(4096, 'n');
  // A read-only folder (root writes there all the same), then a write that
  // fails part-way for everyone.
  if (geteuid() != 0) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_FALSE(editor->SaveLevel(big, "reef/map.json"));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  {
    ScopedFileSizeLimit limit(64);
    EXPECT_FALSE(editor->SaveLevel(big, "reef/map.json"));
  }
  EXPECT_EQ(UserFile("levels/reef/map.json"), "old");
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"level.mc", "map.json"}));
}

TEST_F(MapEditTest, WallsUndoAndRedoByKeys) {
  Load();
  Frame(2);
  const Json::Value closed = Unordered(editor->Description()->ToJson());
  ASSERT_TRUE(editor->Description()->enclosed);
  GameInput().TypedChar('x');  // the letter the key types as well
  Keys({kKeyX});
  EXPECT_FALSE(editor->Description()->enclosed);
  EXPECT_FALSE(GuiHasChar()) << "the next name box to open would find the letter";
  for (const VoronoiPolygon* cell : editor->Description()->cells) {
    if (cell->border) {
      EXPECT_FALSE(cell->fill);
    }
  }
  EXPECT_TRUE(editor->UndoSteps().CanUndo());
  // Ctrl+Z alone never redoes; Ctrl+Shift+Z never undoes.
  Keys({KeyCode::kCtrl, kKeyZ});
  EXPECT_TRUE(editor->Description()->enclosed);
  EXPECT_TRUE(Unordered(editor->Description()->ToJson()) == closed);
  Keys({KeyCode::kCtrl, kKeyZ});
  EXPECT_TRUE(editor->Description()->enclosed);
  Keys({KeyCode::kCtrl, KeyCode::kShift, kKeyZ});
  EXPECT_FALSE(editor->Description()->enclosed);
  Keys({KeyCode::kCtrl, KeyCode::kShift, kKeyZ});
  EXPECT_FALSE(editor->Description()->enclosed);
}

// A hovered button's tooltip shows, the walls' one too and with the walls'
// state; while the file menu is open the file bar's tooltip, which would
// stand over the menu's Main Menu button, does not.
TEST_F(MapEditTest, HoveredButtonsShowTheirTooltipsAndTheOpenFileMenuStaysClear) {
  CopyShippedData({"gfx/menus/"});  // the icons give the buttons their size
  Load();
  Frame(2);
  auto drawnTexts = [&] {
    rec.backend.Forget();
    editor->Render();
    return TextsDrawn();
  };
  auto hover = [&](const char* key) {
    const Vector2 at = editor->Button(key)->GetTopLeft();
    MoveMouse(at.x + 25, at.y + 25);
    Frame(40);
  };
  const struct {
    const char* key;
    const char* title;
  } rows[] = {{"terrain", "Terrain"}, {"enclosed", "Walls CLOSED"}, {"hamburger", "File"}};
  for (const auto& row : rows) {
    hover(row.key);
    EXPECT_THAT(drawnTexts(), testing::Contains(row.title)) << row.key;
  }
  Keys({kKeyX});
  hover("enclosed");
  EXPECT_THAT(drawnTexts(), testing::Contains("Walls OPEN"));

  ClickGui(*editor->Button("hamburger"));
  Frame(40);
  ASSERT_TRUE(editor->Button("home")->IsVisible());
  EXPECT_THAT(drawnTexts(), testing::Not(testing::Contains("File")));
  hover("home");
  EXPECT_THAT(drawnTexts(), testing::Contains("Main Menu"));
}

TEST_F(MapEditTest, TheTestButtonWantsASavedRoomWithAStart) {
  Load();
  Frame(2);
  auto enabled = [&] { return editor->Button("test")->colour.alpha == 1.0f; };
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(editor->SaveRoomAs("reef"));
  Frame();
  EXPECT_FALSE(enabled());  // no start marker
  editor->Description()->markers["start"].Init("start", {100, 100});
  Frame();
  EXPECT_TRUE(enabled());
  // Any edit disables it until the next save.
  Keys({kKeyX});
  EXPECT_FALSE(editor->Saved());
  EXPECT_FALSE(enabled());
}

TEST_F(MapEditTest, TheTerrainBrushFillsAndClearsTheCellUnderIt) {
  Load();
  MapToolTerrain& terrain = *editor->TerrainTool();
  MoveMouse(400, 300);
  Frame(3);
  const Vector2 centre = editor->MouseOn("main");
  ASSERT_TRUE(editor->IsInsideRoom(centre, 200)) << centre.ToString(false);
  // Each brush size, on a fresh room, fills (or clears) the cell it puts
  // under its centre.
  for (auto [size, fill] : std::vector<std::pair<int, bool>>{{25, true}, {100, false}, {200, true}, {133, false}}) {
    SCOPED_TRACE(size);
    editor->Regenerate();
    terrain.brushSize = size;
    editor->SettleEdits();
    terrain.Paint(fill);
    EXPECT_TRUE(editor->Dirty());
    VoronoiPolygon* under = editor->FindCell(centre, 0);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->fill, fill);
  }
}

// The tools read the cursor the editor is handed: with one of its own that
// never presses, a click of the game's cursor leaves the room as it was.
TEST_F(MapEditTest, TheToolsReadTheCursorTheEditorIsHanded) {
  Cursor own;  // never updated: its buttons stay up
  SharedObjects ownObjects = shared.Objects();
  ownObjects.cursor = &own;
  for (bool handed : {false, true}) {
    SCOPED_TRACE(handed);
    editor.reset();
    editor = std::make_unique<MapEditWindow>(handed ? ownObjects : shared.Objects());
    editor->Start(services);
    Load();
    Choose("terrain");
    const auto before = Fills();
    Click(InnerCells().front()->site);
    EXPECT_EQ(Fills() != before, !handed);
  }
  editor.reset();  // before the cursor it reads
}

TEST_F(MapEditTest, TheBrushTakesWholeNotchesAndRingsAsManyPointsAsItsSizeSays) {
  Load();
  MapToolTerrain& terrain = *editor->TerrainTool();
  Choose("terrain");
  MoveMouse(400, 300);
  Frame(2);
  std::vector<int> used;
  for (float value : terrain.slider->notchValues) {
    terrain.slider->SetValue(value);
    Frame();
    used.push_back(terrain.brushSize);
  }
  EXPECT_EQ(used, (std::vector<int>{25, 50, 75, 100, 133, 166, 200}));

  // The ring holds one point fewer or as many as the size gives, each about
  // half the size from the centre; the centre comes last.
  const Vector2 centre(600, 600);
  const struct { int size, most; } rings[] = {{25, 3}, {79, 3}, {80, 4}, {100, 5}, {166, 8}, {200, 10}};
  for (const auto& ring : rings) {
    SCOPED_TRACE(ring.size);
    terrain.brushSize = ring.size;
    const float half = static_cast<float>(ring.size) * 0.5f, jitter = static_cast<float>(ring.size) * 0.1f;
    std::set<size_t> counts;
    for (uint32_t i = 1; i <= 40; ++i) {
      GameRandom::SetSeed(i * 2654435761u);
      const std::vector<Vector2> stroke = terrain.StrokePoints(centre);
      counts.insert(stroke.size() - 1);
      EXPECT_TRUE(AtSamePlace(stroke.back(), centre));
      for (size_t i = 0; i + 1 < stroke.size(); ++i) {
        const float d = Vector2::Subtract(stroke[i], centre).Length();
        EXPECT_TRUE(d > half - jitter * 1.5f && d < half + jitter * 1.5f) << d;
      }
    }
    EXPECT_EQ(counts, (std::set<size_t>{static_cast<size_t>(ring.most - 1), static_cast<size_t>(ring.most)}));
  }
}

TEST_F(MapEditTest, AStrokeMovesASiteOnceAndSeedsWhereItHasMoved) {
  Load();
  MapToolTerrain& terrain = *editor->TerrainTool();
  terrain.brushSize = 200;
  const Vector2 p = Aim({600, 600});
  // One site near the brush, none other within its reach.
  const Vector2 near(p.x + 30, p.y + 20);
  auto& points = editor->Description()->points;
  points.erase(std::remove_if(points.begin(), points.end(),
                              [&](const DelaunayPoint& q) {
                                return Vector2::Subtract({q.x, q.y}, p).Length() < 450;
                              }),
               points.end());
  points.push_back(DelaunayPoint().Init(near.x, near.y));
  editor->RecomputeCells();

  GameRandom::SetSeed(7);
  const std::vector<Vector2> stroke = terrain.StrokePoints(p);
  GameRandom::SetSeed(7);
  terrain.Paint(true);
  // The site went to the first point and stayed there; the points after it
  // found it moved and got sites of their own, the centre last of all.
  EXPECT_EQ(editor->FindCell(near, 0), nullptr);
  for (const Vector2& q : {stroke.front(), stroke.back()}) {
    VoronoiPolygon* cell = editor->FindCell(q, 0);
    ASSERT_NE(cell, nullptr) << q.ToString(false);
    EXPECT_TRUE(cell->fill);
  }
}

TEST_F(MapEditTest, RebuildingReplacesItemsAndEggsButKeepsPlacedCreatures) {
  std::filesystem::create_directories(roots.User() + "creatures");
  std::filesystem::copy(SourceDir() + "/tests/fixtures/creatures/base.json", roots.User() + "creatures/pip.json");
  Load();
  RoomGenerator& room = *editor->Description();
  DishEngine& dish = *editor->Dish();
  const Vector2 middle = InnerCells()[0]->site;
  room.tiles.push_back(RoomTile::Create("rock", "reef", middle));
  room.creatures.push_back(RoomCreature::Create("pip", Vector2(middle.x + 30, middle.y), true));
  room.creatures.push_back(RoomCreature::Create("pip", Vector2(middle.x - 30, middle.y), false));
  room.tiles[0]->Build(dish);
  for (auto& creature : room.creatures) creature->Build(dish);
  auto itemIds = [&] {
    std::set<int> ids;
    for (auto& item : dish.items) ids.insert(item->id);
    return ids;
  };
  const std::set<int> before = itemIds();
  const int rock = room.tiles[0]->builtId, egg = room.creatures[0]->builtId, live = room.creatures[1]->builtId;
  ASSERT_TRUE(before.count(rock) && before.count(egg)) << "the tile and the egg are items";
  ASSERT_EQ(dish.creatures.size(), 1u);
  const ICreature* swimmer = dish.creatures[0].get();

  // Without stamps, new cells leave the items alone.
  editor->RecomputeCells();
  EXPECT_EQ(itemIds(), before);
  EXPECT_EQ(room.tiles[0]->builtId, rock);

  editor->RebuildDishRoom();
  const std::set<int> after = itemIds();
  EXPECT_EQ(after.size(), before.size());
  for (int id : before) EXPECT_EQ(after.count(id), 0u) << "item " << id << " outlived the rebuild";
  EXPECT_EQ(after.count(room.tiles[0]->builtId), 1u);
  EXPECT_EQ(after.count(room.creatures[0]->builtId), 1u) << "the egg is laid again";
  EXPECT_EQ(room.creatures[1]->builtId, live);
  ASSERT_EQ(dish.creatures.size(), 1u);
  EXPECT_EQ(dish.creatures[0].get(), swimmer);
}

TEST_F(MapEditTest, TheSizeSlidersShowOverTheirButtonsAndMakeANewRoomOfTheChosenSize) {
  Load();
  Frame(2);
  ZelGuiSlider& width = *editor->SizeSliders()[0];
  ZelGuiSlider& height = *editor->SizeSliders()[1];
  EXPECT_EQ(width.GetValue(), 24);
  EXPECT_EQ(height.GetValue(), 24);
  auto centre = [](ZelGuiElement& e) {
    const Vector2 topLeft = e.GetTopLeft();
    return Vector2(topLeft.x + e.size.x * 0.5f, topLeft.y + e.size.y * 0.5f);
  };
  const Vector2 button = centre(*editor->Button("width"));
  MoveMouse(button.x, button.y);
  Frame(2);
  EXPECT_TRUE(width.IsShown());
  EXPECT_FALSE(height.IsShown());

  // From the button onto the notch of 40 cells, pressed there.
  const std::string old = editor->Description()->ToJsonText();
  ASSERT_EQ(width.notchValues[4], 40);
  const Vector2 notch = centre(*width.notchItems[4]);
  MoveMouse(notch.x, notch.y);
  Frame();
  ASSERT_TRUE(width.IsShown());
  Press(kLeft);
  Frame();
  Release(kLeft);
  Frame();
  ASSERT_TRUE(editor->Description()->Bounds().has_value());
  EXPECT_EQ(editor->Description()->Bounds()->size.x, 40);
  EXPECT_EQ(editor->Description()->Bounds()->size.y, 24);
  EXPECT_EQ(editor->GetDishRoom()->size.x, 40);
  const std::string made = editor->Description()->ToJsonText();
  MoveMouse(5, 300);
  Frame(3);
  EXPECT_FALSE(width.IsShown());
  EXPECT_TRUE(editor->Description()->ToJsonText() == made) << "the room was made again without a change";

  // Undo brings the old room back; the sliders follow it and make no new one.
  Keys({KeyCode::kCtrl, kKeyZ});
  Frame(3);
  EXPECT_TRUE(editor->Description()->ToJsonText() == old);
  EXPECT_EQ(width.GetValue(), 24);
  // A size between notches shows the nearest ones.
  editor->Regenerate(Vector2(19, 45));
  Frame(3);
  EXPECT_EQ(width.GetValue(), 16);
  EXPECT_EQ(height.GetValue(), 48);
  EXPECT_EQ(editor->Description()->Bounds()->size.x, 19);
}

// A main menu that keeps only its prompt.
class QuietMenu final : public MainMenuMode {
 public:
  void Build() override {}
  void Update() override {}
  void End() override {}
  void UpdateLoading() override { loaded = true; }
  void Render() override {}
  void ShowPrompt(int state) override { prompt = state; }
  int PromptState() const override { return prompt; }
  void SetStatus(const std::string&) override {}
  int prompt = 0;
};

// The editor as the application runs it, with the world's play modes. The
// application is made after the fixture's shared state so that it owns
// everything the test sets up.
class MapEditPlayTest : public MapEditFilesTest {
 protected:
  void SetUp() override {
    MapEditFilesTest::SetUp();
    shared.SetApp(&app);
    app.services = services;
    app.services.modes = &modes;
    app.mainMenu = &menu;
    app.initialised = true;
    app.currentMode = editor.get();
    app.mapEditor = editor.get();
    files.Install();  // the application's state is current from its making on
  }
  void TearDown() override {
    app.currentMode = nullptr;
    app.modeStack.clear();
    MapEditFilesTest::TearDown();
  }
  // Updates as the frame loop runs them: the application ticks the clock.
  void AppUpdates(int n) {
    for (int i = 0; i < n; ++i) {
      clock.now += 16;
      Shared().cursor->Update();
      app.OnUpdate();
      GameInput().EndUpdate();
    }
  }

  WorldModeMaker modes{nullptr, shared.Objects()};  // the menu is set by hand
  QuietMenu menu;
  Dendrell app;
};

TEST_F(MapEditPlayTest, TheTestButtonPlaysTheSavedLevelAndTheEditorComesBackAsItWas) {
  roots.WriteData("levels/template_level.mc",
                  Files::LoadText(SourceDir() + "/data/levels/template_level.mc").value_or(""));
  Load();
  Frame(2);
  const Vector2 start = InnerCells()[0]->site;
  Choose("markers");
  static_cast<MapToolMarkers*>(editor->MarkersTool())->nameBox->SetText("start", true);
  Click(start);
  ASSERT_EQ(editor->Description()->markers.count("start"), 1u);
  SaveOrLoad({{"save", "reef"}});
  ASSERT_TRUE(editor->Saved());
  const std::string saved = editor->Description()->ToJsonText();
  ClickGui(*editor->Button("hamburger"));
  ClickGui(*editor->Button("test"));
  EXPECT_EQ(Logged("Testing map : reef/level.mc"), 1);
  EXPECT_EQ(app.modeStack, std::vector<GameMode*>{editor.get()});
  EXPECT_FALSE(editor->active);
  auto* game = dynamic_cast<GameWindow*>(Shared().gameWindow);
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(app.currentMode, game);

  // The level the editor made plays the saved room.
  for (int i = 0; i < 300 && !game->loaded; ++i) AppUpdates(1);
  ASSERT_TRUE(game->loaded);
  Room* played = BuiltRoomOf(*game->dish);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->size.x, 24);
  ASSERT_EQ(played->markers.count("start"), 1u);
  EXPECT_NEAR(played->markers["start"].x, start.x, 1.0f);

  game->ending = true;
  for (int i = 0; i < 300 && app.currentMode != editor.get(); ++i) AppUpdates(1);
  ASSERT_EQ(app.currentMode, editor.get());
  EXPECT_TRUE(editor->active);
  EXPECT_TRUE(app.modeStack.empty());
  EXPECT_EQ(CurrentMapEditor(), editor.get());
  AppUpdates(3);
  EXPECT_TRUE(editor->Description()->ToJsonText() == saved);
  EXPECT_TRUE(editor->Saved());
  // It edits and undoes as before.
  Keys({kKeyX});
  EXPECT_FALSE(editor->Description()->enclosed);
  Keys({KeyCode::kCtrl, kKeyZ});
  EXPECT_TRUE(editor->Description()->ToJsonText() == saved);
}

}  // namespace
