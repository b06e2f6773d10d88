#include <cmath>

#include "RelayTestKit.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/limbs/Limb.h"
#include "body/limbs/LimbCategories.h"
#include "body/muscles/Muscle.h"
#include "body/organs/Organ.h"
#include "platform/files/Files.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/sprites/ZelSprite.h"
#include "support/AssetCacheReset.h"
#include "support/BoxPolygon.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

namespace {
// A celled organ that records the angle it was asked to make its soma at.
struct SomaOrgan : Organ {
  SomaOrgan() { hasCell = true; }
  void CreateCell(float angle) override { angles.push_back(angle); }
  std::vector<float> angles;
};

}  // namespace

class LimbTest : public RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    Files::SetDataRoot(SourceDir() + "/data/");
    EmptyAssetCaches();
    dish.Init();
    knownIcons = KnownLimbIcons();
  }
  void TearDown() override {
    KnownLimbIcons() = knownIcons;
    if (creature) creature->Destroy();
    creature.reset();
    EmptyAssetCaches();
    RelayTest::TearDown();
  }
  // A loose limb in the dish: root at (0, 20), a middle branch below it on a
  // revolute joint and a tip below that, welded.
  std::unique_ptr<Limb> ThreeBranches() {
    auto limb = Limb::Create(&dish, {}, {});
    Branch* root = limb->AddBranch(Box({0, 20}));
    Branch* middle = limb->AddBranch(Box({0, 24}));
    Branch* tip = limb->AddBranch(Box({0, 28}));
    middle->SetParent(root, false);
    tip->SetParent(middle, false);
    limb->AddJoint(dish.physics->CreateRevoluteJoint(root->body, middle->body, nullptr, 1.0f, 30.0f, 1.0f));
    limb->AddJoint(dish.physics->CreateWeldJoint(middle->body, tip->body));
    return limb;
  }
  std::unique_ptr<Branch> Box(Vector2 at) {
    return BranchPoly::Create(dish.physics->world.get(), at, 0.0f, {BoxPolygon(1, 1)}, std::nullopt, std::nullopt);
  }
  Creature& Default() {
    creature = Creature::CreateDefault(&dish);
    return *creature;
  }

  DishEngine dish{TestServices::Objects()};
  std::unique_ptr<Creature> creature;
  std::vector<std::string> knownIcons;
};

TEST_F(LimbTest, TheRecordNamesTheIconOnlyWhenItIsNotTheLimbsOwn) {
  Limb fin;
  fin.name = "fin";
  fin.category = 2;
  fin.icon = "fin_icon";
  EXPECT_EQ(fin.ToJson().dump(), R"({"n":"fin","c":2})");
  fin.icon = "ball_icon";
  EXPECT_EQ(fin.ToJson().dump(), R"({"n":"fin","c":2,"i":"ball_icon"})");

  struct Case {
    const char* record;
    std::vector<std::string> known;
    const char* icon;
    bool refused;
  };
  const std::vector<std::string> loaded = {"ball_icon", "fin_icon", "eye_icon"};
  const Case cases[] = {
      {R"({"n": "fin"})", loaded, "fin_icon", false},
      {R"({"n": "tail"})", loaded, "ball_icon", true},
      {R"({"n": "tail", "i": "eye_icon"})", loaded, "eye_icon", false},
      {R"({"n": "fin", "i": "../../etc/passwd"})", loaded, "ball_icon", true},
      // Before any limb generator added its icon, a safe name is kept as read...
      {R"({"n": "tail"})", {"ball_icon"}, "tail_icon", false},
      // ...and a path-like one is not.
      {R"({"n": "fin", "i": "../gfx/x"})", {"ball_icon"}, "ball_icon", true},
      {R"({"n": "fin", "i": "C:\\x"})", {"ball_icon"}, "ball_icon", true},
      {R"({"n": "fin", "i": "/abs"})", {"ball_icon"}, "ball_icon", true},
      {R"({"n": 5, "c": "x", "i": 7})", loaded, "ball_icon", true},  // wrong types read as absent
  };
  for (const Case& c : cases) {
    KnownLimbIcons() = c.known;
    logs.clear();
    std::unique_ptr<Limb> limb = Limb::FromJson(nlohmann::ordered_json::parse(c.record));
    EXPECT_EQ(limb->icon, c.icon) << c.record;
    EXPECT_EQ(logs.size(), c.refused ? 1u : 0u) << c.record;
    EXPECT_EQ(limb->dish, nullptr);
    EXPECT_TRUE(limb->joints.empty());
  }
  KnownLimbIcons() = loaded;
  std::unique_ptr<Limb> read = Limb::FromJson(nlohmann::ordered_json::parse(R"({"n": "eye", "c": 2})"));
  EXPECT_EQ(read->name, "eye");
  EXPECT_EQ(read->category, 2);
  EXPECT_EQ(read->ToJson().dump(), R"({"n":"eye","c":2})");
  logs.clear();
  Limb::FromJson(nlohmann::ordered_json::parse(R"({"n": "tail"})"));
  EXPECT_EQ(logs, std::vector<std::string>{"ERROR: did not recognize limb icon 'tail_icon'; reverting to default"});
}

