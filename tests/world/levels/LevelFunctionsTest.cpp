// The level functions of the world map, flags, rooms and scene, run from
// level scripts against a real dish, rooms built from files and the
// shipped creature data.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/GameMode.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "bindings/CreatureFileLimits.h"
#include "body/dish/DishEngine.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "render/sprites/ZelSprite.h"
#include "script/ScriptAllowance.h"
#include "script/ScriptCosts.h"
#include "support/AssetCacheReset.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"
#include "world/CreatureFiles.h"
#include "world/items/ItemTypes.h"
#include "world/levels/Level.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelCreatureDocument.h"
#include "platform/LongWork.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/levels/LevelTestKit.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/TilesetScriptInterface.h"
#include "world/levels/WorldLog.h"
#include "world/WorldObjects.h"
#include "platform/Termination.h"
#include "world/levels/LevelWork.h"
#include "script/ScriptFault.h"

namespace {

// A room file of that size with the markers start (3, 2) and nest (5, 4) in cells.
std::string RoomText(const Vector2& size) {
  std::unique_ptr<RoomGenerator> room = RoomGenerator::Generate(size);
  room->markers["start"].Init("start", {150, 100});
  room->markers["nest"].Init("nest", {250, 200});
  return room->ToJsonText();
}

// A drawing with two squares in the layer back and one in the layer front.
const char* kLayeredSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
    R"(width="100" height="100"><g inkscape:label="back"><path d="M 0 0 L 10 0 L 10 10 L 0 10 Z" fill="#102030"/>)"
    R"(<path d="M 20 0 L 30 0 L 30 10 L 20 10 Z" fill="#102030"/></g>)"
    R"(<g inkscape:label="front"><path d="M 0 50 L 10 50 L 10 60 L 0 60 Z" fill="#405060"/></g></svg>)";

class LevelFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SeedGameRandom(21);
    EmptyAssetCaches();
    ClearTilesets();
    for (const char* folder : {"cells", "channels", "synapses", "lights", "limbs", "tilesets"})
      std::filesystem::copy(SourceDir() + "/data/" + folder, roots.Data() + folder,
                            std::filesystem::copy_options::recursive);
    roots.WriteData("creatures/pip.json", BaseCreatureText());
    roots.WriteData("levels/t/start.json", RoomText({12, 8}));
    roots.WriteData("levels/t/back.svg", kLayeredSvg);
    InstallScriptBindings();
    InstallTilesetScripts();
    dish.Init();
    dish.canvas = &canvas;
    host.dish = &dish;
    World().levelHost = &host;
  }
  void TearDown() override {
    World().levelHost = nullptr;
    level.reset();
  }
  // A fresh level at levels/t/level.mc whose update runs the body.
  Level& Load(const std::string& body) {
    roots.WriteData("levels/t/level.mc", LevelText("", body));
    EmptyAssetCaches();
    level = std::make_unique<Level>(shared.Objects());
    level->InitFromScript("t/level.mc");
    return *level;
  }
  // The same, updated once.
  Level& Update(const std::string& body) {
    Load(body).Update();
    return *level;
  }
  Room* BuiltRoom() { return dynamic_cast<Room*>(dish.GetRoom()); }
  Creature* CreatureAt(size_t index) { return static_cast<Creature*>(dish.creatures.at(index).get()); }
  std::vector<ItemEgg*> Eggs() {
    std::vector<ItemEgg*> eggs;
    for (auto& item : dish.items)
      if (auto* egg = dynamic_cast<ItemEgg*>(item.get()); egg != nullptr && !egg->dead) eggs.push_back(egg);
    return eggs;
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  TempRoots roots;
  ZelCanvas canvas;
  DishEngine dish{shared.Objects()};
  FakeLevelHost host;
  WorldLog log;
  std::unique_ptr<Level> level;
};

TEST_F(LevelFunctionsTest, SetinfoDescribesTheDotWithoutAGame) {
  World().levelHost = nullptr;
  roots.WriteData("levels/reef/level.mc",
                  LevelText("level.submap_levels(\"early\"); level.submap(\"sea\");"
                            "level.submap_levels(\"old/level.mc\");"
                            "level.submap_levels(\"a/level.mc\", \"b/level.mc\", \"../up\");"
                            "level.start_locked(); level.scenic(); level.next_level(\"reef2/level.mc\");"
                            "level.unlock_on_win(\"reef2/level.mc\"); level.disable(\"edit_brain\");"
                            "level.enable(\"glow\"); level.set_complete_message(\"well done\");"));
  Level reef(shared.Objects());
  reef.InitFromScript("reef/level.mc");
  const LevelDot& dot = *reef.dot;
  EXPECT_EQ(log.Count("ERROR: need to add a submap before adding levels to that submap"), 1);
  ASSERT_TRUE(dot.submap);
  EXPECT_EQ(dot.submap->image->path, "gfx/unsheeted/map/sea.png");
  EXPECT_EQ(dot.submap->levels, (std::vector<std::string>{"reef/a/level.mc", "reef/b/level.mc"}));
  EXPECT_EQ(log.Count("refused submap level name 'reef/../up'"), 1);
  EXPECT_TRUE(dot.info.startLocked);
  EXPECT_TRUE(dot.info.scenic);
  EXPECT_FALSE(dot.info.startHighlight);
  EXPECT_FALSE(dot.info.zoomsOut);
  EXPECT_EQ(dot.info.nextLevel, "reef2/level.mc");
  // Named twice, unlocked once.
  EXPECT_EQ(dot.unlockOnWin, (std::vector<std::string>{"reef2/level.mc"}));
  EXPECT_FALSE(reef.GetFlag("edit_brain"));
  EXPECT_TRUE(reef.GetFlag("glow"));
  EXPECT_EQ(reef.flags.size(), 15u);
  EXPECT_EQ(reef.raceEnd.message, "well done");
  EXPECT_EQ(log.Count("ERROR: stopped"), 0);
}

