// The shipped organ limbs at work: each made headless as the body editor
// makes it, attached to a default creature that is live in a dish, and its
// organ driven through its own soma. Rocks are plain static bodies, food a
// plain item of the plankton kind.
#include <cmath>
#include <functional>
#include <set>
#include <algorithm>

#include "BindingsTestKit.h"
#include "app/Dendrell.h"
#include "app/services/LevelServices.h"
#include "app/time/MilliClock.h"
#include "app/ModeKinds.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/LimbGenerator.h"
#include "body/physics/BodyTag.h"
#include "body/BodyTestSupport.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/CreatureParts.h"
#include "body/dish/DishEngine.h"
#include "body/dish/DishItem.h"
#include "body/limbs/Limb.h"
#include "body/organs/Organ.h"
#include "body/organs/OrganBalloon.h"
#include "body/organs/OrganHarpoon.h"
#include "body/organs/OrganJet.h"
#include "body/organs/OrganMouth.h"
#include "body/organs/OrganSucker.h"
#include "body/organs/OrganTooth.h"
#include "render/particles/ZelParticleManager.h"
#include "support/FlagGame.h"
#include "support/TestServices.h"

namespace {

// Lays eggs as small boxes in the dish.
class BoxEggs : public IEggSpawner {
 public:
  DishItem* Spawn(const Vector2& position, const nlohmann::ordered_json&, DishEngine& dish) override {
    auto egg = std::make_unique<DishItem>();
    egg->kind = 4;
    egg->body = MakeBox(*dish.physics->world, position.x, position.y, 0.5f, 0.5f);
    ++laid;
    return dish.AddItem(std::move(egg));
  }
  int laid = 0;
};

// A particle manager for the organs' emitters; named effects are dropped.
struct Particles : IDishEffects {
  ZelParticleManager* ParticleManager() override { return &manager; }
  ZelParticleManager manager;
};

class ShippedOrganLimbs : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    keeper = &shared.MakeTimeKeeper(clock);
    keeper->targetRate = 60;
    keeper->Tick();
    dish.Init(std::make_unique<Particles>());
    dish.live = true;
    dish.SetSpeed(1.0f);
    registry.folder = "limbs";
    registry.LoadAll();
    auto level = std::make_unique<FlagLevel>();
    level->flags = {"egg_laying"};
    game.level = std::move(level);
    shared.SetGameWindow(&game);
    TheCreaturePartMakers().eggs = &eggs;
  }
  void TearDown() override {
    shared.SetGameWindow(nullptr);
    TheCreaturePartMakers().eggs = nullptr;
    BindingsTest::TearDown();
  }

  // Frames of 16 ms, each with one fixed step, as the game runs them.
  void Run(int frames, const std::function<void()>& afterEach = {}) {
    for (int i = 0; i < frames; ++i) {
      clock.now += 16;
      keeper->Tick();
      dish.Update();
      if (afterEach) afterEach();
    }
  }

  // A default creature at (x, y) in the dish with the named limb on its
  // right side; the limb's organ of that kind.
  template <class Kind>
  Kind* Grow(const std::string& limbName, float x = 0.0f, float y = 0.0f) {
    LimbGenerator* generator = registry.Find(limbName);
    if (generator == nullptr) return nullptr;
    auto made = Creature::CreateDefault(&dish);
    std::unique_ptr<Limb> limb = generator->MakeLimb(dish, -1, 1.0f);
    if (!limb) return nullptr;
    limb->SetPosition(Vector2(40.0f, 0.0f), 0.0f);
    if (!limb->AttachToCreature(*made, made->baseBranch)) return nullptr;
    Limb* kept = made->AdoptLimb(std::move(limb));
    creature = static_cast<Creature*>(dish.AddCreature(std::move(made)));
    creature->SetPosition({x, y}, 0);
    for (Branch* b : kept->branches) {
      if (auto* organ = dynamic_cast<Kind*>(b->organ)) return organ;
    }
    return nullptr;
  }
  // A default creature without limbs at (x, y), its core with plenty of health.
  Branch* Bystander(float x, float y) {
    auto* other = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
    other->SetPosition({x, y}, 0);
    other->baseBranch->health = 1000;
    return other->baseBranch;
  }
  // A static box the size of a rock.
  b2Body* Rock(const Vector2& at, float half) {
    return MakeBox(*dish.physics->world, at.x, at.y, half, half, b2_staticBody);
  }
  DishItem* Plankton(const Vector2& at, float calories) {
    auto item = std::make_unique<DishItem>();
    item->kind = 2;
    item->calories = calories;
    item->body = MakeBox(*dish.physics->world, at.x, at.y, 0.5f, 0.5f, b2_staticBody);
    SetBodyItem(item->body, item.get());
    return dish.AddItem(std::move(item));
  }
  static Vector2 At(const Branch* b) { return b->GetPosition(); }
  Vector2 Core() const { return creature->GetPosition(); }

  struct HandClock : MilliClock {
    int64_t now = 100000;
    int64_t NowMs() const override { return now; }
  };
  HandClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  DishEngine dish{TestServices::Objects()};
  GeneratorManager registry;
  RunningGame game;
  BoxEggs eggs;
  Creature* creature = nullptr;
};