TEST_F(LimbTest, AttachingHandsBranchesJointsAndMusclesToTheCreature) {
  Creature& c = Default();
  Branch* core = c.baseBranch;
  std::unique_ptr<Limb> limb = ThreeBranches();
  Branch* root = limb->branches[0];
  Branch* middle = limb->branches[1];
  Branch* tip = limb->branches[2];
  std::vector<b2Joint*> own = limb->joints;
  for (int group : {2, 2, 0, 0}) {
    limb->AddMuscleSpec({root, group == 2 ? middle : tip, std::make_shared<Vector2>(0.5f, 0.0f),
                         std::make_shared<Vector2>(-0.5f, 0.0f), group});
  }
  SomaOrgan organ;
  tip->organ = &organ;
  tip->SetPosition({6, 28});
  root->FixtureSprites()[0]->color.alpha = 0.25f;
  root->FixtureSprites()[0]->AddBehavior(SpriteBehaviorFromName("growfrom"));

  ASSERT_TRUE(limb->AttachToCreature(c, core));

  // Its soma lies in the direction of the tip seen from the centre of core,
  // root and middle, the branches the creature had by then.
  ASSERT_EQ(organ.angles.size(), 1u);
  EXPECT_NEAR(organ.angles[0], std::atan2(6.0f, 28.0f - 44.0f / 3.0f) * 57.29578f, 1e-3f);
  EXPECT_EQ(root->Parent(), core);
  EXPECT_EQ(c.branches.size(), 4u);
  EXPECT_EQ(c.HeldBranchCount(), 4u);  // the creature holds them now
  EXPECT_EQ(organ.brain, c.brain.get());
  for (Branch* b : {root, middle, tip}) {
    EXPECT_EQ(b->creature, &c);
    EXPECT_EQ(b->limbRoot, b == root);
    for (ZelSprite* sprite : b->CollectSprites()) {
      EXPECT_EQ(sprite->color.alpha, 1.0f);
      ASSERT_EQ(sprite->Behaviors().size(), 1u);
      const SpriteBehavior& grow = *sprite->Behaviors()[0];
      EXPECT_EQ(grow.name, "growfrom");
      EXPECT_FLOAT_EQ(grow.Param("fromx"), 0.0f);
      EXPECT_FLOAT_EQ(grow.Param("fromy"), 20.0f);
      EXPECT_FLOAT_EQ(grow.Param("fromangle"), b->AngleOffset());
    }
  }
  // The weld to the core, then the limb's own joints; the limb keeps none.
  ASSERT_EQ(c.joints.size(), 3u);
  EXPECT_EQ(c.joints[0]->GetType(), e_weldJoint);
  EXPECT_EQ(c.joints[0]->GetBodyA(), core->body);
  EXPECT_EQ(c.joints[0]->GetBodyB(), root->body);
  EXPECT_EQ(c.joints[1], own[0]);
  EXPECT_EQ(c.joints[2], own[1]);
  EXPECT_TRUE(limb->joints.empty());
  // Groups 2, 2, 0, 0: one muscle of two units and two of one.
  ASSERT_EQ(c.muscles.size(), 3u);
  EXPECT_EQ(c.muscles[0]->UnitCount(), 2);
  EXPECT_EQ(c.muscles[1]->UnitCount(), 1);
  EXPECT_EQ(c.muscles[2]->UnitCount(), 1);
  EXPECT_EQ(c.muscles[0]->UnitJoint(1)->GetBodyB(), middle->body);
  EXPECT_EQ(limb->muscleSpecs.size(), 4u);
  // A second drop of the same limb is refused: no second weld, no muscles twice.
  logs.clear();
  EXPECT_FALSE(limb->AttachToCreature(c, core));
  EXPECT_EQ(logs, std::vector<std::string>{"ERROR: a limb can only be attached once"});
  EXPECT_EQ(c.joints.size(), 3u);
  EXPECT_EQ(c.muscles.size(), 3u);
  // Removing any branch of the limb removes the whole limb.
  tip->organ = nullptr;
  c.RemoveLimbAt(tip);
  EXPECT_EQ(c.branches, std::vector<Branch*>{core});
}

