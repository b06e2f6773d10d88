// Tileset scripts: batches, batch properties and the per-tile scale, over
// inline scripts; and the shipped tilesets: the game's own tiles and the reef.
#include <gtest/gtest.h>

#include "app/files/Assets.h"
#include "script/ScriptFault.h"
#include "bindings/ScriptCache.h"
#include "support/AssetCacheReset.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"
#include "platform/files/Files.h"
#include "world/rooms/TileSVG.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/TilesetScriptInterface.h"
#include "world/items/Item.h"
#include "world/levels/WorldLog.h"

namespace {

using Props = std::map<std::string, std::string>;

const char* kSquare = R"(<svg xmlns="http://www.w3.org/2000/svg"
  xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="20" height="20">
  <g inkscape:label="game"><path d="M 0 0 L 20 0 L 20 20 L 0 20 Z" fill="#808080"/></g>
</svg>)";

class TilesetScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyAssetCaches();
    ClearTilesets();
    InstallTilesetScripts();
    roots.WriteData("tilesets/scripts.txt", "t.mc\nmissing.mc\n");
    roots.WriteData("tilesets/t/rock.svg", kSquare);
  }
  // The tileset "t" made by running the body as its initialize().
  Tileset* Run(const std::string& body) {
    roots.WriteData("tilesets/t.mc", "var tileset = registertileset();\ninitialize = func() {\n" + body + "\n};\n");
    return FindTileset("t");
  }
  // Each added tile as (batch, art path, properties), in the order added.
  struct Added {
    std::string batch;
    std::string art;
    Props props;
    bool operator==(const Added&) const = default;
  };
  static std::vector<Added> Tiles(const Tileset& set) {
    std::vector<Added> added;
    for (const auto& [batch, files] : set.batches) {
      for (const std::string& file : files) {
        const Tile& tile = *set.tiles.at(file);
        added.push_back({batch, tile.fileName, tile.properties});
      }
    }
    return added;
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  TempRoots roots;
  WorldLog log;
};

TEST_F(TilesetScriptTest, ScriptsFillBatchesWithCopiesOfTheBatchProperties) {
  struct Case {
    const char* script;
    std::vector<Added> tiles;
  } cases[] = {
      // Before any batch: the batch with the empty name, scale "1.0".
      {"tileset.add('rock.svg');", {{"", "tilesets/t/rock.svg", {{"scale", "1.0"}}}}},
      // A scale argument is this tile's alone.
      {"tileset.newTileBatch('b'); tileset.add('rock', 2); tileset.add('other.SVG');",
       {{"b", "tilesets/t/rock.svg", {{"scale", "2.0"}}}, {"b", "tilesets/t/other.svg", {{"scale", "1.0"}}}}},
      {"tileset.newTileBatch('b'); tileset.scale = '3'; tileset.add('rock', 0.1); tileset.add('other');",
       {{"b", "tilesets/t/rock.svg", {{"scale", "0.10000000149011612"}}},
        {"b", "tilesets/t/other.svg", {{"scale", "3"}}}}},
      // A number stores the empty text; properties set after an add miss that tile.
      {"tileset.newTileBatch('b'); tileset.drag = 2; tileset.add('rock'); tileset.light = 'bulb';",
       {{"b", "tilesets/t/rock.svg", {{"drag", ""}, {"scale", "1.0"}}}}},
      // A new batch forgets every property, scale included.
      {"tileset.newTileBatch('a'); tileset.scale = '5'; tileset.body = 'static'; tileset.add('rock');"
       "tileset.newTileBatch('c'); tileset.add('other');",
       {{"a", "tilesets/t/rock.svg", {{"body", "static"}, {"scale", "5"}}},
        {"c", "tilesets/t/other.svg", {{"scale", "1.0"}}}}},
      // Only ".png" exactly makes a picture tile.
      {"tileset.add('a.png'); tileset.add('b.PNG'); tileset.add('c.jpg'); tileset.add('d');",
       {{"", "tilesets/t/a.png", {{"scale", "1.0"}}},
        {"", "tilesets/t/b.svg", {{"scale", "1.0"}}},
        {"", "tilesets/t/c.svg", {{"scale", "1.0"}}},
        {"", "tilesets/t/d.svg", {{"scale", "1.0"}}}}},
  };
  for (const Case& c : cases) {
    ClearTilesets();
    EmptyAssetCaches();
    Tileset* set = Run(c.script);
    ASSERT_NE(set, nullptr) << c.script;
    EXPECT_EQ(Tiles(*set), c.tiles) << c.script;
  }
}

