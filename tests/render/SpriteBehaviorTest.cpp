/*
 * Checks the named sprite behaviours: the values they pick when attached, what a run does to the
 * sprite, and when they finish and leave it. A test makes a behaviour by name, sets parameters
 * before handing it to a sprite, then advances the clock and updates the sprite. Attaching matters
 * as a step of its own, since defaults are filled in and some sprites are changed there. The last
 * test compares updating sprites directly with running them through a tick list. The expected
 * numbers depend on the seeded generator and on the shared clock.
 */
#include <gtest/gtest.h>

#include "render/sprites/CircleSprite.h"
#include "render/sprites/LineSprite.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpriteBehaviors.h"
#include "render/sprites/SpriteJson.h"
#include "render/sprites/SpriteTickList.h"
#include "SpriteTestKit.h"

namespace {

// A seeded generator and a clock at 30 updates per second (frame scale 1).
class Behaviours : public testing::Test {
 protected:
  // Many behaviours draw random speeds and phases. A fixed seed makes a failure repeatable, while
  // the checks test ranges and not the drawn values.
  void SetUp() override { SeedGameRandom(4321); }
  // One tick of 33 ms, then the sprite's run.
  void Tick(ZelSprite& s, int times = 1) {
    // The clock moves before each update, so several ticks are several runs of 33 ms and not one
    // long run.
    for (int i = 0; i < times; ++i) {
      clock.Advance(33);
      s.Update();
    }
  }
  static std::unique_ptr<PolySprite> Poly(std::vector<float> verts, std::vector<int32_t> idx) {
    auto p = std::make_unique<PolySprite>();
    // Vertices are flat x, y pairs and indices come in threes, one triple for a triangle.
    p->SetTriangles(verts, idx);
    return p;
  }
  static std::unique_ptr<PolySprite> Ring() {
    // Eight points around (0, 0): enough coordinates for the burr behaviours.
    std::vector<float> v;
    // 0.785398 is 45 degrees in radians, so the points lie on a circle of radius 10 with vertex 0
    // at (10, 0).
    for (int i = 0; i < 8; ++i) {
      v.push_back(10 * std::cos(i * 0.785398f));
      v.push_back(10 * std::sin(i * 0.785398f));
    }
    return Poly(v, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7});
  }
  // The sprite owns the behaviour; the returned pointer is good only until the behaviour finishes
  // or is removed.
  SpriteBehavior* Add(ZelSprite& s, const std::string& name) { return s.AddBehavior(SpriteBehaviorFromName(name)); }
  // Has to stay above the clock, which is built from it.
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  SpriteClockScope clock{shared};
};

TEST_F(Behaviours, NamesMakeTheirClassesAndStartAtAWholeRandomPhase) {
  for (const char* n : {"growfrom", "shrinkto", "heartbeat", "kelpdrift", "bubble", "bubblewiggle", "ephemeral", "tint",
                        "scale", "delay", "faedrift", "faecircle", "pointdrift", "burrcreatures", "smoothburr",
                        "lightdrift", "spinrandom", "spinleft", "spinright"}) {
    auto b = SpriteBehaviorFromName(n);
    ASSERT_NE(b, nullptr) << n;
    EXPECT_EQ(b->name, n);
    // A whole number of degrees, from 0 to 359.
    EXPECT_EQ(b->phase, std::floor(b->phase));
    EXPECT_TRUE(b->phase >= 0 && b->phase < 360);
    EXPECT_FLOAT_EQ(b->speed, 1);
  }
  EXPECT_NE(dynamic_cast<SpriteBehaviorSpin*>(SpriteBehaviorFromName("spinright").get()), nullptr);
  // Names are case-sensitive, and an unknown or empty one gives null instead of a default
  // behaviour.
  EXPECT_EQ(SpriteBehaviorFromName("Spinleft"), nullptr);
  EXPECT_EQ(SpriteBehaviorFromName(""), nullptr);
}

