// Tiles from drawings and pictures: their sprites, fixture numbers and
// bodies; and tilesets: batches, picks and the lookup by name.
#include <gtest/gtest.h>

#include <cmath>

#include "support/AssetCacheReset.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"
#include "world/levels/WorldLog.h"
#include "world/rooms/TileSVG.h"
#include "world/rooms/Tileset.h"

namespace {

// A 40 x 40 drawing: a square on "game" (two paths: only the first is a
// shape) and a triangle on "decor".
const char* kRock = R"(<svg xmlns="http://www.w3.org/2000/svg"
  xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="40" height="40">
  <g inkscape:label="game"><path d="M 0 0 L 40 0 L 40 40 L 0 40 Z" fill="#808080"/>
    <path d="M 0 0 L 5 0 L 5 5 Z" fill="#808080"/></g>
  <g inkscape:label="decor"><path d="M 10 10 L 30 10 L 20 30 Z" fill="#ff0000"/></g>
</svg>)";

// The same triangle on "decor" but without a "game" layer. SetUp stores it as plain.svg, which
// serves both the missing-layer case and the tileset tests.
const char* kNoGame = R"(<svg xmlns="http://www.w3.org/2000/svg"
  xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="40" height="40">
  <g inkscape:label="decor"><path d="M 10 10 L 30 10 L 20 30 Z" fill="#ff0000"/></g>
</svg>)";

using Props = std::map<std::string, std::string>;

// Every test gets its own temporary data root, so the caches and tilesets are emptied before the
// drawings are written; a tile cached by an earlier test would otherwise answer for the new file
// of the same path.
class TileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyAssetCaches();
    ClearTilesets();
    roots.WriteData("tilesets/reef/rock.svg", kRock);
    roots.WriteData("tilesets/reef/plain.svg", kNoGame);
    // The "#" line leaves "old" unlisted: the lookup test at the end expects FindTileset("old") to
    // fail while "reef" is found.
    roots.WriteData("tilesets/scripts.txt", "reef.mc\n#old.mc\n");
  }
  std::unique_ptr<TileSVG> Rock(const Props& props) { return TileSVG::FromSvgFile("tilesets/reef/rock.svg", props); }
  // Gives the fixture numbers of the top-level sprites in drawing order, with -1 for a sprite that
  // has none. Sprites nested under "cld" are not visited, so one vector comparison checks count,
  // order and absence together.
  std::vector<int> FixIds(const Tile& tile) {
    std::vector<int> ids;
    for (const auto& sprite : tile.spriteJson)
      ids.push_back(sprite.contains("fixid") ? sprite["fixid"].get<int>() : -1);
    return ids;
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  TempRoots roots;
  b2World world{b2Vec2(0, 0)};
};

// Each row loads the same drawing with other properties. The group is read as a leading number: "
// -3 apples" gives -3 and "many" gives 0. The body kind is matched with its case, so "Static"
// makes no body at all.
TEST_F(TileTest, BodyKindSetsTypeAndFilter) {
  struct Case {
    Props props;
    bool physical;
    b2BodyType type;
    uint16_t category;
    int16_t group;
  } cases[] = {
      {{{"body", "static"}}, true, b2_staticBody, 0x8001, 0},
      {{{"body", "dynamic"}}, true, b2_dynamicBody, 0x0001, 0},
      {{{"body", "static"}, {"collisiongroup", "-3"}}, true, b2_staticBody, 0x8001, -3},
      {{{"body", "dynamic"}, {"collisiongroup", " -3 apples"}}, true, b2_dynamicBody, 0x0001, -3},
      {{{"body", "dynamic"}, {"collisiongroup", "many"}}, true, b2_dynamicBody, 0x0001, 0},
      {{{"body", "Static"}}, false, b2_staticBody, 0, 0},
      {{}, false, b2_staticBody, 0, 0},
  };
  for (const Case& c : cases) {
    auto tile = Rock(c.props);
    // An assertion that stops the test, because the lines below dereference bodyShape. The printed
    // count of properties helps to tell the rows apart.
    ASSERT_EQ(tile->bodyShape.has_value(), c.physical) << c.props.size();
    if (!c.physical) {
      EXPECT_EQ(tile->spriteJson.size(), 3u);  // every object of every layer, none nested
      // A tile without a body shape answers with null instead of an empty body, so whoever places
      // tiles has to check the result.
      EXPECT_EQ(tile->MakeBody(world, {0, 0}, 0, 1), nullptr);
      continue;
    }
    ASSERT_EQ(tile->bodyShape->fixtures.size(), 1u);  // the first path alone
    // Bodies of earlier rows stay in the world at this same spot. That does no harm here because
    // the world is not stepped, so they cannot push each other.
    b2Body* body = tile->MakeBody(world, {100, 50}, 0.5f, 1.0f);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), c.type);
    EXPECT_NEAR(body->GetAngle(), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 0.1f);
    const b2Fixture* fixture = body->GetFixtureList();
    EXPECT_EQ(fixture->GetFilterData().categoryBits, c.category);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, c.group);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.2f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.6f);
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 0.1f);
    EXPECT_FALSE(fixture->IsSensor());
  }
}

