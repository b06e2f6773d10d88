/*
 * Checks the ranges that the emitter kinds set, either by reading them directly or by sampling
 * many bursts and comparing the spread of the drawn values. Prepare has to come before sampling:
 * Init gives the template, layer and timing, and SetManager gives the particles a place to go.
 * Configure, SetJet, SetBreathing or Aim then change the ranges for an intensity or a direction.
 * Other tests call OnEmit on hand-made values, or run the fake clock and the manager to follow
 * single particles to their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "platform/Random.h"
#include "render/sprites/CircleSprite.h"
#include "render/particles/ParticleEmitters.h"
#include "render/particles/ZelParticle.h"
#include "render/particles/ZelParticleManager.h"
#include "SpriteTestKit.h"

namespace {

// Smallest and largest of what was seen.
struct Span {
  // The ends start at the opposite infinities, so the first value sets both. A span that saw
  // nothing fails ExpectCovers instead of passing unnoticed.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void See(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

// What many bursts of one emitter drew.
struct Seen {
  Span count, life, vx, vy, ax, ay, angle, spin, scale, alpha;
};

class EmitterKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes the sampled extremes repeatable; the slack of the checks below depends on
    // that.
    GameRandom::SetSeed(2024);
    circle = CircleSprite::New({0, 0}, 3);
  }
  void Prepare(ZelParticleEmitter& e, int lifetime = -1, int interval = 100) {
    e.Init(circle.get(), &layer, lifetime, interval);
    e.SetManager(&manager);
  }
  // Bursts many times and frees the particles again after each burst.
  Seen Sample(ZelParticleEmitter& e, int bursts = 400) {
    Seen s;
    for (int i = 0; i < bursts; ++i) {
      auto made = e.Burst();
      s.count.See(static_cast<double>(made.size()));
      for (ZelParticle* p : made) {
        // A reference into the particle, so all values have to be read before RemoveParticle gives
        // it back to the pool.
        const ZelParticleValues& v = p->values;
        s.life.See(v.life);
        s.vx.See(v.velocity.x);
        s.vy.See(v.velocity.y);
        s.ax.See(v.acceleration.x);
        s.ay.See(v.acceleration.y);
        s.angle.See(v.angle);
        s.spin.See(v.spin);
        s.scale.See(v.scale);
        s.alpha.See(v.alpha);
        manager.RemoveParticle(p);
      }
    }
    return s;
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  // Built from shared, so it has to be declared after it.
  SpriteClockScope clock{shared};
  RecordingScope rec;
  DrawLayer layer;
  std::unique_ptr<CircleSprite> circle;
  ZelParticleManager manager;
};

// Inside [lo, hi] and reaching within `slack` of both ends.
void ExpectCovers(const Span& s, double lo, double hi, double slack, const char* what) {
  // The first two checks catch a range that is too wide, the last two one that is too narrow. For
  // life 100 to 249 with slack 3, the lowest value has to lie from 100 to 103 and the highest from
  // 246 to 249. The 1e-5 only absorbs float rounding.
  EXPECT_GE(s.lo, lo - 1e-5) << what;
  EXPECT_LE(s.hi, hi + 1e-5) << what;
  EXPECT_LE(s.lo, lo + slack) << what;
  EXPECT_GE(s.hi, hi - slack) << what;
}

TEST_F(EmitterKindsTest, ZapsAtIntensityOne) {
  EmitterZaps e;
  Prepare(e);
  const Seen s = Sample(e);
  // With slack 0 both 13 and 18 have to turn up among the 400 bursts.
  ExpectCovers(s.count, 13, 18, 0, "count");
  ExpectCovers(s.life, 100, 249, 3, "life");
  ExpectCovers(s.scale, 0.15, 0.3, 0.01, "scale");
  ExpectCovers(s.vx, -4.5, 4.5, 0.1, "vx");
  ExpectCovers(s.angle, 0, 359, 3, "angle");
  ExpectCovers(s.spin, -2, 2, 0.1, "spin");
  ExpectCovers(s.alpha, 0.6, 0.8, 0.01, "alpha");
  EXPECT_EQ(s.ax.lo, 0);  // the base's OnEmit
  EXPECT_EQ(s.ax.hi, 0);
}

TEST_F(EmitterKindsTest, BubblesConfiguredAtOneAndAHalf) {
  EmitterBubbles e;
  Prepare(e);
  e.Configure(1.5f);
  const Seen s = Sample(e, 200);
  ExpectCovers(s.count, 9, 17, 0, "count");
  ExpectCovers(s.life, 3000, 9000, 60, "life");
  ExpectCovers(s.vx, -0.75, 0.75, 0.02, "vx");
  ExpectCovers(s.vy, -0.75, 0.75, 0.02, "vy");
  ExpectCovers(s.scale, 0.06, 0.1, 0.002, "scale");
  // Equal lowest and highest values show that this is fixed and not drawn from a range.
  EXPECT_FLOAT_EQ(s.alpha.lo, 0.3f);
  EXPECT_FLOAT_EQ(s.alpha.hi, 0.3f);
  EXPECT_EQ(s.angle.lo, 0);
  EXPECT_EQ(s.angle.hi, 0);
}

TEST_F(EmitterKindsTest, AJetAimsTheStreamAlongItsAngle) {
  EmitterBubbleStream e;
  Prepare(e);
  e.SetJet(0, 2, 1);
  // SetJet replaces the interval of 100 that Prepare gave.
  EXPECT_EQ(e.interval, 10);
  const Seen s = Sample(e);
  ExpectCovers(s.count, 7, 11, 0, "count");
  // The speed 2 spreads by 30 percent to both sides, from 1.4 to 2.6; below, the speed 1 gives 0.7
  // to 1.3 in the same way.
  ExpectCovers(s.vx, 1.4, 2.6, 0.02, "vx");
  // At angle 0 the whole speed lies on x, so y has no spread either.
  EXPECT_EQ(s.vy.lo, 0);
  EXPECT_EQ(s.vy.hi, 0);
  ExpectCovers(s.life, 500, 1500, 10, "life");

  // Straight down at 90 degrees: the sprites turn by -90.
  e.SetJet(90, 1, 0);
  EXPECT_FLOAT_EQ(e.variations.angleRange.x, -90);
  EXPECT_NEAR(e.variations.velocityRangeY.x, 0.7, 1e-6);
  EXPECT_NEAR(e.variations.velocityRangeY.y, 1.3, 1e-6);
  // The last argument of SetJet drives the count: 1 gave 7 to 11 particles, while 0 leaves a range
  // of 3 to 6, whose upper end is not reached.
  EXPECT_FLOAT_EQ(e.countRange.x, 3);
  EXPECT_FLOAT_EQ(e.countRange.y, 6);
}

TEST_F(EmitterKindsTest, DustAtIntensityTwo) {
  EmitterDust e;
  Prepare(e);
  e.Configure(2);
  const Seen s = Sample(e, 600);
  ExpectCovers(s.count, 2, 2, 0, "count");  // (2, 3): always 2
  ExpectCovers(s.life, 800, 1600, 10, "life");
  ExpectCovers(s.vx, -0.5, 0.5, 0.02, "vx");
  ExpectCovers(s.angle, 0, 359, 5, "angle");
  // The range lies wholly below zero, so dust turns one way only.
  ExpectCovers(s.spin, -10, -7, 0.05, "spin");
  ExpectCovers(s.scale, 0.16, 0.24, 0.002, "scale");
  EXPECT_FLOAT_EQ(e.variations.spinAccelerationRange.x, 0.09f);
  EXPECT_FLOAT_EQ(e.variations.scaleSpeedRange.x, -0.006f);
  EXPECT_FLOAT_EQ(e.variations.scaleSpeedRange.y, -0.004f);
}

// OnEmit of each kind on fixed drawn values.
TEST_F(EmitterKindsTest, AccelerationsFollowFromTheDrawnVelocityAndLife) {
  // Where a kind sets an acceleration, it is a share of velocity over life. The stream row fits 25
  // * 2 / 1000 = 0.05 against the x velocity and 25 * 4 / 1000 = 0.1 against the y velocity.
  struct Case {
    const char* kind;
    std::function<std::unique_ptr<ZelParticleEmitter>()> make;
    int life;
    Vector2 v;
    Vector2 acceleration;
  };
  const Case cases[] = {
      {"text", [] { return std::make_unique<EmitterText>(); }, 2000, {1, -0.8f}, {-0.005f, 7}},
      {"bubbles", [] { return std::make_unique<EmitterBubbles>(); }, 4000, {0.4f, -1}, {-0.002f, -0.0125f}},
      {"stream", [] { return std::make_unique<EmitterBubbleStream>(); }, 1000, {2, -4}, {-0.05f, 0.1f}},
      {"dust", [] { return std::make_unique<EmitterDust>(); }, 500, {1, 0}, {-0.01f, 0}},
      {"speedworm", [] { return std::make_unique<EmitterSpeedworm>(); }, 900, {3, 3}, {7, 7}},
      {"zaps", [] { return std::make_unique<EmitterZaps>(); }, 900, {3, 3}, {7, 7}},
  };
  for (const Case& c : cases) {
    auto e = c.make();
    ZelParticle p;
    p.values.life = c.life;
    p.values.velocity = c.v;
    // The 7 is a marker: a component that still holds it was left alone by OnEmit, as y is for
    // text and both are for speedworm and zaps.
    p.values.acceleration = {7, 7};  // as drawn
    p.values.fadeOut = 250;
    e->OnEmit(p);
    EXPECT_NEAR(p.values.acceleration.x, c.acceleration.x, 1e-6) << c.kind;
    EXPECT_NEAR(p.values.acceleration.y, c.acceleration.y, 1e-6) << c.kind;
    // Dust replaces the fade-out time; the other kinds keep the 250 set above.
    EXPECT_EQ(p.values.fadeOut, std::string(c.kind) == "dust" ? 350 : 250) << c.kind;
  }
}

TEST_F(EmitterKindsTest, DustStopsAndFadesOutOverItsLast350Ms) {
  EmitterDust e;
  Prepare(e);
  // Ranges with equal ends take chance out of the particle, so exact values can be expected.
  e.variations.lifeRange = {500, 500};
  e.variations.velocityRangeX = {1, 1};
  e.variations.velocityRangeY = {0, 0};
  ZelParticle* p = e.Emit();
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p->values.acceleration.x, -0.01, 1e-7);
  // Gets past the fade-in, so that Fade depends on the remaining life alone: 175 of 350 ms gives
  // 0.5.
  clock.Advance(300);
  p->values.life = 175;
  EXPECT_FLOAT_EQ(p->Fade(), 0.5f);
  p->values.life = 350;
  EXPECT_FLOAT_EQ(p->Fade(), 1);
}

TEST_F(EmitterKindsTest, TextRisesAtPointEightPerStepForThreeSeconds) {
  EmitterText e;
  Prepare(e);
  // An active emitter would burst again during the updates, and the loop below would not see the
  // manager run empty.
  e.active = false;  // emits on demand only
  e.position = {100, 100};
  ZelParticle* p = e.Emit();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Life(), 3000);
  int updates = 0;
  // The cap of 200 ends the loop even if the particle does not die.
  while (!manager.particles.empty() && updates < 200) {
    const float y = p->values.position.y;
    clock.Advance(33);  // one step at 30 updates per second
    manager.Update();
    ++updates;
    // The last update gives the particle back to the pool. The pointer stays valid there, but its
    // movement no longer counts.
    if (!p->free) {
      EXPECT_NEAR(y - p->values.position.y, 0.8, 1e-4);
      EXPECT_FLOAT_EQ(p->values.position.x, 100);
    }
  }
  // After 90 updates 2970 ms have passed and 30 ms are left, which takes one more.
  EXPECT_EQ(updates, 91);  // 3000 / 33, rounded up
}

TEST_F(EmitterKindsTest, BreathingAndAimSetTheirRanges) {
  EmitterBubbles breath;
  Prepare(breath, -1, 1750);
  breath.SetBreathing();
  EXPECT_EQ(breath.variations.velocityRangeY.x, -0.4f);
  EXPECT_EQ(breath.variations.velocityRangeY.y, -0.1f);
  EXPECT_EQ(breath.variations.accelerationRangeY.x, -0.008f);
  EXPECT_EQ(breath.countRange.y, 3);

  EmitterSpeedworm worm;
  Prepare(worm, -1, 250);
  EXPECT_FLOAT_EQ(worm.variations.scaleRange.x, 0.4f);
  EXPECT_FLOAT_EQ(worm.variations.alphaRange.y, 0.3f);
  EXPECT_FLOAT_EQ(worm.variations.lifeRange.x, -250);  // left as Init made it
  GameRandom::SetSeed(99);
  // Draws the two factors as Aim will, then sets the seed back so that Aim gets the same numbers.
  // The order matters: the lower factor, 0.95 to 1, is drawn before the upper one, 1 to 1.05. A
  // lifetime of 2000 thus becomes a range around 2000.
  const float a = GameRandom::Range(0.95f, 1.0f);
  const float b = GameRandom::Range(1.0f, 1.05f);
  GameRandom::SetSeed(99);
  worm.Aim(2000, 5, 180, 3);
  EXPECT_FLOAT_EQ(worm.variations.lifeRange.x, a * 2000);
  EXPECT_FLOAT_EQ(worm.variations.lifeRange.y, b * 2000);
  EXPECT_FLOAT_EQ(worm.variations.positionRangeX.x, -4);
  EXPECT_FLOAT_EQ(worm.variations.positionRangeY.y, 4);
  // At 180 degrees the speed 3 points along negative x. Both ends are equal, so the worm's speed
  // has no spread.
  EXPECT_NEAR(worm.variations.velocityRangeX.x, -3, 1e-5);
  EXPECT_EQ(worm.variations.velocityRangeX.x, worm.variations.velocityRangeX.y);
  // The sprite angle is the negated aim, as with the jet.
  EXPECT_FLOAT_EQ(worm.variations.angleRange.y, -180);
  EXPECT_EQ(worm.countRange.x, 1);
}

// Intensity 0 gives zero-width life ranges: every kind still draws a life
// of at least 1 and no value turns NaN.
TEST_F(EmitterKindsTest, IntensityZeroMakesNoNaNParticles) {
  EmitterZaps zaps;
  EmitterText text;
  EmitterBubbles bubbles;
  EmitterBubbleStream stream;
  EmitterDust dust;
  EmitterSpeedworm worm;
  for (ZelParticleEmitter* e :
       std::initializer_list<ZelParticleEmitter*>{&zaps, &text, &bubbles, &stream, &dust, &worm}) {
    Prepare(*e);
    e->Configure(0);
    e->variations.lifeRange = {0, 0};  // even where the kind leaves life alone
    for (int i = 0; i < 5; ++i) {
      ZelParticle* p = e->Emit();
      ASSERT_NE(p, nullptr);
      EXPECT_GE(p->Life(), 1);
      const ZelParticleValues& v = p->values;
      // Accelerations that divide by life would become infinite or NaN at a life of 0, which is
      // why the lower bound of 1 matters.
      for (float f : {v.acceleration.x, v.acceleration.y, v.velocity.x, v.velocity.y, v.scale, v.alpha})
        EXPECT_TRUE(std::isfinite(f));
    }
  }
  // One step of 33 ms is longer than the shortest life of 1 ms.
  clock.Advance(33);
  manager.Update();
  EXPECT_TRUE(manager.particles.empty());  // all died at once
}

}  // namespace
