/*
 * Follows particles from the shared pool through an emitter and a manager and back again. Emit
 * takes a particle from the pool, draws its values from the emitter's ranges, gives it a sprite
 * after the template and hands it to the manager, whose Update steps it and returns it once its
 * life has run out. The pool and the default manager are shared state, so the tests compare free
 * counts with an earlier reading. Emitters and managers point at each other without owning each
 * other, so the destruction of either has to clear the other's pointers. Time passes only when the
 * fake clock is advanced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/files/Files.h"
#include "platform/Random.h"
#include "render/sprites/CircleSprite.h"
#include "render/sprites/GraphicSprite.h"
#include "render/particles/ZelParticle.h"
#include "render/particles/ZelParticleEmitter.h"
#include "render/particles/ZelParticleManager.h"
#include "SpriteTestKit.h"
#include "support/AssetCacheReset.h"

namespace {

// A fake clock, a recording backend, a seeded generator, one layer and one
// manager; emitters take a small circle as their template.
class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameRandom::SetSeed(777);
    layer.name = "main";
    circle = CircleSprite::New({0, 0}, 4);
  }
  // An emitter with the circle template, registered with the manager.
  std::unique_ptr<ZelParticleEmitter> MakeEmitter(int lifetime = -1, int interval = 100) {
    auto e = std::make_unique<ZelParticleEmitter>();
    e->Init(circle.get(), &layer, lifetime, interval);
    // The first registration also makes this the default manager, which serves emitters that have
    // none of their own.
    e->SetManager(manager.get());
    return e;
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  SpriteClockScope clock{shared};
  RecordingScope rec;
  SpriteLogCapture log;
  DrawLayer layer;
  std::unique_ptr<CircleSprite> circle;
  // Held by pointer so that a test can replace it midway. As the last member it is destroyed
  // first, while the layer, the circle and the clock still exist.
  std::unique_ptr<ZelParticleManager> manager = std::make_unique<ZelParticleManager>();
};

// --- Pool ----------------------------------------------------------------------

TEST_F(ParticleTest, PoolHandsOutTheLastFreeParticleGrowsWhenEmptyAndTakesEachBackOnce) {
  const size_t freeBefore = ParticlePool().FreeCount();
  // Moves the clock on, so that the birth time has to come from the moment of allocation.
  clock.Advance(40);
  ZelParticle* p = AllocateParticle();
  EXPECT_FALSE(p->free);
  EXPECT_FALSE(p->dead);
  EXPECT_EQ(p->birthTime, clock.Now());
  EXPECT_EQ(ParticlePool().FreeCount(), freeBefore - 1);
  // Set by hand to show that Free clears it; a reused particle still marked dead would carry the
  // mark into its next life.
  p->dead = true;
  p->Free();
  // A second listing would later hand the same particle to two owners.
  p->Free();  // already free: not listed twice
  EXPECT_TRUE(p->free);
  EXPECT_FALSE(p->dead);
  EXPECT_EQ(ParticlePool().FreeCount(), freeBefore);
  EXPECT_EQ(AllocateParticle(), p);  // last in, first out
  p->Free();

  // Taking more than are free makes new particles.
  const size_t sizeBefore = ParticlePool().Size();
  std::vector<ZelParticle*> taken;
  // The last five allocations find no free particle and add one each, so the pool grows by exactly
  // what it lacks.
  for (size_t i = 0; i < freeBefore + 5; ++i) taken.push_back(AllocateParticle());
  EXPECT_EQ(ParticlePool().Size(), sizeBefore + 5);
  EXPECT_EQ(ParticlePool().FreeCount(), 0u);
  for (ZelParticle* t : taken) t->Free();
  // Particles made on demand stay in the pool for later use.
  EXPECT_EQ(ParticlePool().FreeCount(), freeBefore + 5);
}

// --- Stepping and fading ----------------------------------------------------------

TEST_F(ParticleTest, StepRunsLifeByScaledTimeAndMovesBeforeAccelerating) {
  clock.Advance(50);  // frame 50 ms at 30 updates per second: rate factor 1
  ZelParticleValues v;
  v.life = 500;
  v.position = {10, 20};
  v.velocity = {2, -4};
  v.acceleration = {1, 1};
  v.spin = 4;
  v.spinAcceleration = 2;
  v.scaleSpeed = -0.5f;
  v.alpha = 0.9f;
  v.alphaSpeed = 0.4f;
  // Half a step of a 50 ms frame takes 25 ms of life. Position and angle use the old speeds: 10 +
  // 2 * 0.5 = 11 and 4 * 0.5 = 2. Only then do velocity and spin change, to 2 + 1 * 0.5 = 2.5 and
  // 4 + 2 * 0.5 = 5. Alpha would reach 0.9 + 0.4 * 0.5 = 1.1 and is held to 1.
  v.Step(0.5f);
  EXPECT_EQ(v.life, 475);
  EXPECT_FLOAT_EQ(v.position.x, 11);  // old velocity, half a step
  EXPECT_FLOAT_EQ(v.position.y, 18);
  EXPECT_FLOAT_EQ(v.velocity.x, 2.5f);
  EXPECT_FLOAT_EQ(v.velocity.y, -3.5f);
  EXPECT_FLOAT_EQ(v.angle, 2);
  EXPECT_FLOAT_EQ(v.spin, 5);
  EXPECT_FLOAT_EQ(v.scale, 0.75f);
  EXPECT_FLOAT_EQ(v.alpha, 1);  // held to the upper limit

  v.limits.alpha = {0.2f, 1};
  v.alphaSpeed = -10;
  // 1 - 10 falls far below the range and stops at its lower end.
  v.Step(1);
  EXPECT_FLOAT_EQ(v.alpha, 0.2f);
}

TEST_F(ParticleTest, MaxVelocityBoundsOnlyTheAxesThatHaveALimit) {
  clock.Advance(33);
  struct Case {
    Vector2 limit;
    Vector2 expected;
  };
  // A limit of 0 means no limit on that axis, not a standstill. One full step takes the velocity
  // from 0 to (5, -5), then the limit holds it to both sides: with 2 on y, -5 becomes -2.
  for (Case c : {Case{{0, 0}, {5, -5}}, Case{{1, 0}, {1, -5}}, Case{{0, 2}, {5, -2}}, Case{{3, 3}, {3, -3}}}) {
    ZelParticleValues v;
    v.acceleration = {5, -5};
    v.limits.maxVelocity = c.limit;
    v.Step(1);
    EXPECT_FLOAT_EQ(v.velocity.x, c.expected.x) << c.limit.x << "," << c.limit.y;
    EXPECT_FLOAT_EQ(v.velocity.y, c.expected.y) << c.limit.x << "," << c.limit.y;
  }
}

TEST_F(ParticleTest, DrawFadesInAfterBirthAndOutBeforeDeath) {
  auto e = MakeEmitter();
  e->position = {30, 40};
  ZelParticle* p = e->Emit();
  ASSERT_NE(p, nullptr);
  p->values.alpha = 0.5f;
  p->values.angle = 33;
  p->values.scale = 2;
  // A long life keeps the fade-out away, so only the fade-in shows in the first part.
  p->values.life = 5000;
  clock.Advance(62);
  // 62 ms after birth out of a fade-in of 250 ms is 0.248.
  EXPECT_FLOAT_EQ(p->Fade(), 0.248f);
  rec.backend.Forget();
  manager->Draw();
  ASSERT_EQ(rec.backend.Records().size(), 1u);
  const DrawRecord& r = rec.backend.Records()[0];
  EXPECT_EQ(r.list, &layer);
  // The fade multiplies the particle's own alpha: 0.5 * 0.248 = 0.124. The stored alpha is not
  // changed by it.
  EXPECT_NEAR(r.alpha, 0.5f * 0.248f, 1e-6);
  // Drawing copies position, angle and scale from the values into the sprite, so the values are
  // the place to change them.
  EXPECT_FLOAT_EQ(p->sprite->GetX(), p->values.position.x);
  EXPECT_FLOAT_EQ(p->sprite->GetRotation(), 33);
  EXPECT_FLOAT_EQ(p->sprite->GetScale(), 2);

  clock.Advance(1000);  // past the fade-in
  EXPECT_FLOAT_EQ(p->Fade(), 1);
  struct Case {
    int life, fadeOut;
    float f;
  };
  // Near the end the fade is life over fadeOut, 200 / 250 = 0.8. A life already below zero gives 0
  // and not a negative alpha, and a fadeOut of 0 means no fade-out instead of a division by zero.
  for (Case c : {Case{200, 250, 0.8f}, Case{100, 250, 0.4f}, Case{-20, 250, 0}, Case{100, 0, 1}}) {
    p->values.life = c.life;
    p->values.fadeOut = c.fadeOut;
    EXPECT_FLOAT_EQ(p->Fade(), c.f) << c.life << " " << c.fadeOut;
  }
}

// --- Emitting -------------------------------------------------------------------------

TEST_F(ParticleTest, ApplyDrawsEveryValueOnceInItsFixedOrder) {
  ZelParticleValueVariations ranges;
  ranges.lifeRange = {100, 200};
  ranges.positionRangeX = {-1, 1};
  ranges.velocityRangeX = {2, 3};
  ranges.accelerationRangeX = {4, 5};
  ranges.positionRangeY = {-2, 2};
  ranges.velocityRangeY = {6, 7};
  ranges.accelerationRangeY = {8, 9};
  ranges.angleRange = {10, 20};
  ranges.spinRange = {30, 40};
  ranges.spinAccelerationRange = {50, 60};
  ranges.scaleRange = {0.5f, 1};
  ranges.scaleSpeedRange = {70, 80};
  ranges.alphaRange = {0.8f, 0.2f};  // reversed: still between the two
  ranges.alphaSpeedRange = {90, 100};

  // Records the numbers that this seed yields, then sets it again so that Apply draws the same
  // ones. Index i below is therefore the place of a value in the drawing order: life, the three x
  // values, the three y values, then angle, spin, scale and alpha with their rates. A swapped or
  // added draw would shift what a seeded run produces from there on.
  GameRandom::SetSeed(4321);
  std::vector<float> u;
  for (int i = 0; i < 14; ++i) u.push_back(GameRandom::Next());
  // Plain interpolation, which also works for a reversed range: from 0.8 to 0.2 a draw of 0.25
  // gives 0.65.
  auto at = [&](int i, float lo, float hi) { return lo + (hi - lo) * u[i]; };

  GameRandom::SetSeed(4321);
  ZelParticleValues v;
  // Position is the one value that Apply adds to; the others are overwritten. Emit can therefore
  // place the particle at its source first.
  v.position = {1000, 2000};
  ranges.Apply(v);
  // Life is cut to whole milliseconds, not rounded.
  EXPECT_EQ(v.life, static_cast<int>(at(0, 100, 200)));
  EXPECT_FLOAT_EQ(v.position.x, 1000 + at(1, -1, 1));
  EXPECT_FLOAT_EQ(v.velocity.x, at(2, 2, 3));
  EXPECT_FLOAT_EQ(v.acceleration.x, at(3, 4, 5));
  EXPECT_FLOAT_EQ(v.position.y, 2000 + at(4, -2, 2));
  EXPECT_FLOAT_EQ(v.velocity.y, at(5, 6, 7));
  EXPECT_FLOAT_EQ(v.acceleration.y, at(6, 8, 9));
  EXPECT_FLOAT_EQ(v.angle, at(7, 10, 20));
  EXPECT_FLOAT_EQ(v.spin, at(8, 30, 40));
  EXPECT_FLOAT_EQ(v.spinAcceleration, at(9, 50, 60));
  EXPECT_FLOAT_EQ(v.scale, at(10, 0.5f, 1));
  EXPECT_FLOAT_EQ(v.scaleSpeed, at(11, 70, 80));
  EXPECT_FLOAT_EQ(v.alpha, at(12, 0.8f, 0.2f));
  EXPECT_FLOAT_EQ(v.alphaSpeed, at(13, 90, 100));
  EXPECT_EQ(GameRandom::Seed(), [] {
    GameRandom::SetSeed(4321);
    for (int i = 0; i < 14; ++i) GameRandom::Next();
    return GameRandom::Seed();
  }());
}

TEST_F(ParticleTest, EmitPlacesTheParticleAndAddsTheSourceVelocityAfterOnEmit) {
  struct Recorder : ZelParticleEmitter {
    // A start value outside the ranges, so the test can tell whether OnEmit ran at all.
    Vector2 seenVelocity{-99, -99};
    void OnEmit(ZelParticle& p) override { seenVelocity = p.values.velocity; }
  } e;
  e.Init(circle.get(), &layer, -1, 100);
  e.SetManager(manager.get());
  e.variations.velocityRangeX = {1, 1};
  e.variations.positionRangeY = {3, 3};
  e.position = {50, 60};
  e.velocity = {0.5f, -0.25f};
  ZelParticle* p = e.Emit();
  ASSERT_NE(p, nullptr);
  // OnEmit sees the drawn velocity 1, before the source's 0.5 makes it 1.5. Kinds that derive an
  // acceleration from velocity therefore do not react to a moving source.
  EXPECT_FLOAT_EQ(e.seenVelocity.x, 1);
  EXPECT_FLOAT_EQ(p->values.velocity.x, 1.5f);
  EXPECT_FLOAT_EQ(p->values.velocity.y, -0.25f);
  EXPECT_FLOAT_EQ(p->values.position.x, 50);
  // The source's 60 plus the drawn offset of 3.
  EXPECT_FLOAT_EQ(p->values.position.y, 63);
  ASSERT_NE(p->sprite, nullptr);
  EXPECT_EQ(p->sprite->Kind(), SpriteKind::Circle);
  EXPECT_EQ(p->sprite->layer, &layer);
  ASSERT_EQ(manager->particles.size(), 1u);
  EXPECT_EQ(manager->particles[0], p);
}

TEST_F(ParticleTest, BurstCountRunsFromLowToOneBelowHigh) {
  auto e = MakeEmitter();
  struct Case {
    Vector2 range;
    int lo, hi;
  };
  // The ends are cut to whole numbers and the upper one is left out, so (2.9, 4.7) gives 2 or 3.
  // Equal ends are the exception: (1, 1) gives 1 and not 0, and (0, 0) gives an empty burst.
  for (Case c : {Case{{1, 1}, 1, 1}, Case{{13, 19}, 13, 18}, Case{{2.9f, 4.7f}, 2, 3}, Case{{0, 0}, 0, 0}}) {
    e->countRange = c.range;
    // Both start outside what a burst can give, so the first burst replaces them.
    int least = 1000, most = -1;
    for (int i = 0; i < 300; ++i) {
      const int n = static_cast<int>(e->Burst().size());
      least = std::min(least, n);
      most = std::max(most, n);
    }
    EXPECT_EQ(least, c.lo) << c.range.x;
    EXPECT_EQ(most, c.hi) << c.range.x;
    manager = std::make_unique<ZelParticleManager>();  // frees the particles between cases
    // The old manager is gone and no longer set in the emitter, so the new one has to be
    // registered before the next case.
    e->SetManager(manager.get());
  }
}

TEST_F(ParticleTest, AGraphicSpriteShowingTheTemplateGraphicIsKeptOtherwiseRebuilt) {
  // Has to be set before the graphic is loaded from its relative path.
  Files::SetDataRoot(SourceDir() + "/data/");
  auto worm = GraphicSprite::New("gfx/effects/speedworm.png", false);
  ASSERT_NE(worm->image, nullptr);
  auto e = MakeEmitter();
  e->SetTemplate(worm.get(), &layer);
  ZelParticle* first = e->Emit();
  ZelSprite* kept = first->sprite.get();
  kept->tint.alpha = 0.5f;  // left by the earlier emission
  // The particle goes back to the pool with its sprite still attached. As the last one in, it is
  // the next one out, so the following Emit gets this very particle.
  manager->RemoveParticle(first);
  ZelParticle* again = e->Emit();
  ASSERT_EQ(again, first);
  EXPECT_EQ(again->sprite.get(), kept);
  // Keeping the sprite saves rebuilding it but does not reset it: the changed tint is still there.
  EXPECT_FLOAT_EQ(again->sprite->tint.alpha, 0.5f);

  manager->RemoveParticle(again);
  // The kept sprite shows a graphic and no longer fits the new template, so the next Emit has to
  // build a circle.
  e->SetTemplate(circle.get(), &layer);
  ZelParticle* rebuilt = e->Emit();
  ASSERT_EQ(rebuilt, first);
  EXPECT_EQ(rebuilt->sprite->Kind(), SpriteKind::Circle);
  manager->RemoveParticle(rebuilt);
  EmptyAssetCaches();
}

TEST_F(ParticleTest, EmittingWithNoManagerAnywhereLogsEachParticleAndReturnsItToThePool) {
  {
    auto first = MakeEmitter();
    EXPECT_EQ(DefaultParticleManager(), manager.get());  // the first registration
  }
  manager = std::make_unique<ZelParticleManager>();
  // Destroying the default manager clears the default. The new manager does not take its place
  // until an emitter registers with it.
  ASSERT_EQ(DefaultParticleManager(), nullptr);

  ZelParticleEmitter e;
  e.Init(circle.get(), &layer, -1, 100);
  // The log cuts the fractions toward zero: 12.7 becomes 12 and -3.2 becomes -3.
  e.position = {12.7f, -3.2f};
  e.countRange = {3, 3};
  const size_t freeBefore = ParticlePool().FreeCount();
  EXPECT_TRUE(e.Burst().empty());
  // The three particles were taken from the pool and given back, so failed emissions do not drain
  // it.
  EXPECT_EQ(ParticlePool().FreeCount(), freeBefore);
  int errors = 0;
  for (const auto& l : log.lines) errors += l == "ERROR: tried to emit particle at 12, -3 but manager is null!";
  EXPECT_EQ(errors, 3);

  // Once any manager is registered it serves emitters that have none.
  ZelParticleEmitter other;
  other.SetManager(manager.get());
  // This emitter was not registered itself; it finds the default that the other one set and keeps
  // it as its own manager.
  ZelParticle* p = e.Emit();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(e.manager, manager.get());
  EXPECT_EQ(manager->particles.size(), 1u);
}

// --- The manager's update -------------------------------------------------------------

TEST_F(ParticleTest, EmittersBurstEveryIntervalAndFinishAfterTheirActiveLifetime) {
  auto endless = MakeEmitter(-1, 100);
  auto brief = MakeEmitter(300, 100);
  auto idle = MakeEmitter(300, 100);
  idle->active = false;
  // Long lives keep particles from dying during the test, so the particle count equals the number
  // emitted.
  for (auto* e : {endless.get(), brief.get(), idle.get()}) e->variations.lifeRange = {100000, 100000};

  int updates = 0;
  // The cap of 20 ends the loop even if the emitter does not finish.
  while (updates < 20 && !brief->finished) {
    clock.Advance(50);
    manager->Update();
    ++updates;
  }
  EXPECT_EQ(updates, 6);  // 300 ms at 50 ms per update
  EXPECT_TRUE(brief->finished);
  // Dropped in that same update; the rest keep their order.
  ASSERT_EQ(manager->emitters.size(), 2u);
  EXPECT_EQ(manager->emitters[0], endless.get());
  EXPECT_EQ(manager->emitters[1], idle.get());
  EXPECT_EQ(brief->manager, manager.get());  // left as it was
  EXPECT_EQ(idle->lifetime, 300);            // inactive: nothing runs
  // Bursts at 100, 200 and 300 ms from each of the two active ones.
  EXPECT_EQ(manager->particles.size(), 6u);

  // Another 5000 ms show that a lifetime of -1 does not run out.
  for (int i = 0; i < 100; ++i) {
    clock.Advance(50);
    manager->Update();
  }
  EXPECT_FALSE(endless->finished);
  EXPECT_EQ(manager->emitters.size(), 2u);

  // The time scale slows the clocks; 0 freezes them.
  manager->timeScale = 0;
  const int timer = endless->spawnTimer;
  clock.Advance(50);
  manager->Update();
  EXPECT_EQ(endless->spawnTimer, timer);
}

TEST_F(ParticleTest, DeadParticlesGoBackToThePoolAtTheEndOfTheUpdateKeepingTheOrder) {
  auto e = MakeEmitter();
  e->variations.lifeRange = {1000, 1000};
  ZelParticle* a = e->Emit();
  ZelParticle* b = e->Emit();
  ZelParticle* c = e->Emit();
  // As long as the coming step, so life lands exactly on 0, which already counts as dead. It is
  // the middle one of three, so its removal would show a change in the order.
  b->values.life = 40;
  const size_t freeBefore = ParticlePool().FreeCount();
  clock.Advance(40);
  manager->Update();
  EXPECT_EQ(manager->particles, (std::vector<ZelParticle*>{a, c}));
  EXPECT_TRUE(b->free);
  EXPECT_FALSE(b->dead);
  EXPECT_EQ(ParticlePool().FreeCount(), freeBefore + 1);
  EXPECT_EQ(a->values.life, 960);
}

TEST_F(ParticleTest, DestroyedEmittersAndManagersLeaveNoDanglingReferences) {
  auto kept = MakeEmitter();
  {
    auto gone = MakeEmitter();
    EXPECT_EQ(manager->emitters.size(), 2u);
  }
  // The emitter takes itself off the list when destroyed; otherwise the next update would follow a
  // dangling pointer.
  EXPECT_EQ(manager->emitters, (std::vector<ZelParticleEmitter*>{kept.get()}));

  const size_t freeBefore = ParticlePool().FreeCount();
  {
    ZelParticleManager local;
    // Changing the manager does not take the emitter off the first manager's list, so it is now on
    // both.
    kept->SetManager(&local);
    kept->countRange = {4, 4};
    kept->Burst();
    EXPECT_EQ(ParticlePool().FreeCount(), freeBefore - 4);
  }
  // The local manager returned its four particles to the pool when it was destroyed.
  EXPECT_EQ(ParticlePool().FreeCount(), freeBefore);
  // The destroyed manager also cleared the emitter's pointer to it, which is what lets the next
  // Emit look for the default.
  EXPECT_EQ(kept->manager, nullptr);
  EXPECT_EQ(manager->emitters, (std::vector<ZelParticleEmitter*>{kept.get()}));
  ASSERT_NE(kept->Emit(), nullptr);  // falls back to the default manager
  EXPECT_EQ(kept->manager, manager.get());
  kept.reset();  // registered here and there before: gone from every list
  EXPECT_TRUE(manager->emitters.empty());
}

}  // namespace
