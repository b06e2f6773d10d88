/*
 * Drives creatures through hand-made frames and checks how they starve, decompose, grow, eat, lay
 * eggs, trail bubbles and finally leave the dish. The fixture owns a fake clock, a dish, a
 * flag-driven level and recording fakes for eggs, effects and log lines, so a test sets a state,
 * advances time and reads what was recorded. Time reaches a creature by moving the clock, ticking
 * the keeper and then updating, in that order. Simulation work goes through Update and its live
 * argument, while eggs, bubbles and photophores go through UpdateFrame. Most tests call these
 * directly; the last one lets the dish own and drive its creatures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/AppTestSupport.h"
#include "app/Dendrell.h"
#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/BodyTestSupport.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"
#include "render/particles/ParticleEmitters.h"
#include "render/sprites/ZelSprite.h"
#include "support/AssetCacheReset.h"
#include "support/BoxPolygon.h"
#include "support/FlagGame.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

namespace {

struct Egg : DishItem {};

// Lays eggs as small boxes in the dish; remembers the generator's seed at
// each spawn, so a test can replay the kick's draws.
class FakeEggs : public IEggSpawner {
 public:
  DishItem* Spawn(const Vector2& position, const nlohmann::ordered_json& document, DishEngine& dish) override {
    // Recorded before the failure check, so a refused request still adds a document but no seed
    // and no egg. The three lists share indices only as long as no spawn has failed.
    documents.push_back(document);
    if (fail) return nullptr;
    // The seed is read before the egg is handed back, because the kick's random draws come after
    // Spawn returns. Restoring this seed therefore reproduces exactly those draws.
    seeds.push_back(GameRandom::Seed());
    auto egg = std::make_unique<Egg>();
    egg->body = MakeBox(*dish.physics->world, position.x, position.y, 0.5f, 0.5f);
    // The raw pointer is stored before the move hands ownership to the dish; it stays usable only
    // as long as the dish keeps the item.
    eggs.push_back(egg.get());
    return dish.AddItem(std::move(egg));
  }
  bool fail = false;
  std::vector<nlohmann::ordered_json> documents;
  std::vector<uint32_t> seeds;
  std::vector<DishItem*> eggs;
};

struct Gibs : IDishEffects {
  // Keeps just the effect's name; position, body and the last number are dropped, so tests can
  // check which effects ran and in what order.
  void Emit(const std::string& name, const Vector2&, b2Body*, float) override { names.push_back(name); }
  std::vector<std::string> names;
};

struct CountingMuscle : ICreatureMuscle {
  void Update() override { ++updates; }
  int SomaId() const override { return 0; }
  // Claims one unit although UnitJoint returns null for it, so this muscle counts updates without
  // needing any joint in the world.
  int UnitCount() const override { return 1; }
  b2Joint* UnitJoint(int) const override { return nullptr; }
  ZelSprite* UnitLineSprite(int) const override { return nullptr; }
  void RemoveUnit(int) override {}
  int updates = 0;
};

class CreatureLifeTest : public ::testing::Test {
 protected:
  // Must be declared ahead of the dish, whose initializer calls shared.Objects(). Members are
  // destroyed in reverse order, so this state also outlives the dish and the creatures.
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    Files::SetDataRoot(SourceDir() + "/data/");
    EmptyAssetCaches();
    SeedGameRandom(5);
    keeper = &shared.MakeTimeKeeper(clock);
    auto effects = std::make_unique<Gibs>();
    // The pointer has to be taken before the next line moves the effects into the dish; afterwards
    // the local unique_ptr is empty.
    gibs = effects.get();
    dish.Init(std::move(effects));
    game.level = std::make_unique<FlagLevel>();
    // A typed view of the level that the game owns, used for setting flags; replacing game.level
    // would leave it dangling.
    level = static_cast<FlagLevel*>(game.level.get());
    shared.SetGameWindow(&game);
    TheCreaturePartMakers().eggs = &eggs;
    SetLogMirror([this](const std::string& m) { logLines.push_back(m); });
  }
  void TearDown() override {
    // The mirror captures this fixture and appends to logLines. As the last declared member,
    // logLines is destroyed first, so the mirror has to go before any member does.
    SetLogMirror(nullptr);
    shared.SetGameWindow(nullptr);
    creatures.clear();
  }

  Creature& Default(float calories = 100.0f) {
    creatures.push_back(Creature::CreateDefault(&dish));
    creatures.back()->calories = calories;
    return *creatures.back();
  }
  // Makes a square branch of the given half extent at a world position. The parent is set before
  // AddBranch, so the creature already sees where the branch hangs when it takes it in.
  Branch* Box(Creature& c, Branch* parent, Vector2 at, float half = 1.0f) {
    auto made =
        BranchPoly::Create(dish.physics->world.get(), at, 0.0f, {BoxPolygon(half, half)}, std::nullopt, std::nullopt);
    made->SetParent(parent, false);
    return c.AddBranch(std::move(made));
  }
  // One fixed step after a frame of ms milliseconds.
  // One update as the frame loop runs it, ending with the update's input.
  void Step(Creature& c, bool live, int ms = 16) {
    // Timers and age follow these milliseconds, while the step length passed to Update stays at
    // 1/60 s. A single Step can thus skip 35 seconds of decomposing without 35 seconds of
    // simulation. The physics world is not stepped here.
    clock.now += ms;
    keeper->Tick();
    c.Update(1.0f / 60.0f, live);
    GameInput().EndUpdate();
  }
  int Lines(const std::string& part) const {
    int n = 0;
    for (const auto& line : logLines) n += line.find(part) != std::string::npos;
    return n;
  }

  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;
  DishEngine dish{shared.Objects()};
  Gibs* gibs = nullptr;
  RunningGame game;
  FlagLevel* level = nullptr;
  FakeEggs eggs;
  std::vector<std::unique_ptr<Creature>> creatures;
  std::vector<std::string> logLines;
};

TEST_F(CreatureLifeTest, StarvationAndLostLimbsKillTheCoreOnlyWhenLiveUnderTheFlag) {
  enum Limbs { kHealthy, kDecomposing, kNone };
  struct Case {
    const char* name;
    bool live;
    bool deathFlag;
    float calories;
    Limbs limbs;
    bool coreKilled;
  };
  const Case cases[] = {
      {"starving", true, true, 9.9f, kHealthy, true},
      {"fed", true, true, 10.0f, kHealthy, false},
      {"no flag", true, false, 9.9f, kDecomposing, false},
      {"editing", false, true, 5.0f, kHealthy, false},
      {"limbs all decomposing", true, true, 100.0f, kDecomposing, true},
      {"only a core", true, true, 100.0f, kNone, true},
  };
  for (const Case& k : cases) {
    level->flags.clear();
    if (k.deathFlag) level->flags.insert("creature_death");
    // Each row gets a fresh creature in the same dish. They overlap at the origin, which does no
    // harm because no row steps the physics world.
    Creature& c = Default(k.calories);
    if (k.limbs != kNone) {
      for (const Vector2& at : {Vector2(3, 0), Vector2(-3, 0)}) {
        Branch* box = Box(c, c.baseBranch, at);
        if (k.limbs == kDecomposing) box->BeginDecomposing();
      }
    }
    Step(c, k.live, 20);
    EXPECT_EQ(c.baseBranch->IsKilled(), k.coreKilled) << k.name;
    EXPECT_TRUE(c.IsAlive()) << k.name;  // killed, but its health is left
    // Age comes from the clock and not from the step length: 20 ms gives 0.02, where 1/60 s would
    // give about 0.0167. A step that is not live adds nothing.
    EXPECT_FLOAT_EQ(c.Age(), k.live ? 0.02f : 0.0f) << k.name;
  }
}

TEST_F(CreatureLifeTest, HoldingTheBrainKeyFreezesTheCellsButNotTheMuscles) {
  Creature& c = Default();
  auto* muscle = static_cast<CountingMuscle*>(c.AdoptMuscle(std::make_unique<CountingMuscle>()));
  // An ablated cell pins its biobits to -70 mV at every simulated substep.
  Cell* cell = c.brain->GetOrCreateCell(1);
  cell->ablated = true;
  auto owned = std::make_unique<Biobit>();
  Biobit* bit = owned.get();
  c.brain->AddBiobit(std::move(owned));
  // The brain owns the biobit and the cell lists it by raw pointer, so both registrations are
  // needed for the cell to reach it.
  cell->biobits.push_back(bit);
  // Any value other than -70 works here: an unchanged 5 after the first step proves that no
  // substep ran.
  bit->voltage = 5.0f;
  GameInput().KeyEvent(Creature::kBrainPauseKey, true);
  Step(c, true);
  EXPECT_FLOAT_EQ(bit->voltage, 5.0f);
  EXPECT_EQ(muscle->updates, 1);
  GameInput().KeyEvent(Creature::kBrainPauseKey, false);
  // Not a live step, yet the released key is enough for the cells to run again, so the brain's
  // simulation does not depend on the live argument.
  Step(c, false);
  EXPECT_FLOAT_EQ(bit->voltage, -70.0f);
  EXPECT_EQ(muscle->updates, 2);
}

TEST_F(CreatureLifeTest, GrowthAndEating) {
  Creature& c = Default();
  c.Rescale(0.02f);
  c.growth.growthRate = 0.75f;
  // Growth waits for a live step: this one leaves the size at 0.02, and the next live one takes it
  // to 0.02 x 1.75 = 0.035.
  Step(c, false);
  EXPECT_FLOAT_EQ(c.size, 0.02f);
  Step(c, true);
  EXPECT_FLOAT_EQ(c.size, 0.02f * 1.75f);  // the full ratio, not the ratio minus 1

  struct Case {
    float target;
    float amount;
    float after;
  };
  // The rows fit a gain of amount / 200 with a ceiling of 1: 0.7 + 0.5 is cut to 1.0, 0.3 + 0.5
  // gives 0.8 and 0.5 + 0.1 gives 0.6. The growth rate is set back to 1 before each meal to show
  // that eating resets it to 0.1.
  for (const Case& k : {Case{0.7f, 100.0f, 1.0f}, Case{0.3f, 100.0f, 0.8f}, Case{0.5f, 20.0f, 0.6f}}) {
    c.growth.targetSize = k.target;
    c.growth.growthRate = 1.0f;
    c.Eat("Plankton", k.amount);
    EXPECT_FLOAT_EQ(c.growth.targetSize, k.after) << k.target;
    EXPECT_FLOAT_EQ(c.growth.growthRate, 0.1f);
  }
  c.name = "Bob";
  c.calories = 70.0f;
  logLines.clear();
  c.Eat("Meat", 5.0f);
  EXPECT_EQ(Lines("creature Bob ate 5.0 of Meat   ( new total : 75.0 )"), 1);
}

TEST_F(CreatureLifeTest, AKillGreysCutsAndSharesCaloriesByMassInOrder) {
  Creature& c = Default(100.0f);
  Branch* arm = Box(c, c.baseBranch, {3, 0}, 1.0f);
  Branch* hand = Box(c, arm, {5, 0}, 0.5f);
  c.AddJoint(dish.physics->CreateWeldJoint(c.baseBranch->body, arm->body));
  c.AddJoint(dish.physics->CreateWeldJoint(arm->body, hand->body));
  // Read before the kill, because Mass() leaves out decomposing branches afterwards and both
  // shares are divided by the mass of the whole creature.
  const float whole = c.Mass();
  const float armShare = arm->body->GetMass() / whole * 100.0f;
  // The second share is taken from what the first one left. With an arm of 40% and a hand of 10%
  // of the mass, the arm gets 40, the hand 0.1 x 60 = 6, and 54 stay with the creature.
  const float handShare = hand->body->GetMass() / whole * (100.0f - armShare);

  c.KillBranch(arm);
  EXPECT_TRUE(arm->IsKilled());
  // A kill spreads down the tree in a weaker form: the hand starts decomposing and loses its
  // joint, but it is not killed, keeps its colour and emits no effect of its own.
  EXPECT_FALSE(hand->IsKilled());
  EXPECT_TRUE(arm->IsDecomposing() && hand->IsDecomposing());
  EXPECT_TRUE(arm->DecomposeTimer() && hand->DecomposeTimer());
  EXPECT_FLOAT_EQ(arm->caloriesKept, armShare);
  EXPECT_FLOAT_EQ(hand->caloriesKept, handShare);
  EXPECT_FLOAT_EQ(c.calories, 100.0f - armShare - handShare);
  EXPECT_TRUE(c.joints.empty());
  EXPECT_FLOAT_EQ(c.Mass(), c.baseBranch->body->GetMass());
  EXPECT_FLOAT_EQ(arm->FixtureSprites()[0]->color.GetR(), 0.4f);
  EXPECT_FLOAT_EQ(arm->FixtureSprites()[0]->color.GetB(), 0.4f);
  EXPECT_FLOAT_EQ(hand->FixtureSprites()[0]->color.GetR(), Branch::DefaultColor().GetR());
  EXPECT_EQ(gibs->names, (std::vector<std::string>{"gib"}));
  c.KillBranch(arm);  // once only
  EXPECT_EQ(gibs->names.size(), 1u);
}

TEST_F(CreatureLifeTest, DecomposingBranchesDieThenBurstAndGo) {
  Creature& c = Default();
  Branch* arm = Box(c, c.baseBranch, {3, 0});
  // Damage alone does not kill the branch; the following step notices the spent health, kills it
  // and starts its timer.
  arm->TakeDamage(100);
  Step(c, true);
  ASSERT_TRUE(arm->IsKilled());
  ASSERT_TRUE(arm->DecomposeTimer());
  // The dead arm bursts and goes when its timer runs out.
  Step(c, true, 35000);
  EXPECT_TRUE(arm->destroyed);
  EXPECT_EQ(c.branches, (std::vector<Branch*>{c.baseBranch}));
  // One effect comes from the kill and one from the burst, so a branch that goes the whole way
  // emits twice.
  EXPECT_EQ(gibs->names, (std::vector<std::string>{"gib", "gib"}));

  // A dead creature decomposes as a whole: the core's first run-out kills
  // it, the second removes it, and the next live step destroys the creature.
  Box(c, c.baseBranch, {-3, 0});
  c.baseBranch->health = 0;
  Step(c, true);
  for (Branch* b : c.branches) EXPECT_TRUE(b->DecomposeTimer().has_value());
  Step(c, true, 35000);
  Step(c, true, 35000);
  EXPECT_TRUE(c.branches.empty());
  // Losing the last branch does not destroy the creature within the same step, so callers can
  // still meet a creature with an empty branch list.
  EXPECT_FALSE(c.IsDestroyed());
  Step(c, true);
  EXPECT_TRUE(c.IsDestroyed());
}

TEST_F(CreatureLifeTest, DecomposingLivingBranchIsKilledAndGetsASecondCountdown) {
  Creature& c = Default();
  Branch* fin = Box(c, c.baseBranch, {3, 0});
  fin->StartDecompose();
  // Saved up front because the run-out replaces the timer. Stepping by exactly this many
  // milliseconds is enough to make it expire.
  const int period = fin->DecomposeTimer()->duration;
  Step(c, true, period);
  EXPECT_EQ(fin->health, 0);
  EXPECT_FALSE(fin->IsKilled());  // killed at the next step
  // The new countdown lies between half the first period and just under all of it, so the short
  // step that follows kills the branch without bursting it.
  EXPECT_GE(fin->DecomposeTimer()->remaining, period / 2);
  EXPECT_LT(fin->DecomposeTimer()->remaining, period);
  Step(c, true);
  EXPECT_TRUE(fin->IsKilled());
  EXPECT_FALSE(fin->destroyed);
}

TEST_F(CreatureLifeTest, EggsUnderTheFlagCostSeventyAndKeepTheirParentsGroup) {
  level->flags.insert("egg_laying");
  Creature& c = Default(220.0f);
  c.cachedJson = nlohmann::ordered_json::array({"doc"});
  Creature& other = Default();
  // Two eggs in three frames: 220 - 70 = 150, then 150 - 70 = 80, and 80 is too little for a
  // third.
  for (int frame = 0; frame < 3; ++frame) c.UpdateFrame();
  EXPECT_FLOAT_EQ(c.calories, 80.0f);
  ASSERT_EQ(eggs.eggs.size(), 2u);
  EXPECT_EQ(Lines("Creature '' laying egg."), 2);
  EXPECT_EQ(eggs.documents[0], *c.cachedJson);
  b2ContactFilter filter;
  for (size_t i = 0; i < eggs.eggs.size(); ++i) {
    b2Body* egg = eggs.eggs[i]->body;
    EXPECT_EQ(egg->GetFixtureList()->GetFilterData().groupIndex, CollisionGroupFor(c.id));
    // Box2D never lets fixtures collide when they share a negative group. Two different groups
    // fall back to the category and mask bits, which is why the other creature still hits the egg.
    EXPECT_FALSE(filter.ShouldCollide(egg->GetFixtureList(), c.baseBranch->body->GetFixtureList()));
    EXPECT_TRUE(filter.ShouldCollide(egg->GetFixtureList(), other.baseBranch->body->GetFixtureList()));
    // The kick: x then y, each within +-int(mass x 100).
    GameRandom::SetSeed(eggs.seeds[i]);
    int m = static_cast<int>(egg->GetMass() * 100.0f);
    // The draws stay in separate statements because C++ does not fix the order in which function
    // arguments are evaluated. For a mass of 1, m is 100 and each impulse lies within -100 and
    // 100.
    int x = RandomInt(-m, m);
    int y = RandomInt(-m, m);
    EXPECT_FLOAT_EQ(egg->GetLinearVelocity().x * egg->GetMass(), static_cast<float>(x));
    EXPECT_FLOAT_EQ(egg->GetLinearVelocity().y * egg->GetMass(), static_cast<float>(y));
  }
  EXPECT_NE(eggs.eggs[0]->body->GetLinearVelocity(), eggs.eggs[1]->body->GetLinearVelocity());

  struct Case {
    const char* name;
    bool flag;
    bool game;
    bool spawnFails;
  };
  for (const Case& k : {Case{"no flag", false, true, false}, Case{"no game", true, false, false},
                        Case{"no egg made", true, true, true}}) {
    level->flags.clear();
    if (k.flag) level->flags.insert("egg_laying");
    shared.SetGameWindow(k.game ? &game : nullptr);
    eggs.fail = k.spawnFails;
    // 200 is enough for an egg, as 150 was above, so an unchanged total shows that calories are
    // charged only once an egg really exists.
    c.calories = 200.0f;
    c.UpdateFrame();
    EXPECT_FLOAT_EQ(c.calories, 200.0f) << k.name;
    EXPECT_EQ(eggs.eggs.size(), 2u) << k.name;
  }
}

TEST_F(CreatureLifeTest, BubbleTrailFollowsTheLivingAndEndsAtDeath) {
  Creature& c = Default();
  c.SetPosition({4, 5}, 0.0f);
  struct Case {
    float vy;
    int interval;
  };
  // The intervals fit 3500 / sqrt(speed), cut to a whole number and limited to 3500: speed 16
  // gives 875, 3 gives 2020, and 0.25 would give 7000 but stops at 3500.
  for (const Case& k : {Case{16.0f, 875}, Case{0.25f, 3500}, Case{3.0f, 2020}}) {
    c.baseBranch->body->SetLinearVelocity(b2Vec2(0.0f, k.vy));
    c.UpdateFrame();
    EXPECT_EQ(c.BubbleEmitter()->interval, k.interval) << k.vy;
    EXPECT_FLOAT_EQ(c.BubbleEmitter()->velocity.y, k.vy * 0.01f);
  }
  EXPECT_FLOAT_EQ(c.BubbleEmitter()->position.x, 4.0f);
  // Starved: the core is killed but keeps its health, and the trail goes on.
  c.KillBranch(c.baseBranch);
  c.UpdateFrame();
  EXPECT_FALSE(c.BubbleEmitter()->finished);
  // The trail depends on the core's health and not on its killed state, so spending the health is
  // what ends it.
  c.baseBranch->health = 0;
  c.UpdateFrame();
  EXPECT_TRUE(c.BubbleEmitter()->finished);
}

TEST_F(CreatureLifeTest, RemovedPhotophoresLeaveAtTheNextFrame) {
  struct Glow : ICreaturePhotophore {
    void Update() override { ++updates; }
    bool IsRemoved() const override { return removed; }
    int updates = 0;
    bool removed = false;
  };
  Creature& c = Default();
  auto* kept = static_cast<Glow*>(c.AdoptPhotophore(std::make_unique<Glow>()));
  auto* gone = static_cast<Glow*>(c.AdoptPhotophore(std::make_unique<Glow>()));
  gone->removed = true;
  c.UpdateFrame();
  EXPECT_EQ(c.photophores, (std::vector<ICreaturePhotophore*>{kept}));
  // The removed photophore still gets its update in the frame that drops it. Reading it here
  // relies on the creature keeping the object allocated after taking it off the list.
  EXPECT_EQ(gone->updates, 1);
}

TEST_F(CreatureLifeTest, DefaultCreaturesLiveInADishUntilTheyStarve) {
  level->flags.insert("creature_death");
  auto owned = Creature::CreateDefault(&dish);
  // Valid only until the dish drops the creature, so it is not read after the second loop.
  Creature* hungry = owned.get();
  hungry->calories = 5.0f;
  Box(*hungry, hungry->baseBranch, {3, 0});
  dish.AddCreature(std::move(owned));
  auto fed = Creature::CreateDefault(&dish);
  // Without this limb the fed creature would count as only a core and die under the flag, whatever
  // its calories.
  Box(*fed, fed->baseBranch, {3, 0});
  // Moved well away so that the two creatures do not touch while the dish simulates them.
  fed->SetPosition({40, 0}, 0.0f);
  dish.AddCreature(std::move(fed));
  dish.live = true;
  for (int frame = 0; frame < 10; ++frame) {
    clock.now += 16;
    keeper->Tick();
    dish.Update();
  }
  EXPECT_TRUE(hungry->baseBranch->IsKilled());
  EXPECT_GT(hungry->Age(), 0.0f);
  EXPECT_EQ(dish.creatures.size(), 2u);
  // Its branches die, then burst and go; the emptied creature leaves the dish.
  for (int frame = 0; frame < 8 && dish.creatures.size() == 2; ++frame) {
    clock.now += 20000;
    keeper->Tick();
    dish.Update();
  }
  EXPECT_EQ(dish.creatures.size(), 1u);
  // The core and the limb of the fed creature; any higher count would mean that the starved one
  // left bodies behind.
  EXPECT_EQ(dish.physics->world->GetBodyCount(), 2);
  EXPECT_EQ(Lines("ERROR"), 0);
}

}  // namespace