TEST_F(LevelFunctionsTest, WrongArgumentCountsStopTheRunUnderTheirName) {
  const struct {
    const char* call;
    const char* name;
  } rows[] = {
      {"level.unlock_on_win()", "level.unlock_on_win"},
      {"level.next_level()", "level.next_level"},
      {"level.set_complete_message()", "level.set_complete_message"},
      {"level.disable()", "level.disable"},
      {"level.enable()", "level.enable"},
      {"level.submap()", "level.submap"},
      {"level.load_room(\"a\", \"b\")", "level.load_room"},
      {"level.add_room_stamp(\"a\", 1, 2)", "level.add_room_type"},
      {"level.add_layer(\"a.svg\")", "level.add_layer"},
      {"level.add_layer(\"a.svg\", \"back\", -2, 10, 20, 2)", "level.add_layer"},
      {"level.set_parallax(1)", "level.set_parallax"},
      {"level.set_parallax_zoom()", "level.set_parallax_zoom"},
      {"level.set_start(1, 2, 3)", "level.set_start"},
      {"level.add_marker(\"a\", 1)", "level.add_marker"},
      {"level.add_beacon(\"a\", 1, 2, 3)", "level.add_beacon"},
      {"level.add_creature(\"pip\")", "level.add_creature"},
      {"level.add_contestant_creature(0)", "level.add_contestant_creature"},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    Update(std::string("level.print(\"before\");") + row.call + "; level.print(\"after\");");
    EXPECT_EQ(seen.Count("before"), 1) << row.call;
    EXPECT_EQ(seen.Count("after"), 0) << row.call;
    EXPECT_EQ(seen.Count(std::string("ERROR: stopped the level's update")), 1) << row.call;
    EXPECT_EQ(seen.Count(std::string(row.name) + " has too"), 1) << row.call;
  }
}

TEST_F(LevelFunctionsTest, RoomStampsAreRecordedTheirCountOfTimes) {
  const struct {
    const char* arguments;
    const char* logged;
    size_t recorded;
  } rows[] = {
      {"\"reef\"", " adding room stamp reef : 1", 1},      {"\"reef\", 3", " adding room stamp reef : 3", 3},
      {"\"reef\", 2.9", " adding room stamp reef : 2", 2}, {"\"reef\", 0", " adding room stamp reef : 0", 0},
      {"\"reef\", -4", " adding room stamp reef : -4", 0}, {"\"reef\", 5000", " adding room stamp reef : 5000", 1000},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    Update(std::string("level.add_room_stamp(") + row.arguments + ");");
    EXPECT_EQ(seen.Count(row.logged), 1) << row.arguments;
    EXPECT_EQ(level->script->roomStamps, std::vector<std::string>(row.recorded, "reef")) << row.arguments;
  }
}

TEST_F(LevelFunctionsTest, LoadRoomBuildsTheRoomFileOfTheLevelFolder) {
  for (const char* name : {"start", "start.json", "start.txt"}) {
    const size_t before = host.rooms.size();
    Update(std::string("level.set_parallax(2, 3); level.load_room(\"") + name + "\");");
    ASSERT_EQ(host.rooms.size(), before + 1) << name;
    EXPECT_EQ(dish.GetRoom(), host.rooms.back().get()) << name;
    EXPECT_EQ(host.rooms.back()->size.x, 12.0f) << name;
    EXPECT_EQ(host.rooms.back()->GetMarker("nest").x, 250.0f) << name;
    EXPECT_EQ(level->script->parallax.x, 1.0f) << name;
  }
  EXPECT_GT(dish.physics->world->GetBodyCount(), 0);

  // The player's own copy comes first; a second room replaces the first.
  roots.WriteUser("levels/t/start.json", RoomText({20, 10}));
  roots.WriteData("levels/t/other.json", RoomText({9, 9}));
  Update("level.load_room(\"start\"); level.load_room(\"other\");");
  EXPECT_EQ(host.rooms.end()[-2]->size.x, 20.0f);
  EXPECT_EQ(BuiltRoom()->size.x, 9.0f);

  const size_t kept = host.rooms.size();
  WorldLog seen;
  Update("level.load_room(\"missing\"); level.load_room(\"../start\"); level.load_room(\"/start\");");
  EXPECT_EQ(host.rooms.size(), kept);
  EXPECT_EQ(seen.Count("refused room file name"), 2);
}

