// Stamp scripts on seeded rooms with the shipped reef art: weighted rules,
// uses, group limits, placement conditions, the name cache and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/AppTestSupport.h"
#include "app/time/TimeKeeper.h"
#include "body/dish/DishEngine.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "bindings/ScriptCache.h"
#include "platform/files/Files.h"
#include "support/AssetCacheReset.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"
#include "world/items/Item.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomCells.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/StampConditions.h"
#include "world/rooms/StampScriptInterface.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/TilesetScriptInterface.h"
#include "world/rooms/WorldCanvas.h"
#include "world/levels/WorldLog.h"

namespace {

// Each test runs stamp scripts on a generated room and then compares what was placed with the
// cells of its description. Stamps are written with Stamp, run with Run and read back through
// Placed, Last and the room's markers. The dish and the description are declared before the room,
// so they outlive it.
class StampScriptsTest : public ::testing::Test {
 protected:
  // The steps depend on each other: the files and empty caches come before scripts are installed,
  // the seed before Generate so that the layout repeats, and the dish and canvas before BuildRoom,
  // which is handed both.
  void SetUp() override {
    // The shipped reef tileset and stamp; other stamps are written here.
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/data/tilesets/reef"))
      roots.WriteData("tilesets/reef/" + entry.path().filename().string(), ReadFile(entry.path()));
    for (const char* file : {"tilesets/scripts.txt", "tilesets/reef.mc", "stamps/reef.mc"})
      roots.WriteData(file, ReadFile(SourceDir() + "/data/" + file));
    EmptyAssetCaches();
    ClearTilesets();
    ClearStampScripts();
    InstallTilesetScripts();
    SeedGameRandom(5);
    clock.now = 100000;
    keeper = &shared.MakeTimeKeeper(clock);
    dish.Init();
    services.canvas = &canvas;
    description = RoomGenerator::Generate({40, 24});
    room = BuildRoom(*description, dish, true, services);
  }
  void TearDown() override { room.reset(); }
  // Runs a stamp written here (its text gets the usual head).
  void Stamp(const std::string& name, const std::string& body) {
    // The closing brace follows the body directly, so the body has to end its own last statement.
    // This only writes the script; Run executes it.
    roots.WriteData("stamps/" + name + ".mc", "var room = registerroom();\ninitialize = func() {\n" + body + "};\n");
    // Without this, a second text under the same name could be passed over for the cached first
    // one.
    UncacheAsset("stamps/" + name + ".mc");
  }
  void Run(const std::string& name) { StampScriptInterface::Load(*description, dish, name); }
  // The cast is unchecked, so call this only after a Run that got as far as making its stamp
  // current.
  StampScriptInterface& Last() { return static_cast<StampScriptInterface&>(*RoomDelegate::GetInstance()->current); }
  // Placed tiles by id: the site each was placed at.
  std::map<int, Vector2> Placed() {
    // Tiles without a body are found as sprites whose tag is a placing id, which starts at 10000,
    // and tiles with a body as items. The map keeps the first entry for an id, so two placings
    // that drew the same id would count as one.
    std::map<int, Vector2> placed;
    for (auto& sprite : room->dynamicSprites)
      if (sprite->tag >= 10000) placed.emplace(sprite->tag, Vector2(sprite->x, sprite->y));
    for (auto& item : dish.items)
      placed.emplace(item->id, Vector2(item->body->GetPosition().x, item->body->GetPosition().y));
    return placed;
  }
  std::vector<VoronoiPolygon*> Open() { return FilterTilesByRule(description->cells, nullptr, "empty"); }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  TempRoots roots;
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  WorldCanvas canvas;
  RoomServices services;
  DishEngine dish{shared.Objects()};
  std::unique_ptr<RoomGenerator> description;
  std::unique_ptr<Room> room;
};

TEST_F(StampScriptsTest, WeightsShareTheCellsAndTheMarkerEndsAtTheLastCell) {
  Stamp("weights", R"(
  room.tileset = "Reef";
  room.nextgroup("empty");
  room.nextrule(3);
  room.tile("kelp");
  room.nextrule(0.5);
  room.marker("spot");
  room.run_rules();
)");
  Run("weights");
  const auto open = Open();
  // The share checked below is random, and with only a few cells it could stray outside its
  // tolerance.
  ASSERT_GT(open.size(), 40u);
  const auto placed = Placed();
  // Taken literally, weights of 3 and 0.5 would give kelp 3 / 3.5 or 0.86 of the cells. The
  // expected 0.75 is 3 of 4, so the 0.5 counts as a whole 1.
  EXPECT_NEAR(static_cast<double>(placed.size()) / open.size(), 0.75, 0.1);
  std::set<std::pair<float, float>> kelpSites;
  for (const auto& [id, site] : placed) kelpSites.insert({site.x, site.y});
  // The cells without kelp went to the marker rule. Setting a marker again overwrites it, so it
  // ends at the last such cell in list order. Sites are compared as exact floats, which works
  // because placing doesn't shift them.
  const VoronoiPolygon* lastBare = nullptr;
  for (const VoronoiPolygon* cell : open)
    if (!kelpSites.count({cell->site.x, cell->site.y})) lastBare = cell;
  ASSERT_NE(lastBare, nullptr);
  EXPECT_TRUE(room->GetMarker("spot").EqualsXY(lastBare->site.x, lastBare->site.y));
}

TEST_F(StampScriptsTest, UsesAndGroupLimitsStopTheRun) {
  struct Row {
    const char* body;
    // A 0 here stands for no limit: kelp is then expected in each open cell.
    size_t placed;
    // The limit counts down with each cell: 3 ends at 0, while -1 means that none is set.
    int grouplimitAfter;
  } rows[] = {
      // Two uses: the rule leaves the list after the second cell.
      {"room.nextgroup(\"empty\"); room.nextrule(1, 2); room.tile(\"kelp\");", 2, -1},
      // nextgroup resets the limit, so it is set after it.
      {"room.nextgroup(\"empty\"); room.grouplimit = 3; room.nextrule(1); room.tile(\"kelp\");", 3, 0},
      {"room.grouplimit = 3; room.nextgroup(\"empty\"); room.nextrule(1); room.tile(\"kelp\");", 0, -1},
  };
  int n = 0;
  for (const Row& row : rows) {
    const std::string name = "limit" + std::to_string(n++);
    Stamp(name, std::string("room.tileset = \"reef\";\n") + row.body + "\nroom.run_rules();\n");
    // A new room for each row, so that kelp from the row before isn't counted.
    room = BuildRoom(*description, dish, false, services);
    Run(name);
    const auto placed = Placed();
    if (row.placed == 0) {
      EXPECT_EQ(placed.size(), Open().size()) << row.body;
    } else {
      ASSERT_EQ(placed.size(), row.placed) << row.body;
      // The first cells of the group, in order.
      std::set<std::pair<float, float>> sites;
      for (const auto& [id, site] : placed) sites.insert({site.x, site.y});
      for (size_t i = 0; i < row.placed; ++i) EXPECT_TRUE(sites.count({Open()[i]->site.x, Open()[i]->site.y}));
    }
    EXPECT_EQ(Last().grouplimit, row.grouplimitAfter) << row.body;
  }
}

TEST_F(StampScriptsTest, ASpentRuleLeavesTheListAndOnlyIt) {
  // A places a tile and is spent by it when its uses reach 0; B and C only set
  // markers. The rule applied is the list's own entry, as a run passes it.
  struct Row {
    const char* before;
    size_t applied;  // index in before
    int uses;        // A's uses
    const char* after;
  } rows[] = {
      {"ABBBC", 0, 1, "BBBC"},
      {"ACAB", 0, 1, "CB"},
      {"BBAAC", 3, 1, "BBC"},
      {"ABB", 0, 2, "ABB"},
  };
  for (const Row& row : rows) {
    // One rule object per letter. A letter that occurs more than once in before puts the same
    // object into the list again, which is how a weight is held.
    std::map<char, std::shared_ptr<RoomRule>> rule;
    for (char name : {'A', 'B', 'C'}) rule[name] = std::make_shared<RoomRule>();
    rule['A']->SetUses(row.uses);
    rule['A']->AddTile("kelp", {});
    rule['B']->AddMarker("b", {});
    rule['C']->AddMarker("c", {});
    // The stamp is put together by hand, without a script, so it needs its dish and tileset set
    // before a tile can be placed.
    StampScriptInterface stamp;
    stamp.dish = &dish;
    stamp.tileset = FindTileset("reef");
    ASSERT_NE(stamp.tileset, nullptr);
    for (const char* name = row.before; *name != '\0'; ++name) stamp.rules.push_back(rule[*name]);
    // A spent rule loses all its entries, not just the one applied: in BBAAC both A's go. The
    // argument is the list's own slot, and the removal changes it: in ABBBC slot 0 holds B
    // afterwards, and in BBAAC slot 3 is gone. Anything read from the slot after the removal would
    // be wrong.
    stamp.ApplyStamp(stamp.rules[row.applied], Open()[0]);
    std::string after;
    // Turns the remaining entries back into letters by comparing pointers, since the rules carry
    // no name.
    for (const auto& entry : stamp.rules)
      for (const auto& [name, held] : rule)
        if (held == entry) after += name;
    EXPECT_EQ(after, row.after) << row.before;
  }
}

TEST_F(StampScriptsTest, AnAbovePlacementGoesToTheCellsAbove) {
  Stamp("above", R"(
  room.tileset = "reef";
  room.nextgroup("empty", "center");
  room.nextrule(1);
  room.tile("kelp", "above");
  room.run_rules();
)");
  Run("above");
  // Repeats the script's two conditions, center applied to the empty cells, to find the one cell
  // that the group holds.
  const auto centre = FilterTilesByRule(Open(), nullptr, "center");
  ASSERT_EQ(centre.size(), 1u);
  // With no cell above, both sets would be empty and the comparison would pass without testing a
  // thing.
  ASSERT_FALSE(centre[0]->Above().empty());
  // Multisets, so that a tile placed twice on one cell doesn't pass as one.
  std::multiset<std::pair<float, float>> expected, got;
  for (const VoronoiPolygon* cell : centre[0]->Above()) expected.insert({cell->site.x, cell->site.y});
  for (const auto& [id, site] : Placed()) got.insert({site.x, site.y});
  EXPECT_EQ(got, expected);
}

TEST_F(StampScriptsTest, NamesDifferingInCaseShareOneCompiledStamp) {
  const char* mark = "room.nextgroup(\"empty\", \"center\"); room.nextrule(1); room.marker(\"%s\"); room.run_rules();";
  char first[200], second[200];
  std::snprintf(first, sizeof first, mark, "first");
  std::snprintf(second, sizeof second, mark, "second");
  Stamp("Rocks", first);
  Stamp("rocks", second);
  Run("Rocks");
  StampScriptInterface* compiled = &Last();
  // Emptied so that a marker found below can only come from the second run.
  room->markers.clear();
  Run("rocks");
  // The second name finds the stamp compiled for the first, so the text of "Rocks" runs again and
  // sets "first".
  EXPECT_EQ(&Last(), compiled);
  EXPECT_EQ(room->markers.count("first"), 1u);
  EXPECT_EQ(room->markers.count("second"), 0u);
}

TEST_F(StampScriptsTest, FaultyStampsAreReportedAndPlaceNothing) {
  struct Row {
    const char* body;
    const char* line;
  } rows[] = {
      {"room.include(\"self.mc\");", "ERROR: stamp 'self' is already running; not included again"},
      {"room.tile(\"kelp\");", "ERROR: room.tile in stamp 'self' has no rule to add to"},
      {"room.nextgroup(\"empty\"); room.nextrule(1); room.tile(\"kelp\"); room.run_rules();",
       "ERROR: stamp 'self' places tile 'kelp' without a tileset"},
      {"room.run_rules();", "ERROR: tried to run null poly/rule set for room!"},
      {"room.nextrule(1000000000); room.tile(\"kelp\");", "weight 1000000000.000000 cut to 1000"},
      {"room.jump();", "===== ERROR: No context for calling 'jump' found in internal object"},
      {"room.depth;", "===== ERROR: No context for getting 'depth' found in internal stamp object"},
  };
  for (const Row& row : rows) {
    // Each row reuses the name self, so the stamp compiled for the row before must go or it would
    // run again.
    ClearStampScripts();
    Stamp("self", row.body);
    WorldLog log;
    ContainGameScriptFaults contained;  // a fault fails the test instead of ending it
    Run("self");
    // At least one, since a fault may be logged more than once.
    EXPECT_GE(log.Count(row.line), 1) << row.body;
    EXPECT_TRUE(Placed().empty()) << row.body;
  }
  WorldLog log;
  Run("missing");
  EXPECT_EQ(log.Count("ERROR: stamp 'missing' not found!"), 1);
  // SetUp did copy a script to that path, but a name that leads out of the stamps folder must not
  // run it. It logs one error, which makes two with the missing stamp.
  Run("../tilesets/reef");
  EXPECT_EQ(log.Count("ERROR"), 2);
}

TEST_F(StampScriptsTest, RoomsReadFromFilesGetFloorsBeforeTheirStamps) {
  Stamp("floorkelp", R"(
  room.tileset = "reef";
  room.nextgroup("floor_island");
  room.nextrule(1);
  room.tile("kelp");
  room.run_rules();
)");
  // Going through JSON loses the floor flags, and the loop below confirms that. BuildRoom has to
  // work out floors and islands before it runs the stamps, or the floor_island group would be
  // empty and no kelp placed.
  auto read = RoomGenerator::FromJsonText(description->ToJsonText());
  ASSERT_TRUE(read);
  read->stamps.push_back("floorkelp");
  for (const VoronoiPolygon* cell : read->cells) ASSERT_FALSE(cell->IsFloor());
  room = BuildRoom(*read, dish, true, services);
  EXPECT_FALSE(Placed().empty());
  EXPECT_FALSE(read->islands.empty());
}

TEST_F(StampScriptsTest, TheShippedReefStampDressesTheOpenFloor) {
  description->stamps.push_back("reef");
  WorldLog log;
  room = BuildRoom(*description, dish, true, services);
  EXPECT_EQ(log.Count("ERROR"), 0);
  std::set<std::pair<float, float>> floor;
  for (const VoronoiPolygon* cell : FilterTilesByRule(Open(), nullptr, "floor"))
    floor.insert({cell->site.x, cell->site.y});
  // For kelp and food a tile on a floor cell adds 1 and one elsewhere takes off 1000, so a single
  // stray outweighs the rest: 30 right and 1 wrong give -970 and fail the check for more than 0.
  // Plankton may be anywhere and is only counted.
  int kelp = 0, food = 0, plankton = 0;
  for (auto& sprite : room->dynamicSprites)
    if (sprite->tag >= 10000) kelp += floor.count({sprite->x, sprite->y}) ? 1 : -1000;
  for (auto& held : dish.items) {
    auto& item = static_cast<Item&>(*held);
    const b2Vec2 at = item.body->GetPosition();
    if (item.name == "food") food += floor.count({at.x, at.y}) ? 1 : -1000;
    if (item.name == "plankton") ++plankton;
  }
  EXPECT_GT(kelp, 0);
  EXPECT_GT(food, 0);
  EXPECT_LE(plankton, 8);
  const Vector2 marker = room->GetMarker("food");
  EXPECT_TRUE(floor.count({marker.x, marker.y}));
}

}  // namespace
