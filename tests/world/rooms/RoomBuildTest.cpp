// Building a room description into a dish: terrain bodies, cell sprites,
// markers, placed tiles and currents, and building again.
#include <gtest/gtest.h>

#include <map>

#include "app/AppTestSupport.h"
#include "app/time/TimeKeeper.h"
#include "body/dish/DishEngine.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "render/sprites/PolySprite.h"
#include "render/Vocabulary.h"
#include "support/AssetCacheReset.h"
#include "support/RoomAtCaps.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"
#include "world/items/Item.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"
#include "platform/files/Files.h"
#include "world/rooms/TileSVG.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/WaterCurrent.h"
#include "world/rooms/WorldCanvas.h"
#include "world/levels/WorldLog.h"
#include "app/sound/EnviroSound.h"
#include "render/particles/ZelParticleManager.h"

namespace {

// A 20 by 20 square whose only path sits in the layer labelled "game". Both reef tiles share this
// drawing, so any difference between them comes from their properties.
const char* kBlock = R"(<svg xmlns="http://www.w3.org/2000/svg"
  xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="20" height="20">
  <g inkscape:label="game"><path d="M 0 0 L 20 0 L 20 20 L 0 20 Z" fill="#808080"/></g>
</svg>)";

// Builds generated rooms into one real dish and inspects the bodies, sprites and items that
// result. Members are destroyed in reverse order, so the room goes before the dish, and the dish
// before the shared services it was constructed from.
class RoomBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed gives the same cell layouts and colour variation on every run.
    SeedGameRandom(21);
    EmptyAssetCaches();
    ClearTilesets();
    roots.WriteData("tilesets/scripts.txt", "reef.mc\n");
    roots.WriteData("tilesets/reef/block.svg", kBlock);
    roots.WriteData("tilesets/reef/weed.svg", kBlock);
    // The callback registers the tiles in place of running reef.mc, which is listed but never
    // written. "stone" has a body and becomes a dish item; "weed" has none and becomes a sprite in
    // the room.
    SetTilesetScriptRunner([](Tileset& set) {
      set.AddTile("stone", "block.svg", {{"body", "dynamic"}});
      set.AddTile("weed", "weed.svg", {});
    });
    clock.now = 100000;
    keeper = &shared.MakeTimeKeeper(clock);
    dish.Init();
    services.canvas = &canvas;
  }
  void TearDown() override { room.reset(); }
  // A generated room of the size; `everyCellFilled` turns it solid.
  std::unique_ptr<RoomGenerator> Generated(float w, float h, bool everyCellFilled) {
    auto description = RoomGenerator::Generate({w, h});
    // All three assignments belong to the loop. Clearing back and fore matters because they also
    // take part in choosing a cell's layer and colour.
    if (everyCellFilled)
      for (VoronoiPolygon* cell : description->cells) cell->fill = true, cell->back = false, cell->fore = false;
    return description;
  }
  // Groups the room's sprites by the tag that links them to their source: a cell's position
  // counted from 1, or a placed tile's builtId. The pointers stay owned by the room, and the cast
  // requires that each sprite is a PolySprite.
  std::map<int, std::vector<PolySprite*>> SpritesByTag() {
    std::map<int, std::vector<PolySprite*>> byTag;
    for (auto* list : {&room->staticSprites, &room->dynamicSprites})
      for (auto& sprite : *list) byTag[sprite->tag].push_back(static_cast<PolySprite*>(sprite.get()));
    return byTag;
  }
  int BodyCount() const { return dish.physics->world->GetBodyCount(); }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  TempRoots roots;
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  WorldCanvas canvas;
  RoomServices services;
  DishEngine dish{shared.Objects()};
  std::unique_ptr<Room> room;
};