TEST_F(Behaviours, SpinsTurnByTheirSpeedAndRandomPicksOneAndIsSavedAsIt) {
  auto p = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  SpriteBehavior* left = Add(*p, "spinleft");
  left->speed = 3;
  Tick(*p);
  EXPECT_FLOAT_EQ(p->rotation, 3);
  // This frees the behaviour that left points to, so left must not be used from here on.
  p->RemoveBehaviorsNamed("spinleft");

  p->rotation = 0;
  SpriteBehavior* r = Add(*p, "spinrandom");
  Tick(*p);
  EXPECT_FLOAT_EQ(p->rotation, 0);  // the first run only chooses
  ASSERT_TRUE(r->name == "spinleft" || r->name == "spinright");
  EXPECT_TRUE(r->speed >= 0.05f && r->speed < 0.15f);
  // Left turns by plus the speed, right by minus the speed.
  const float step = r->speed * (r->name == "spinleft" ? 1 : -1);
  Tick(*p, 2);
  EXPECT_NEAR(p->rotation, 2 * step, 1e-6);
  // The sprite is saved under the direction that was chosen, so loading it again does not choose
  // anew.
  EXPECT_EQ(p->ToJson()["behav"][0], r->name);
}

TEST_F(Behaviours, ScaleEasesToItsTargetOrJumpsAtSpeedOne) {
  auto p = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  SpriteBehavior* s = Add(*p, "scale");
  // Parameters that were not given have received their defaults by the time AddBehavior returns.
  EXPECT_FLOAT_EQ(s->Param("speed"), 0.01f);
  EXPECT_FLOAT_EQ(s->Param("target"), 1.1f);
  Tick(*p);
  // The first step closes one percent of the gap: 1 + 0.1 * 0.01 = 1.001.
  EXPECT_NEAR(p->scale, 1 - (1 - 1.1f) * 0.01f, 1e-6);
  // At one percent of the remaining gap per run, 0.1 * 0.99^69 is just under 0.05, so about 69
  // runs are needed. The scale is then set to the target exactly.
  Tick(*p, 80);  // |scale - 1.1| falls below 0.05 after a while
  EXPECT_FLOAT_EQ(p->scale, 1.1f);
  EXPECT_TRUE(p->Behaviors().empty());

  auto jump = SpriteBehaviorFromName("scale");
  // Set before attaching, so these values are in place when the defaults are filled in. At speed 1
  // the first step covers the whole gap.
  jump->params["speed"] = 1;
  jump->params["target"] = 3;
  p->AddBehavior(std::move(jump));
  Tick(*p);
  EXPECT_FLOAT_EQ(p->scale, 3);
  EXPECT_TRUE(p->Behaviors().empty());
}

TEST_F(Behaviours, TintRestartsFromZeroAndFinishesOpaque) {
  auto p = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  auto t = SpriteBehaviorFromName("tint");
  t->params["alpha"] = 0.9f;
  t->params["r"] = 2;
  t->params["speed"] = 0.5f;
  SpriteBehavior* tint = p->AddBehavior(std::move(t));
  // The 0.9 given above is thrown away on attaching: the fade starts from 0, and one run at speed
  // 0.5 brings it to 0.5.
  EXPECT_FLOAT_EQ(tint->Param("alpha"), 0);
  EXPECT_FLOAT_EQ(tint->Param("g"), 0.1f);
  Tick(*p);
  EXPECT_FLOAT_EQ(p->tint.alpha, 0.5f);
  EXPECT_FLOAT_EQ(p->tint.rgb.x, 1);  // clamped
  EXPECT_FLOAT_EQ(p->tint.rgb.y, 0.1f);
  // More runs than the remaining 0.5 needs. The behaviour is gone afterwards, so tint no longer
  // points to anything.
  Tick(*p, 5);
  EXPECT_FLOAT_EQ(p->tint.alpha, 1);
  EXPECT_TRUE(p->Behaviors().empty());
}

