#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>

#include "app/TimeKeeper.h"
#include "bindings/DishParticleEffects.h"
#include "gui/ZelCanvas.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "render/ZelParticle.h"
#include "render/ZelParticleEmitter.h"
#include "render/ZelParticleManager.h"
#include "support/AssetCacheReset.h"
#include "support/GfxTestSupport.h"
#include "support/TestSupport.h"

namespace {

class DishParticleEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameRandom::SetSeed(31);
    Files::SetDataRoot(SourceDir() + "/data/");
    canvas.Init();
    effects = std::make_unique<DishParticleEffects>(canvas, particles);
  }
  void TearDown() override {
    effects.reset();
    EmptyAssetCaches();
  }

  RecordingScope rec;
  ZelCanvas canvas;
  ZelParticleManager particles;
  std::unique_ptr<DishParticleEffects> effects;
};

TEST_F(DishParticleEffectsTest, MakesThreeOnDemandEmittersInTheMainLayer) {
  ASSERT_EQ(particles.emitters.size(), 3u);
  for (const char* name : {"dust", "bubble", "gib"}) {
    ZelParticleEmitter* e = effects->Find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_FALSE(e->active) << name;
    EXPECT_EQ(e->layer, canvas.FindLayer("main")) << name;
    EXPECT_TRUE(e->templateJson.is_object()) << name;
  }
  // Bubbles at 1.5, dust at 0.8.
  EXPECT_FLOAT_EQ(effects->Find("bubble")->countRange.y, 18);
  EXPECT_FLOAT_EQ(effects->Find("dust")->countRange.x, 0.8f);
}

TEST_F(DishParticleEffectsTest, EmitLooksTheNameUpInLowerCaseAndDriftsWithTheBody) {
  effects->Emit("Bubble", {5, 6}, nullptr, 1.5f);
  const size_t bubbles = particles.particles.size();
  EXPECT_GE(bubbles, 9u);
  EXPECT_LE(bubbles, 17u);
  for (ZelParticle* p : particles.particles) {
    EXPECT_FLOAT_EQ(p->values.position.x, 5);
    EXPECT_EQ(p->sprite->layer, canvas.FindLayer("main"));
  }

  effects->Emit("smoke", {0, 0}, nullptr, 1);  // unknown: nothing
  EXPECT_EQ(particles.particles.size(), bubbles);

  b2World world({0, 0});
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.linearVelocity.Set(100, -50);
  b2Body* body = world.CreateBody(&def);
  effects->Emit("DUST", {1, 2}, body, 2);  // (2, 3) per burst: always 2
  ZelParticleEmitter* dust = effects->Find("dust");
  EXPECT_FLOAT_EQ(dust->velocity.x, 1);
  EXPECT_FLOAT_EQ(dust->velocity.y, -0.5f);
  EXPECT_FLOAT_EQ(dust->countRange.y, 3);  // configured with the intensity
  EXPECT_EQ(particles.particles.size(), bubbles + 2);
}

TEST_F(DishParticleEffectsTest, TimeScaleAndContactDustIntensity) {
  effects->SetTimeScale(0.5f);
  EXPECT_FLOAT_EQ(particles.timeScale, 0.5f);

  EXPECT_FALSE(ContactDustIntensity(2).has_value());  // squared 4
  EXPECT_NEAR(*ContactDustIntensity(10), std::log(2.0f), 1e-6);
  EXPECT_FLOAT_EQ(*ContactDustIntensity(3), 0.4f);
  EXPECT_FALSE(ContactDustIntensity(std::nanf("")).has_value());
}

}  // namespace