// With every cell filled, collision pieces are expected in border cells alone, while the inner
// cells carry the layered shading.
TEST_F(RoomBuildTest, SolidRoomHasBodiesOnlyAtItsBorderAndShadesOnlyInside) {
  auto description = Generated(10, 8, true);
  room = BuildRoom(*description, dish, true, services);
  EXPECT_EQ(dish.GetRoom(), room.get());
  EXPECT_TRUE(room->size.EqualsXY(10, 8));
  ASSERT_GT(BodyCount(), 0);
  for (b2Body* body = dish.physics->world->GetBodyList(); body; body = body->GetNext()) {
    EXPECT_EQ(body->GetType(), b2_staticBody);
    const b2Fixture* fixture = body->GetFixtureList();
    // The mask of 0xFFFF accepts every collision category; the category value sets the two lowest
    // bits.
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0003);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.2f);
    // Every piece lies in a border cell.
    const b2Vec2 centre = fixture->GetAABB(0).GetCenter();
    // The centre of a piece's bounding box stands for the piece, and one border cell containing it
    // is enough.
    bool inBorderCell = false;
    for (const VoronoiPolygon* cell : description->cells)
      inBorderCell = inBorderCell || (cell->border && cell->ContainsPoint({centre.x, centre.y}));
    EXPECT_TRUE(inBorderCell) << centre.x << ", " << centre.y;
  }

  auto byTag = SpritesByTag();
  int number = 0;
  // Tags follow the order of the description's cells, starting at 1, so the number is raised
  // before each lookup.
  for (const VoronoiPolygon* cell : description->cells) {
    const auto& sprites = byTag[++number];
    if (cell->border) {
      ASSERT_EQ(sprites.size(), 1u) << number;
      EXPECT_TRUE(sprites[0]->color.Equals(roomEarthColor, true));
      EXPECT_EQ(sprites[0]->layer, canvas.FindLayer("static"));
      continue;
    }
    // The cell's pieces, then rings at 0.75 and 0.375 of its size.
    ASSERT_EQ(sprites.size() % 3, 0u) << number;
    // Sprites are stored ring after ring. With 6 sprites there are 2 pieces, so indices 0-1 are
    // the full-size cell, 2-3 the middle ring and 4-5 the innermost.
    const size_t pieces = sprites.size() / 3;
    // Measures the horizontal extent of a whole ring across all its pieces, since a single piece
    // may cover just part of the cell.
    auto width = [&](size_t ring) {
      float low = 1e9f, high = -1e9f;
      for (size_t i = ring * pieces; i < (ring + 1) * pieces; ++i) {
        low = std::min(low, sprites[i]->minX);
        high = std::max(high, sprites[i]->maxX);
      }
      return high - low;
    };
    // A cell 80 wide would have rings 60 and 30 wide.
    EXPECT_NEAR(width(1) / width(0), 0.75f, 1e-3) << number;
    EXPECT_NEAR(width(2) / width(0), 0.375f, 1e-3) << number;
    EXPECT_FALSE(sprites[0]->color.Equals(roomEarthColor, false));           // varied
    EXPECT_GT(sprites[2 * pieces]->color.GetR(), sprites[0]->color.GetR());  // brighter inside
  }
  EXPECT_TRUE(room->dynamicSprites.empty());
}

TEST_F(RoomBuildTest, CellKindsChooseLayerAndColour) {
  auto description = Generated(8, 8, false);
  // Without shading an inner cell gives a single sprite, so each row below can check exactly one.
  description->shaded = false;
  VoronoiPolygon* inner = nullptr;
  for (VoronoiPolygon* cell : description->cells)
    if (!cell->border && inner == nullptr) inner = cell;
  ASSERT_NE(inner, nullptr);
  // Flag combinations with the layer and base colour each must give. Fore on its own ends up like
  // no flags at all: a sprite on "static_back" with alpha 0. The brightened red of the forefront
  // row is 79 / 255 * 1.25, about 0.387.
  struct Row {
    bool fill, back, fore;
    const char* layer;
    ZelColor colour;
  } rows[] = {
      {true, false, false, "static", roomEarthColor},
      {false, true, false, "static_back", roomDarkColor},
      {true, true, true, "static_forefront",
       ZelColor(0x4F / 255.0f * 1.25f, 0x3F / 255.0f * 1.25f, 0x2C / 255.0f * 1.25f)},
      {false, false, true, "static_back", ZelColor(0.1f, 0.1f, 0.1f, 0)},  // invisible
      {false, false, false, "static_back", ZelColor(0.1f, 0.1f, 0.1f, 0)},
  };
  for (const Row& row : rows) {
    inner->fill = row.fill, inner->back = row.back, inner->fore = row.fore;
    // The new room is built before the assignment frees the previous one, so the dish passes
    // directly from one room to the next.
    room = BuildRoom(*description, dish, false, services);
    // Finds the cell's tag: if it is at index 4, the loop stops at 5.
    int number = 1;
    while (description->cells[static_cast<size_t>(number - 1)] != inner) ++number;
    auto byTag = SpritesByTag();
    const auto& sprites = byTag[number];
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0]->layer, canvas.FindLayer(row.layer)) << row.layer;
    // Colours may vary by up to 6 percent of the channel, so 0.1 accepts roughly 0.094 to 0.106.
    // Alpha is compared without that allowance.
    EXPECT_NEAR(sprites[0]->color.GetR(), row.colour.GetR(), 0.06f * row.colour.GetR() + 1e-6f);
    EXPECT_NEAR(sprites[0]->color.GetB(), row.colour.GetB(), 0.06f * row.colour.GetB() + 1e-6f);
    EXPECT_FLOAT_EQ(sprites[0]->color.alpha, row.colour.alpha);
  }
}