TEST_F(Behaviours, DelayWaitsItsTimeOnTheFrameClockThenHandsOver) {
  auto p = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  auto d = SpriteBehaviorFromName("delay");
  d->params["delay"] = 100;
  // A follow-up waits inside its behaviour and is attached to the sprite when that one finishes.
  d->followUps.push_back(SpriteBehaviorFromName("spinleft"));
  p->AddBehavior(std::move(d));
  // Three ticks stop 1 ms short of the 100 ms delay, and the fourth passes it.
  Tick(*p, 3);  // 99 ms
  ASSERT_EQ(p->Behaviors().size(), 1u);
  EXPECT_EQ(p->Behaviors()[0]->name, "delay");
  Tick(*p);  // 132 ms
  ASSERT_EQ(p->Behaviors().size(), 1u);
  EXPECT_EQ(p->Behaviors()[0]->name, "spinleft");

  auto q = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  SpriteBehavior* def = Add(*q, "delay");
  EXPECT_FLOAT_EQ(def->Param("delay"), 1000);
  // One long step and a single update: the delay counts time on the clock, not runs. 990 ms is
  // short of 1000, and 1010 ms is past it.
  clock.Advance(990);
  q->Update();
  EXPECT_EQ(q->Behaviors().size(), 1u);
  clock.Advance(20);
  q->Update();
  EXPECT_TRUE(q->Behaviors().empty());
}

TEST_F(Behaviours, FadesAndBubbles) {
  auto p = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  Add(*p, "ephemeral");
  // Alpha drops by 0.25 per run. At 0 the behaviour stays attached, so the sprite remains
  // invisible until something else takes it off.
  const float expected[] = {0.75f, 0.5f, 0.25f, 0};
  for (float a : expected) {
    Tick(*p);
    EXPECT_FLOAT_EQ(p->color.alpha, a);
  }
  EXPECT_EQ(p->Behaviors().size(), 1u);  // never finishes

  auto b = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  b->scale = 0.5f;
  SpriteBehavior* bubble = Add(*b, "bubble");
  Tick(*b);
  EXPECT_FLOAT_EQ(bubble->speed, 5);  // max(1, 3 - 0.5) * 2
  // The bubble rises by a thirtieth of its speed, and up is negative y.
  EXPECT_NEAR(b->y, -5.0f / 30, 1e-6);
  EXPECT_FLOAT_EQ(b->color.alpha, 0.995f);
  // Near zero the alpha drops to 0 at once instead of losing another 0.005, and the speed starts
  // over at 1.
  b->color.alpha = 0.04f;
  Tick(*b);
  EXPECT_FLOAT_EQ(b->color.alpha, 0);
  EXPECT_FLOAT_EQ(bubble->speed, 1);

  auto w = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  SpriteBehavior* wiggle = Add(*w, "bubblewiggle");
  // Read before the tick, because the run moves the sprite by the wave it finds and may then
  // change it.
  const float wave = wiggle->wave;
  Tick(*w);
  EXPECT_FLOAT_EQ(wiggle->speed, 40);
  EXPECT_FLOAT_EQ(w->x, wave * 0.08f);
}

TEST_F(Behaviours, HeartbeatIgnoresItsCreatorsBeatSize) {
  auto p = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  auto h = SpriteBehaviorFromName("heartbeat");
  h->params["beatsize"] = 3;
  SpriteBehavior* beat = p->AddBehavior(std::move(h));
  EXPECT_FLOAT_EQ(beat->speed, 16);
  beat->wave = 0.5f;
  Tick(*p);
  // The wave is cubed: 0.2 * 0.5^3 + 0.8 = 0.825. A beat size of 3 would have given 1.175, so the
  // value passed in was replaced.
  EXPECT_FLOAT_EQ(p->scale, 0.2f * 0.125f + 0.8f);
}

