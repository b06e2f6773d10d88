#include <nlohmann/json.hpp>

#include "RelayTestKit.h"
#include "body/muscles/Photophore.h"
#include "render/ZelLight.h"

namespace {
std::shared_ptr<ZelLight> Light(int id, float x, float y) {
  auto light = std::make_shared<ZelLight>();
  light->id = id;
  light->position = Vector2(x, y);
  return light;
}
}  // namespace

class PhotophoreTest : public RelayTest {
 protected:
  std::vector<std::shared_ptr<ZelLight>> lights{Light(101, 10, 40), Light(102, 30, 40), Light(0, 20, 40)};
};

TEST_F(PhotophoreTest, BrightnessFollowsTheSomaAndReachesEveryLight) {
  auto photophore = Photophore::Create(lights, &brain, Vector2(20, 10));
  ASSERT_NE(photophore, nullptr);
  ASSERT_NE(photophore->cell, nullptr);
  EXPECT_EQ(madeFrom, std::vector<std::string>{"soma_photophore"});
  struct Case {
    float voltage, brightness;
  };
  // Brightness is (voltage + 70) / 50, held between 0 and 1: -45 gives 25 / 50 = 0.5, -32.5 gives
  // 0.75, and -90 and 15 fall outside the range and are clamped.
  for (const Case& c : {Case{-90, 0}, Case{-70, 0}, Case{-45, 0.5f}, Case{-32.5f, 0.75f}, Case{-44.99f, 0.5002f},
                        Case{-20, 1}, Case{15, 1}}) {
    photophore->cell->voltage = c.voltage;
    photophore->Update();
    EXPECT_FLOAT_EQ(photophore->brightness, c.brightness) << c.voltage;
    for (const auto& light : lights) EXPECT_FLOAT_EQ(light->Param("alpha"), c.brightness);
  }
  photophore->SetCell(nullptr);  // without a soma it goes dark
  photophore->Update();
  EXPECT_EQ(photophore->brightness, 0.0f);
  // Going dark is not removal: the lights are still there, and it is their loss that ends a
  // photophore.
  EXPECT_FALSE(photophore->removed);
}

TEST_F(PhotophoreTest, ItsSomaLiesInTheDirectionOfTheLightsSeenFromTheOrigin) {
  // Mean light position (20, 40); from (20, 10) it lies straight down: 0 degrees.
  auto photophore = Photophore::Create(lights, &brain, Vector2(20, 10));
  HexTile* placed = photophore->cell->Tile();
  ASSERT_NE(placed, nullptr);
  // The soma leaves its tile so that the same search can find that tile free again.
  photophore->cell->RemoveFromTile();
  EXPECT_EQ(placed, Current().FindFreeTileNear(0.0f, photophore->cell));
  EXPECT_EQ(Photophore::Create({}, &brain, Vector2()), nullptr);
}

TEST_F(PhotophoreTest, WhenEveryLightIsRemovedTheSomaGoesInTheSameFrame) {
  auto photophore = Photophore::Create(lights, &brain, std::nullopt);
  // Kept apart because the photophore clears its own cell pointer when it ends. The soma is only
  // marked deleted then, so it may be read until brain.Update().
  Biobit* soma = photophore->cell;
  lights[0]->Expire();
  photophore->Update();
  EXPECT_EQ(photophore->lights.size(), 2u);
  EXPECT_FALSE(photophore->removed);
  lights[1]->Expire();
  lights[2]->Expire();
  photophore->Update();
  EXPECT_TRUE(photophore->lights.empty());
  EXPECT_TRUE(photophore->removed);
  EXPECT_EQ(photophore->cell, nullptr);
  EXPECT_TRUE(soma->IsDeleted());
  EXPECT_EQ(soma->GetRelay(), nullptr);
  photophore.reset();
  brain.Update();  // frees the soma; nothing points at it any more
}

TEST_F(PhotophoreTest, RecordsNameTheSomaAndTheLightsById) {
  auto photophore = Photophore::Create({lights[1], lights[0]}, &brain, std::nullopt);
  Photophore cellless;
  cellless.lights = {lights[0]};
  const nlohmann::ordered_json section = Photophore::ToJson({photophore.get(), &cellless});
  EXPECT_EQ(section.dump(),
            R"([{"cell":)" + std::to_string(photophore->cell->Id()) + R"(,"lids":[102,101]},{"lids":[101]}])");

  // Ids of 0 or less never match; an id named twice drives its light once;
  // unknown ids are ignored; the order is that of the creature's lights.
  auto records = nlohmann::ordered_json::parse(R"([{"cell": )" + std::to_string(photophore->cell->Id()) +
                                               R"(, "lids": [102, 101, 0, 555, 102]}, {"cell": 0, "lids": []}, 7])");
  logs.clear();
  auto loaded = Photophore::FromJson(lights, records, &brain);
  // Three records go in; the bare number 7 is skipped and the empty record still gives a
  // photophore.
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]->cell, photophore->cell);
  EXPECT_EQ(loaded[0]->somaScript, "soma_default.mc");
  ASSERT_EQ(loaded[0]->lights.size(), 2u);
  EXPECT_EQ(loaded[0]->lights[0], lights[0]);
  EXPECT_EQ(loaded[0]->lights[1], lights[1]);
  EXPECT_EQ(loaded[1]->cell, nullptr);
  EXPECT_TRUE(loaded[1]->lights.empty());
  EXPECT_TRUE(Logged("FAILED to find neuron with id 0"));
  EXPECT_TRUE(Logged("ERROR: a photophore record is not an object; skipped"));
}
