// The built room: its sprite lists, markers and clearing, and tiles placed
// into it with their keys.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "app/AppTestSupport.h"
#include "app/time/TimeKeeper.h"
#include "bindings/ScriptBindings.h"
#include "body/dish/DishEngine.h"
#include "render/sprites/CircleSprite.h"
#include "render/DrawLayer.h"
#include "render/LayerCanvas.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/ZelLight.h"
#include "support/AssetCacheReset.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"
#include "world/rooms/WorldCanvas.h"
#include "world/levels/WorldLog.h"
#include "world/items/Item.h"
#include "world/rooms/Room.h"
#include "world/rooms/TileSVG.h"

namespace {

// A 20 by 20 square in one grey: #808080 is 128 in each channel, so 128 / 255 or about 0.502. The
// tint test builds on the three channels being equal, because a difference between them after
// placing can then only come from the tint.
const char* kShape = R"(<svg xmlns="http://www.w3.org/2000/svg"
  xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="20" height="20">
  <g inkscape:label="game"><path d="M 0 0 L 20 0 L 20 20 L 0 20 Z" fill="#808080"/></g>
</svg>)";

// Gives each test a room and a dish that point at each other, with tiles read from a temporary
// data folder. Members are destroyed in reverse order, so the room goes first, then the dish, and
// the shared state that the dish was built on goes last. Keep that order when adding members.
class RoomTest : public ::testing::Test {
 protected:
  // The caches are emptied before a test loads its first tile, so the drawing is read from this
  // test's folder and not taken from an earlier test. The fixed seed makes ids and shifts repeat
  // from run to run.
  void SetUp() override {
    SeedGameRandom(8);
    EmptyAssetCaches();
    roots.WriteData("tilesets/reef/shape.svg", kShape);
    clock.now = 100000;
    keeper = &shared.MakeTimeKeeper(clock);
    dish.Init();
    room.dish = &dish;
    room.services.canvas = &canvas;
    dish.SetRoom(&room);
  }
  // The y doubles as a mark by which the tests recognise a sprite after it has moved into the
  // room's lists. An unknown layer name still returns a sprite, but one that AddSprite refuses.
  std::unique_ptr<ZelSprite> Sprite(const std::string& layer, float y) {
    auto sprite = std::make_unique<CircleSprite>();
    sprite->layer = canvas.FindLayer(layer);
    sprite->y = y;
    return sprite;
  }
  // The same drawing serves each test and only the keys differ. The batch name ends up as the name
  // of a placed item. The tile is used without a null check, so the file written in SetUp must be
  // there.
  std::unique_ptr<TileSVG> Shape(const std::map<std::string, std::string>& props) {
    auto tile = TileSVG::FromSvgFile("tilesets/reef/shape.svg", props);
    tile->batchName = "shapes";
    return tile;
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  TempRoots roots;
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  WorldCanvas canvas;
  DishEngine dish{shared.Objects()};
  Room room;
};

TEST_F(RoomTest, SpritesGoToTheirListsAndSortByWholeThousandths) {
  WorldLog log;
  room.AddSprite(Sprite("nowhere", 0), false);
  EXPECT_EQ(log.Count("ERROR: Attempting to add sprite to room without having set its layer!"), 1);
  EXPECT_TRUE(room.dynamicSprites.empty());
  EXPECT_TRUE(room.staticSprites.empty());
  room.AddSprite(Sprite("static", 5), false);
  // The true puts this sprite ahead of the one already in the list: y = 1 is added second and
  // still stands at index 0.
  room.AddSprite(Sprite("static_back", 1), true);
  ASSERT_EQ(room.staticSprites.size(), 2u);
  EXPECT_EQ(room.staticSprites[0]->y, 1);  // at the front
  // Cut to whole thousandths, 10.0006 and 10.0004 both become 10000, so they tie and keep the
  // order in which they were added. Rounding would give 10001 and 10000 and swap them. The pair
  // around zero also stays in the order added.
  const float ys[] = {10.0006f, 30, 10.0004f, -0.0004f, 0.0004f, 2};
  for (float y : ys) room.AddSprite(Sprite("main", y), false);
  room.SortSprites();
  std::vector<float> sorted;
  for (const auto& sprite : room.dynamicSprites) sorted.push_back(sprite->y);
  EXPECT_EQ(sorted, std::vector<float>({-0.0004f, 0.0004f, 2, 10.0006f, 10.0004f, 30}));
  EXPECT_EQ(room.staticSprites[0]->y, 1);  // not sorted
}

TEST_F(RoomTest, RemovedSpritesAreDroppedAtTheDraw) {
  room.AddSprite(Sprite("main", 1), false);
  room.AddSprite(Sprite("main", 2), false);
  room.dynamicSprites[0]->MarkRemoved();
  room.Draw();
  ASSERT_EQ(room.dynamicSprites.size(), 1u);
  EXPECT_EQ(room.dynamicSprites[0]->y, 2);
}

TEST_F(RoomTest, MarkersAreCopiesAndMissingOnesAreLogged) {
  WorldLog log;
  room.SetMarker("start", {100, 200});
  Vector2 start = room.GetMarker("start");
  start.SetXY(0, 0);
  EXPECT_TRUE(room.GetMarker("start").EqualsXY(100, 200));
  // Marker names are matched with their case. A missing one reads as (0, 0), which a caller can't
  // tell from a marker set there; only the log line shows the difference.
  EXPECT_TRUE(room.GetMarker("Start").EqualsXY(0, 0));
  EXPECT_EQ(log.Count("Failed to find marker 'Start'"), 1);
}

TEST_F(RoomTest, ClearEmptiesAndDestroysCurrentsThatLeaveAtTheNextUpdate) {
  auto stored = RoomWaterCurrent::New();
  for (float x : {0.0f, 200.0f}) {
    stored->points.push_back(std::make_shared<WaterCurrentPoint>());
    stored->points.back()->Set({x, 0}, 30);
  }
  // Nothing here adds a current to the room by hand, so the one found in room.waterCurrents below
  // comes from this call.
  stored->Build(dish, room, true);
  room.AddSprite(Sprite("main", 1), false);
  room.SetMarker("a", {1, 1});
  room.Clear();
  EXPECT_TRUE(room.dynamicSprites.empty());
  EXPECT_TRUE(room.markers.empty());
  // Clear works in two steps for currents: it marks them destroyed and leaves no bodies in the
  // physics world, but the entry stays listed until Update drops it. Code that walks the list in
  // between must expect destroyed entries.
  ASSERT_EQ(room.waterCurrents.size(), 1u);
  EXPECT_TRUE(room.waterCurrents[0]->destroyed);
  EXPECT_EQ(dish.physics->world->GetBodyCount(), 0);
  room.Update();
  EXPECT_TRUE(room.waterCurrents.empty());
}

TEST_F(RoomTest, TileWithABodyPlacesAnItem) {
  auto tile = Shape({{"body", "dynamic"},
                     {"material", "Rock"},
                     {"calories", "12.5"},
                     {"bouyancy", "0.5"},
                     {"behavior", "bump, decompose"},
                     {"class", "Egg"}});
  const int id = tile->Spawn(dish, room, {300, 200});
  // The id is floor(r * 89999 + 10000) with r from 0 to just under 1, so it runs from 10000 to
  // 99998.
  EXPECT_GE(id, 10000);
  EXPECT_LE(id, 99998);
  auto* item = dynamic_cast<Item*>(dish.FindItemById(id));
  ASSERT_NE(item, nullptr);
  EXPECT_NE(dynamic_cast<ItemGeneric*>(item), nullptr);
  EXPECT_EQ(item->name, "shapes");
  EXPECT_EQ(item->kind, 1);
  EXPECT_FLOAT_EQ(item->calories, 12.5f);
  EXPECT_FLOAT_EQ(item->bouyancy, 0.5f);
  // The list is split at the comma and not trimmed, so the second name keeps its leading space.
  EXPECT_EQ(item->behaviors, std::vector<std::string>({"bump", " decompose"}));
  // The item points at the tile's own property map instead of holding a copy, so the tile must
  // outlive each use of it.
  EXPECT_EQ(item->properties, &tile->properties);
  ASSERT_EQ(item->sprites.size(), 1u);
  EXPECT_TRUE(item->sprites[0]->FixtureBound());
  EXPECT_EQ(item->sprites[0]->layer, canvas.FindLayer("main"));
  EXPECT_TRUE(item->GetPosition().EqualsXY(300, 200));
  // The sprite of a tile with a body belongs to its item. Were it in the room's list as well, it
  // would have two owners.
  EXPECT_TRUE(room.dynamicSprites.empty());
}

TEST_F(RoomTest, SeededPlacementsRepeat) {
  auto tile = Shape({{"shiftposition", "10"}, {"shiftscale", "0.5"}, {"rotation", "scramble"}, {"scale", "2"}});
  SeedGameRandom(31);
  // Draws five numbers and then seeds again, so that Spawn meets the same five. A braced list is
  // evaluated left to right, which makes r[0] the first draw. Spawn uses them in the order id, y,
  // x, rotation, scale; one more draw in between would shift the rest.
  const float r[] = {GameRandom::Next(), GameRandom::Next(), GameRandom::Next(), GameRandom::Next(),
                     GameRandom::Next()};
  SeedGameRandom(31);
  const int id = tile->Spawn(dish, room, {100, 100});
  EXPECT_EQ(id, static_cast<int>(std::floor(r[0] * 89999 + 10000)));
  ASSERT_EQ(room.dynamicSprites.size(), 1u);
  const ZelSprite& sprite = *room.dynamicSprites[0];
  // A shift of 10 spreads the place over 20 units around the spot: r = 0.25 gives 100 + 5 - 10 =
  // 95.
  EXPECT_FLOAT_EQ(sprite.y, 100 + 20 * r[1] - 10);  // y first
  EXPECT_FLOAT_EQ(sprite.x, 100 + 20 * r[2] - 10);
  // Scrambling gives whole numbers from 0 to 358: r = 0.5 makes 179.5, cut to 179.
  EXPECT_FLOAT_EQ(sprite.rotation, std::floor(r[3] * 359));
  // A shift of 0.5 gives a factor from 0.5 to just under 1.5, which multiplies the tile's own
  // scale: r = 0.25 makes 2 * 0.75 = 1.5.
  EXPECT_FLOAT_EQ(sprite.scale, 2 * (0.5f + 1.0f * r[4]));
  // "90" is no scramble; without a drawlayer the sprite is on "main".
  auto turned = Shape({{"rotation", "90"}});
  turned->Spawn(dish, room, {0, 0});
  EXPECT_EQ(room.dynamicSprites[1]->rotation, 0);
  EXPECT_EQ(room.dynamicSprites[1]->layer, canvas.FindLayer("main"));
}

TEST_F(RoomTest, ShiftScaleStaysWithinItsRange) {
  auto tile = Shape({{"shiftscale", "2"}});
  // By the formula of the seeded test a shift of 2 gives -1 + 4r, which is below zero for a
  // quarter of the draws. Such sprites must still come out at 0.01 or more, and 200 placings make
  // it all but sure that some occur.
  for (int i = 0; i < 200; ++i) tile->Spawn(dish, room, {0, 0});
  for (const auto& sprite : room.dynamicSprites) {
    EXPECT_GE(sprite->scale, 0.01f);
    EXPECT_LT(sprite->scale, 3.0f);
  }
}

// The keys the shipped tilesets use for glows, swaying, tints and drag.
TEST_F(RoomTest, TileLightBehaviourColourAndDragKeys) {
  InstallScriptBindings();
  roots.WriteData("lights/tint.mc", "var light = registerlight();\ninitialize = func() { light.r = 0.25; };\n");
  const float grey = 128 / 255.0f;  // the drawing's fill
  // The one placed light, wherever the tile put it.
  auto lightOf = [&](int id) -> const ZelLight* {
    // The id finds an item only when the tile has a body, and the light must then be on the item
    // and not in the room. Both branches return null unless there is exactly one light.
    if (auto* item = dynamic_cast<Item*>(dish.FindItemById(id))) {
      EXPECT_TRUE(room.lights.empty());
      return item->lights.size() == 1 ? item->lights[0].get() : nullptr;
    }
    return room.lights.size() == 1 ? room.lights[0].light.get() : nullptr;
  };
  const struct {
    const char* what;
    std::map<std::string, std::string> props;
    std::function<void(const TileSVG&, int)> check;
  } rows[] = {
      {"a light from its script on main, where the tile stands",
       {{"light", "tint"}},
       [&](const TileSVG&, int id) {
         const ZelLight* light = lightOf(id);
         // An ASSERT leaves only this lambda, so the loop below still runs the remaining rows.
         ASSERT_NE(light, nullptr);
         EXPECT_EQ(light->id, id);
         EXPECT_FLOAT_EQ(light->Param("r"), 0.25f);
         EXPECT_EQ(room.lights[0].layer, canvas.FindLayer("main"));
         EXPECT_TRUE(room.lights[0].position.EqualsXY(100, 100));
       }},
      {"the light's own layer",
       {{"light", "tint"}, {"lightlayer", "static"}},
       [&](const TileSVG&, int id) {
         ASSERT_NE(lightOf(id), nullptr);
         EXPECT_EQ(room.lights[0].layer, canvas.FindLayer("static"));
       }},
      {"a light rides on the item of a tile with a body",
       {{"body", "dynamic"}, {"light", "tint"}},
       [&](const TileSVG&, int id) {
         const ZelLight* light = lightOf(id);
         ASSERT_NE(light, nullptr);
         EXPECT_FLOAT_EQ(light->Param("r"), 0.25f);
       }},
      {"a light script that is missing leaves the defaults",
       {{"light", "nosuchlight"}},
       [&](const TileSVG&, int id) {
         const ZelLight* light = lightOf(id);
         ASSERT_NE(light, nullptr);
         EXPECT_FLOAT_EQ(light->Param("r"), 1.0f);
       }},
      {"a sprite behaviour on the placed sprite, none on its children",
       {{"spritebehavior", "kelpdrift"}},
       [&](const TileSVG& tile, int) {
         // The key is written into the tile's sprite template, yet only the root of the placed
         // sprite may carry the behaviour.
         EXPECT_NE(tile.spriteJson.dump().find("kelpdrift"), std::string::npos);
         ASSERT_EQ(room.dynamicSprites.size(), 1u);
         const ZelSprite& sprite = *room.dynamicSprites[0];
         ASSERT_EQ(sprite.Behaviors().size(), 1u);
         EXPECT_EQ(sprite.Behaviors()[0]->name, "kelpdrift");
         for (const auto& child : sprite.Children()) EXPECT_TRUE(child->Behaviors().empty());
       }},
      {"each channel tinted within the shift",
       {{"shiftcolor", "0.5"}},
       [&](const TileSVG&, int) {
         ASSERT_EQ(room.dynamicSprites.size(), 1u);
         for (const ZelSprite* part : room.dynamicSprites[0]->SelfAndChildren()) {
           const ZelColor& c = part->color;
           for (float channel : {c.GetR(), c.GetG(), c.GetB()}) {
             // The bounds are about 0.251 and 0.753, with a little slack for float rounding.
             EXPECT_GE(channel, grey * 0.5f - 1e-4f);
             EXPECT_LE(channel, grey * 1.5f + 1e-4f);
           }
           // Each channel must get its own shift. One shared shift would keep the three equal and
           // only change the brightness.
           EXPECT_FALSE(c.GetR() == c.GetG() && c.GetG() == c.GetB()) << "not tinted";
         }
       }},
      {"the item's drag",
       {{"body", "dynamic"}, {"drag", "0.25"}},
       [&](const TileSVG&, int id) {
         auto* item = dynamic_cast<Item*>(dish.FindItemById(id));
         ASSERT_NE(item, nullptr);
         EXPECT_FLOAT_EQ(item->drag, 0.25f);
       }},
      {"no drag key keeps the item's own",
       {{"body", "dynamic"}},
       [&](const TileSVG&, int id) {
         auto* item = dynamic_cast<Item*>(dish.FindItemById(id));
         ASSERT_NE(item, nullptr);
         EXPECT_FLOAT_EQ(item->drag, 1.0f);
         EXPECT_EQ(lightOf(id), nullptr);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Clearing the dish has to empty its room too: the rows expect a single sprite or light and
    // read index 0.
    dish.Clear();
    auto tile = Shape(row.props);
    row.check(*tile, tile->Spawn(dish, room, {100, 100}));
  }
}

TEST_F(RoomTest, PlacingLeavesTheTemplateAsItWas) {
  auto tile = Shape({{"shiftbrightness", "0.5"}, {"drawlayer", "static"}});
  const auto before = tile->spriteJson;
  tile->Spawn(dish, room, {0, 0});
  tile->Spawn(dish, room, {0, 0});
  EXPECT_EQ(tile->spriteJson, before);
  ASSERT_EQ(room.staticSprites.size(), 2u);
  // Each placing draws its own brightness, so the two sprites differ while the template they came
  // from stays equal to its copy.
  EXPECT_NE(room.staticSprites[0]->color.GetR(), room.staticSprites[1]->color.GetR());
}

}  // namespace
