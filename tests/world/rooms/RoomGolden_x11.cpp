// A seeded 20 x 12 room with a rock and a kelp tile of the shipped reef
// tileset, built and drawn by the real renderer (cell sprites first, then
// the tiles), compared against a golden image. Set DENDRELL_UPDATE_GOLDEN=1
// to rewrite it.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"
#include "app/time/TimeKeeper.h"
#include "bindings/ScriptBindings.h"
#include "body/dish/DishEngine.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "support/GlGoldenTest.h"
#include "support/TestSupport.h"
#include "world/items/Item.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomCells.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/StampConditions.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/TilesetScriptInterface.h"
#include "world/rooms/WorldCanvas.h"
#include "support/TestServices.h"

namespace {

constexpr int kWidth = 250, kHeight = 150;  // the room at a quarter of its size

class RoomGoldenTest : public GlGoldenTest {
 protected:
  void TearDown() override {
    SetTilesetScriptRunner(nullptr);
    ClearTilesets();
    GlGoldenTest::TearDown();
  }
  FakeMilliClock clock;  // the timekeeper's
};

TEST_F(RoomGoldenTest, ASeededRoomWithARockAndKelp) {
  shared.MakeTimeKeeper(clock);
  ClearTilesets();
  InstallScriptBindings();
  InstallTilesetScripts();
  SeedGameRandom(2026);
  auto description = RoomGenerator::Generate({20, 12});
  BuildFloorIslands(*description);
  // Both stand in open water just above the rock.
  const auto water = FilterTilesByRule(FilterTilesByRule(description->cells, nullptr, "empty"), nullptr, "floor");
  ASSERT_GE(water.size(), 2u);
  description->tiles.push_back(RoomTile::Create("rock", "reef", water[water.size() / 2]->site));
  description->tiles.push_back(RoomTile::Create("kelp", "reef", water[0]->site));

  WorldCanvas layers;
  RoomServices services;
  services.canvas = &layers;
  DishEngine dish{TestServices::Objects()};
  dish.Init();
  auto room = BuildRoom(*description, dish, true, services);
  ASSERT_NE(description->tiles[0]->builtId, 0);
  ASSERT_NE(description->tiles[1]->builtId, 0);

  auto target = Image::CreateTarget(kWidth, kHeight);
  ASSERT_TRUE(target);
  Canvas canvas;
  canvas.SetRenderTarget(target.get());
  canvas.Clear(0.05f, 0.12f, 0.2f, 1);
  DrawLayer out;
  out.Scale(0.25f, 0.25f);
  for (auto& sprite : room->staticSprites) sprite->Draw(&out);
  for (auto& sprite : room->dynamicSprites) sprite->Draw(&out);
  for (auto& item : dish.items)
    for (auto& sprite : static_cast<Item&>(*item).sprites) sprite->Draw(&out);
  canvas.RenderDrawList(out);
  ExpectMatchesGolden(ReadTopFirst(canvas, kWidth, kHeight), kWidth, kHeight, "room_reef");
}

}  // namespace