TEST_F(RoomBuildTest, BodiesRestOnRockOnlyWhenBuiltWithBodies) {
  // Each pass has its own dish, so bodies from the first cannot hold up the box in the second.
  for (bool withBodies : {true, false}) {
    DishEngine fresh{shared.Objects()};
    fresh.Init();
    // Y grows downwards, so positive gravity pulls towards the bottom border.
    fresh.physics->world->SetGravity(b2Vec2(0, 200));
    auto description = Generated(12, 8, false);
    room = BuildRoom(*description, fresh, withBodies, services);
    if (!withBodies) {
      EXPECT_EQ(fresh.physics->world->GetBodyCount(), 0);
    }
    // A box dropped in the middle of the room: the bottom border holds it.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(300, 200);
    b2Body* box = fresh.physics->world->CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(5, 5);
    box->CreateFixture(&shape, 1.0f);
    // Ten simulated seconds. Unhindered, the box would fall 0.5 * 200 * 100 = 10000 units, less
    // whatever Box2D's limit on travel per step takes off, hence the loose bound of 1000.
    for (int i = 0; i < 600; ++i) fresh.physics->world->Step(1.0f / 60, 8, 3);
    if (withBodies) {
      // A room unit is 50 world units: the middle of 12 by 8 is (300, 200) and the bottom edge
      // lies at 400.
      EXPECT_LT(box->GetPosition().y, 400.0f);
      EXPECT_NEAR(box->GetLinearVelocity().y, 0.0f, 1.0f);
    } else {
      EXPECT_GT(box->GetPosition().y, 1000.0f);
    }
    // The room must go while its dish still exists; the dish ends with this pass.
    room.reset();
  }
}

TEST_F(RoomBuildTest, MarkersTilesAndRebuilding) {
  WorldLog log;
  auto description = Generated(10, 8, false);
  description->markers["Start"] = RoomMarker().Init("Start", {100, 150});
  // Two tiles that can be placed, then one naming an unknown tileset and one an unknown tile. Each
  // failure logs an error and leaves the rest of the build running.
  description->tiles.push_back(RoomTile::Create("stone", "reef", {250, 200}));
  description->tiles.push_back(RoomTile::Create("weed", "reef", {300, 200}));
  description->tiles.push_back(RoomTile::Create("weed", "nowhere", {300, 200}));
  description->tiles.push_back(RoomTile::Create("moss", "reef", {300, 200}));
  room = BuildRoom(*description, dish, true, services);
  EXPECT_TRUE(room->GetMarker("Start").EqualsXY(100, 150));
  EXPECT_EQ(log.Count("ERROR: Could not find tileset 'nowhere'"), 1);
  EXPECT_EQ(log.Count("ERROR: Could not find tile 'moss'"), 1);

  RoomTile& stone = *description->tiles[0];
  RoomTile& weed = *description->tiles[1];
  // Ids from 10000 up keep placed tiles apart from the cell tags that count from 1. Zero means
  // nothing is built.
  ASSERT_GE(stone.builtId, 10000);
  ASSERT_GE(weed.builtId, 10000);
  EXPECT_EQ(description->tiles[2]->builtId, 0);
  DishItem* item = dish.FindItemById(stone.builtId);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(static_cast<Item*>(item)->name, "stone");
  // The map is temporary, but the sprite belongs to the room, so the pointer outlives it.
  ZelSprite* weedSprite = SpritesByTag()[weed.builtId].at(0);

  // A second build without removal is refused and places nothing.
  const size_t items = dish.items.size();
  // A nonzero builtId is what marks a tile as already placed; Remove must reset it before another
  // build can succeed.
  stone.Build(dish);
  weed.Build(dish);
  EXPECT_EQ(log.Count("ERROR: RoomTile is trying to re-build its tile before deleting the old one!"), 2);
  EXPECT_EQ(dish.items.size(), items);

  // Removal takes what the build placed, and only that.
  const int stoneId = stone.builtId;
  // Remove clears builtId, which is why the id is copied first for the lookup at the end.
  stone.Remove(dish);
  weed.Remove(dish);
  EXPECT_EQ(stone.builtId, 0);
  // The item loses its body at once but stays in the dish's list, marked dead, so this pointer can
  // still be read.
  EXPECT_TRUE(item->dead);
  EXPECT_EQ(item->body, nullptr);
  EXPECT_TRUE(weedSprite->IsRemoved());
  EXPECT_FALSE(SpritesByTag()[1].at(0)->IsRemoved());
  EXPECT_EQ(dish.FindItemById(stoneId), item);  // gone at the dish's next item upkeep
}