TEST_F(Behaviours, KelpAndLightDriftOnlyChangePolys) {
  auto p = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  SpriteBehavior* kelp = Add(*p, "kelpdrift");
  EXPECT_TRUE(kelp->speed >= 1 && kelp->speed < 3);
  Tick(*p);
  // The run used the phase from before its own phase step.
  EXPECT_NEAR(p->rotation / 3, std::sin((kelp->phase - kelp->speed * 33 * 0.01f) * 0.017453292f), 1e-4);
  EXPECT_FLOAT_EQ(p->tint.rgb.x, 0);

  auto c = CircleSprite::New({0, 0}, 1);
  SpriteBehavior* ck = Add(*c, "kelpdrift");
  // On a circle the behaviour attaches but keeps the plain speed of 1 and turns nothing.
  EXPECT_FLOAT_EQ(ck->speed, 1);
  Tick(*c);
  EXPECT_FLOAT_EQ(c->rotation, 0);

  // A light shaft: four vertices, those but 0 and 3 shifted left by one amount.
  auto shaft = Poly({10, 0, 0, 0, 0, 20, 10, 20}, {0, 1, 2, 0, 2, 3});
  SpriteBehavior* light = Add(*shaft, "lightdrift");
  EXPECT_TRUE(light->speed >= 0.6f && light->speed < 0.9f);
  EXPECT_EQ(shaft->x, std::floor(shaft->x));
  EXPECT_FLOAT_EQ(shaft->verts[0], 10);
  EXPECT_FLOAT_EQ(shaft->verts[6], 10);
  // verts[2] and verts[4] are the x values of vertices 1 and 2, both 0 in the mesh, so the shift
  // can be read off directly and must be the same for both.
  const float d = -shaft->verts[2];
  EXPECT_TRUE(d >= 4 && d < 9);
  EXPECT_FLOAT_EQ(shaft->verts[4], -d);
  Tick(*shaft);
  EXPECT_EQ(shaft->blendMode, SpriteBlend::Additive);
  EXPECT_TRUE(shaft->alwaysDraw);
}

TEST_F(Behaviours, FaeDriftsChooseTheirSlantOnce) {
  auto p = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  SpriteBehavior* fae = Add(*p, "faecircle");
  Tick(*p);
  EXPECT_TRUE(fae->speed >= 15 && fae->speed < 20);
  const float v0 = fae->values[0], v1 = fae->values[1];
  // The size lies between 0.5 and 0.8 and the sign may go either way, hence the absolute value.
  EXPECT_TRUE(std::fabs(v0) >= 0.5f && std::fabs(v0) < 0.8f);
  EXPECT_TRUE(std::fabs(v1) >= 0.5f && std::fabs(v1) < 0.8f);
  // Both are kept from before the second run, because its step is the fixed slant times the old
  // wave.
  const float x = p->x, wave = fae->wave;
  Tick(*p);
  EXPECT_FLOAT_EQ(fae->values[0], v0);
  EXPECT_FLOAT_EQ(p->x, x + v0 * wave);

  auto q = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  SpriteBehavior* drift = Add(*q, "faedrift");
  Tick(*q);
  EXPECT_TRUE(drift->values[0] >= 0.8f && drift->values[0] < 2);
  EXPECT_TRUE(drift->values[1] >= 0.4f && drift->values[1] < 0.7f);
}

TEST_F(Behaviours, PointdriftRecordsEachVertexOnce) {
  auto p = Poly({0, 0, 4, 0, 4, 2}, {0, 1, 2});
  SpriteBehavior* pd = Add(*p, "pointdrift");
  Tick(*p);
  // The number in the name is the index of the vertex's x in verts. For vertex 1 that gives (2 -
  // 4) / 4 = -0.5, for vertex 2 (2 - 2) / 2 = 0, and for vertex 0 (2 - 0) / 2 = 1.
  EXPECT_FLOAT_EQ(pd->Param("wid2"), (2.0f - 4) / 4);
  EXPECT_FLOAT_EQ(pd->Param("het4"), (2.0f - 2) / 2);
  EXPECT_FLOAT_EQ(pd->Param("het0"), 1);
  // A value that cannot come from the mesh. If it survives the next run, the record was not made
  // again.
  pd->params["wid2"] = 9;
  Tick(*p);
  EXPECT_FLOAT_EQ(pd->Param("wid2"), 9);
  EXPECT_EQ(p->verts, p->baseVerts);
}