// Asking for a body makes the "game" layer compulsory. The triangle on "decor" is not drawn on its
// own as a fallback: the tile ends with neither shape nor sprites.
TEST_F(TileTest, PhysicalTileWithoutGameLayerHasNothing) {
  // Created before the tile is loaded, so that the message written during loading is counted.
  WorldLog log;
  auto tile = TileSVG::FromSvgFile("tilesets/reef/plain.svg", {{"body", "dynamic"}});
  EXPECT_EQ(log.Count("ERROR: to convert an svg into a physics object, it must have a layer named 'game'"), 1);
  EXPECT_FALSE(tile->bodyShape.has_value());
  EXPECT_TRUE(tile->spriteJson.empty());
}

TEST_F(TileTest, FixtureNumbersFollowTheFinalLayers) {
  // Physical: both "game" paths are drawn; the other layers ride on the
  // last of them and are not numbered.
  auto physical = Rock({{"body", "dynamic"}});
  // Three objects in the drawing but two sprites here: the triangle from "decor" has moved into
  // the "cld" list of the second square path.
  ASSERT_EQ(physical->spriteJson.size(), 2u);
  EXPECT_EQ(physical->spriteJson[0]["layer"], "main");
  EXPECT_FALSE(physical->spriteJson[0].contains("cld"));
  EXPECT_EQ(physical->spriteJson[1]["cld"].size(), 1u);
  EXPECT_EQ(FixIds(*physical), std::vector<int>({0, 1}));
  // No "drawlayer": everything on "main", all numbered in order.
  EXPECT_EQ(FixIds(*Rock({})), std::vector<int>({0, 1, 2}));
  // An empty "drawlayer": "decor" stands, "game" becomes "main".
  auto own = Rock({{"drawlayer", ""}});
  // "decor" now comes first although the file has it after "game". It takes no number, so the two
  // "game" paths still count from 0.
  EXPECT_EQ(own->spriteJson[0]["layer"], "decor");
  EXPECT_EQ(FixIds(*own), std::vector<int>({-1, 0, 1}));
  EXPECT_EQ(FixIds(*Rock({{"drawlayer", "static_back"}})), std::vector<int>({-1, -1, -1}));
}

// The square covers 40 x 40 at density 0.1, a mass of 160. Doubling the sides makes the area four
// times as large, which would give 640 if mass and inertia were not held at their unscaled values.
TEST_F(TileTest, ScaledBodyCollidesLargerButWeighsTheSame) {
  auto tile = Rock({{"body", "dynamic"}});
  b2Body* plain = tile->MakeBody(world, {0, 0}, 0, 1.0f);
  b2Body* doubled = tile->MakeBody(world, {500, 0}, 0, 2.0f);
  EXPECT_NEAR(plain->GetMass(), 40 * 40 * 0.1f, 1e-2);
  EXPECT_NEAR(doubled->GetMass(), plain->GetMass(), 1e-2);
  EXPECT_NEAR(doubled->GetInertia(), plain->GetInertia(), 1.0f);
  const b2AABB box = doubled->GetFixtureList()->GetAABB(0);
  // The tolerance leaves room for the thin skin Box2D keeps around polygons.
  EXPECT_NEAR(box.upperBound.x - box.lowerBound.x, 80, 0.1f);
  // The drawing is centred on the body, so the sides lie 20 from the centre unscaled and 40
  // doubled. The point is 35 away from (500, 0) on both axes: inside the doubled square, outside
  // the plain one.
  EXPECT_TRUE(doubled->GetFixtureList()->TestPoint(b2Vec2(535, 35)));
  // The template keeps its unscaled shape.
  EXPECT_NEAR(tile->bodyShape->fixtures[0].shape.m_vertices[0].x, 20, 1e-3);
  // A static tile collides at its scaled size too.
  b2Body* rock = Rock({{"body", "static"}})->MakeBody(world, {0, 500}, 0, 2.0f);
  // The tile was a temporary and is gone by now; the body has to work without it.
  EXPECT_TRUE(rock->GetFixtureList()->TestPoint(b2Vec2(35, 535)));
}

