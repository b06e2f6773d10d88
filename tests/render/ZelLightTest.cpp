/*
 * Draws lights into a recording backend and checks the matrices, alphas and blend modes that
 * arrive there, then the id, the colour and the way to JSON and back. Each fixture test starts
 * from a fixed random seed and three blank frames in the shared image list that Draw takes its
 * images from. A light is set up by SetDefaults, then by its params, then by Update or Draw; the
 * colour is made from the params once, so params have to be set before that. Tests that load
 * lights by hash install a fake script set first where unknown hashes matter.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

#include "platform/Random.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/LayerCanvas.h"
#include "render/LightScripts.h"
#include "render/ZelLight.h"
#include "support/GfxTestSupport.h"
#include "support/TestServices.h"

namespace {

// Light scripts that know only some hashes and set a colour when applied.
class FakeLightScripts : public LightScripts {
 public:
  void EnsureCaches() override { ++ensured; }
  bool HasScript(int64_t hash) override { return known.count(hash) > 0; }
  void ApplyToLight(ZelLight& light, int64_t hash) override {
    light.scriptHash = hash;
    light.params["r"] = 0.5f;
    light.params["g"] = 2.0f;  // clamped to 1 when the colour is made
    light.params["b"] = 0.25f;
  }
  // The name is not looked at: each one gives hash 7.
  void ApplyByName(const std::string&, ZelLight& light) override { ApplyToLight(light, 7); }
  std::set<int64_t> known;
  int ensured = 0;
};

// A canvas on which nothing is visible, to send Draw down its off-screen path.
class OffScreen : public LayerCanvas {
 public:
  bool IsOnScreen(const DrawLayer&, Vec2f, float) override { return false; }
  float LayerZoom(const DrawLayer&) const override { return 1; }
  DrawLayer* FindLayer(const std::string&) const override { return nullptr; }
};

class ZelLightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameRandom::SetSeed(99);
    // All zero is enough, since the tests read the draw records and not the pixels.
    uint8_t px[4 * 4 * 4] = {};
    // The list is shared state; without clearing it, frames pushed earlier would shift the indices
    // that the tests compare.
    lightImage().clear();
    for (int i = 0; i < 3; ++i) lightImage().push_back(Image::FromPixels(4, 4, px, 0.5f, 0.5f));
  }
  // The image draws of the last Draw, in order.
  std::vector<const DrawRecord*> ImageDraws() const {
    std::vector<const DrawRecord*> out;
    for (const DrawRecord& r : rec.backend.Records()) {
      if (r.op == DrawOp::Image) out.push_back(&r);
    }
    return out;
  }
  // Declared first, so it is built before the other members and destroyed after them.
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  RecordingScope rec;
  DrawLayer layer;
};

TEST_F(ZelLightTest, PulseSwingsTheSizeOverOnePeriod) {
  struct Case {
    float pulsemag, progress, factor;
  };
  // At progress 0.25 the size is full; at 0.75 it is 1 - 2 * pulsemag, so 0.1 gives 0.8 and 1
  // gives -1, which mirrors the image.
  const Case cases[] = {{0.1f, 0.25f, 1.0f}, {0.1f, 0.75f, 0.8f}, {0.0f, 0.75f, 1.0f}, {1.0f, 0.75f, -1.0f}};
  for (const Case& c : cases) {
    ZelLight light;
    light.SetDefaults();
    light.params["pulsemag"] = c.pulsemag;
    light.params["scale"] = 2;
    light.Update();
    EXPECT_EQ(light.pulseTimer->duration, 3000);
    EXPECT_TRUE(light.pulseTimer->repeat);
    // The table counts elapsed progress while the timer takes what remains, so 0.25 is set as
    // 0.75.
    light.pulseTimer->SetProgress(1 - c.progress);
    rec.backend.Forget();
    light.Draw(&layer, {10, 20}, 0, 3);
    const auto draws = ImageDraws();
    ASSERT_EQ(draws.size(), 6u);
    // The scale parameter 2 times the scale 3 passed to Draw times the factor. With 0.8 the first
    // three images get 4.8 and the second three, drawn at 0.7 of that, get 3.36.
    EXPECT_NEAR(draws[0]->matrix.ix, 2 * 3 * c.factor, 1e-4) << c.pulsemag << " " << c.progress;
    EXPECT_NEAR(draws[3]->matrix.ix, 0.7f * 2 * 3 * c.factor, 1e-4);
    EXPECT_NEAR(draws[0]->matrix.tx, 10, 1e-4);
  }
}

TEST_F(ZelLightTest, RedLightWeightsOnlyTheRedFrameTwiceAdditively) {
  ZelLight light;
  light.SetDefaults();
  light.params["g"] = 0;
  light.params["b"] = 0;
  light.Draw(&layer, {0, 0}, 0, 1);
  const auto draws = ImageDraws();
  ASSERT_EQ(draws.size(), 6u);
  // The index modulo 3 is the colour channel. Red stays at its default, so draws 0 and 3 carry a
  // third each; the green and blue frames are still drawn, with alpha 0.
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(draws[i]->image, lightImage()[i % 3].get());
    EXPECT_FLOAT_EQ(draws[i]->alpha, i % 3 == 0 ? 1.0f / 3 : 0.0f) << i;
    EXPECT_EQ(draws[i]->blend, BlendMode::Additive);
  }
  // The additive mode must not leak into what the layer draws next.
  EXPECT_EQ(layer.GetBlendMode(), BlendMode::Alpha);
}

TEST_F(ZelLightTest, OffsetTurnsWithTheOwner) {
  ZelLight light;
  light.SetDefaults();
  light.offset = {10, 0};
  // No Update has run yet, so the timer is made by hand to fix the point in the pulse.
  light.pulseTimer = NewTimer(3000, true);
  light.pulseTimer->SetProgress(0.75f);  // progress 0.25: full size
  light.Draw(&layer, {0, 0}, 90, 2);
  const auto draws = ImageDraws();
  ASSERT_FALSE(draws.empty());
  // (10, 0) turned by 90 degrees is (0, 10), and the scale of 2 makes it (0, 20).
  EXPECT_NEAR(draws[0]->matrix.tx, 0, 1e-3);
  EXPECT_NEAR(draws[0]->matrix.ty, 20, 1e-3);
  EXPECT_TRUE(layer.Matrix().tx == 0 && layer.Matrix().ty == 0);  // pushed and popped
}

TEST_F(ZelLightTest, DiscAndRingLastUntilTheNextOnScreenDraw) {
  ZelLight light;
  light.SetDefaults();
  light.showDisc = true;
  OffScreen off;
  layer.canvas = &off;
  light.Draw(&layer, {0, 0}, 0, 1);
  EXPECT_TRUE(ImageDraws().empty());
  // The flag survives a draw that shows nothing; otherwise a disc asked for while the light is out
  // of view would be lost.
  EXPECT_TRUE(light.showDisc);
  layer.canvas = nullptr;
  light.Draw(&layer, {0, 0}, 0, 1);
  EXPECT_FALSE(light.showDisc);
  ASSERT_FALSE(rec.backend.Records().empty());
  const DrawRecord* oval = nullptr;
  for (const DrawRecord& r : rec.backend.Records()) {
    if (r.op == DrawOp::Oval) oval = &r;
  }
  ASSERT_NE(oval, nullptr);
  EXPECT_FLOAT_EQ(oval->alpha, 0.8f);
}

TEST_F(ZelLightTest, UpdateGivesIdAndColourOnce) {
  ZelLight light;
  light.SetDefaults();
  light.params["r"] = 3;
  light.Update();
  EXPECT_GE(light.id, 100000);
  EXPECT_LE(light.id, 999998);
  // The parameter 3 is held to 1 when the colour is made.
  EXPECT_FLOAT_EQ(light.colour->GetR(), 1);
  const int id = light.id;
  light.params["r"] = 0;
  light.Update();
  EXPECT_EQ(light.id, id);
  EXPECT_FLOAT_EQ(light.colour->GetR(), 1);  // later parameter changes do not reach it
  light.Draw(nullptr, {0, 0}, 0, 1);         // no layer: only updates
}

TEST_F(ZelLightTest, JsonWritesRoundedOffsetAndOnlyADifferingColour) {
  FakeLightScripts scripts;
  scripts.known = {5};
  SetLightScripts(&scripts);
  auto light = NewLight(5);
  light->offset = {0.123456f, -2};
  auto json = light->ToJson();
  EXPECT_EQ(json["h"], 5);
  EXPECT_FLOAT_EQ(json["x"].get<float>(), 0.1235f);
  EXPECT_FLOAT_EQ(json["y"].get<float>(), -2);
  // The colour still equals the one from the script's parameters, so it is left out. Once SetHex
  // changes it, the key appears.
  EXPECT_FALSE(json.contains("hex"));
  // Only false is written. A light without the key is read as lit, as the loading test shows.
  EXPECT_EQ(json["bulb"], false);
  // The keys keep the order in which they were added; sorted, bulb would come first.
  EXPECT_EQ(json.begin().key(), "id");
  light->colour->SetHex(0x336699);
  light->bulb = true;
  json = light->ToJson();
  EXPECT_EQ(json["hex"], 0x336699);
  EXPECT_FALSE(json.contains("bulb"));
  // A small negative offset has always been written as -0.0.
  light->offset = {-0.00001f, 0.00001f};
  EXPECT_EQ(light->ToJson()["x"].dump(), "-0.0");
  EXPECT_EQ(light->ToJson()["y"].dump(), "0.0");
}

TEST_F(ZelLightTest, LightsFromJsonSkipsUnknownScriptsAndTakesHexOverRgb) {
  FakeLightScripts scripts;
  scripts.known = {5, 6};
  SetLightScripts(&scripts);
  const auto array = nlohmann::ordered_json::parse(R"([
    {"id": 123456, "h": 5, "x": 1.5, "y": -3, "bulb": false},
    {"h": 404},
    {"h": 6, "rgb": 16711680, "hex": 255}
  ])");
  testing::internal::CaptureStdout();
  auto lights = LightsFromJson(array);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "ERROR: could not find cached light script with hash 404\n");
  // The entry with hash 404 is dropped without ending the load, so lights[1] is the third entry.
  ASSERT_EQ(lights.size(), 2u);
  EXPECT_EQ(lights[0]->id, 123456);
  EXPECT_EQ(lights[0]->scriptHash, 5);
  EXPECT_FLOAT_EQ(lights[0]->offset.x, 1.5f);
  EXPECT_FALSE(lights[0]->bulb);
  EXPECT_FLOAT_EQ(lights[0]->colour->GetR(), 0.5f);  // from the script's parameters
  EXPECT_TRUE(lights[1]->bulb);
  EXPECT_EQ(lights[1]->id, 0);  // none stored: the next update draws one
  // 16711680 is 0xff0000 and 255 is 0x0000ff: with both keys present the result is blue, from hex.
  EXPECT_EQ(lights[1]->colour->ToHex(), 0x0000ff);
  lights[1]->Update();
  EXPECT_GE(lights[1]->id, 100000);
  // And back: what was written reads the same.
  auto again = LightsFromJson(LightsToJson(lights));
  ASSERT_EQ(again.size(), 2u);
  // Compared after Update has given the second light its id, so the ids have to survive the trip
  // as well.
  EXPECT_EQ(LightsToJson(again), LightsToJson(lights));
}

TEST_F(ZelLightTest, StandInScriptsKeepTheDefaults) {
  // No script set is installed here. The hashes 77 and 3 are accepted all the same, and the params
  // stay as SetDefaults made them.
  auto light = NewLight(77);
  EXPECT_EQ(light->scriptHash, 77);
  EXPECT_FLOAT_EQ(light->Param("pulsemag"), 0.1f);
  EXPECT_FLOAT_EQ(light->colour->GetB(), 1);
  auto named = NewLightFromScript("glow");
  EXPECT_EQ(named->params.size(), 7u);
  auto loaded = LightsFromJson(nlohmann::ordered_json::parse(R"([{"h": 3}])"));
  EXPECT_EQ(loaded.size(), 1u);
}

TEST(RotateVectorDegrees, TurnsCounterClockwiseOnScreen) {
  const Vector2 r = RotateVectorDegrees({1, 0}, 90);
  // A quarter turn takes the x axis onto positive y, the same turn that the offset test relies on.
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
}

}  // namespace