TEST_F(Behaviours, BurrsMoveVerticesAndEaseThemBack) {
  auto p = Ring();
  SpriteBehavior* smooth = Add(*p, "smoothburr");
  smooth->phase = 359;  // past every vertex's point: all at rest are pushed out
  smooth->speed = 20;   // keeps the phase where it is for the check (speed only re-drawn below 20)
  // One millisecond, so that the phase hardly moves between being set by hand and being used.
  clock.Advance(1);
  p->Update();
  EXPECT_NEAR(p->verts[0], 20, 1e-4);  // distance from the centre doubled
  EXPECT_NEAR(p->verts[4], 2 * p->baseVerts[4], 1e-4);
  EXPECT_FLOAT_EQ(smooth->speed, 20);
  smooth->phase = 0;
  clock.Advance(1);
  p->Update();
  // Ten percent of the way from 20 back to 10 is 1, which leaves 19.
  EXPECT_NEAR(p->verts[0], 19, 1e-4);  // vertex 0 is always past: eased 10 % toward its base

  auto small = Poly({0, 0, 1, 0, 0, 1}, {0, 1, 2});
  SpriteBehavior* none = Add(*small, "smoothburr");
  // Three vertices give six coordinates, against sixteen in the ring.
  Tick(*small);
  EXPECT_FLOAT_EQ(none->speed, 1);  // too few coordinates: nothing
  EXPECT_EQ(small->verts, small->baseVerts);

  auto b = Ring();
  SpriteBehavior* burr = Add(*b, "burrcreatures");
  burr->phase = 10;
  clock.Advance(1);
  b->Update();
  EXPECT_TRUE(burr->speed >= 0.5f && burr->speed < 2.5f);
  int jumped = 0;
  // Counts changed coordinates, each comparison adding 0 or 1. Exact comparison is right here,
  // since a vertex at rest equals its base.
  for (size_t i = 0; i < b->verts.size(); ++i) jumped += b->verts[i] != b->baseVerts[i];
  EXPECT_GT(jumped, 0);  // at rest and early in the phase: every vertex jumps
}

TEST_F(Behaviours, GrowFromCollapsesThenGrowsBackToTheMesh) {
  auto p = Poly({0, 0, 10, 0, 10, 10}, {0, 1, 2});
  p->SetPosition(100, 100);
  auto g = SpriteBehaviorFromName("growfrom");
  // The starting point is in world coordinates. With the sprite at (100, 100), (105, 100) becomes
  // (5, 0) in the mesh, where all three vertices gather.
  g->params["fromx"] = 105;
  g->params["fromy"] = 100;
  p->AddBehavior(std::move(g));
  EXPECT_EQ(p->verts, (std::vector<float>{5, 0, 5, 0, 5, 0}));  // invisible at attach
  // The limit of 200 makes a behaviour that does not finish fail the next check instead of hanging
  // the test.
  for (int i = 0; i < 200 && !p->Behaviors().empty(); ++i) Tick(*p);
  EXPECT_TRUE(p->Behaviors().empty());
  EXPECT_EQ(p->verts, p->baseVerts);

  auto c = CircleSprite::New({0, 0}, 2);
  auto gc = SpriteBehaviorFromName("growfrom");
  gc->params["fromx"] = 0;
  gc->params["fromy"] = 10;
  gc->params["fromangle"] = 90;  // (0, 10) turned by -90 degrees: (10, 0)
  c->AddBehavior(std::move(gc));
  // A circle has no vertices to gather, so its offset and scale are animated instead. The scale
  // starts at 0.001 and not at zero.
  EXPECT_NEAR(c->framing.offset.x, 10, 1e-4);
  EXPECT_NEAR(c->framing.offset.y, 0, 1e-4);
  EXPECT_FLOAT_EQ(c->scale, 0.001f);
  for (int i = 0; i < 200 && !c->Behaviors().empty(); ++i) Tick(*c);
  EXPECT_TRUE(c->Behaviors().empty());
  EXPECT_FLOAT_EQ(c->scale, 1);
  EXPECT_FLOAT_EQ(c->framing.offset.x, 0);
}