// "3.9" counts as 3. A draw r becomes r * 6 - 3, lowered by one when negative, then cut to a whole
// number: 0.25 gives -1.5, then -2.5, then -2; 0.75 gives 1.5, then 1. The impulse is that number
// times the mass, so the velocity is the number itself.
TEST_F(TileTest, BumpGivesWholeMultiplesOfTheMassEvenForStaticTiles) {
  for (uint32_t seed : {1u, 2u, 3u, 40u, 77u}) {
    SeedGameRandom(seed);
    auto expect = [] {
      float r = GameRandom::Next();
      double v = r * 6.0 - 3.0;
      if (v < 0) v -= 1.0;
      return static_cast<int>(std::trunc(v));
    };
    // Two statements' worth of draws in a fixed order: the first belongs to y and the second to x,
    // as the velocity checks below show.
    const int first = expect(), second = expect();
    ASSERT_GE(first, -3);
    ASSERT_LE(first, 2);
    // The generator's state after exactly two draws. Comparing it with the state after MakeBody
    // catches an extra or a missing draw.
    const uint32_t after = GameRandom::Seed();
    SeedGameRandom(seed);
    b2Body* body = Rock({{"body", "dynamic"}, {"bump", "3.9"}})->MakeBody(world, {0, 0}, 0, 1);
    EXPECT_EQ(GameRandom::Seed(), after);
    EXPECT_NEAR(body->GetLinearVelocity().x, static_cast<float>(second), 1e-4) << seed;
    EXPECT_NEAR(body->GetLinearVelocity().y, static_cast<float>(first), 1e-4) << seed;
    SeedGameRandom(seed);
    b2Body* rock = Rock({{"body", "static"}, {"bump", "3.9"}})->MakeBody(world, {0, 0}, 0, 1);
    // A static tile uses up the same two draws although it cannot move, so changing a tile's body
    // kind does not shift the random numbers that follow.
    EXPECT_EQ(GameRandom::Seed(), after);
    EXPECT_EQ(rock->GetLinearVelocity(), b2Vec2(0, 0));
  }
}

TEST_F(TileTest, TilesetFilesBatchesAndPicks) {
  Tileset set;
  set.name = "reef";
  Tile* a = set.AddTile("rocks", "rock.svg", {{"body", "static"}});
  Tile* b = set.AddTile("rocks", "plain", {});
  Tile* c = set.AddTile("rocks", "picture.png", {{"body", "static"}, {"class", "egg"}});
  EXPECT_EQ(a->fileName, "tilesets/reef/rock.svg");
  EXPECT_EQ(b->fileName, "tilesets/reef/plain.svg");  // any other extension, or none, reads the drawing
  EXPECT_EQ(c->fileName, "tilesets/reef/picture.png");
  EXPECT_FALSE(c->bodyShape.has_value());  // a picture never has a body
  EXPECT_EQ(c->batchName, "rocks");
  // Indexes wrap around the batch: 7 modulo 3 tiles is 1, the second tile.
  EXPECT_EQ(set.GetTile("rocks", 7), b);
  EXPECT_EQ(set.GetTile("rocks", 0), a);
  EXPECT_EQ(set.GetTile("sand", 0), nullptr);
  SeedGameRandom(3);
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 300; ++i) {
    // An index of -1 asks for a random tile of the batch.
    Tile* pick = set.GetTile("rocks", -1);
    seen[pick == a ? 0 : pick == c ? 2 : 1]++;
  }
  // An even spread would give about 100 picks per tile. The seed is fixed, so the outcome repeats
  // from run to run.
  for (int n : seen) EXPECT_GT(n, 60);
  // The same file again, from another extension: two entries, one tile (the later one).
  set.AddTile("kelp", "plain.txt", {});
  // The names come back sorted, not in the order the batches were added.
  EXPECT_EQ(set.GetTileNames(), std::vector<std::string>({"kelp", "rocks"}));
  // Tiles are kept by file path, and both spellings resolve to plain.svg. The new tile therefore
  // also takes the place of the one that "rocks" had at index 1, so b must not be used after this.
  Tile* again = set.AddTile("kelp", "plain.svg", {{"scale", "2"}});
  EXPECT_EQ(set.GetTile("kelp", 0), again);
  EXPECT_EQ(set.GetTile("kelp", 1), again);
  EXPECT_EQ(set.GetTile("rocks", 1), again);
}

TEST_F(TileTest, FindTilesetRunsListedScriptsOnce) {
  WorldLog log;
  int runs = 0;
  // Stands in for the script engine: it fills the set directly and counts how often it is asked
  // to.
  SetTilesetScriptRunner([&](Tileset& set) {
    ++runs;
    set.AddTile("rocks", "rock.svg", {{"body", "static"}});
  });
  Tileset* reef = FindTileset("reef");
  ASSERT_NE(reef, nullptr);
  EXPECT_EQ(reef->name, "reef");
  // The ".mc" ending is ignored in the lookup, so this finds the loaded tileset and does not run
  // the script again.
  EXPECT_EQ(FindTileset("reef.mc"), reef);
  EXPECT_EQ(runs, 1);
  EXPECT_NE(reef->GetTile("rocks", 0), nullptr);
  EXPECT_EQ(FindTileset("old"), nullptr);
  EXPECT_EQ(FindTileset("old"), nullptr);
  // A failed lookup is not remembered, so asking twice reports twice.
  EXPECT_EQ(log.Count("TILESET NOT FOUND IN SCRIPTS.txt : old"), 2);
}

}  // namespace