// Both mouths eat the plankton that floats in; the creature's calories rise
// by its worth, and past the threshold it lays an egg. Only the mouth bites.
TEST_F(ShippedOrganLimbs, MouthsEatPlanktonFeedTheCreatureAndItLaysAnEgg) {
  struct Case {
    const char* limb;
    bool bites;
  };
  for (const Case& k : {Case{"mouth", true}, Case{"grazer", false}}) {
    SCOPED_TRACE(k.limb);
    auto* mouth = Grow<OrganMouth>(k.limb, 0, 200.0f * eggs.laid);
    ASSERT_NE(mouth, nullptr);
    EXPECT_TRUE(mouth->FirstBranch()->invisible);
    Run(10);
    creature->calories = 120.0f;
    const int laidBefore = eggs.laid;
    Plankton(At(mouth->FirstBranch()), 45.0f);
    Run(3);  // eaten in a step, the egg laid at the next frame
    EXPECT_EQ(std::count_if(dish.items.begin(), dish.items.end(), [](const auto& i) { return i->kind == 2; }), 0);
    EXPECT_EQ(eggs.laid, laidBefore + 1) << "165 calories are past the threshold of 150";
    EXPECT_NEAR(creature->calories, 120.0f + 45.0f - 70.0f, 1.0f);

    // Another creature's core in the mouth.
    Branch* victim = Bystander(1000.0f, 200.0f * eggs.laid);
    victim->body->SetTransform(mouth->FirstBranch()->body->GetPosition(), 0);
    Run(2);
    EXPECT_EQ(victim->health < 1000, k.bites);
  }
  EXPECT_EQ(ErrorLines(), 0);
}

// The tooth wounds only when its muscles swing it against another creature.
TEST_F(ShippedOrganLimbs, ASwungToothBitesAStillOneDoesNot) {
  auto* tooth = Grow<OrganTooth>("tooth");
  ASSERT_NE(tooth, nullptr);
  tooth->damage = 10.0f;
  Creature* biter = creature;
  ASSERT_EQ(biter->muscles.size(), 2u);
  Branch* fang = tooth->FirstBranch();
  Branch* victim = Bystander(1000.0f, 1000.0f);
  // Held still just clear of the fang's tip, where the swing strikes it.
  victim->body->SetType(b2_kinematicBody);
  victim->body->SetTransform(fang->body->GetPosition() + b2Vec2(4, 12), 0);
  Run(30);
  EXPECT_EQ(victim->health, 1000) << "a still tooth";

  Brain& brain = *biter->brain;
  int frame = 0;
  Run(120, [&] {
    // The two muscles in turn, a quarter second each.
    const int pulling = (frame++ / 15) % 2;
    brain.FindBiobit(biter->muscles[pulling]->SomaId())->stimulation = 2;
  });
  EXPECT_LT(victim->health, 1000);
  EXPECT_EQ(ErrorLines(), 0);
}

// The jet pushes the creature away from the side it sits on.
TEST_F(ShippedOrganLimbs, AFiringJetPushesTheCreature) {
  auto* jet = Grow<OrganJet>("jet");
  ASSERT_NE(jet, nullptr);
  ASSERT_NE(jet->cell, nullptr);
  Run(30);
  const Vector2 rest = Core();
  float throttle = 0;
  Run(90, [&] {
    jet->cell->stimulation = 2;
    throttle = std::max(throttle, jet->throttle);
  });
  EXPECT_GT(throttle, 0.1f);
  EXPECT_LT(Core().x, rest.x - 5.0f) << "the jet on the right pushes to the left";
  EXPECT_EQ(ErrorLines(), 0);
}

// Shot by its Fire cell, the head flies to a rock ahead, hooks it, reels the
// creature in and is welded back.
TEST_F(ShippedOrganLimbs, TheHarpoonFiresLatchesAndReelsBack) {
  auto* harpoon = Grow<OrganHarpoon>("harpoon");
  ASSERT_NE(harpoon, nullptr);
  Run(10);
  ASSERT_NE(harpoon->fireCell, nullptr);
  ASSERT_FALSE(harpoon->fired);
  ASSERT_NE(harpoon->weld, nullptr);
  const Vector2 head = At(harpoon->head);
  Rock(Vector2(head.x + 60.0f, head.y), 8.0f);

  bool fired = false, latched = false, back = false;
  float farthest = 0, coreWhenBack = 0, gapWhenBack = 0;
  Run(300, [&] {
    if (!fired) harpoon->fireCell->stimulation = 2;
    fired = fired || harpoon->fired;
    latched = latched || harpoon->latch != nullptr;
    const float gap = Vector2::Subtract(At(harpoon->head), At(harpoon->parent)).Length();
    farthest = std::max(farthest, gap);
    if (latched && !back && !harpoon->fired) {
      back = true;
      coreWhenBack = Core().x;
      gapWhenBack = gap;
      EXPECT_EQ(harpoon->latch, nullptr);
      EXPECT_NE(harpoon->weld, nullptr);
    }
  });
  EXPECT_TRUE(fired);
  EXPECT_GT(farthest, 30.0f) << "the head flew";
  EXPECT_TRUE(latched);
  ASSERT_TRUE(back) << "welded back";
  EXPECT_LT(gapWhenBack, 1.0f);
  EXPECT_GT(coreWhenBack, 20.0f) << "the catch reeled the creature toward the rock";
  EXPECT_EQ(ErrorLines(), 0);
}

