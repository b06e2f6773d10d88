// The room editor's tools driven headless through the mouse and keys: cells
// painted and sites added, objects and creatures placed and removed,
// currents drawn point by point, markers named and stamps ticked.
#include <cmath>
#include <filesystem>

#include "body/dish/DishEngine.h"
#include "gui/GuiFrame.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiCheckbox.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "gui/widgets/ZelGuiTextColumn.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/InputState.h"
#include "platform/gfx/Gfx.h"
#include "world/races/ContestantModal.h"
#include "world/editor/MapEditFixture.h"
#include "world/editor/MapToolCreatures.h"
#include "world/editor/MapToolCurrents.h"
#include "world/editor/MapToolMarkers.h"
#include "world/editor/MapToolObjects.h"
#include "world/editor/MapToolStamps.h"
#include "world/editor/MapToolTile.h"
#include "world/rooms/Room.h"
#include "world/levels/ScriptedFileWindow.h"
#include "world/rooms/WaterCurrent.h"

namespace {

using namespace mapedit;

constexpr int kKeyTab = 9, kKeyQ = 81;

class MapToolsTest : public MapEditTest {
 protected:
  void SetUp() override {
    MapEditTest::SetUp();
    BeforeLoad();
    Load();
    Frame(2);
  }
  // Data the editor is to find when it loads.
  virtual void BeforeLoad() {}
  int UndoDepth() const { return editor->UndoSteps().Count(); }
  static ZelGuiElement* ItemTagged(const ZelGuiMenubar& bar, const std::string& tag) {
    for (ZelGuiElement* item : bar.Items()) {
      if (item->tag == tag) return item;
    }
    return nullptr;
  }
  // The objects tool with a tileset chosen; its tile menu, none without it.
  ZelGuiMenubar* ChooseTileset(const std::string& name) {
    Choose("objects");
    auto& objects = *static_cast<MapToolObjects*>(editor->ObjectsTool());
    ZelGuiElement* item = ItemTagged(*objects.tilesetMenubar, name);
    if (item == nullptr) return nullptr;
    objects.tilesetMenubar->Select(item);
    Frame(3);
    return objects.tileMenus[name];
  }
  MapToolTile& Tiles() { return *static_cast<MapToolTile*>(editor->TileTool()); }
};

TEST_F(MapToolsTest, TilesPaintEachCellOnceAlongADragAndLeaveBordersAlone) {
  Choose("tiles");
  std::vector<VoronoiPolygon*> cells = InnerCells();
  std::vector<Vector2> path;
  for (size_t i = 0; i < 4; ++i) {
    cells[i]->fill = cells[i]->back = false;
    path.push_back(cells[i]->site);
  }
  const int depthBefore = UndoDepth();
  Drag(path);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(editor->FindCell(path[i], 0)->fill) << i;
  EXPECT_GT(UndoDepth(), depthBefore);

  // Background over a solid cell makes it passable, and is an undo step.
  Keys({'2'});
  ASSERT_EQ(Tiles().GetMode(), MapToolTile::kBackground);
  const int depthPainted = UndoDepth();
  Click(path[0]);
  VoronoiPolygon* cell = editor->FindCell(path[0], 0);
  EXPECT_TRUE(cell->back);
  EXPECT_FALSE(cell->fill);
  EXPECT_EQ(UndoDepth(), depthPainted + 1);
  // A right drag clears both kinds.
  Drag({path[0], path[1]}, kRight);
  for (size_t i = 0; i < 2; ++i) {
    VoronoiPolygon* cleared = editor->FindCell(path[i], 0);
    EXPECT_FALSE(cleared->fill || cleared->back || cleared->fore) << i;
  }
  // A border cell keeps its state.
  VoronoiPolygon* border = nullptr;
  for (VoronoiPolygon* c : editor->Description()->cells) {
    if (c->border && editor->IsInsideRoom(c->site, 30)) border = c;
  }
  if (border != nullptr) {
    const bool fill = border->fill;
    Click(border->site, kRight);
    EXPECT_EQ(editor->FindCell(border->site, 0)->fill, fill);
  }
}

TEST_F(MapToolsTest, TileModesFollowTheirKeysWhereverTheMouseIs) {
  Choose("tiles");
  MoveMouse(30, 30);  // over the toolbar
  const std::vector<std::pair<int, MapToolTile::Mode>> keys = {
      {'3', MapToolTile::kPoints}, {kKeyTab, MapToolTile::kSolid},  {kKeyTab, MapToolTile::kBackground},
      {'1', MapToolTile::kSolid},  {'2', MapToolTile::kBackground}, {kKeyTab, MapToolTile::kPoints}};
  for (auto [key, mode] : keys) {
    Keys({key});
    EXPECT_EQ(Tiles().GetMode(), mode) << key;
  }
}

TEST_F(MapToolsTest, PointsAreAddedOncePerWholeNumberPlaceAndRemovedUnderTheMouse) {
  Choose("tiles");
  Keys({'3'});
  VoronoiPolygon* cell = InnerCells()[0];
  const Vector2 p = Vector2::Subtract(cell->site, {-15, -9});
  const size_t before = editor->Description()->points.size();
  const Vector2 at = Click(p);
  EXPECT_EQ(editor->Description()->points.size(), before + 1);
  ASSERT_NE(editor->FindCell(at, 0), nullptr);
  Click(p);
  EXPECT_EQ(editor->Description()->points.size(), before + 1);
  // A right click over the new cell removes its site.
  Click(p, kRight);
  EXPECT_EQ(editor->Description()->points.size(), before);
  EXPECT_EQ(editor->FindRoomPoint(at, 0), -1);
}

TEST_F(MapToolsTest, SitesThatMakeNoCellsKeepTheOldCells) {
  const size_t cells = editor->Description()->cells.size();
  const std::vector<DelaunayPoint> before = editor->Description()->points;
  for (DelaunayPoint& point : editor->Description()->points) point.Init(100, 100);
  editor->RecomputeCells();
  EXPECT_EQ(editor->Description()->cells.size(), cells);
  EXPECT_EQ(editor->Description()->points.size(), before.size());
  EXPECT_EQ(Logged("ERROR: these points make no room cells"), 1);
}

TEST_F(MapToolsTest, ObjectsArePlacedFromAChosenTileAndTheNearerOneRemoved) {
  auto& objects = *static_cast<MapToolObjects*>(editor->ObjectsTool());
  const Vector2 middle = InnerCells()[0]->site;
  // A tileset alone places nothing.
  ZelGuiMenubar* reef = ChooseTileset("reef");
  ASSERT_NE(reef, nullptr);
  Click(middle);
  EXPECT_TRUE(editor->Description()->tiles.empty());
  ZelGuiMenubar& tiles = *reef;
  ASSERT_FALSE(tiles.Items().empty());
  ZelGuiElement* rock = ItemTagged(tiles, "rock");
  ASSERT_NE(rock, nullptr);
  tiles.Select(rock);
  const int depth = UndoDepth();
  const Vector2 first = Click(middle);
  const Vector2 second = Click(Vector2(middle.x + 12, middle.y));
  ASSERT_EQ(editor->Description()->tiles.size(), 2u);
  EXPECT_EQ(UndoDepth(), depth + 2);
  EXPECT_EQ(editor->Description()->tiles[0]->tilesetName, "reef");
  EXPECT_EQ(Logged("> Placing object rock at " + first.ToString(true)), 1);
  EXPECT_NE(objects.preview, nullptr);
  // Nearer the second: it goes; far from both (outside their boxes) nothing does.
  Click(Vector2(second.x + 4, second.y), kRight);
  ASSERT_EQ(editor->Description()->tiles.size(), 1u);
  EXPECT_NEAR(editor->Description()->tiles[0]->position.x, first.x, 1.0f);
  Click(Vector2(first.x, first.y + 25), kRight);
  EXPECT_EQ(editor->Description()->tiles.size(), 1u);
  // The menu was built once; an unknown tile name leaves nothing chosen.
  EXPECT_EQ(Logged("loading tileset menu reef"), 1);
  objects.SelectTile("no such tile");
  EXPECT_EQ(objects.preview, nullptr);
  EXPECT_TRUE(objects.tileName.empty());
}

// A tileset whose script adds nothing, listed after the shipped ones.
class MapObjectsBareSetTest : public MapToolsTest {
 protected:
  void BeforeLoad() override {
    roots.WriteData("tilesets/bare.mc", "var tileset = registertileset();\ninitialize = func() {};\n");
    const std::string listed = Files::LoadText(roots.Data() + "tilesets/scripts.txt").value_or("");
    roots.WriteData("tilesets/scripts.txt", listed + "bare.mc\n");
  }
};

TEST_F(MapObjectsBareSetTest, ATilesetWithoutTilesOffersOnlyTheNullItemWhichPlacesNothing) {
  auto& objects = *static_cast<MapToolObjects*>(editor->ObjectsTool());
  ZelGuiMenubar* bare = ChooseTileset("bare");
  ASSERT_NE(bare, nullptr);
  ZelGuiMenubar& tiles = *bare;
  ASSERT_EQ(tiles.Items().size(), 1u);
  ZelGuiTooltip* tooltip = tiles.FindTooltipFor(tiles.Items()[0]);
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(tooltip->GetTitleText(), "Null");
  EXPECT_EQ(Logged("Tileset bare has no valid tiles!"), 1);
  tiles.Select(tiles.Items()[0]);
  Click(InnerCells()[0]->site);
  EXPECT_TRUE(objects.tileName.empty());
  EXPECT_TRUE(editor->Description()->tiles.empty());
}

TEST_F(MapToolsTest, CreaturesArePlacedAsEggsOrCreaturesAndOnlyFromDisc) {
  std::filesystem::create_directories(roots.User() + "creatures");
  std::filesystem::copy(SourceDir() + "/tests/fixtures/creatures/base.json", roots.User() + "creatures/pip.json");
  Choose("creatures");
  auto& creatures = *static_cast<MapToolCreatures*>(editor->CreaturesTool());
  const Vector2 middle = InnerCells()[0]->site;
  Click(middle);
  EXPECT_TRUE(editor->Description()->creatures.empty());  // none chosen

  creatures.selectButton->chosenName = "pip";  // a disc choice
  creatures.eggBox->checked = true;
  const Vector2 egg = Click(middle);
  ASSERT_EQ(editor->Description()->creatures.size(), 1u);
  EXPECT_TRUE(editor->Description()->creatures[0]->egg);
  EXPECT_TRUE(editor->Description()->ToJson()[0]["creature"][0]["egg"].get<bool>());
  EXPECT_GT(editor->Description()->creatures[0]->builtId, 0);
  EXPECT_EQ(Logged("> Placing pip at " + egg.ToString(true) + "   (as egg?: 1)"), 1);
  creatures.eggBox->checked = false;
  const Vector2 live = Click(Vector2(middle.x + 20, middle.y));
  ASSERT_EQ(editor->Description()->creatures.size(), 2u);
  EXPECT_FALSE(editor->Description()->creatures[1]->egg);
  EXPECT_EQ(editor->Dish()->creatures.size(), 1u);
  // Both within 25: the nearer goes.
  Click(Vector2(live.x - 3, live.y), kRight);
  ASSERT_EQ(editor->Description()->creatures.size(), 1u);
  EXPECT_TRUE(editor->Description()->creatures[0]->egg);

  // A creature that is not on disc (picked from the server) is not placed.
  creatures.selectButton->chosenName = "elsewhere";
  Click(middle);
  EXPECT_EQ(editor->Description()->creatures.size(), 1u);
  EXPECT_EQ(Logged("ERROR: 'elsewhere' is not saved on disc"), 1);
}

// "Start as egg" reads whole: right of its box on the box's line, on screen
// and under the select button, not over it.
TEST_F(MapToolsTest, TheEggLabelStandsWholeBesideItsBox) {
  Choose("creatures");
  auto& creatures = *static_cast<MapToolCreatures*>(editor->CreaturesTool());
  ZelGuiCheckbox& box = *creatures.eggBox;
  ASSERT_NE(box.label, nullptr);
  ZelGuiLabel& label = *box.label;
  EXPECT_EQ(label.text, "Start as egg");
  ASSERT_GT(label.size.x, 0.0f);
  const Vector2 boxAt = box.GetTopLeft(), at = label.GetTopLeft();
  EXPECT_TRUE(label.IsVisible());
  EXPECT_GE(at.x, boxAt.x + box.size.x) << "the label lies on its box or left of it";
  EXPECT_LE(at.x + label.size.x, GuiDeviceSize().x);
  const float middle = boxAt.y + box.size.y * 0.5f;
  EXPECT_LE(at.y, middle);
  EXPECT_GE(at.y + label.size.y, middle) << "the label is off the box's line";
  const Vector2 button = creatures.selectButton->GetTopLeft();
  EXPECT_GE(at.y, button.y + creatures.selectButton->size.y);
}

// The creatures tool with scripted file windows.
class MapToolsFilesTest : public MapToolsTest {
 protected:
  playtest::ScriptedFiles files;
};

TEST_F(MapToolsFilesTest, TheCreatureButtonOpensItsOwnWindowAndServerPicksAreNotPlaced) {
  std::filesystem::create_directories(roots.User() + "creatures");
  std::filesystem::copy(SourceDir() + "/tests/fixtures/creatures/base.json", roots.User() + "creatures/pip.json");
  Choose("creatures");
  auto& creatures = *static_cast<MapToolCreatures*>(editor->CreaturesTool());
  auto* window = dynamic_cast<playtest::ScriptedFileWindow*>(creatures.selectButton->fileWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(creatures.selectButton->fileWindow, editor->FileWindow());
  const Vector2 middle = InnerCells()[0]->site;

  files.answers.push_back({{"load", "pip"}});
  ClickGui(*creatures.selectButton);  // nothing chosen yet
  EXPECT_EQ(window->opened, std::vector<std::string>{"creatures/ load only"});
  Tick(2);
  EXPECT_EQ(creatures.selectButton->chosenName, "pip");
  Click(middle);
  EXPECT_EQ(editor->Description()->creatures.size(), 1u);

  // The same name from the server: downloaded, shown, never placed, even
  // with a disc file of that name.
  files.answers.push_back({{"load", "pip"}, {"remote", "yes"}});
  ClickGui(*creatures.selectButton);  // a press on the button places nothing
  EXPECT_EQ(editor->Description()->creatures.size(), 1u);
  Tick(2);
  ASSERT_EQ(files.downloads.size(), 1u);
  files.downloads[0]->End(200, "[]");
  Frame();
  EXPECT_TRUE(creatures.selectButton->HasCreature());
  Click(middle);
  EXPECT_EQ(editor->Description()->creatures.size(), 1u);
  EXPECT_EQ(Logged("ERROR: 'pip' comes from the server; save it on disc first"), 1);
}

TEST_F(MapToolsTest, CurrentsGrowPointByPointAndResizeFromTheirRim) {
  Choose("currents");
  auto& currents = *static_cast<MapToolCurrents*>(editor->CurrentsTool());
  const Vector2 a = InnerCells()[0]->site;
  // Three clicks, each dragged a little: one current of 3 points.
  for (int i = 0; i < 3; ++i) {
    const Vector2 p(a.x + 100.0f * static_cast<float>(i), a.y);
    Drag({p, Vector2(p.x + 10, p.y)});
  }
  ASSERT_EQ(editor->Description()->currents.size(), 1u);
  RoomWaterCurrent& first = *editor->Description()->currents[0];
  ASSERT_EQ(first.points.size(), 3u);
  EXPECT_NEAR(first.points[0]->width, 10.0f, 1.0f);
  ASSERT_EQ(editor->GetDishRoom()->waterCurrents.size(), 1u);
  EXPECT_EQ(editor->GetDishRoom()->waterCurrents[0]->sections.size(), 2u);
  // A right click ends the path; a click without a drag keeps the first width.
  Click(Vector2(a.x, a.y + 200), kRight);
  Click(Vector2(a.x, a.y + 200));
  Click(Vector2(a.x + 100, a.y + 200));
  ASSERT_EQ(editor->Description()->currents.size(), 2u);
  EXPECT_FLOAT_EQ(editor->Description()->currents[1]->points[0]->width, MapToolCurrents::kNewWidth);

  // The rim of a point: from min(w - 4, 0.85 w) outward a press resizes.
  struct Case {
    float width, distance;
    bool resizes;
  };
  for (const Case& c : {Case{40, 33, false}, Case{40, 35, true}, Case{10, 5.5f, false}, Case{10, 6.5f, true}}) {
    SCOPED_TRACE(c.width + c.distance);
    WaterCurrentPoint& point = *editor->Description()->currents[1]->points[0];
    point.width = c.width;
    const Vector2 centre = point.position;
    Aim(Vector2(centre.x + c.distance, centre.y));
    Press(kLeft);
    Frame();
    EXPECT_EQ(currents.resizedPoint == &point, c.resizes);
    EXPECT_EQ(currents.movedPoint == &point, !c.resizes);
    Release(kLeft);
    Frame();
    point.position = centre;
  }
  // A rim drag toward the centre stops at the narrowest width.
  {
    WaterCurrentPoint& point = *editor->Description()->currents[1]->points[0];
    point.width = 40;
    Drag({Vector2(point.position.x + 38, point.position.y), Vector2(point.position.x + 1, point.position.y)});
    EXPECT_FLOAT_EQ(point.width, MapToolCurrents::kMinWidth);
  }
  // Deleting the only point of a current removes the current.
  editor->Description()->currents[1]->points.resize(1);
  Click(editor->Description()->currents[1]->points[0]->position, kRight);
  EXPECT_EQ(editor->Description()->currents.size(), 1u);
}

// Clicks make no more currents, nor points on a current, than a room file
// keeps when read back.
TEST_F(MapToolsTest, CurrentsStopAtTheCapsOfTheRoomFile) {
  Choose("currents");
  auto& currents = *static_cast<MapToolCurrents*>(editor->CurrentsTool());
  const Vector2 a = InnerCells()[0]->site;
  Click(a);
  ASSERT_EQ(editor->Description()->currents.size(), 1u);
  RoomWaterCurrent& first = *editor->Description()->currents[0];
  while (first.points.size() < static_cast<size_t>(RoomWaterCurrent::kMaxPoints) - 1) {
    first.points.push_back(std::make_shared<WaterCurrentPoint>());
    first.points.back()->Set(a, MapToolCurrents::kNewWidth);
  }
  for (int i = 1; i <= 2; ++i) {
    currents.lastPoint = first.points.back().get();
    Click(Vector2(a.x + 100.0f * static_cast<float>(i), a.y));
  }
  EXPECT_EQ(first.points.size(), static_cast<size_t>(RoomWaterCurrent::kMaxPoints));

  while (editor->Description()->currents.size() < static_cast<size_t>(RoomGenerator::kMaxCurrents))
    editor->Description()->currents.push_back(RoomWaterCurrent::New());
  Click(Vector2(a.x, a.y + 200), kRight);
  Click(Vector2(a.x, a.y + 200));
  EXPECT_EQ(editor->Description()->currents.size(), static_cast<size_t>(RoomGenerator::kMaxCurrents));
}

TEST_F(MapToolsTest, MarkersSitOnCellSitesLowerCasedAndTheBoxKeepsTheLetterKeys) {
  Choose("markers");
  auto& markers = *static_cast<MapToolMarkers*>(editor->MarkersTool());
  GameInput().TypedChar('v');  // typed before the box has the focus
  Frame();
  ClickGui(*markers.nameBox);
  ASSERT_TRUE(markers.focused);
  for (char c : std::string("StaQ")) {
    GameInput().TypedChar(c);
    Frame();
  }
  Keys({kKeyQ});  // typed, not the terrain tool
  Keys({kKeyX});  // the walls stay
  EXPECT_EQ(markers.nameBox->Text(), "StaQ");
  EXPECT_EQ(editor->CurrentTool(), editor->MarkersTool());
  EXPECT_TRUE(editor->Description()->enclosed);
  markers.nameBox->SetText("Start", true);

  VoronoiPolygon* cell = InnerCells()[0];
  Click(Vector2(cell->site.x + 3, cell->site.y + 2));
  ASSERT_EQ(editor->Description()->markers.count("start"), 1u);
  EXPECT_TRUE(AtSamePlace(editor->Description()->markers["start"].position, cell->site));
  EXPECT_FALSE(markers.focused);  // the click went to the room
  // A second click on that cell copies the name instead of placing.
  markers.nameBox->SetText("other", true);
  Click(cell->site);
  EXPECT_EQ(markers.nameBox->Text(), "start");
  EXPECT_EQ(editor->Description()->markers.size(), 1u);
  // Placing the name on another cell moves the marker.
  VoronoiPolygon* other = InnerCells()[3];
  Click(other->site);
  EXPECT_TRUE(AtSamePlace(editor->Description()->markers["start"].position, other->site));
  // A right click deletes and empties the box; anywhere it empties the box.
  Click(other->site, kRight);
  EXPECT_TRUE(editor->Description()->markers.empty());
  EXPECT_TRUE(markers.nameBox->Text().empty());
}

TEST_F(MapToolsTest, AMarkerNameTypedFasterThanTheUpdatesIsWholeWhenPlaced) {
  Choose("markers");
  auto& markers = *static_cast<MapToolMarkers*>(editor->MarkersTool());
  ClickGui(*markers.nameBox);
  ASSERT_TRUE(markers.focused);
  for (char c : std::string("start")) GameInput().TypedChar(c);  // all before one update
  Click(InnerCells()[0]->site);
  EXPECT_EQ(editor->Description()->markers.count("start"), 1u);
  EXPECT_FALSE(GuiHasChar());
}

class MapStampsTest : public MapToolsTest {
 protected:
  void SetUp() override {
    for (const char* name : {"alpha", "beta", "gamma"})
      roots.WriteData(std::string("stamps/") + name + ".mc", "var room = registerroom();\ninitialize = func() {};\n");
    roots.WriteData("stamps/scripts.txt", "alpha.mc\nbeta.mc\ngamma.mc\n");
    MapToolsTest::SetUp();
    stamps = static_cast<MapToolStamps*>(editor->StampsTool());
    ClickGui(*editor->Button("stamps"));
    ASSERT_EQ(editor->CurrentTool(), editor->StampsTool());
    Frame(3);
  }
  ZelGuiLabel* Entry(const std::string& name) {
    for (ZelGuiLabel* entry : stamps->scriptList->Entries()) {
      if (entry->tag == name) return entry;
    }
    return nullptr;
  }
  MapToolStamps* stamps = nullptr;
};

TEST_F(MapStampsTest, TheButtonsTooltipSaysWhatTheToolDoes) {
  const ZelGuiTooltip* tip = stamps->toolMenubar->FindTooltipFor(editor->Button("stamps"));
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetTitleText(), "Procgen Scripts");
  ASSERT_EQ(tip->lines.size(), 2u);
  EXPECT_FALSE(tip->lines[1]->text.empty());
}

TEST_F(MapStampsTest, TheStampListKeepsTheScriptOrderAndEachClickRebuilds) {
  ClickGui(*Entry("gamma"));
  ClickGui(*Entry("alpha"));
  ClickGui(*Entry("beta"));
  EXPECT_EQ(editor->Description()->stamps, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  ClickGui(*Entry("beta"));
  EXPECT_EQ(editor->Description()->stamps, (std::vector<std::string>{"alpha", "gamma"}));
  EXPECT_TRUE(stamps->checkboxes[0]->checked);
  EXPECT_FALSE(stamps->checkboxes[1]->checked);
  // The box ticks its entry too.
  ClickGui(*stamps->checkboxes[1]);
  EXPECT_EQ(editor->Description()->stamps, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  // The line and its box in one frame: two toggles, no new state, yet a
  // change that rebuilds the room.
  Frame();
  Entry("alpha")->Button()->pointer.clicked = true;
  stamps->checkboxes[0]->Button()->pointer.clicked = true;
  editor->SettleEdits();
  stamps->Update(true);
  EXPECT_TRUE(editor->Dirty());
  EXPECT_TRUE(stamps->checkboxes[0]->checked);
  EXPECT_EQ(editor->Description()->stamps, (std::vector<std::string>{"alpha", "beta", "gamma"}));
}

// Dark text on the list's white, and each box inside the list beside its
// line, not on it.
TEST_F(MapStampsTest, TheStampListReadsAndItsBoxesLieInsideIt) {
  ZelGuiTextColumn& list = *stamps->scriptList;
  const Vector2 low = list.GetTopLeft();
  const Vector2 high{low.x + list.size.x, low.y + list.size.y};
  auto brightness = [](const ZelColor& c) { return (c.rgb.x + c.rgb.y + c.rgb.z) / 3; };
  for (ZelGuiCheckbox* box : stamps->checkboxes) {
    ZelGuiElement& entry = *box->Parent();
    SCOPED_TRACE(entry.tag);
    EXPECT_GT(std::fabs(brightness(entry.colour) - brightness(list.colour)), 0.5f);
    const Vector2 at = box->GetTopLeft();
    EXPECT_GE(at.x, low.x);
    EXPECT_GE(at.y, low.y);
    EXPECT_LE(at.x + box->size.x, high.x);
    EXPECT_LE(at.y + box->size.y, high.y);
    EXPECT_GE(at.x, entry.GetTopLeft().x + entry.size.x) << "the box lies on its line";
  }
}

// The panel and its list keep to the window's height as the window is
// resized: a shrunk window must not leave them over the bottom buttons, and
// the ticks and clicks go on as before.
TEST_F(MapStampsTest, ThePanelFollowsTheWindowsHeightAndKeepsItsTicks) {
  const Vector2 opened = GuiDeviceSize();
  ClickGui(*Entry("beta"));
  for (const auto& [w, h] : {std::pair{1024, 560}, std::pair{1400, 1000}}) {
    SCOPED_TRACE(h);
    Gfx::SetDeviceSize(w, h);
    editor->OnResize(static_cast<float>(w), static_cast<float>(h));
    Frame(2);
    const float bar = editor->Button("undo")->GetTopLeft().y;
    ASSERT_GT(bar, static_cast<float>(h) - 80);
    const float panelBottom = stamps->panel->GetTopLeft().y + stamps->panel->size.y;
    const float listBottom = stamps->scriptList->GetTopLeft().y + stamps->scriptList->size.y;
    EXPECT_LE(panelBottom, bar);
    EXPECT_GT(panelBottom, bar - 20) << "the panel does not take the new height";
    EXPECT_LE(listBottom, panelBottom);
    EXPECT_TRUE(Entry("beta")->flag);
    EXPECT_EQ(editor->Description()->stamps, std::vector<std::string>{"beta"});
    for (ZelGuiCheckbox* box : stamps->checkboxes)
      EXPECT_EQ(box->checked, box->Parent() == Entry("beta")) << box->Parent()->tag;
    ClickGui(*Entry("alpha"));
    EXPECT_EQ(editor->Description()->stamps, (std::vector<std::string>{"alpha", "beta"}));
    ClickGui(*Entry("alpha"));
  }
  Gfx::SetDeviceSize(static_cast<int>(opened.x), static_cast<int>(opened.y));
}

TEST_F(MapStampsTest, UnlistedStampsStayAfterTheListedOnesWithOneError) {
  auto room = RoomGenerator::FromJson(editor->Description()->ToJson());
  room->stamps = {"lost", "beta"};
  editor->UseRoom(std::move(room));
  Frame(3);
  EXPECT_TRUE(Entry("beta")->flag);
  EXPECT_EQ(editor->Description()->stamps, (std::vector<std::string>{"beta", "lost"}));
  EXPECT_EQ(Logged("ERROR: stamps/scripts.txt does not list 'lost'"), 1);
  // The creatures tool's box is not a stamp: it keeps its tick.
  auto& creatures = *static_cast<MapToolCreatures*>(editor->CreaturesTool());
  creatures.eggBox->checked = true;
  Frame(2);
  EXPECT_TRUE(creatures.eggBox->checked);
}

}  // namespace