TEST_F(Behaviours, ShrinkToCollapsesOntoTheTargetAndOnlyPolysAndCircles) {
  auto p = Poly({0, 0, 10, 0, 10, 10}, {0, 1, 2});
  auto s = SpriteBehaviorFromName("shrinkto");
  s->params["tox"] = 20;
  s->params["toy"] = 0;
  s->params["speed"] = 2;
  SpriteBehavior* shrink = p->AddBehavior(std::move(s));
  EXPECT_FLOAT_EQ(shrink->Param("targetx"), 20);
  // The given speed of 2 acts as a factor on one derived from the distance: (20 * 0.5 * 0.2 + 0.2)
  // * 2 = 4.4.
  EXPECT_FLOAT_EQ(shrink->Param("speed"), ((20 + 0) * 0.5f * 0.2f + 0.2f) * 2);
  for (int i = 0; i < 300 && !p->Behaviors().empty(); ++i) Tick(*p);
  EXPECT_TRUE(p->Behaviors().empty());
  EXPECT_EQ(p->verts, (std::vector<float>{20, 0, 20, 0, 20, 0}));

  auto c = CircleSprite::New({0, 0}, 2);
  auto sc = SpriteBehaviorFromName("shrinkto");
  sc->params["tox"] = 4;
  c->AddBehavior(std::move(sc));
  for (int i = 0; i < 300 && !c->Behaviors().empty(); ++i) Tick(*c);
  EXPECT_TRUE(c->Behaviors().empty());
  EXPECT_FLOAT_EQ(c->framing.offset.x, 4);
  // Ends at the same small scale that growfrom starts from.
  EXPECT_FLOAT_EQ(c->scale, 0.001f);

  auto line = LineSprite::New({0, 0}, {1, 1}, 1);
  auto sl = SpriteBehaviorFromName("shrinkto");
  sl->params["tox"] = 4;
  line->AddBehavior(std::move(sl));
  Tick(*line, 50);
  // A line is neither changed nor released: the behaviour stays attached, so waiting for its end
  // would never succeed.
  EXPECT_EQ(line->Behaviors().size(), 1u);  // never finishes
  EXPECT_FLOAT_EQ(line->scale, 1);
}

// A sprite of any kind that counts its runs.
template <class Kind>
struct Counted : Kind {
  int runs = 0;
  // Counts first and then runs the real update, so a call on a sprite with nothing to do counts as
  // well.
  void Update() override {
    ++runs;
    Kind::Update();
  }
};

// Logs the sprite it runs on; finishes after `life` runs; on its first run
// may give another sprite a behaviour of its own.
struct LogRun : SpriteBehavior {
  // The shared name lets RemoveBehaviorsNamed find these behaviours.
  LogRun(std::vector<int>* log, int id, int life) : log(log), id(id), life(life) { name = "log"; }
  // The gift is made before the life is counted down, and the pointer is cleared so that it is
  // made just once. The given behaviour logs id + 100 and lasts two runs.
  void Update() override {
    log->push_back(id);
    if (gives != nullptr) gives->AddBehavior(std::make_unique<LogRun>(log, id + 100, 2));
    gives = nullptr;
    if (--life == 0) Finish();
  }
  std::vector<int>* log;
  int id;
  int life;
  ZelSprite* gives = nullptr;
};