// A dead harpooner whose barrel decomposes before the head: the head goes
// with the barrel, and the creature, down to no branch, leaves the dish
// within two decompose periods of its death.
TEST_F(ShippedOrganLimbs, ADeadHarpoonerWhoseBarrelGoesFirstLeavesTheDish) {
  auto* harpoon = Grow<OrganHarpoon>("harpoon");
  ASSERT_NE(harpoon, nullptr);
  Run(10);
  ASSERT_NE(harpoon->weld, nullptr) << "loaded, its head and barrel known";
  Branch* barrel = harpoon->parent;
  const Creature* dead = creature;
  creature->baseBranch->health = 0;
  Run(2);
  ASSERT_FALSE(creature->IsAlive());
  ASSERT_TRUE(barrel->DecomposeTimer().has_value());
  // The barrel's decompose timer runs out first: the step removes it so.
  barrel->Gib(1.0f);
  creature->RemoveBranch(barrel, false, false);
  const int decomposePeriodFrames = 35000 / 16 + 1;
  Run(2 * decomposePeriodFrames);
  const bool inDish =
      std::any_of(dish.creatures.begin(), dish.creatures.end(), [dead](const auto& c) { return c.get() == dead; });
  EXPECT_FALSE(inDish);
  EXPECT_EQ(ErrorLines(), 0);
}

// While its cell is excited the sucker holds to the rock it touches and the
// creature cannot be pulled off; inhibited, it lets go.
TEST_F(ShippedOrganLimbs, TheSuckerHoldsToRockAndLetsGo) {
  auto* sucker = Grow<OrganSucker>("sucker");
  ASSERT_NE(sucker, nullptr);
  ASSERT_NE(sucker->cell, nullptr);
  Run(10);
  Rock(At(sucker->FirstBranch()), 2.0f);
  Run(60);
  EXPECT_EQ(sucker->joint, nullptr) << "a quiet sucker does not grip";

  bool held = false;
  Run(60, [&] {
    sucker->cell->stimulation = 2;
    held = held || sucker->joint != nullptr;
  });
  ASSERT_TRUE(held);
  // Pulled away, it stays on the rock.
  const Vector2 pad = At(sucker->FirstBranch());
  Run(30, [&] {
    sucker->cell->stimulation = 2;
    creature->baseBranch->body->ApplyForceToCenter(b2Vec2(-200.0f * creature->baseBranch->body->GetMass(), 0), true);
  });
  EXPECT_NE(sucker->joint, nullptr);
  EXPECT_LT(Vector2::Subtract(At(sucker->FirstBranch()), pad).Length(), 3.0f);

  // Held down by inhibition, it lets go and stays off.
  Run(120, [&] { sucker->cell->stimulation = -2; });
  EXPECT_EQ(sucker->joint, nullptr);
  EXPECT_EQ(ErrorLines(), 0);
}

// The balloon's buoyancy follows its motor neuron: firing, it lifts the
// creature; quiet, it still floats it, less (its limb says so).
TEST_F(ShippedOrganLimbs, TheBalloonChangesBuoyancy) {
  auto* balloon = Grow<OrganBalloon>("balloon");
  ASSERT_NE(balloon, nullptr);
  ASSERT_NE(balloon->cell, nullptr);
  Branch* bladder = balloon->FirstBranch();
  Run(60);
  const float quiet = bladder->buoyancy;
  float y = Core().y;
  Run(60);
  const float quietRise = y - Core().y;
  float lowest = quiet;
  y = Core().y;
  Run(60, [&] {
    balloon->cell->stimulation = 2;
    lowest = std::min(lowest, bladder->buoyancy);
  });
  const float firingRise = y - Core().y;
  EXPECT_LT(lowest, quiet - 1.0f);
  EXPECT_GT(quietRise, 0.0f) << "a quiet balloon sinks";
  EXPECT_GT(firingRise, quietRise + 1.0f) << "up is toward smaller y";
  EXPECT_EQ(ErrorLines(), 0);
}

}  // namespace
