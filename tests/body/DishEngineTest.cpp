/*
 * Drives a DishEngine through a fake clock and checks its stepping, speed, wave push, water
 * currents, wrapping at the room's edges and clearing. The dish is given fakes for its room,
 * camera, effects, items and creatures, which count calls or note their order, while the bodies
 * are real Box2D bodies in the dish's own world. Frame() moves the clock, ticks the shared
 * TimeKeeper and then updates the dish, in that order, so the update sees the new time. Items'
 * physics steps and the physics itself run only while dish.live is set, so tests that need forces
 * or contacts switch it on first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/AppTestSupport.h"
#include "app/time/PulseTimers.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/BodyTestSupport.h"
#include "platform/InputState.h"
#include "platform/LongWork.h"
#include "platform/Termination.h"
#include "support/TestServices.h"

namespace {

// Counts its calls, and can also write to a trace shared with creature and organ callbacks, so
// that a test can compare the order across all of them. With no trace set, a physics step is only
// counted.
struct FakeItem : DishItem {
  int updates = 0;
  int physicsSteps = 0;
  bool lastLive = false;
  std::vector<std::string>* trace = nullptr;
  void Update(bool live) override {
    ++updates;
    lastLive = live;
  }
  void PhysicsStep() override {
    ++physicsSteps;
    if (trace) trace->push_back("item");
  }
};

struct FakeSection : ICurrentSection {
  b2Body* body = nullptr;
  ContactListener listener;
  std::vector<b2Body*> pushed;
  b2Body* Body() const override { return body; }
  // The interface asks a const section for a mutable listener, so the member's constness has to be
  // cast away. That is well defined here because the tests create their sections as non-const
  // objects.
  ContactListener* Listener() const override { return const_cast<ContactListener*>(&listener); }
  // Duplicates are kept on purpose: a body pushed twice in one step shows up as two entries.
  void PushBody(b2Body* touched) override { pushed.push_back(touched); }
};

struct FakeCurrent : IWaterCurrent {
  FakeSection section;
  bool destroyed = false;
  bool IsDestroyed() const override { return destroyed; }
  int SectionCount() const override { return 1; }
  ICurrentSection* SectionAt(int) override { return &section; }
  void Destroy(DishEngine& dish) override {
    // The listener goes first, because it may be registered on a fixture of the section's body,
    // and Box2D destroys the fixtures along with the body.
    section.listener.Unregister();
    dish.physics->DestroyBody(section.body);
    destroyed = true;
  }
};

struct FakeRoom : IRoom {
  Vector2 size{20.0f, 12.0f};
  int updates = 0;
  bool emptied = false;
  std::vector<FakeCurrent*> currents;
  Vector2 Size() const override { return size; }
  void Update() override { ++updates; }
  void Draw() override {}
  void DrawStatic() override {}
  void EmptyContents() override { emptied = true; }
  int CurrentCount() const override { return static_cast<int>(currents.size()); }
  IWaterCurrent* CurrentAt(int index) override { return currents[index]; }
};

// The dish owns its effects, so the scales are written through a borrowed pointer to a vector in
// the fixture, where a test can still read them.
struct FakeEffects : IDishEffects {
  std::vector<float>* scales;
  explicit FakeEffects(std::vector<float>* s) : scales(s) {}
  void SetTimeScale(float scale) override { scales->push_back(scale); }
};

struct FakeCamera : IDishCamera {
  std::vector<b2Body*> targets;
  int skips = 0;
  const std::vector<b2Body*>& FollowTargets() const override { return targets; }
  void SkipNextMove() override { ++skips; }
};

class DishEngineTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    clock.now = 100000;
    keeper = &shared.MakeTimeKeeper(clock);
    auto cam = std::make_unique<FakeCamera>();
    // The raw pointer is taken before the move below empties cam. From then on the dish owns the
    // camera and the fixture only looks at it.
    camera = cam.get();
    dish.Init(std::make_unique<FakeEffects>(&timeScales), std::move(cam));
    dish.SetRoom(&room);
    creature = AddCreature(4242, "Nemo", 100, 100);
  }
  // Gives the creature its engine and a body in the dish's world before handing it over. The dish
  // owns the result, so the returned pointer is good only until an update drops the creature after
  // its Destroy().
  FakeCreature* AddCreature(int id, const std::string& name, float x, float y) {
    auto owned = std::make_unique<FakeCreature>(id, name);
    owned->engine = dish.physics.get();
    owned->AddBranch(MakeBox(*dish.physics->world, x, y, 1, 1));
    return static_cast<FakeCreature*>(dish.AddCreature(std::move(owned)));
  }
  // One frame of ms milliseconds; returns the number of steps it ran.
  int Frame(int ms) {
    // Steps are counted through the creature made in SetUp, which is read again after the update.
    // Frame() can therefore be used only while the dish still holds that creature.
    int before = creature->steps;
    clock.now += ms;
    Shared().timeKeeper->Tick();
    dish.Update();
    return creature->steps - before;
  }

  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;
  FakeRoom room;
  FakeCamera* camera = nullptr;
  std::vector<float> timeScales;
  // Declared after the shared state, the clock, the room and timeScales, so it is destroyed before
  // them and nothing it borrowed disappears while it still exists.
  DishEngine dish{shared.Objects()};
  FakeCreature* creature = nullptr;
};

TEST_F(DishEngineTest, InitMakesAWorldWithoutContinuousCollisionAndAListenerOnEveryFixture) {
  EXPECT_FALSE(dish.physics->world->GetContinuousPhysics());
  EXPECT_EQ(dish.physics->velocityIterations, 12);
  EXPECT_EQ(dish.physics->positionIterations, 3);
  EXPECT_EQ(dish.contactListener->fixture, nullptr);
  EXPECT_FALSE(dish.contactListener->autoUnregister);
  EXPECT_TRUE(dish.contactListener->trackPositions);
  EXPECT_EQ(dish.physics->contactManager->listeners.size(), 1u);
  EXPECT_EQ(dish.dustTimer.duration, 30);
  EXPECT_FALSE(dish.dustTimer.repeat);
}

// The interval is 1000 ms divided by 60 steps times the speed, with the fraction dropped. Speed
// 0.75 gives 45 steps a second, 22.2 ms, so 22; speed 3 gives 180 steps, 5.6 ms, so 5.
TEST_F(DishEngineTest, StepsFallDueEveryWholeIntervalOfTheSpeed) {
  const std::pair<float, int64_t> cases[] = {{1.0f, 16}, {0.75f, 22}, {0.5f, 33}, {2.0f, 8}, {3.0f, 5}, {4.0f, 4}};
  for (const auto& [speed, interval] : cases) {
    dish.SetSpeed(speed);
    std::vector<int64_t> times;
    creature->onStep = [&] { times.push_back(Shared().timeKeeper->clock); };
    // One-millisecond frames let each step be timed to the millisecond. Even at speed 0.5, 300 ms
    // hold about nine steps of 33 ms, enough for the assertion below.
    for (int i = 0; i < 300; ++i) Frame(1);
    creature->onStep = nullptr;
    ASSERT_GT(times.size(), 5u);
    // Starting at 2 leaves out the gap between the first two steps, so only settled intervals are
    // compared after the change of speed.
    for (size_t i = 2; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], interval) << speed;
  }
}

TEST_F(DishEngineTest, FramesRunTheirShareOfStepsAndNeverABurst) {
  // First frame: one or two steps, not one per millisecond since the start.
  int first = Frame(16);
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 2);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Frame(16), 1);
  dish.SetSpeed(9.0f);
  EXPECT_EQ(dish.Speed(), 4.0f);  // the speed range ends at 4
  dish.SetSpeed(4.0f);
  int steps = 0;
  for (int i = 0; i < 20; ++i) steps += Frame(16);
  // Twenty frames of 16 ms make 320 ms, which at 4 ms a step is 80 steps. The tolerance of one
  // allows for a step that falls on either side of the first or last frame.
  EXPECT_NEAR(steps, 80, 1);
  dish.SetSpeed(1.0f);
  Frame(16);
  // After a stall of 500 ms: one or two steps.
  int afterStall = Frame(500);
  EXPECT_GE(afterStall, 1);
  EXPECT_LE(afterStall, 2);
}

namespace {
// It lives at namespace scope so that a lambda without captures can read it.
int64_t catchUpMs = 0;  // the wall clock long work reads, moved by the steps
}  // namespace

TEST_F(DishEngineTest, StepsPastTheDeadlineOrAnEndAskedGiveUpTheRestOfTheFrame) {
  struct Case {
    const char* what;
    int64_t msPerStep;  // wall time each step takes
    bool endAsked;
    int steps;  // 0: the frame's whole share
  };
  // The steps of a frame may take a second between them.
  const Case cases[] = {{"quick", 1, false, 0}, {"slow", 400, false, 3}, {"end asked", 1, true, 1}};
  LongWork::SetSourcesForTests([] { return catchUpMs; }, nullptr);
  dish.SetSpeed(4.0f);
  Frame(40);
  // At speed 4 a step is due every 4 ms, so a 40 ms frame holds about ten. The share is measured
  // rather than written down, and must exceed 3 or the slow case could not show a cut.
  const int share = Frame(40);
  ASSERT_GT(share, 3);
  for (const Case& c : cases) {
    creature->onStep = [&] {
      // The slow case reaches 400, 800 and then 1200 ms, so the third step is the first to pass
      // the second allowed and no fourth one runs. The counter is not reset between cases, so the
      // limit has to be counted from each frame's own start.
      catchUpMs += c.msPerStep;
      if (c.endAsked) Termination::Request();
    };
    EXPECT_EQ(Frame(40), c.steps > 0 ? c.steps : share) << c.what;
    // The request outlasts the frame, so it is withdrawn here; otherwise the next frame would be
    // cut short as well.
    Termination::Clear();
    // The frame after runs its own share again.
    creature->onStep = nullptr;
    EXPECT_EQ(Frame(40), share) << c.what;
  }
  // The time sources are static and would carry over into later tests, so the test's own one is
  // taken out again.
  LongWork::SetSourcesForTests(nullptr, nullptr);
}

TEST_F(DishEngineTest, PauseStopsTheClockAndASingleStepRunsOneFrameOfSteps) {
  Frame(16);
  dish.SetSpeed(0.0f);
  int creatureFrames = creature->frames;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Frame(100), 0);
  EXPECT_EQ(creature->frames, creatureFrames + 10);  // frame updates go on
  // A single step works by raising the speed to 1 for the next frame only; the update that runs it
  // puts the speed back to 0 and clears the pending mark.
  dish.StepOnce();
  EXPECT_EQ(dish.Speed(), 1.0f);
  EXPECT_EQ(Frame(16), 1);
  EXPECT_EQ(dish.Speed(), 0.0f);
  EXPECT_FALSE(dish.SingleStepPending());
  EXPECT_EQ(Frame(16), 0);
}

TEST_F(DishEngineTest, SpeedIsClampedAndSetsRateAndParticleTimeScale) {
  struct Case {
    float asked;
    float speed;
    int rate;
  };
  // The rate is 60 times the clamped speed, so 7 becomes 4 and gives 240. NaN has to end up as 0,
  // although it compares false with both ends of the range. The last speed is asked for twice,
  // which is why the six calls leave five time scales.
  const Case cases[] = {{7.0f, 4.0f, 240},  {-1.0f, 0.0f, 0},
                        {0.75f, 0.75f, 45}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0},
                        {0.5f, 0.5f, 30},   {0.5f, 0.5f, 30}};
  for (const Case& c : cases) {
    dish.SetSpeed(c.asked);
    EXPECT_EQ(dish.Speed(), c.speed);
    EXPECT_EQ(dish.StepsPerSecond(), c.rate);
  }
  // Setting the current speed again does nothing.
  EXPECT_EQ(timeScales, (std::vector<float>{4.0f, 0.0f, 0.75f, 0.0f, 0.5f}));
  // At 30 steps a second the lag allowed is one whole interval, 1000 / 30 = 33 ms.
  EXPECT_EQ(dish.MaxLagMs(), 33);
  dish.SetSpeed(0.01f);  // below one step per second: paused, not a huge interval
  EXPECT_EQ(Frame(1000), 0);
}

TEST_F(DishEngineTest, CreaturesAreUpdatedPerStepAndFrameAndLeaveOnceDestroyed) {
  Frame(16);
  Frame(16);
  // The creature is told a fixed sixtieth of a second, not the 16 ms by which the clock moved.
  EXPECT_EQ(creature->lastDt, 1.0f / 60.0f);
  EXPECT_FALSE(creature->lastLive);
  dish.live = true;
  Frame(16);
  EXPECT_TRUE(creature->lastLive);
  // Adding the same creature again keeps one entry.
  dish.AddCreature(std::unique_ptr<ICreature>(creature));
  // The call above wraps a creature the dish already owns in a second unique_ptr. The dish has to
  // let go of that duplicate without deleting the creature, which the lines below go on using.
  EXPECT_EQ(dish.creatures.size(), 1u);
  EXPECT_EQ(dish.FindCreatureById(4242), creature);
  EXPECT_EQ(dish.FindCreatureById(99), nullptr);
  FakeCreature* zero = AddCreature(0, "zero", 0, 0);
  // Id 0 means no id to the lookup, so it finds nothing even though a creature with that id is in
  // the dish.
  EXPECT_EQ(dish.FindCreatureById(0), nullptr);
  zero->Destroy();
  // Destroy() only marks the creature; the removal and its log line come with the next update, so
  // the capture has to be in place before that frame.
  LogCapture log;
  Frame(16);
  EXPECT_EQ(dish.creatures.size(), 1u);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back(), "Dish removed creature 'zero'");
}

TEST_F(DishEngineTest, LiveStepsRunCreaturesThenItemsThenPhysics) {
  std::vector<std::string> trace;
  auto item = std::make_unique<FakeItem>();
  item->trace = &trace;
  item->id = 8;
  FakeItem* raw = static_cast<FakeItem*>(dish.AddItem(std::move(item)));
  EXPECT_EQ(raw->dish, &dish);
  EXPECT_EQ(dish.FindItemById(8), raw);
  EXPECT_EQ(dish.FindItemById(0), nullptr);
  CountingOrgan organ;
  // The organ is updated within the physics step, so its entry marks where in the order the
  // physics begins to gather forces.
  organ.onUpdate = [&] { trace.push_back("forces"); };
  creature->branches[0]->organ = &organ;
  creature->onStep = [&] { trace.push_back("creature"); };
  Frame(16);
  EXPECT_EQ(trace, (std::vector<std::string>{"creature"}));  // not live: no items, no physics
  EXPECT_EQ(raw->updates, 1);
  trace.clear();
  dish.live = true;
  Frame(16);
  EXPECT_EQ(trace, (std::vector<std::string>{"creature", "item", "forces"}));
  EXPECT_TRUE(raw->lastLive);
}

TEST_F(DishEngineTest, DeadItemsLeaveWithTheirBodies) {
  auto item = std::make_unique<FakeItem>();
  item->body = MakeBox(*dish.physics->world, 5, 5, 1, 1);
  FakeItem* raw = static_cast<FakeItem*>(dish.AddItem(std::move(item)));
  int bodies = dish.physics->world->GetBodyCount();
  // The body leaves the world at once, but the item itself stays in the dish's list until the next
  // update sweeps it out.
  raw->Destroy();  // the mouth eats it
  EXPECT_TRUE(raw->dead);
  EXPECT_EQ(raw->body, nullptr);
  EXPECT_EQ(dish.physics->world->GetBodyCount(), bodies - 1);
  Frame(16);
  EXPECT_TRUE(dish.items.empty());
}

TEST_F(DishEngineTest, CreaturesFarPastAnEdgeReappearPastTheOppositeOne) {
  // A body wraps once it is more than 600 pixels outside, and lands 550 pixels beyond the opposite
  // edge: x = -601 goes to 1000 + 550 = 1550. The 50 pixels between keep it from wrapping straight
  // back. The case outside on both axes moves only in y in its frame.
  struct Case {
    Vector2 at;
    Vector2 to;
  };
  // The room is 20 x 12 units: 1000 x 600 pixels.
  const Case cases[] = {{{-601, 300}, {1550, 300}}, {{1601, 300}, {-550, 300}},   {{400, -601}, {400, 1150}},
                        {{400, 1201}, {400, -550}}, {{-601, 1201}, {-601, -550}}, {{-599, 1199}, {-599, 1199}}};
  b2Body* body = creature->branches[0]->body;
  camera->targets = {body};
  // Paused, no step can move the body, so any change in position comes from the wrap, which runs
  // once a frame.
  dish.SetSpeed(0.0f);
  int skips = 0;
  for (const Case& c : cases) {
    body->SetTransform(ToB2Vec2(c.at), 0.25f);
    Frame(16);
    EXPECT_FLOAT_EQ(body->GetPosition().x, c.to.x) << c.at.x << "," << c.at.y;
    EXPECT_FLOAT_EQ(body->GetPosition().y, c.to.y) << c.at.x << "," << c.at.y;
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.25f);
    // The camera follows this body, so each jump has to tell it once to skip a move, and a body
    // left in place must not.
    if (c.to.x != c.at.x || c.to.y != c.at.y) ++skips;
  }
  EXPECT_EQ(camera->skips, skips);
}

TEST_F(DishEngineTest, WavePushesBranchesAndOtherBodiesInOppositeDirections) {
  b2Body* rock = MakeBox(*dish.physics->world, 300, 100, 1, 1);
  BranchPhysics& branch = *creature->branches[0];
  shared.State().pulses.pulseMedium = 1.0f;
  dish.live = true;
  dish.SetSpeed(0.0f);
  Frame(16);
  EXPECT_TRUE(branch.dragForce.IsZero());  // no pile-up while paused
  dish.SetSpeed(1.0f);
  Frame(16);
  // The force is positive while the branch ends up moving towards negative x, so its sign is not
  // the direction of the push. The rock goes the other way.
  EXPECT_FLOAT_EQ(branch.dragForce.x, 10.0f);
  Frame(16);
  Frame(16);
  EXPECT_GT(rock->GetLinearVelocity().x, 0.0f);
  EXPECT_LT(branch.body->GetLinearVelocity().x, 0.0f);
}

TEST_F(DishEngineTest, WavePushesOncePerStepWhateverTheFrameRate) {
  b2Body* rock = MakeBox(*dish.physics->world, 300, 100, 1, 1);
  BranchPhysics& branch = *creature->branches[0];
  shared.State().pulses.pulseMedium = 1.0f;
  dish.live = true;
  ASSERT_EQ(Frame(16), 1);
  // Updates quicker than the steps: one push waits for the next step.
  for (int i = 0; i < 40; ++i) {
    Frame(1);
    EXPECT_FLOAT_EQ(branch.dragForce.x, 10.0f) << i;
  }
  // Two steps in one update each get the push that two updates of a step
  // each would give.
  Frame(16);
  // Both measurements start from rest, so the speeds reached after two steps can be compared
  // directly.
  rock->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
  ASSERT_EQ(Frame(16) + Frame(16), 2);
  const float twoUpdates = rock->GetLinearVelocity().x;
  rock->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
  // At 16 ms a step, 33 ms hold two steps, the same number as the two separate frames above.
  ASSERT_EQ(Frame(33), 2);
  EXPECT_GT(twoUpdates, 0.0f);
  EXPECT_FLOAT_EQ(rock->GetLinearVelocity().x, twoUpdates);
}

TEST_F(DishEngineTest, WaveKeepsTheStepsTimeWhileTheSharedPulseRunsByTheClock) {
  PulseTimers& pulses = shared.State().pulses;
  pulses.Create();
  Timer& clockPulse = *pulses.pulseTimerMedium;
  BranchPhysics& branch = *creature->branches[0];
  const double period = clockPulse.duration;
  // The force expected when the wave is ms into its period: 10 at a quarter of it, 0 at half and
  // -10 at three quarters.
  auto sway = [&](double ms) { return 10.0 * std::sin(ms / period * 2.0 * std::numbers::pi); };
  dish.live = true;
  // The timer counts down, so three quarters remaining means one quarter has passed.
  clockPulse.remaining = clockPulse.duration * 3 / 4;  // a quarter turn in: the crest
  ASSERT_EQ(Frame(16), 1);
  EXPECT_NEAR(branch.dragForce.x, 10.0f, 1e-3f);
  // Each step moves the wave on by one step's time, however far the clock
  // (a busy machine's late frames) takes the shared pulse meanwhile.
  for (int k = 1; k <= 90; ++k) {
    clockPulse.Update(700);
    ASSERT_EQ(Frame(16), 1);
    EXPECT_NEAR(branch.dragForce.x, sway(period / 4 + k * 1000.0 / 60.0), 1e-3) << k;
  }
  // Editing, then live again: the wave starts where the shared pulse stands.
  dish.live = false;
  Frame(16);
  dish.live = true;
  clockPulse.remaining = clockPulse.duration / 4;  // the trough
  ASSERT_EQ(Frame(16), 1);
  EXPECT_NEAR(branch.dragForce.x, -10.0f, 1e-3f);
}

TEST_F(DishEngineTest, CurrentsPushTheBodiesTouchingThemAndSkipBodiesThatDied) {
  FakeCurrent current;
  current.section.body = MakeBox(*dish.physics->world, 100, 100, 5, 5, b2_staticBody, true);
  current.section.listener.Register(dish.physics.get(), current.section.body->GetFixtureList());
  room.currents.push_back(&current);
  FakeCreature* swimmer = AddCreature(77, "swimmer", 102, 100);
  swimmer->branches[0]->drag = 0.0f;
  dish.live = true;
  // Contacts come out of a physics step, so one step has to make them before a later one can find
  // bodies to push.
  Frame(16);
  Frame(16);
  ASSERT_FALSE(current.section.pushed.empty());
  current.section.pushed.clear();
  // Both creatures touch the section; each is pushed once per step.
  Frame(16);
  EXPECT_EQ(current.section.pushed.size(), 2u);
  // A creature that dies in its step is not pushed, and its touch is not read.
  current.section.pushed.clear();
  // Creatures step before the currents push, so the swimmer is already gone when the section's
  // touches are read in the same step.
  swimmer->onStep = [&] { swimmer->Destroy(); };
  Frame(16);
  EXPECT_EQ(current.section.pushed.size(), 1u);
  current.destroyed = true;
  current.section.pushed.clear();
  Frame(16);
  EXPECT_TRUE(current.section.pushed.empty());
}

TEST_F(DishEngineTest, ACrowdInOneSectionIsPushedOnceABodyInTheOrderOfItsFirstTouch) {
  FakeCurrent current;
  current.section.body = MakeBox(*dish.physics->world, 300, 100, 30, 30, b2_staticBody, true);
  current.section.listener.Register(dish.physics.get(), current.section.body->GetFixtureList());
  room.currents.push_back(&current);
  // Two fixtures a body: more touches than bodies, and enough for the long-list path.
  std::vector<b2Body*> crowd;
  // Eight columns and five rows, 5 pixels apart, run from (280, 85) to (315, 105), well inside the
  // section. The fixture's own creature at (100, 100) stays outside, so only the crowd is counted.
  for (int i = 0; i < 40; ++i) {
    b2Body* body = MakeBox(*dish.physics->world, 280.0f + 5.0f * (i % 8), 85.0f + 5.0f * (i / 8), 1, 1);
    b2PolygonShape second;
    second.SetAsBox(0.5f, 0.5f, b2Vec2(1.0f, 0.0f), 0.0f);
    body->CreateFixture(&second, 1.0f);
    crowd.push_back(body);
  }
  dish.live = true;
  Frame(16);
  Frame(16);
  // What the push reads: the section's touches as the creatures' step leaves them.
  std::vector<b2Body*> expected;
  // This runs after the last physics step and before the push, so it sees the list the push will
  // see. It works out the answer the slow way: skip records that are no longer live, then keep
  // each body at its first touch.
  creature->onStep = [&] {
    expected.clear();
    const ContactListener& listener = current.section.listener;
    for (const ContactRecord& record : listener.touching) {
      if (!dish.physics->contactManager->IsLive(record)) continue;
      b2Body* body = record.Other(listener.fixture)->GetBody();
      if (std::find(expected.begin(), expected.end(), body) == expected.end()) expected.push_back(body);
    }
  };
  for (int step = 0; step < 3; ++step) {
    current.section.pushed.clear();
    ASSERT_EQ(Frame(16), 1);
    ASSERT_GT(current.section.listener.touching.size(), 2 * crowd.size() - 1) << step;
    EXPECT_EQ(current.section.pushed, expected) << step;
    EXPECT_EQ(current.section.pushed.size(), crowd.size()) << step;
  }
}

TEST_F(DishEngineTest, ClearDestroysItemsCreaturesAndTheRoomContents) {
  FakeCurrent current;
  current.section.body = MakeBox(*dish.physics->world, 0, 0, 1, 1, b2_staticBody, true);
  room.currents.push_back(&current);
  auto item = std::make_unique<FakeItem>();
  item->body = MakeBox(*dish.physics->world, 5, 5, 1, 1);
  DishItem* raw = dish.AddItem(std::move(item));
  dish.Clear();
  EXPECT_TRUE(raw->dead);
  EXPECT_EQ(raw->body, nullptr);
  EXPECT_TRUE(creature->IsDestroyed());
  EXPECT_TRUE(room.emptied);
  EXPECT_TRUE(current.destroyed);
  EXPECT_EQ(dish.physics->world->GetBodyCount(), 0);
  // Frame() cannot be used here, because this update deletes the creature whose steps it would
  // read afterwards.
  clock.now += 16;  // the tracked creature goes in this frame
  Shared().timeKeeper->Tick();
  dish.Update();
  EXPECT_TRUE(dish.items.empty());
  EXPECT_TRUE(dish.creatures.empty());
}

}  // namespace