TEST_F(LimbTest, AttachingIsRefusedWithoutADishOrOffTheCreature) {
  Creature& c = Default();
  std::unique_ptr<Limb> limb = ThreeBranches();
  limb->dish = nullptr;
  EXPECT_FALSE(limb->AttachToCreature(c, c.baseBranch));
  EXPECT_TRUE(Logged("ERROR: Must embody a limb before it can be attached!"));
  limb->dish = &dish;
  // Dropped on its own root or another of its branches, or on nothing: no
  // weld, no loop of parents, nothing handed over.
  for (Branch* target : {limb->branches[0], limb->branches[2], static_cast<Branch*>(nullptr)}) {
    logs.clear();
    EXPECT_FALSE(limb->AttachToCreature(c, target));
    EXPECT_EQ(logs, std::vector<std::string>{"ERROR: a limb can only be attached to a branch of the creature"});
  }
  EXPECT_EQ(c.branches.size(), 1u);
  EXPECT_TRUE(c.joints.empty());
  EXPECT_EQ(limb->joints.size(), 2u);
  EXPECT_EQ(limb->branches[0]->Parent(), nullptr);
}

TEST_F(LimbTest, DestroyingALooseLimbLeavesNoBodyBehind) {
  const int bodies = dish.physics->world->GetBodyCount();
  std::unique_ptr<Limb> limb = ThreeBranches();
  limb->muscleSpecs.emplace_back();
  EXPECT_EQ(dish.physics->world->GetBodyCount(), bodies + 3);
  limb->DestroyJoints();
  EXPECT_EQ(dish.physics->world->GetBodyCount(), bodies);
  EXPECT_EQ(dish.physics->world->GetJointCount(), 0);
  EXPECT_TRUE(limb->branches.empty());
  EXPECT_TRUE(limb->joints.empty());
  EXPECT_TRUE(limb->muscleSpecs.empty());
  // A loose limb that is simply dropped takes its bodies along too.
  limb = ThreeBranches();
  limb.reset();
  EXPECT_EQ(dish.physics->world->GetBodyCount(), bodies);
  EXPECT_EQ(dish.physics->world->GetJointCount(), 0);
}

TEST_F(LimbTest, ALimbThatOutlivesItsDishLetsGoOfItWhenTheDishGoes) {
  Creature& target = Default();
  // A limb made in the dish, and one cut off a creature that lives there.
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    auto own = std::make_unique<DishEngine>(TestServices::Objects());
    own->Init();
    b2World* world = own->physics->world.get();
    auto box = [&](Vector2 at) {
      return BranchPoly::Create(world, at, 0.0f, {BoxPolygon(1, 1)}, std::nullopt, std::nullopt);
    };
    std::unique_ptr<Limb> limb;
    if (cut) {
      auto* c = static_cast<Creature*>(own->AddCreature(Creature::CreateDefault(own.get())));
      Branch* arm = c->Own(box({0, 20}));
      Branch* hand = c->Own(box({0, 24}));
      arm->SetParent(c->baseBranch, false);
      hand->SetParent(arm, false);
      c->AddBranch(arm);
      c->AddBranch(hand);
      c->AddJoint(own->physics->CreateWeldJoint(arm->body, hand->body));
      limb = CollectConnectedBranches(*c, arm);
    } else {
      limb = Limb::Create(own.get(), {}, {});
      Branch* root = limb->AddBranch(box({0, 20}));
      Branch* tip = limb->AddBranch(box({0, 24}));
      limb->AddJoint(own->physics->CreateWeldJoint(root->body, tip->body));
      limb->AddMuscleSpec({root, tip, std::make_shared<Vector2>(), std::make_shared<Vector2>(), 0});
    }
    ASSERT_EQ(limb->joints.size(), 1u);
    own.reset();
    EXPECT_EQ(limb->dish, nullptr);
    EXPECT_TRUE(limb->branches.empty());
    EXPECT_TRUE(limb->joints.empty());
    EXPECT_TRUE(limb->muscleSpecs.empty());
    logs.clear();
    EXPECT_FALSE(limb->AttachToCreature(target, target.baseBranch));
    EXPECT_EQ(logs, std::vector<std::string>{"ERROR: Must embody a limb before it can be attached!"});
    limb.reset();  // nothing of the freed dish is touched (the sanitizer run would see it)
  }
}