// A room file whose list has another type, or holds entries the list cannot
// hold, still builds from what is good; one ERROR line names the file and
// the key. The writer's null slots pass quietly.
TEST_F(LevelFunctionsTest, ARoomFilesBadListIsNamedWithItsFileAndTheRestBuilds) {
  const struct {
    const char* key;
    const char* value;
    const char* line;  // empty: nothing to say
  } rows[] = {
      {"tiles", "{}", R"("tiles" is object, not a list; it is left out)"},
      {"creature", "3", R"("creature" is number, not a list; it is left out)"},
      {"stamp", R"("reef")", R"("stamp" is string, not a list; it is left out)"},
      {"currents", "{}", R"("currents" is object, not a list; it is left out)"},
      {"marker", "{}", R"("marker" is object, not a list; it is left out)"},
      {"tiles", R"([5, "a", []])", R"("tiles" has 3 entries that are not tile objects; they are left out)"},
      {"creature", R"([true])", R"("creature" has 1 entry that is not a creature object; it is left out)"},
      {"stamp", R"([7])", R"("stamp" has 1 entry that is not a name; it is left out)"},
      {"currents", "[null, null]", ""},
  };
  nlohmann::ordered_json good = nlohmann::ordered_json::parse(RoomText({12, 8}));
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.key) + ": " + row.value);
    nlohmann::ordered_json bad = good;
    bad[0][row.key] = nlohmann::ordered_json::parse(row.value);
    roots.WriteData("levels/t/bad.json", bad.dump());
    EmptyAssetCaches();
    WorldLog seen;
    Update("level.load_room(\"bad\");");
    const std::string line = std::string(row.line);
    EXPECT_EQ(seen.Count("ERROR"), line.empty() ? 0 : 1) << ::testing::PrintToString(seen.lines);
    if (!line.empty()) {
      EXPECT_EQ(seen.Count("ERROR: room 'levels/t/bad.json': " + line), 1);
    }
    ASSERT_NE(BuiltRoom(), nullptr);
    EXPECT_EQ(BuiltRoom()->size.x, 12.0f);
    EXPECT_FALSE(BuiltRoom()->openSites.empty());
    if (std::string(row.key) != "marker") {
      EXPECT_EQ(BuiltRoom()->GetMarker("nest").x, 250.0f);
    }
  }
}