TEST_F(RoomBuildTest, ASecondRoomTakesTheFirstRoomsCurrentsAway) {
  EnviroSoundController sounds{TestServices::Objects()};
  services.sounds = &sounds;
  auto description = Generated(10, 8, false);
  auto current = RoomWaterCurrent::New();
  // Two points make one section, which brings one body and one sound.
  for (float x : {100.0f, 300.0f}) {
    current->points.push_back(std::make_shared<WaterCurrentPoint>());
    current->points.back()->Set({x, 200}, 30);
  }
  description->currents.push_back(std::move(current));
  room = BuildRoom(*description, dish, true, services);
  ASSERT_EQ(room->waterCurrents.size(), 1u);
  WaterCurrent& first = *room->waterCurrents[0];
  ASSERT_NE(first.sections[0]->body, nullptr);
  ASSERT_EQ(sounds.sounds.size(), 1u);

  auto second = Generated(10, 8, false);
  // Kept in its own variable so the first room stays alive and its emptied current can still be
  // examined.
  auto secondRoom = BuildRoom(*second, dish, true, services);
  EXPECT_EQ(dish.GetRoom(), secondRoom.get());
  EXPECT_TRUE(first.destroyed);
  EXPECT_TRUE(first.sections.empty());
  EXPECT_TRUE(sounds.sounds[0]->removed);
  // The second room has no currents, so a remaining sensor could only be a leftover section of the
  // first.
  for (b2Body* body = dish.physics->world->GetBodyList(); body; body = body->GetNext())
    EXPECT_FALSE(body->GetFixtureList()->IsSensor());
}

// The largest room file the reader takes whole: every cell, current and
// tile it allows (the stamps and creatures it names are not in this data),
// built with bodies, sounds and streaks.
TEST_F(RoomBuildTest, ARoomFileAtEveryCapBuildsWhole) {
  EnviroSoundController sounds{TestServices::Objects()};
  ZelParticleManager particles;
  services.sounds = &sounds;
  services.particles = &particles;
  // The temporary data root starts without this image, so it is copied in from the source tree
  // before the build.
  roots.WriteData("gfx/effects/speedworm.png",
                  Files::LoadText(SourceDir() + "/data/gfx/effects/speedworm.png").value_or(""));
  const std::string text = RoomTextAtCaps("reef", "weed", "drifter", "reef");
  auto description = RoomGenerator::FromJsonText(text);
  ASSERT_TRUE(description);
  EXPECT_EQ(description->cells.size(), static_cast<size_t>(RoomGenerator::kMaxSites));
  EXPECT_EQ(description->tiles.size(), static_cast<size_t>(RoomGenerator::kMaxTiles));
  EXPECT_EQ(description->creatures.size(), static_cast<size_t>(RoomGenerator::kMaxCreatures));
  EXPECT_EQ(description->stamps.size(), static_cast<size_t>(RoomGenerator::kMaxStamps));
  room = BuildRoom(*description, dish, true, services);
  for (const auto& tile : description->tiles) EXPECT_NE(tile->builtId, 0);
  ASSERT_EQ(room->waterCurrents.size(), static_cast<size_t>(RoomGenerator::kMaxCurrents));
  // A current has one section fewer than it has points, and each section accounts for one body,
  // one sound and one particle emitter.
  const size_t sections = RoomWaterCurrent::kMaxPoints - 1;
  for (const auto& current : room->waterCurrents) {
    ASSERT_EQ(current->sections.size(), sections);
    for (const auto& section : current->sections) EXPECT_NE(section->body, nullptr);
  }
  EXPECT_EQ(sounds.sounds.size(), sections * RoomGenerator::kMaxCurrents);
  EXPECT_EQ(particles.emitters.size(), sections * RoomGenerator::kMaxCurrents);
}

TEST(ReefArt, EveryDrawingLoadsWithTheShapeItsBatchNeeds) {
  TempRoots roots;
  Files::SetDataRoot(SourceDir() + "/data/");
  // Emptied after the root changes, so the drawings are read from the real data folder and not
  // from an earlier load.
  EmptyAssetCaches();
  WorldLog log;
  struct Row {
    const char* file;
    const char* body;
  } rows[] = {{"kelp1", ""},       {"kelp2", ""},       {"glow", ""},           {"rock1", "static"},
              {"rock2", "static"}, {"food", "dynamic"}, {"plankton", "dynamic"}};
  for (const Row& row : rows) {
    std::map<std::string, std::string> props;
    // Drawings without a body get no "body" key at all, and must then come back without a shape.
    if (*row.body) props["body"] = row.body;
    auto tile = TileSVG::FromSvgFile(std::string("tilesets/reef/") + row.file + ".svg", props);
    EXPECT_FALSE(tile->spriteJson.empty()) << row.file;
    EXPECT_EQ(tile->bodyShape.has_value(), *row.body != 0) << row.file;
    if (tile->bodyShape) {
      EXPECT_EQ(tile->bodyShape->fixtures.size(), 1u) << row.file;
    }
  }
  EXPECT_EQ(log.Count("ERROR"), 0);
  // Keeps drawings loaded from the real folder out of later tests.
  EmptyAssetCaches();
}

}  // namespace