TEST_F(TilesetScriptTest, ReadsGiveTheBatchPropertyAndUnknownCallsAreReported) {
  Tileset* set =
      Run("tileset.newTileBatch('b'); tileset.class = 'egg'; tileset.note = tileset.class + tileset.nothing + '!';"
          "tileset.shuffle(); tileset.add('rock');");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(Tiles(*set).size(), 1u);
  EXPECT_EQ(Tiles(*set)[0].props.at("note"), "egg!");
  EXPECT_EQ(log.Count("===== ERROR: No context for calling 'shuffle' found in internal object"), 1);
}

TEST_F(TilesetScriptTest, ScriptsRunOnceAndOnlyWhenListed) {
  roots.WriteData("tilesets/unlisted.mc",
                  "var tileset = registertileset(); initialize = func() { tileset.add('x'); };");
  Tileset* set = Run("tileset.add('rock');");
  roots.WriteData("tilesets/t.mc", "var tileset = registertileset(); initialize = func() { tileset.add('y'); };");
  EXPECT_EQ(FindTileset("t.mc"), set);
  EXPECT_EQ(Tiles(*set).size(), 1u);
  EXPECT_EQ(FindTileset("unlisted"), nullptr);
  EXPECT_EQ(log.Count("TILESET NOT FOUND IN SCRIPTS.txt : unlisted"), 1);
  // Listed but missing: reported, an empty tileset, nothing run.
  Tileset* missing = FindTileset("missing");
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->tiles.empty());
  EXPECT_EQ(log.Count("ERROR: tileset 'missing' not found!"), 1);
}

TEST_F(TilesetScriptTest, WrongArgumentCountsFaultTheScript) {
  for (const char* call :
       {"tileset.add();", "tileset.add('a', 1, 2);", "tileset.newTileBatch();", "tileset.newTileBatch('a', 'b');"}) {
    ClearTilesets();
    EmptyAssetCaches();
    ContainGameScriptFaults contained;
    EXPECT_THROW(Run(call), ScriptFault) << call;
  }
}

// The game's own tilesets, loaded from the data folder.
class ShippedTilesets : public ::testing::Test {
 protected:
  void SetUp() override {
    Files::SetDataRoot(SourceDir() + "/data/");
    EmptyAssetCaches();
    ClearTilesets();
    InstallTilesetScripts();
  }
  void TearDown() override {
    for (const auto& line : log.lines) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    SetTilesetScriptRunner(nullptr);
    ClearTilesets();
    EmptyAssetCaches();
  }
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  WorldLog log;
};

TEST_F(ShippedTilesets, TheGameTilesetHasTheEggAndItsShells) {
  Tileset* game = FindTileset("game");
  ASSERT_NE(game, nullptr);
  for (const char* batch : {"egg", "eggpiece1", "eggpiece2"}) {
    Tile* tile = game->GetTile(batch, 0);
    ASSERT_NE(tile, nullptr) << batch;
    ASSERT_TRUE(tile->bodyShape.has_value()) << batch;
    EXPECT_FALSE(tile->bodyShape->fixtures.empty()) << batch;
    EXPECT_EQ(tile->bodyShape->bodyDef.type, b2_dynamicBody) << batch;
  }
  EXPECT_EQ(game->GetTile("egg", 0)->Property("class"), "egg");
  EXPECT_EQ(game->GetTile("eggpiece1", 0)->Property("class"), std::nullopt);
}

TEST_F(ShippedTilesets, TheReefOffersPictureAndDrawingTiles) {
  Tileset* reef = FindTileset("reef");
  ASSERT_NE(reef, nullptr);
  for (const char* batch : {"shell", "kelp"}) {
    Tile* tile = reef->GetTile(batch, 0);
    ASSERT_NE(tile, nullptr) << batch;
    EXPECT_FALSE(tile->spriteJson.empty()) << batch;
  }
  EXPECT_EQ(reef->GetTile("shell", 0)->fileName, "tilesets/reef/shell.png");
  EXPECT_TRUE(LoadImageAsset("tilesets/reef/shell.png") != nullptr);
}

// The kind decides what eyes see and suckers grip: a tile without a material
// spawns a Plant, even one of the plankton class.
TEST_F(ShippedTilesets, FoodTilesSpawnTheItemKindTheirNamesSay) {
  struct Case {
    const char* tileset;
    const char* batch;
    const char* kind;
  };
  for (const Case& c : {Case{"reef", "plankton", "Plankton"}, Case{"ocean", "fae", "Plankton"},
                        Case{"reef", "food", "Plant"}, Case{"reef", "rock", "Rock"}}) {
    Tileset* set = FindTileset(c.tileset);
    ASSERT_NE(set, nullptr) << c.tileset;
    Tile* tile = set->GetTile(c.batch, 0);
    ASSERT_NE(tile, nullptr) << c.batch;
    EXPECT_EQ(ItemKindName(ItemKindByName(tile->Property("material").value_or(""))), c.kind) << c.batch;
  }
}

}  // namespace
