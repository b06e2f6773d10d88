/*
 * Checks how mouths, teeth, aesthetic branches and a larynx act on what they touch and on their
 * own state. The mouth tests place creature branches and food in the dish's world and call
 * LiveStep twice, because a contact has to begin in one step before it can count in the next.
 * Results are read back from calories, health, flags and the particle calls recorded through the
 * dish's effects. The tooth and aesthetic tests call Update directly, so no physics step comes
 * between setting a velocity or filter and checking it. Table rows that share the world sit 100
 * units apart, out of each other's reach.
 */
#include <cmath>

#include "body/dish/DishItem.h"
#include "body/organs/OrganAesthetic.h"
#include "body/organs/OrganMouth.h"
#include "body/organs/OrganTooth.h"
#include "body/OrganTestKit.h"
#include "body/physics/PhysicsEngine.h"
#include "render/particles/ParticleEmitters.h"
#include "render/particles/ZelParticleManager.h"

namespace {

// Records the dish's particle calls and hands out a particle manager.
class RecordingEffects : public IDishEffects {
 public:
  struct Emitted {
    std::string name;
    Vector2 position;
    float amount;
  };
  // The body argument is dropped, so a recorded call stays readable after that body is destroyed.
  void Emit(const std::string& name, const Vector2& position, b2Body*, float amount) override {
    emitted.push_back({name, position, amount});
  }
  ZelParticleManager* ParticleManager() override { return &particles; }
  std::vector<Emitted> emitted;
  ZelParticleManager particles;
};

class MouthTest : public OrganTest {
 protected:
  void SetUp() override {
    OrganTest::SetUp();
    auto recording = std::make_unique<RecordingEffects>();
    // Taken before the move: afterwards the dish owns the object and this pointer only looks at
    // it, so it holds as long as dish.effects is not replaced.
    effects = recording.get();
    dish.effects = std::move(recording);
  }
  // A creature-owned square branch.
  Branch* Part(Creature& creature, float x, float y, float h = 1.0f) {
    return creature.AddBranch(BranchPoly::Create(&World(), {x, y}, 0, {Square(h)}, std::nullopt, std::nullopt));
  }
  // Makes a static item that overlaps a mouth without being pushed away. The group goes into the
  // fixture's filter, which is how a test marks the item as some creature's egg; 0 leaves it plain
  // food. The dish becomes the owner and the returned pointer is for checks.
  DishItem* Food(float calories, float x, int group = 0) {
    auto item = std::make_unique<DishItem>();
    item->kind = 2;
    item->calories = calories;
    item->body = MakeBox(World(), x, 0, 0.5f, 0.5f, b2_staticBody);
    b2Filter filter = item->body->GetFixtureList()->GetFilterData();
    filter.groupIndex = static_cast<int16_t>(group);
    item->body->GetFixtureList()->SetFilterData(filter);
    // Links the body back to its item, so that a contact can be traced to it; this has to come
    // before the move below empties the pointer.
    SetBodyItem(item->body, item.get());
    return dish.AddItem(std::move(item));
  }
  RecordingEffects* effects = nullptr;
};

// The expected gib amount is the square root of the calories, with the calories capped at 30: 45
// gives sqrt(30), while 12.5 gives sqrt(12.5). The text shows rounded calories, so 12.5 becomes
// +13.
TEST_F(MouthTest, EatsItemsWithCaloriesButNotItsOwnEggs) {
  enum Egg { kFood, kOwnEgg, kOthersEgg };
  struct Case {
    float calories;
    Egg egg;
    const char* text;  // empty: not eaten
    float gibs;
  };
  const Case cases[] = {{45.0f, kFood, "+45", std::sqrt(30.0f)},
                        {12.5f, kFood, "+13", std::sqrt(12.5f)},
                        {0.0f, kFood, "", 0.0f},
                        {20.0f, kOthersEgg, "+20", std::sqrt(20.0f)},
                        // Last: the next row's new id would make it another creature's egg.
                        {20.0f, kOwnEgg, "", 0.0f}};
  float x = 0;
  int id = 4321;
  for (const Case& c : cases) {
    x += 100;
    Branch* branch = Part(own, x, 0);
    auto* mouth = Make<OrganMouth>("eat", branch);
    // A hatchling takes its egg's id after its body is built, so its own
    // eggs are not in the group of its parts: only the mouth tells them.
    own.id = ++id;
    // Eggs carry the group the game gives their creature's id.
    int16 group = 0;
    // Uses the id just assigned. In the last row that is 4326, while the branch was built under
    // 4325, so the group of the branch cannot reveal the egg as its own.
    if (c.egg == kOwnEgg) group = CollisionGroupFor(own.id);
    if (c.egg == kOthersEgg) group = CollisionGroupFor(other.id);
    DishItem* item = Food(c.calories, x + 0.5f, group);
    // The same creature eats in several rows, so only the gain is compared.
    float before = own.calories;
    // Forgets the calls of earlier rows, so the count of one below belongs to this item.
    effects->emitted.clear();
    LiveStep();
    LiveStep();
    if (*c.text == '\0') {
      EXPECT_FALSE(item->dead) << c.calories;
      EXPECT_EQ(item->calories, c.calories);
      EXPECT_TRUE(effects->emitted.empty());
      continue;
    }
    EXPECT_TRUE(item->dead);
    EXPECT_EQ(item->calories, 0.0f);
    EXPECT_FLOAT_EQ(own.calories - before, c.calories);
    ASSERT_EQ(effects->emitted.size(), 1u) << "an item is eaten once";
    EXPECT_EQ(effects->emitted[0].name, "gib");
    EXPECT_FLOAT_EQ(effects->emitted[0].amount, c.gibs);
    EXPECT_EQ(mouth->calorieText->templateJson["txt"], c.text);
    EXPECT_GE(sounds.channels[6].starts + sounds.channels[7].starts, 1) << "a chewing sound";
  }
}

// The first row meets every condition and each later row breaks exactly one: no decomposing, prey
// growing, eater growing, no carnivore. A failing row therefore points at one condition.
TEST_F(MouthTest, EatsOnlyDecomposingMeatOfCreaturesNotGrowing) {
  struct Case {
    bool decomposing;
    bool preyGrowing;
    bool eaterGrowing;
    bool carnivore;
    bool eaten;
  };
  const Case cases[] = {{true, false, false, true, true},
                        {false, false, false, true, false},
                        {true, true, false, true, false},
                        {true, false, true, true, false},
                        {true, false, false, false, false}};
  float x = 0;
  for (const Case& c : cases) {
    x += 100;
    Creature eater;
    eater.Init(&dish);
    Creature prey;
    prey.Init(&dish);
    auto* mouth = Make<OrganMouth>("eatveggie", Part(eater, x, 0));
    // Overrides whatever the organ name set, so the flag alone decides.
    mouth->carnivore = c.carnivore;
    Branch* meat = Part(prey, x + 1, 0);
    meat->caloriesKept = 9.0f;
    meat->health = 0;
    if (c.decomposing) meat->BeginDecomposing();
    eater.size = 0.8f;
    // A target size of 0.9 over a size of 0.8 makes a creature count as growing; equal sizes mean
    // it has finished.
    eater.growth.targetSize = c.eaterGrowing ? 0.9f : 0.8f;
    prey.size = 0.8f;
    prey.growth.targetSize = c.preyGrowing ? 0.9f : 0.8f;
    float before = eater.calories;
    LiveStep();
    LiveStep();
    EXPECT_EQ(meat->destroyed, c.eaten);
    EXPECT_FLOAT_EQ(eater.calories - before, c.eaten ? 9.0f : 0.0f);
    // Both creatures end with this pass of the loop, so the mouth on the eater's branch has to go
    // before them.
    organs.clear();
  }
}

// Only the second step costs health: 2.5 is cut to 2 and taken twice, so 100 - 2 x 2 = 96.
TEST_F(MouthTest, MouthsBiteLivingBranchesTwicePerStep) {
  Branch* a = Part(own, 0, 0);
  Branch* b = Part(other, 1.5f, 0);
  Make<OrganMouth>("eat", a);
  Make<OrganMouth>("eat", b);
  Branch* bitten = Part(other, -1.5f, 0);
  Branch* spared = Part(own, -1.2f, 1.5f);
  a->health = b->health = bitten->health = spared->health = 100;
  LiveStep();  // the touches begin
  LiveStep();
  EXPECT_EQ(bitten->health, 96) << "2.5 truncated, twice per live step";
  EXPECT_EQ(spared->health, 100) << "never its own creature";
  EXPECT_EQ(a->health, 100) << "mouth branches are invulnerable sensors";
  EXPECT_TRUE(a->invulnerable);
  EXPECT_TRUE(a->invisible);
  EXPECT_EQ(a->drag, 0.0f);
  EXPECT_TRUE(a->body->GetFixtureList()->IsSensor());

  auto* veggie = Make<OrganMouth>("eatveggie", Part(own, 50, 0));
  Branch* near = Part(other, 51.5f, 0);
  near->health = 100;
  LiveStep();
  LiveStep();
  EXPECT_EQ(near->health, 100) << "a veggie mouth never bites";
  (void)veggie;
}

TEST_F(OrganTest, ToothHurtsInProportionToItsSpeedAgainstItsCreature) {
  struct Case {
    float speed;
    int taken;
  };
  // The expected losses fit damage x speed / 30 with the fraction dropped: 90 gives 7.5 and takes
  // 7, 6 gives 0.5 and takes nothing.
  const Case cases[] = {{2.9f, 0}, {6.0f, 0}, {60.0f, 5}, {90.0f, 7}};
  float y = 0;
  for (const Case& c : cases) {
    y += 100;
    Branch* root = AddBranch(-5, y);
    Branch* blade = AddBranch(0, y);
    blade->SetParent(root, false);
    auto* tooth = Make<OrganTooth>("tooth", blade);
    ASSERT_EQ(tooth->damage, 2.5f);
    Branch* victim = AddBranch(1.5f, y, 1.0f, &other);
    victim->health = 50;
    // Begins the contact of blade and victim. The velocities are set afterwards, so that the
    // solver cannot change them before Update reads them.
    dish.physics->Step(DishEngine::StepSeconds());
    // The root moves too, which leaves c.speed as the blade's speed relative to it.
    root->body->SetLinearVelocity(b2Vec2(1, 1));
    blade->body->SetLinearVelocity(b2Vec2(1 + c.speed, 1));
    tooth->Update();
    EXPECT_EQ(victim->health, 50 - c.taken) << c.speed;
    EXPECT_FLOAT_EQ(blade->body->GetLinearVelocity().x, 1 + c.speed) << "the tooth keeps its own velocity";
    EXPECT_TRUE(blade->invulnerable);
  }
}

// The branch gets its own category and group before the organ is made, so the last checks can show
// that death opens only the mask and leaves the other two fields as they were.
TEST_F(OrganTest, AestheticBranchesTouchOnlyCurrentsUntilTheyDie) {
  Branch* branch = AddBranch(0, 0);
  b2Filter before = branch->body->GetFixtureList()->GetFilterData();
  before.categoryBits = 0x0002;
  before.groupIndex = -7;
  branch->body->GetFixtureList()->SetFilterData(before);
  auto* organ = Make<OrganAesthetic>("aesthetic", branch);
  const b2Fixture* fixture = branch->body->GetFixtureList();
  EXPECT_EQ(fixture->GetFilterData().maskBits, PhysicsEngine::CategoryBit("currents"));
  EXPECT_FLOAT_EQ(fixture->GetDensity(), 0.025f);
  EXPECT_FLOAT_EQ(branch->drag, 0.25f);
  EXPECT_FALSE(branch->acceptsLimbs);
  organ->Update();
  EXPECT_EQ(fixture->GetFilterData().maskBits, PhysicsEngine::CategoryBit("currents"));
  branch->health = 0;
  organ->Update();
  EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
  EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0002);
  EXPECT_EQ(fixture->GetFilterData().groupIndex, -7);
}

// Builds the organ from a record instead of by name, so that the suffix of its type is shown to
// survive both reading and writing.
TEST_F(OrganTest, LarynxKeepsItsCallInItsRecord) {
  auto larynx = OrganFromJson({{"type", "larynx_3"}}, &dish, &brain, AddBranch(0, 0));
  ASSERT_NE(larynx, nullptr);
  EXPECT_EQ(larynx->ToJson()["type"], "larynx_3");
  ASSERT_NE(larynx->cell, nullptr) << "a motor soma";
  float voltage = larynx->cell->voltage;
  larynx->Update();
  EXPECT_EQ(larynx->cell->voltage, voltage);
}

}  // namespace