TEST_F(Behaviours, ATickListRunsTheSpritesWithWorkAsTickingEveryOneWouldAndLeavesTheIdleAlone) {
  // The same five sprites ticked one by one, and through a list. The first
  // behaviour gives the sprite after it work in the middle of the first
  // tick, and hands over to a follow-up when it finishes; the third sprite
  // loses its behaviour by name; the fourth follows a body at every tick.
  struct Scene {
    // Declared before the sprites, so it is destroyed after them; their behaviours hold pointers
    // to it.
    std::vector<int> log;
    std::vector<std::unique_ptr<ZelSprite>> owned;
    // Plain pointers in scene order. They stay valid when ownership of the sprites moves into the
    // tick list.
    std::vector<ZelSprite*> at;
  };
  auto build = [](Scene& scene) {
    scene.owned.push_back(std::make_unique<Counted<PolySprite>>());
    scene.owned.push_back(std::make_unique<Counted<LineSprite>>());
    scene.owned.push_back(std::make_unique<Counted<CircleSprite>>());
    scene.owned.push_back(std::make_unique<Counted<FixturePolySprite>>());
    scene.owned.push_back(std::make_unique<Counted<PolySprite>>());
    for (auto& sprite : scene.owned) scene.at.push_back(sprite.get());
    auto first = std::make_unique<LogRun>(&scene.log, 0, 2);
    first->gives = scene.at[1];
    first->followUps.push_back(std::make_unique<LogRun>(&scene.log, 10, 1));
    scene.at[0]->AddBehavior(std::move(first));
    // A life of 99 outlasts the five ticks, so this one ends only through the removal by name.
    scene.at[2]->AddBehavior(std::make_unique<LogRun>(&scene.log, 2, 99));
  };
  // The counter belongs to a separate template class for each kind, with no common base that has
  // it, so the kinds are tried in turn.
  auto runs = [](const Scene& scene, size_t i) {
    if (auto* p = dynamic_cast<Counted<PolySprite>*>(scene.at[i])) return p->runs;
    if (auto* f = dynamic_cast<Counted<FixturePolySprite>*>(scene.at[i])) return f->runs;
    if (auto* l = dynamic_cast<Counted<LineSprite>*>(scene.at[i])) return l->runs;
    return dynamic_cast<Counted<CircleSprite>*>(scene.at[i])->runs;
  };
  Scene each, listed;
  build(each);
  build(listed);
  SpriteTickList list;
  // Leaves null pointers in listed.owned; from here on the sprites are reached through listed.at.
  for (auto& sprite : listed.owned) list.Add(std::move(sprite));
  for (int tick = 0; tick < 5; ++tick) {
    // One step for both scenes, so both update at the same clock time.
    clock.Advance(33);
    for (ZelSprite* sprite : each.at) sprite->Update();
    list.Tick();
    // Done after the second tick on both sides, so the list has to notice that a sprite lost its
    // work between ticks.
    if (tick == 1) {
      each.at[2]->RemoveBehaviorsNamed("log");
      listed.at[2]->RemoveBehaviorsNamed("log");
    }
    EXPECT_EQ(listed.log, each.log) << "tick " << tick;
  }
  // Tick 0 logs 0, 100, 2: the second sprite comes after its giver and so runs its gift in the
  // same tick. Tick 1 logs the same, after which 0 and 100 are spent and 2 is removed. Tick 2 logs
  // the follow-up 10, and the last two ticks log nothing.
  EXPECT_EQ(each.log, (std::vector<int>{0, 100, 2, 0, 100, 2, 10}));
  // Runs through the list: the first two while they had behaviours, the
  // third for two ticks, the follower at every tick, the idle one never.
  EXPECT_EQ(runs(listed, 0), 3);
  EXPECT_EQ(runs(listed, 1), 2);
  EXPECT_EQ(runs(listed, 2), 2);
  EXPECT_EQ(runs(listed, 3), 5);
  EXPECT_EQ(runs(listed, 4), 0);
}

}  // namespace