TEST_F(LimbTest, PlacementAngleAndFilterBits) {
  std::unique_ptr<Limb> limb = ThreeBranches();
  limb->branches[0]->attachPoint = Vector2(1.5f, 0.0f);
  limb->SetPosition(Vector2(10, -4), 90.0f);
  const Vector2 placed = limb->RecordPlacement();
  EXPECT_NEAR(placed.x, 10.0f, 1e-4f);
  EXPECT_NEAR(placed.y, -4.0f, 1e-4f);
  EXPECT_NEAR(limb->GetAngle(), 90.0f * BranchAngles::kDegToRad, 1e-5f);
  limb->SetPosition(std::nullopt, 0.0f);  // nothing moves
  EXPECT_NEAR(limb->GetAngle(), 90.0f * BranchAngles::kDegToRad, 1e-5f);
  limb->branches[0]->SetAngleDegrees(-90.0f);
  EXPECT_NEAR(limb->GetAngle(), 270.0f * BranchAngles::kDegToRad, 1e-4f);

  for (int bit : {3, 3, 15, 16, -1}) limb->ToggleMaskBit(bit);
  EXPECT_EQ(limb->filter.maskBits, 0x7FFF);
  for (int bit : {4, 16, -2}) limb->AddCategoryBit(bit);
  EXPECT_EQ(limb->filter.categoryBits, 0x11);
  EXPECT_EQ(limb->filter.groupIndex, 0);
}

TEST_F(LimbTest, CollectingConnectedBranchesCutsThePartWithItsInnerJoints) {
  Creature& c = Default();
  Branch* core = c.baseBranch;
  auto hang = [&](Branch* parent, Vector2 at) {
    Branch* b = c.Own(Box(at));
    b->SetParent(parent, false);
    c.AddBranch(b);
    return b;
  };
  Branch* arm = hang(core, {0, 20});
  Branch* hand = hang(arm, {0, 24});
  Branch* finger = hang(hand, {0, 28});
  Branch* other = hang(core, {20, 0});
  b2Joint* toCore = dish.physics->CreateWeldJoint(core->body, arm->body);
  b2Joint* wrist = dish.physics->CreateRevoluteJoint(arm->body, hand->body, nullptr, 1.0f, 30.0f, 1.0f);
  b2Joint* knuckle = dish.physics->CreateWeldJoint(hand->body, finger->body);
  b2Joint* elsewhere = dish.physics->CreateWeldJoint(core->body, other->body);
  for (b2Joint* j : {toCore, wrist, knuckle, elsewhere}) c.AddJoint(j);
  const int jointsBefore = dish.physics->world->GetJointCount();

  std::unique_ptr<Limb> cut = CollectConnectedBranches(c, arm);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->branches, (std::vector<Branch*>{arm, hand, finger}));
  EXPECT_EQ(cut->joints, (std::vector<b2Joint*>{wrist, knuckle}));
  EXPECT_EQ(c.joints, std::vector<b2Joint*>{elsewhere});
  EXPECT_EQ(c.branches, (std::vector<Branch*>{core, other}));
  EXPECT_EQ(dish.physics->world->GetJointCount(), jointsBefore - 1);  // only the weld to the core went
  EXPECT_EQ(arm->Parent(), nullptr);
  EXPECT_EQ(core->Children(), std::vector<Branch*>{other});
  EXPECT_EQ(cut->dish, &dish);

  // Dropped back onto the core: one new weld, the cut joints return.
  ASSERT_TRUE(cut->AttachToCreature(c, core));
  EXPECT_EQ(c.branches.size(), 5u);
  EXPECT_EQ(c.joints.size(), 4u);
  EXPECT_TRUE(cut->joints.empty());
  c.AdoptLimb(std::move(cut));
  // The creature no longer hears of a joint it let go: freeing the limb's
  // joints with their bodies must not reach it.
  c.RemoveLimbAt(finger);
  EXPECT_EQ(c.branches, (std::vector<Branch*>{core, other}));
  EXPECT_EQ(c.joints, std::vector<b2Joint*>{elsewhere});
}