// An update asks for its files every frame: a refused name is said once per
// level, not every frame, and a fresh level says it again.
TEST_F(LevelFunctionsTest, ARefusedFileNameIsSaidOncePerLevel) {
  const struct {
    const char* call;
    const char* line;
  } cases[] = {
      {"level.load_room(\"../start\");", "ERROR: refused room file name '../start.json' from a level script"},
      {"level.add_layer(\"../t/back.svg\", \"back\", -2);",
       "ERROR: refused layer art name 'levels/../t/back.svg' from a level script"},
      {"level.submap(\"sea\"); level.submap_levels(\"../up\");",
       "ERROR: refused submap level name 't/../up' from a level script"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    for (int fresh = 0; fresh < 2; ++fresh) {
      WorldLog seen;
      Load(std::string("level.load_room(\"start\");") + c.call);
      for (int i = 0; i < 3; ++i) level->Update();
      EXPECT_EQ(seen.Count(c.line), 1);
      EXPECT_EQ(seen.Count(std::string(c.line) + " (not logged again)"), 1);
    }
  }
}

TEST_F(LevelFunctionsTest, WithoutAGameTheRoomAndSceneFunctionsOnlyLog) {
  const char* calls[] = {
      "level.load_room(\"start\")",           "level.add_layer(\"back.svg\", \"back\", -2)",
      "level.add_marker(\"a\", 1, 2)",        "level.add_beacon(\"b\")",
      "level.add_creature(\"pip\", \"egg\")", "level.add_contestant_creature(0, \"nest\")",
      "level.camera_follows_everything()",    "level.hide_pattern_window()",
  };
  for (bool withHost : {false, true}) {
    World().levelHost = withHost ? &host : nullptr;
    host.dish = nullptr;  // a game whose dish is not made yet
    for (const char* call : calls) {
      WorldLog seen;
      Update(std::string(call) + "; level.print(\"after\");");
      EXPECT_EQ(seen.Count("ERROR"), withHost && std::string(call) == "level.hide_pattern_window()" ? 0 : 1)
          << call << withHost;
      EXPECT_EQ(seen.Count("after"), 1) << call;
    }
  }
  EXPECT_EQ(host.patternWindowHidden, 1);
  EXPECT_TRUE(dish.creatures.empty());
  EXPECT_TRUE(dish.items.empty());
  EXPECT_TRUE(host.rooms.empty());
}

// A loop of new markers said and kept each (1.2 million lines in 20 s):
// a level adds as many as a room's file may hold, the rest refused once.
TEST_F(LevelFunctionsTest, ALevelAddsAtMostSoManyMarkers) {
  WorldLog seen;
  Update("level.load_room(\"start\"); var i = 0; while (i < 5000) { level.add_marker(\"m\" + i, 1, 1); i = i + 1; }");
  EXPECT_EQ(seen.Count("manually adding marker m"), static_cast<int>(LevelBudget::kMostMarkers));
  EXPECT_EQ(seen.Count("markers, the most a level may"), 1);
  EXPECT_EQ(BuiltRoom()->markers.count("m4095.0") + BuiltRoom()->markers.count("m4096.0"), 1u);
}

TEST_F(LevelFunctionsTest, StartMarkersAndBeacons) {
  Update("level.set_start(\"Start\"); level.add_marker(\"early\", 1, 1);");
  EXPECT_EQ(level->startMarker, "Start");
  EXPECT_TRUE(level->StartPosition().IsZero());
  EXPECT_EQ(log.Count("ERROR: could not make marker; there are no rooms!"), 1);

  Update(
      "level.set_start(\"Start\"); level.set_start(3, 4); level.load_room(\"start\");"
      "level.add_marker(\"\", 7, 7); level.add_marker(\"a\", 1, 2);"
      "level.add_beacon(\"a\"); level.add_beacon(\"b\", 5); level.add_beacon(\"c\", 7, 8); level.add_beacon(\"zz\");");
  EXPECT_EQ(level->startMarker, "Start");
  EXPECT_EQ(level->StartPosition().x, 150.0f);
  EXPECT_EQ(level->StartPosition().y, 200.0f);
  EXPECT_EQ(log.Count("manually adding marker a at tiles 1.0, 2.0"), 1);
  EXPECT_EQ(BuiltRoom()->markers.size(), 3u);
  EXPECT_EQ(BuiltRoom()->GetMarker("a").y, 100.0f);
  EXPECT_EQ(log.Count("Failed to find marker 'zz'"), 1);
  const std::vector<std::pair<std::string, Vector2>> beacons = {
      {"a", {50, 100}}, {"b", {0, 0}}, {"c", {7, 8}}, {"zz", {0, 0}}};
  ASSERT_EQ(level->Beacons().size(), beacons.size());
  for (size_t i = 0; i < beacons.size(); ++i) {
    EXPECT_EQ(level->Beacons()[i]->name, beacons[i].first);
    EXPECT_TRUE(level->Beacons()[i]->position.Equals(beacons[i].second)) << beacons[i].first;
  }
  EXPECT_EQ(log.Count("Making beacon at "), 4);
}

TEST_F(LevelFunctionsTest, LayersOfArtGoBehindTheRoomAtTheirDepth) {
  Update("level.add_layer(\"back.svg\", \"back\", -2);");
  EXPECT_EQ(log.Count("ERROR: must load a room before adding background layers."), 2);

  Update(
      "level.load_room(\"start\"); level.add_layer(\"Sky.png\", -4);"
      "level.add_layer(\"back.svg\", \"back\", -2, 10, 20);"
      "level.set_parallax(0.5, 0.25); level.set_parallax_zoom(2);"
      "level.add_layer(\"back.svg\", \"back\", -6); level.add_layer(\"back.svg\", \"front\", 3);");
  const struct {
    const char* layer;
    int priority;
    float depth;
    float parallaxX;
    float zoom;
    size_t sprites;
  } rows[] = {
      {"levels/t/sky.png", -4, 4.0f, 1.0f, 1.0f, 1},
      {"back", -2, 2.0f, 1.0f, 1.0f, 4},
      {"front", 3, 0.1f, 0.5f, 2.0f, 1},
  };
  for (const auto& row : rows) {
    DrawLayer* layer = canvas.FindLayer(row.layer);
    ASSERT_NE(layer, nullptr) << row.layer;
    EXPECT_EQ(layer->priority, row.priority) << row.layer;
    EXPECT_TRUE(layer->persistent) << row.layer;
    EXPECT_FLOAT_EQ(layer->depthFactor, row.depth) << row.layer;
    EXPECT_FLOAT_EQ(layer->parallax.x, row.parallaxX) << row.layer;
    EXPECT_FLOAT_EQ(layer->zoom, row.zoom) << row.layer;
    EXPECT_FLOAT_EQ(layer->scale, kWorldLayerScale) << row.layer << ": the art must line up with the room";
    std::vector<ZelSprite*> on;
    for (auto& sprite : BuiltRoom()->staticSprites)
      if (sprite->layer == layer) on.push_back(sprite.get());
    ASSERT_EQ(on.size(), row.sprites) << row.layer;
    for (ZelSprite* sprite : on) {
      EXPECT_FLOAT_EQ(sprite->scale, row.depth) << row.layer;
      EXPECT_TRUE(sprite->layerName.empty()) << row.layer;
    }
  }
  // The first two back sprites stand at the offset, the later two at the origin.
  std::vector<Vector2> at;
  for (auto& sprite : BuiltRoom()->staticSprites)
    if (sprite->layer == canvas.FindLayer("back")) at.push_back(sprite->GetPosition());
  EXPECT_TRUE(at[0].EqualsXY(10, 20));
  EXPECT_TRUE(at[1].EqualsXY(10, 20));
  EXPECT_TRUE(at[3].IsZero());

  // Art comes from the game data alone, never from the player's folder.
  roots.WriteUser("levels/t/mine.svg", kLayeredSvg);
  WorldLog seen;
  Update(
      "level.load_room(\"start\"); level.add_layer(\"mine.svg\", \"\", -2);"
      "level.add_layer(\"../t/back.svg\", \"back\", -2);");
  EXPECT_TRUE(BuiltRoom()->staticSprites.empty());
  EXPECT_EQ(canvas.FindLayer("levels/t/mine.svg"), nullptr);
  EXPECT_EQ(seen.Count("refused layer art name"), 1);
}

TEST_F(LevelFunctionsTest, CreaturesAndEggsFromFilesTagsAndJson) {
  Load(
      "level.load_room(\"start\");"
      "level.a = level.add_creature(\"pip\", \"pos:100,60\");"
      "level.b = level.add_creature(\"pip\", \"egg\", \"NEST\");"
      "level.c = level.add_creature(\"pip\", \"pos:1,2,3\", \"player\");"
      "level.d = level.add_creature(level.json, \"JSON\", \"pos:10,10\");");
  level->variables["json"] = BaseCreatureText();
  level->Update();
  ASSERT_EQ(dish.creatures.size(), 3u);
  ASSERT_EQ(Eggs().size(), 1u);
  Creature* a = CreatureAt(0);
  EXPECT_EQ(a->name, "pip");
  EXPECT_NEAR(a->GetPosition().x, 100.0f, 0.01f);
  EXPECT_NEAR(a->GetPosition().y, 60.0f, 0.01f);
  EXPECT_EQ(level->variables["a"], std::to_string(a->id));
  EXPECT_EQ(log.Count("adding creature 'pip' with tags:"), 3);
  EXPECT_EQ(log.Count("            nest"), 1);
  EXPECT_EQ(log.Count("Created creature with ID " + std::to_string(a->id)), 1);

  ItemEgg* egg = Eggs()[0];
  EXPECT_EQ(egg->creatureName, "pip");
  EXPECT_FALSE(egg->playerEgg);
  EXPECT_NEAR(egg->GetPosition().x, 250.0f, 0.01f);
  EXPECT_EQ(level->variables["b"], std::to_string(egg->id));

  // The player stays at the room's centre, taken as the level's start.
  Creature* player = CreatureAt(1);
  EXPECT_EQ(host.player, player);
  EXPECT_NEAR(player->GetPosition().x, 300.0f, 0.01f);
  EXPECT_TRUE(level->StartPosition().EqualsXY(300, 200));

  // A creature from JSON keeps the document's own name.
  Creature* fromJson = CreatureAt(2);
  EXPECT_NE(fromJson->name, "pip");
  EXPECT_EQ(fromJson->name, ReadUntrustedCreatureText(dish, BaseCreatureText(), "document")->name);
}

TEST_F(LevelFunctionsTest, CreaturesThatCannotBeMadePlaceNothing) {
  const struct {
    const char* call;
    const char* logged;
  } rows[] = {
      {"level.add_creature(\"\", \"egg\")", "ERROR: Level script tried to add blank creature!"},
      {"level.add_creature(\"nobody\", \"egg\")", "ERROR: Could not retrieve json data for level-made creature."},
      {"level.add_creature(\"../pip\", \"x\")", "ERROR: refused creature name '../pip'"},
      {"level.add_creature(\"{}\", \"json\")", "ERROR: the creature document made no creature"},
      {"level.add_creature(\"[1,\", \"json\", \"egg\")", "ERROR: an egg's creature document must be a JSON array"},
      {"level.add_creature(\"[1,\", \"json\")", "is not JSON"},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    Update(std::string("level.load_room(\"start\"); level.r = ") + row.call + ";");
    EXPECT_EQ(seen.Count(row.logged), 1) << row.call;
    EXPECT_EQ(level->variables["r"], "") << row.call;
  }
  EXPECT_TRUE(dish.creatures.empty());
  EXPECT_TRUE(Eggs().empty());
}

// A level's creature document, made or kept in an egg, is held to the
// creature document's table of limits, sprite children included (one
// add_creature of a sprite with 262,144 children: +552 MB; eggs of JSON
// arrays of 8 MB: +1.6 GB), the parse stopping at them; and what each keeps
// counts against the level's allowance.
TEST_F(LevelFunctionsTest, ALevelsCreatureDocumentsAreHeldToWhatACreatureMayHold) {
  std::string manyValues = "[";
  for (size_t i = 0; i < CreatureFileLimits::kValues; ++i) manyValues += "0,";
  manyValues += "0]";
  std::string manyChildren = "[[], [], [{\"spr\": [{\"children\": [";
  for (size_t i = 0; i <= CreatureFileLimits::kSpriteChildren; ++i) manyChildren += (i > 0 ? ",{}" : "{}");
  manyChildren += "]}]}]]";
  const struct {
    const char* what;
    std::string json;
    std::string line;
  } documents[] = {
      {"bytes", "[" + std::string(CreatureFileLimits::kTextBytes, ' ') + "]", " a creature may have"},
      {"values", manyValues, "it holds more than " + std::to_string(CreatureFileLimits::kValues) + " values"},
      {"sprite children", manyChildren,
       "a sprite has more than " + std::to_string(CreatureFileLimits::kSpriteChildren) + " children"},
  };
  for (const auto& document : documents) {
    for (const char* tags : {"\"json\"", "\"json\", \"egg\""}) {
      WorldLog seen;
      Load(std::string("level.load_room(\"start\"); level.r = level.add_creature(level.json, ") + tags + ");");
      level->variables["json"] = document.json;
      level->Update();
      EXPECT_EQ(seen.Count(document.line), 1) << document.what << " " << tags;
      EXPECT_EQ(level->variables["r"], "") << document.what << " " << tags;
      EXPECT_TRUE(dish.creatures.empty() && Eggs().empty()) << document.what << " " << tags;
    }
  }
  // Eggs laid in a loop stop at the allowance, each counted by what it keeps.
  WorldLog seen;
  roots.WriteData("levels/t/level.mc",
                  LevelText("", "level.load_room(\"start\"); while (true) { level.add_creature(\"pip\", \"egg\"); }"));
  EmptyAssetCaches();
  level = std::make_unique<Level>(shared.Objects());
  const int64_t eggBytes = static_cast<int64_t>(BaseCreatureText().size());
  level->budget.kept = 20 * eggBytes;
  level->InitFromScript("t/level.mc");
  level->Update();
  EXPECT_GT(Eggs().size(), 0u);
  EXPECT_LT(Eggs().size(), 20u);
  EXPECT_LE(level->Allowance()->Kept(), level->budget.kept);
  EXPECT_EQ(seen.Count("refused level.add_creature"), 1);
}

// What an egg or creature keeps was never given back, so a level that
// adds and removes them was refused once the sum passed its allowance: the
// count goes with the egg to its hatchling and back when it leaves.
TEST_F(LevelFunctionsTest, WhatAnEggOrCreatureKeptIsGivenBackWhenItGoes) {
  LevelCreatureSize one;
  ASSERT_TRUE(ReadLevelEggDocument(BaseCreatureText(), &one));
  // Twelve eggs or creatures each, four times what the allowance holds at once.
  const struct {
    const char* what;
    int frames;
    const char* frame;  // adds and removes
  } rows[] = {
      {"egg hatched, then removed", 12,
       "level.add_creature(\"pip\", \"egg\"); level.hatch_all_eggs(); level.order66();"},
      {"creature removed", 12, "level.add_creature(\"pip\", \"nest\"); level.order66();"},
      {"in one run", 1,
       "var i = 0; while (i < 12) { level.add_creature(\"pip\", \"egg\"); level.hatch_all_eggs(); "
       "level.order66(); i = i + 1; }"},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    roots.WriteData("levels/t/level.mc", LevelText("", std::string("if (level.stage != \"on\") { level.stage = \"on\"; "
                                                                   "level.load_room(\"start\"); } ") +
                                                           row.frame));
    EmptyAssetCaches();
    level = std::make_unique<Level>(shared.Objects());
    level->budget.kept = 4 * one.bytes;
    level->InitFromScript("t/level.mc");
    const int64_t before = level->Allowance()->Kept();
    for (int frame = 0; frame < row.frames; ++frame) {
      level->Update();
      dish.KeepCreaturesInRoom();
      dish.UpdateItems();
    }
    EXPECT_EQ(seen.Count("refused level.add_creature"), 0) << row.what;
    EXPECT_EQ(seen.Count("Created creature with ID"), 12) << row.what;
    // All gone: what stays counted is the level's own (its variable).
    level->GiveBackGone(dish);
    EXPECT_LT(level->Allowance()->Kept() - before, one.bytes / 4) << row.what;
  }
  // One still in the dish keeps its count: a hatchling takes its egg's.
  Update("level.load_room(\"start\"); level.add_creature(\"pip\", \"egg\"); level.hatch_all_eggs();");
  const int64_t held = level->Allowance()->Kept();
  level->GiveBackGone(dish);
  EXPECT_EQ(level->Allowance()->Kept(), held);
  ASSERT_FALSE(dish.creatures.empty());
  dish.creatures.back()->Destroy();
  level->GiveBackGone(dish);
  EXPECT_EQ(level->Allowance()->Kept(), held - one.bytes);
}

// Beacon names were lower-cased on every lookup (64 beacons of 327 kB
// names looked up in a loop: 1 frame in 20 s): a name is short or refused,
// and a lookup compares names lower-cased once.
TEST_F(LevelFunctionsTest, BeaconNamesAreShortAndFoundWithoutRegardToCase) {
  const std::string longName(LevelBudget::kMostBeaconNameBytes + 1, 'g');
  Update("level.load_room(\"start\"); level.add_beacon(\"Goal\", 100, 100); level.add_beacon(\"" + longName +
         "\", 50, 50); level.near = level.check_distance(\"GOAL\", \"nest\");"
         "level.far = level.check_distance(\"" +
         longName + "\", \"nest\");");
  ASSERT_EQ(level->Beacons().size(), 1u);
  EXPECT_EQ(log.Count("a beacon's name has at most"), 1);
  EXPECT_EQ(FindBeacon(level->Beacons(), "gOAL"), level->Beacons()[0].get());
  EXPECT_EQ(FindBeacon(level->Beacons(), std::string(1 << 20, 'g')), nullptr);
  // From the goal at 100, 100 to the nest at 250, 200, in units of 25.
  EXPECT_NEAR(std::stof(level->variables["near"]), std::sqrt(150.0f * 150.0f + 100.0f * 100.0f) / 25.0f, 0.01f);
}

// 1.8 million unlock_on_win entries fitted the allowance and became as
// many log lines at the game's end: a level unlocks each level once, and
// only so many.
TEST_F(LevelFunctionsTest, UnlocksAreKeptOnceAndOnlySoMany) {
  const struct {
    const char* loop;
    size_t kept;
  } rows[] = {
      {"while (i < 5000) { level.unlock_on_win(\"x\"); level.next_level(\"x\"); i = i + 1; }", 1},
      {"while (i < 5000) { level.unlock_on_win(\"x\" + i); i = i + 1; }", LevelBudget::kMostUnlocks},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    roots.WriteData("levels/t/level.mc", LevelText(std::string("var i = 0; ") + row.loop));
    EmptyAssetCaches();
    level = std::make_unique<Level>(shared.Objects());
    level->InitFromScript("t/level.mc");
    ASSERT_TRUE(level->dot);
    EXPECT_EQ(level->dot->unlockOnWin.size(), row.kept) << row.loop;
    EXPECT_EQ(seen.Count("levels, each named in at most"), row.kept == 1 ? 0 : 1) << row.loop;
  }
}

// An update or an event past its deadline stops for that frame with one
// line, even in a loop of calls whose work looks at the clock; the next
// frame's runs again.
TEST_F(LevelFunctionsTest, AnUpdateOrAnEventPastItsDeadlineStopsWithOneLine) {
  // Each look at the clock finds it 50 ms later.
  static int64_t now = 0;
  LongWork::SetSourcesForTests([] { return now += 50; }, nullptr);
  roots.WriteData("levels/t/level.mc",
                  LevelText("",
                            "if (level.made == \"\") { level.made = 1; level.load_room(\"start\");"
                            "  level.add_creature(\"pip\", \"player\"); }"
                            "level.print(\"update ran\"); while (true) { level.get_player_json(); }",
                            "level.print(\"event\"); while (true) { level.get_player_json(); }"));
  EmptyAssetCaches();
  level = std::make_unique<Level>(shared.Objects());
  level->InitFromScript("t/level.mc");
  WorldLog seen;
  for (int frame = 0; frame < 3; ++frame) level->Update();
  level->RunScriptEvent("x");
  LongWork::SetSourcesForTests(nullptr, nullptr);
  ASSERT_NE(host.player, nullptr);
  EXPECT_EQ(seen.Count("update ran"), 3);
  EXPECT_EQ(seen.Count("the level's update took more than 1000 ms (not logged again)"), 1);
  EXPECT_EQ(seen.Count("the level's event took more than 1000 ms (not logged again)"), 1);
}

// A script adding creatures without end stops at the cap instead of taking
// all memory, and says so once for the level: a loop refused on every call
// printed a line per call, thousands a frame.
TEST_F(LevelFunctionsTest, ALevelHoldsAtMostTwoHundredCreaturesAndEggs) {
  WorldLog seen;
  Update(
      "if (level.made == \"\") { level.made = 1; level.load_room(\"start\"); } var i = 0;"
      "while (i < 150) { level.add_creature(\"pip\", \"egg\"); level.add_creature(\"pip\", \"nest\"); i = i + 1; }");
  level->Update();
  EXPECT_EQ(dish.creatures.size() + Eggs().size(), 200u);
  EXPECT_EQ(seen.Count("ERROR: Level script tried to add more than 200 creatures and eggs."), 1);
}

// An update that loops on creatures that cannot be read (a fuzzed level's)
// stops within its budget after a bounded number of reads and lines, not
// after hundreds of thousands: a missing creature is read and said once
// for the level, a call pays for each line it prints and each file it
// reads, and a run reads only so many files that turn out missing, so a
// name that is new each time ("nosuch" + i, which read 2,370 files and
// wrote 4,700 lines a frame) ends the loop too.
TEST_F(LevelFunctionsTest, ALoopOfCreaturesThatCannotBeReadEndsWithinItsBudget) {
  constexpr int64_t kStatements = 20000;
  constexpr int64_t kMisses = LevelBudget::kMostMissedFileReadsPerRun;
  const char* const kNewNames = "var i = 0; while (1) { level.add_creature(\"nosuch\" + i, \"pos:1,2\"); i = i + 1; }";
  const struct {
    const char* what;
    const char* update;
    int64_t statements;
    int64_t mostReads;  // of missing files, over three updates
    int64_t mostLines;
  } rows[] = {
      {"one missing name", "while (1) { level.add_creature(\"x\", \"pos:1,2\"); }", kStatements, 1, 10},
      {"a new name each time", kNewNames, kStatements, 3 * kMisses,
       3 * (kStatements / ScriptCosts::kStatementsPerLine + 2)},
      {"a new name each time, a large budget", kNewNames, 5 * kStatements, 3 * kMisses, 3 * (5 * kMisses + 1) + 2},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    Load(row.update).budget = {row.statements, int64_t{1} << 24};
    for (int frame = 0; frame < 3; ++frame) level->Update();
    EXPECT_LE(seen.Count("ERROR: Could not retrieve json data for level-made creature."), row.mostReads) << row.what;
    EXPECT_LE(static_cast<int64_t>(seen.lines.size()), row.mostLines) << row.what;
    EXPECT_EQ(seen.Count("Statement budget exhausted (not logged again)"), 1) << row.what;
  }
  WorldLog seen;
  Load("while (1) { level.add_creature(\"x\", \"pos:1,2\"); }");
  for (int frame = 0; frame < 3; ++frame) level->Update();
  EXPECT_EQ(seen.Count("ERROR: Could not retrieve json data for level-made creature."), 1);
}

// load_room in a loop (a player's level whose first frame had not ended
// after two minutes, its memory growing) pays for each room by the bytes of
// its text before building it, and a level builds only a few rooms in its
// life: each leaves its bodies and items in the dish. The loop ends within
// its budget, and the dish stops growing.
TEST_F(LevelFunctionsTest, ALoopOfRoomLoadsEndsWithinItsBudgetAndBuildsAFewRooms) {
  const int64_t roomCost = static_cast<int64_t>(std::filesystem::file_size(roots.Data() + "levels/t/start.json")) /
                           LevelBudget::kTextBytesPerStatement;
  constexpr size_t kMost = LevelBudget::kMostRoomLoads;
  const struct {
    const char* what;
    int64_t statements;
    size_t firstFrameRooms;
    int budgetSpent;  // the budget ran out (said once for the level)
  } rows[] = {
      {"a large budget", 1000000, kMost, 0},
      {"a budget of two and a half rooms", roomCost * 5 / 2, 2, 1},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    const size_t before = host.rooms.size();
    const int32 bodiesBefore = dish.physics->world->GetBodyCount();
    Load("var i = 0; while (i < 10) { level.load_room(\"start\"); i = i + 1; }").budget = {row.statements,
                                                                                           int64_t{1} << 20};
    level->Update();
    ASSERT_EQ(host.rooms.size() - before, row.firstFrameRooms) << row.what;
    const int32 roomBodies =
        (dish.physics->world->GetBodyCount() - bodiesBefore) / static_cast<int32>(row.firstFrameRooms);
    for (int frame = 0; frame < 3; ++frame) level->Update();
    EXPECT_EQ(host.rooms.size() - before, kMost) << row.what;
    EXPECT_EQ(dish.physics->world->GetBodyCount() - bodiesBefore, roomBodies * static_cast<int32>(kMost)) << row.what;
    EXPECT_EQ(seen.Count("Statement budget exhausted"), row.budgetSpent) << row.what;
    EXPECT_EQ(seen.Count("rooms, the most a level may; it builds no more"), 1) << row.what;
  }
}

TEST_F(LevelFunctionsTest, ContestantsHatchFromTheChoosersResult) {
  Update("level.load_room(\"start\"); level.r = level.add_contestant_creature(1, \"nest\");");
  EXPECT_EQ(level->variables["r"], "0");
  EXPECT_TRUE(Eggs().empty());

  host.contestants = {{"contestant1", "rival"}, {"contestantjson1", BaseCreatureText()}, {"contestant2", "nojson"}};
  Update(
      "level.load_room(\"start\"); level.r = level.add_contestant_creature(\"1\", \"nest\");"
      "level.s = level.add_contestant_creature(2, \"nest\");");
  ASSERT_EQ(Eggs().size(), 1u);
  EXPECT_EQ(Eggs()[0]->creatureName, "rival");
  EXPECT_NEAR(Eggs()[0]->GetPosition().y, 200.0f, 0.01f);
  EXPECT_EQ(level->variables["r"], std::to_string(Eggs()[0]->id));
  EXPECT_EQ(level->variables["s"], "0");
}

TEST_F(LevelFunctionsTest, TheCameraFollowsLivingCreaturesAndEggs) {
  Update("level.load_room(\"start\"); level.camera_follows_everything();");
  EXPECT_EQ(host.cameraCalls, 1);
  EXPECT_TRUE(host.followed.empty());

  Update(
      "level.load_room(\"start\"); level.add_creature(\"pip\", \"pos:100,100\");"
      "level.add_creature(\"pip\", \"pos:200,100\"); level.add_creature(\"pip\", \"egg\", \"nest\");");
  CreatureAt(1)->Destroy();
  Update("level.camera_follows_everything(1, 2);");
  EXPECT_EQ(host.followed, (std::vector<b2Body*>{CreatureAt(0)->GetBody(), Eggs()[0]->body}));
}

// add_layer and add_beacon in a loop each made art drawn every frame for
// the level's life (1 frame in 15 s, +1.5 GB): each pays for its work, a
// level adds only so many, and what they keep counts against the level's
// allowance; past either, one line and the calls are refused.
TEST_F(LevelFunctionsTest, ALoopOfLayersOrBeaconsAddsOnlySoManyAndKeepsWithinTheAllowance) {
  const struct {
    const char* what;
    const char* call;
    int64_t allowance;
    size_t most;  // layer sprites or beacons
    const char* line;
  } rows[] = {
      {"layers", "level.add_layer(\"back.svg\", \"back\", -2);", int64_t{128} << 20, 2 * LevelBudget::kMostLayers,
       "layers of art, the most a level may (not logged again)"},
      {"beacons", "level.add_beacon(\"goal\", 100, 100);", int64_t{128} << 20, LevelBudget::kMostBeacons,
       "beacons, the most a level may (not logged again)"},
      {"beacons past a small allowance", "level.add_beacon(\"goal\", 100, 100);", 8 * LevelBudget::kBeaconBytes, 8,
       "refused level.add_beacon (not logged again)"},
  };
  for (const auto& row : rows) {
    WorldLog seen;
    roots.WriteData("levels/t/level.mc",
                    LevelText("", std::string("if (level.room == \"\") { level.room = 1; level.load_room(\"start\"); }"
                                              "while (true) { ") +
                                      row.call + " }"));
    EmptyAssetCaches();
    level = std::make_unique<Level>(shared.Objects());
    level->budget = {.statements = 200000, .build = int64_t{1} << 24, .kept = row.allowance};
    level->InitFromScript("t/level.mc");
    for (int frame = 0; frame < 2; ++frame) level->Update();
    const size_t made =
        std::string(row.what).starts_with("layers") ? BuiltRoom()->staticSprites.size() : level->Beacons().size();
    EXPECT_GT(made, 0u) << row.what;
    EXPECT_LE(made, row.most) << row.what;
    EXPECT_LE(level->Allowance()->Kept(), row.allowance) << row.what;
    EXPECT_EQ(seen.Count(row.line), 1) << row.what;
  }
}

}  // namespace

// The game asked to end stops a level call's long work with a line that
// says so (the stretch itself is not stopped, and has no line of its own).
TEST(LevelWork, AnEndAskedStopsALevelCallsWorkWithItsLine) {
  LongWork::Stretch update("the level's update", 1000, 0);
  Termination::Request();
  std::string line;
  try {
    CheckLevelWork();
  } catch (const ScriptFault& fault) {
    line = fault.Line();
  }
  Termination::Clear();
  EXPECT_EQ(line, "DazuV D.Edition Runtime Error: stopped: the game is asked to end");
}
