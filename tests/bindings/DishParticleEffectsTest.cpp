#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/physics/BodyTag.h"
#include "body/limbs/BranchPhysics.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "bindings/DishParticleEffects.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "render/particles/ZelParticle.h"
#include "render/particles/ZelParticleEmitter.h"
#include "render/particles/ZelParticleManager.h"
#include "support/AssetCacheReset.h"
#include "support/GfxTestSupport.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/TestSupport.h"

namespace {

class DishParticleEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameRandom::SetSeed(31);
    Files::SetDataRoot(SourceDir() + "/data/");
    canvas.Init();
    effects = std::make_unique<DishParticleEffects>(canvas, particles, shared.Objects());
  }
  void TearDown() override {
    effects.reset();
    EmptyAssetCaches();
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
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

// A branch body resting on a body of no owner (terrain), touching after
// one step, in a live dish whose effects are the real ones.
class ContactDustTest : public DishParticleEffectsTest {
 protected:
  void SetUp() override {
    DishParticleEffectsTest::SetUp();
    Gfx::SetDeviceSize(800, 600);
    canvas.Resize(800, 600);
    keeper = &shared.MakeTimeKeeper(clock);
    dustEffects = effects.get();
    dish.Init(std::move(effects));
    dish.live = true;
    b2World& world = *dish.physics->world;
    b2BodyDef def;
    b2PolygonShape box;
    box.SetAsBox(5, 1);
    ground = world.CreateBody(&def);
    ground->CreateFixture(&box, 1);
    def.type = b2_dynamicBody;
    def.position.Set(0, 1.95f);
    box.SetAsBox(1, 1);
    mover = world.CreateBody(&def);
    mover->CreateFixture(&box, 1);
    SetBodyBranch(mover, &moverBranch);
    dish.physics->Step(1.0f / 60.0f);
    dust = dustEffects->Find("dust");
  }
  // Frames of ms each, then whether dust rose since the last call.
  bool DustAfter(int ms, int frames = 1) {
    dust->position = {-999, -999};
    for (int i = 0; i < frames; ++i) {
      clock.now += ms;
      Shared().timeKeeper->Tick();
      dustEffects->EmitContactDust(dish);
    }
    return dust->position.x != -999;
  }

  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  BranchPhysics moverBranch, groundBranch;
  DishEngine dish{shared.Objects()};
  DishParticleEffects* dustEffects = nullptr;
  ZelParticleEmitter* dust = nullptr;
  b2Body* ground = nullptr;
  b2Body* mover = nullptr;
};

TEST_F(ContactDustTest, FastBodiesHittingOwnerlessOnesRaiseDustByTheirSpeed) {
  ASSERT_EQ(dish.contactListener->touching.size(), 1u);
  struct Case {
    float speed;
    bool groundIsBranch;
    bool dusts;
    float intensity;
  };
  const Case cases[] = {
      {2, false, false, 0}, {3, false, true, 0.4f}, {10, false, true, std::log(2.0f)}, {10, true, false, 0}};
  for (const Case& c : cases) {
    SetBodyBranch(ground, c.groundIsBranch ? &groundBranch : nullptr);
    mover->SetLinearVelocity(b2Vec2(c.speed, 0));
    EXPECT_EQ(DustAfter(31), c.dusts) << c.speed;
    if (!c.dusts) continue;
    EXPECT_NEAR(dust->countRange.x, c.intensity, 1e-5) << c.speed;
    EXPECT_NEAR(dust->velocity.x, c.speed * 0.01f, 1e-6);  // drifts with the body
    EXPECT_NEAR(dust->position.y, 0.95f, 0.1f);            // where they touch
  }
}

TEST_F(ContactDustTest, DustWaitsThirtyMillisecondsAfterEachBurst) {
  mover->SetLinearVelocity(b2Vec2(10, 0));
  EXPECT_TRUE(DustAfter(31));
  EXPECT_FALSE(DustAfter(16));
  EXPECT_TRUE(DustAfter(16));
}

TEST_F(ContactDustTest, ABodyDestroyedBetweenStepsRaisesNoDust) {
  // Paused but live: no step comes to clear the touch the body leaves behind.
  mover->SetLinearVelocity(b2Vec2(10, 0));
  dish.SetSpeed(0);
  dish.physics->DestroyBody(mover);
  dust->position = {-999, -999};
  for (int frame = 0; frame < 3; ++frame) {
    clock.now += 16;
    Shared().timeKeeper->Tick();
    dish.Update();
  }
  EXPECT_EQ(dust->position.x, -999);
}

TEST(BubbleDrawingTest, WithoutItsDrawingNeitherTheDishNorATrailMakesBubbles) {
  for (bool drawn : {true, false}) {
    TestServices shared;
    ScopedRoots roots;
    if (drawn) {
      std::filesystem::create_directories(roots.Data() / "gfx/effects");
      std::filesystem::copy_file(SourceDir() + "/data/gfx/effects/bubble.svg", roots.Data() / "gfx/effects/bubble.svg");
    }
    EmptyAssetCaches();
    RecordingScope rec;
    FakeMilliClock clock;
    shared.MakeTimeKeeper(clock);
    ZelCanvas canvas;
    canvas.Init();
    ZelParticleManager particles;
    InstallDishParticleEffects(shared.Objects());
    DishEngine dish{shared.Objects()};
    dish.Init(canvas, particles);
    SetDishPresentationFactory(nullptr);
    auto creature = Creature::CreateDefault(&dish);  // no core here: the trail alone
    ASSERT_NE(creature->BubbleEmitter(), nullptr);
    size_t trail = 0;
    for (int frame = 0; frame < 60; ++frame) {
      clock.now += 50;
      Shared().timeKeeper->Tick();
      particles.Update();
      trail = std::max(trail, particles.particles.size());
    }
    EXPECT_EQ(trail > 0, drawn);
    const size_t before = particles.particles.size();
    dish.Emit("bubble", {0, 0}, nullptr, 1.5f);
    EXPECT_EQ(particles.particles.size() > before, drawn);
    creature.reset();
    EmptyAssetCaches();
  }
}

}  // namespace
