/*
 * Checks a creature's structure: how it is built from its core drawing, placed, extended,
 * rescaled, taken apart and destroyed, and what becomes of its joints, muscles, organs and brain
 * cells. Tests build small trees of box branches under a default or bare creature, call one
 * operation and then compare the creature's lists with the bodies and joints left in the physics
 * world. Branches and muscles are often read after their removal, which relies on the creature
 * keeping them allocated. Fakes stand in for muscles, photophores and organs, and a log mirror
 * lets error lines be counted. The random generator is seeded for each test, so ids repeat.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/Log.h"
#include "app/MathUtils.h"
#include "body/BodyTestSupport.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "platform/files/Files.h"
#include "render/particles/ParticleEmitters.h"
#include "support/AssetCacheReset.h"
#include "support/BoxPolygon.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

namespace {

void ExpectAt(const Vector2& v, float x, float y) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
}

// A muscle of two motor units, each a spring between the two bodies.
class FakeMuscle : public ICreatureMuscle {
 public:
  void Update() override { ++updates; }
  int SomaId() const override { return somaId; }
  int UnitCount() const override { return static_cast<int>(units.size()); }
  b2Joint* UnitJoint(int index) const override { return units[static_cast<size_t>(index)]; }
  ZelSprite* UnitLineSprite(int) const override { return nullptr; }
  // Forgets the pointer without destroying the joint. When the world's joint count falls after a
  // unit is removed, the creature must have done that itself. Later units move down by one index.
  void RemoveUnit(int index) override { units.erase(units.begin() + index); }

  std::vector<b2Joint*> units;
  int somaId = 0;
  int updates = 0;
};

// An organ that lets go of its joints when asked, as a sucker does.
struct HoldingOrgan : IOrgan {
  void Update() override {}
  void ResetAttachments() override {
    ++resets;
    // Looping by reference hands DestroyJoint the stored pointers themselves and not copies, which
    // matters because a later reset walks the same list again.
    for (b2Joint*& joint : held) engine->DestroyJoint(joint);
  }
  int SomaId() const override { return somaId; }
  PhysicsEngine* engine = nullptr;
  std::vector<b2Joint*> held;
  int resets = 0;
  int somaId = 0;
};

// A new soma in the creature's brain; its id.
int AddSoma(Creature& c) {
  auto soma = std::make_unique<Biobit>();
  // The id is taken from the brain before the biobit is added, so it is already set when the brain
  // takes ownership.
  soma->TakeNewId(*c.brain);
  return c.brain->AddBiobit(std::move(soma))->Id();
}

bool SomaGone(Creature& c, int id) {
  // A soma counts as gone whether the brain no longer finds it or still holds it marked as
  // deleted, so callers need not know when the brain clears it out.
  Biobit* soma = c.brain->FindBiobit(id);
  return soma == nullptr || soma->IsDeleted();
}

class CreatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Files::SetDataRoot(SourceDir() + "/data/");
    EmptyAssetCaches();
    SeedGameRandom(77);
    dish.Init();
    SetLogMirror([this](const std::string& m) { logLines.push_back(m); });
  }
  void TearDown() override {
    // Unhooked first because the mirror writes to logLines, which is the last member declared and
    // so the first destroyed.
    SetLogMirror(nullptr);
    creatures.clear();
  }

  Creature& Default() {
    creatures.push_back(Creature::CreateDefault(&dish));
    return *creatures.back();
  }
  // A creature with a dish but no branches and no core, for the cases where there is nothing to
  // place, attach to or keep alive.
  Creature& Bare() {
    creatures.push_back(std::make_unique<Creature>());
    creatures.back()->Init(&dish);
    return *creatures.back();
  }
  // A box branch of the creature at the position, hanging from the parent.
  Branch* Box(Creature& c, Branch* parent, Vector2 at, float hx = 1.0f, float hy = 1.0f) {
    auto made =
        BranchPoly::Create(dish.physics->world.get(), at, 0.0f, {BoxPolygon(hx, hy)}, std::nullopt, std::nullopt);
    // Ownership passes to the creature here, and AddBranch then takes the raw pointer. A null
    // parent is allowed and makes the branch a further root.
    Branch* raw = c.Own(std::move(made));
    if (parent != nullptr) raw->SetParent(parent, false);
    c.AddBranch(raw);
    return raw;
  }
  int Lines(const std::string& part) const {
    int n = 0;
    for (const auto& line : logLines) n += line.find(part) != std::string::npos;
    return n;
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  // Built from the shared state declared just above and destroyed before it; the creatures,
  // declared below, go before the dish that holds their bodies.
  DishEngine dish{shared.Objects()};
  std::vector<std::unique_ptr<Creature>> creatures;
  std::vector<std::string> logLines;
};

TEST_F(CreatureTest, DefaultCreatureIsItsCoreFromTheDrawing) {
  SeedGameRandom(77);
  // The id is the first draw after seeding, so the generator is seeded again before the creature
  // is made. Any earlier draw in CreateDefault would break the match.
  int expectedId = RandomInt(10000, 99999);
  SeedGameRandom(77);
  Creature& c = Default();
  EXPECT_EQ(c.id, expectedId);
  EXPECT_GE(c.id, 10000);
  EXPECT_LE(c.id, 99998);
  EXPECT_FLOAT_EQ(c.calories, 70.0f);
  ASSERT_EQ(c.branches.size(), 1u);
  Branch* core = c.baseBranch;
  ASSERT_EQ(core, c.branches[0]);
  EXPECT_EQ(core->creature, &c);
  EXPECT_FLOAT_EQ(core->drag, 0.0f);
  int fixtures = 0;
  for (b2Fixture* f = core->body->GetFixtureList(); f != nullptr; f = f->GetNext(), ++fixtures) {
    EXPECT_FLOAT_EQ(f->GetDensity(), 0.1f);
    EXPECT_EQ(f->GetFilterData().groupIndex, CollisionGroupFor(c.id));
  }
  EXPECT_GT(fixtures, 0);
  // A negative group is what keeps a creature's own fixtures from colliding with each other under
  // Box2D's filter rules.
  EXPECT_LT(CollisionGroupFor(c.id), 0);
  EXPECT_FLOAT_EQ(c.Mass(), core->body->GetMass());
  EXPECT_GT(c.Mass(), 0.0f);
  // The drawing's outline of radius 16, at 0.52.
  Vector2 bounds = core->GetBounds();
  // The width is 2 x 16 x 0.52 = 16.64; the tolerance of 0.2 leaves room for an outline built from
  // straight pieces.
  EXPECT_NEAR(bounds.x, 2 * 16 * 0.52f, 0.2f);
  EXPECT_NEAR(bounds.y, 2 * 16 * 0.52f, 0.2f);
  EXPECT_TRUE(c.IsAlive());
  EXPECT_EQ(Lines("ERROR"), 0);
}

TEST_F(CreatureTest, MissingCoreDrawingOrLayerGivesABodilessCreatureAndOneError) {
  struct Case {
    const char* name;
    const char* svg;  // nullptr: no file at all
  };
  const Case cases[] = {
      {"no file", nullptr},
      {"no base layer",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
       "width=\"40\" height=\"40\"><g inkscape:label=\"other\"><path d=\"M 4,4 L 36,4 L 36,36 Z\"/></g></svg>"},
  };
  for (const Case& k : cases) {
    TempDir root;
    std::filesystem::create_directories(root.Path() + "limbs");
    // The temporary stream closes at the end of this statement, so the drawing is completely on
    // disk before the creature loads it.
    if (k.svg != nullptr) std::ofstream(root.Path() + "limbs/core.svg") << k.svg;
    Files::SetDataRoot(root.Path());
    // Without this, a core drawing cached earlier could be used and the missing file or layer
    // would go unnoticed.
    EmptyAssetCaches();
    logLines.clear();
    Creature& c = Default();
    EXPECT_TRUE(c.branches.empty()) << k.name;
    EXPECT_EQ(c.baseBranch, nullptr) << k.name;
    EXPECT_FALSE(c.IsAlive()) << k.name;
    // Exactly one line: the failure is reported once, and the missing body must not set off
    // further errors while the creature is being made.
    EXPECT_EQ(Lines("ERROR"), 1) << k.name;
  }
}

TEST_F(CreatureTest, PositionAndAngleQueries) {
  Creature& empty = Bare();
  ExpectAt(empty.GetPosition(), 0, 0);
  EXPECT_FLOAT_EQ(empty.GetAngle(), 0.0f);
  EXPECT_EQ(empty.GetBody(), nullptr);
  // Three queries ran on the empty creature, but only asking for the body logs this; position and
  // angle fall back to zero instead.
  EXPECT_EQ(Lines("ERROR: tried to get the body of creature"), 1);

  Creature& loose = Bare();  // branches, but no base branch: the first one counts
  Branch* first = Box(loose, nullptr, {3, 4});
  first->SetAngleDegrees(-90.0f);
  ExpectAt(loose.GetPosition(), 3, 4);
  // Angles are reported from 0 upwards, so -90 degrees comes back as 270.
  EXPECT_NEAR(loose.GetAngle(), 270.0f, 1e-3f);

  Creature& c = Default();
  Branch* limb = Box(c, c.baseBranch, {4, 0});
  ExpectAt(c.GetPosition(), 0, 0);
  // The centre lies between the branch positions, (0 + 4) / 2 = 2, whereas GetPosition reports the
  // core alone.
  EXPECT_NEAR(c.GetCenter().x, 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(c.Mass(), c.baseBranch->body->GetMass() + limb->body->GetMass());
  EXPECT_EQ(c.CollectBodies(), (std::vector<b2Body*>{c.baseBranch->body, limb->body}));
  limb->SetAngleDegrees(30.0f);
  // MoveTo shifts every branch by the same amount, here (10, 10), and leaves angles as they are:
  // the limb goes from (4, 0) to (14, 10) and stays at 30 degrees.
  c.MoveTo({10, 10});
  ExpectAt(c.GetPosition(), 10, 10);
  ExpectAt(limb->GetPosition(), 14, 10);
  EXPECT_NEAR(limb->GetAngleDegrees(), 30.0f, 1e-3f);
}

TEST_F(CreatureTest, SetPositionPlacesTheTreeAndKeepsTheFirstStartPoint) {
  Creature& c = Default();
  Branch* arm = Box(c, c.baseBranch, {2, 0});
  Branch* hand = Box(c, arm, {3, 0}, 0.5f, 0.5f);
  // Offsets turn with the angle: the arm's (2, 0) becomes (0, 2) at 90 degrees, which puts it at
  // (10, 7), and the arm takes the new angle as well.
  c.SetPosition({10, 5}, 90.0f);
  EXPECT_NEAR(c.baseBranch->GetPosition().x, 10.0f, 1e-4f);
  EXPECT_NEAR(arm->GetPosition().x, 10.0f, 1e-4f);
  EXPECT_NEAR(arm->GetPosition().y, 7.0f, 1e-4f);
  EXPECT_NEAR(arm->GetAngleDegrees(), 90.0f, 1e-3f);
  // Offsets of the hand (1, 0) and the arm (2, 0) add up below the root.
  EXPECT_NEAR(hand->GetPosition().x, 10.0f, 1e-4f);
  EXPECT_NEAR(hand->GetPosition().y, 8.0f, 1e-4f);
  ExpectAt(*c.startPoint, 10, 5);
  c.SetPosition({20, 20}, 0.0f);
  ExpectAt(*c.startPoint, 10, 5);

  Creature& d = Default();
  // A start point at the origin does not count as set, so the next placement replaces it, unlike
  // the (10, 5) above, which stayed.
  d.SetPosition({0, 0}, 0.0f);
  d.SetPosition({7, 8}, 0.0f);
  ExpectAt(*d.startPoint, 7, 8);

  logLines.clear();
  // A position or angle that is not finite is refused with one error each, and the creature stays
  // at its last good place.
  d.SetPosition({std::numeric_limits<float>::infinity(), 0}, 0.0f);
  d.SetPosition({1, 1}, std::nanf(""));
  ExpectAt(d.GetPosition(), 7, 8);
  EXPECT_EQ(Lines("ERROR"), 2);
  SetBranchListPosition({}, Vector2(1, 1), 0.0f);
  SetBranchListPosition(d.branches, std::nullopt, 0.0f);
  EXPECT_EQ(Lines("ERROR: tried to set pos of empty branchlist!"), 1);
  EXPECT_EQ(Lines("ERROR: tried to set branchlist to null position!"), 1);
}

TEST_F(CreatureTest, AddBranchKeepsTreeOrderAndKeepsASecondRoot) {
  Creature& c = Default();
  Branch* arm = Box(c, c.baseBranch, {2, 0});
  Branch* stray = Box(c, nullptr, {9, 9});
  Branch* hand = Box(c, arm, {3, 0});
  // Built at 90 degrees on purpose, then turned to 0, so the mark's stored world point is out of
  // date when the branch is added.
  auto made =
      BranchPoly::Create(dish.physics->world.get(), {-2, 0}, 90.0f, {BoxPolygon(1, 1)}, std::nullopt, std::nullopt);
  made->AddMuscleMark(std::make_shared<Vector2>(1.0f, 0.0f));
  made->body->SetTransform(b2Vec2(-2.0f, 0.0f), 0.0f);  // moved since the mark was made
  made->SetParent(c.baseBranch, false);
  Branch* leg = c.AddBranch(std::move(made));
  // Adding the branch recomputes the mark from the body's present transform: (-2, 0) + (1, 0) =
  // (-1, 0). With the old 90 degrees it would be (-2, 1).
  ExpectAt(leg->MuscleMarks()[0].world, -1, 0);
  // Order goes level by level from the base and not by insertion: the leg was added last but comes
  // before the hand, and the unconnected root goes to the end.
  EXPECT_EQ(c.branches, (std::vector<Branch*>{c.baseBranch, arm, leg, hand, stray}));
  EXPECT_EQ(c.CollectSubtree(arm), (std::vector<Branch*>{arm, hand}));
  c.AddBranch(arm);  // already in: nothing
  EXPECT_EQ(c.branches.size(), 5u);
  // Placing leaves the second root where it is.
  c.SetPosition({30, 30}, 0.0f);
  ExpectAt(stray->GetPosition(), 9, 9);
  EXPECT_NEAR(hand->GetPosition().x, 33.0f, 1e-4f);
}

TEST_F(CreatureTest, RescaleScalesShapesAndRemakesJointsAtScaledAnchors) {
  Creature& c = Default();
  Branch* arm = Box(c, c.baseBranch, {4, 0});
  Branch* hand = Box(c, arm, {6, 0});
  PhysicsEngine& physics = *dish.physics;
  Vector2 anchor(1, 0);
  b2RevoluteJoint* spring = physics.CreateRevoluteJoint(arm->body, hand->body, &anchor, 5.0f, 30.0f, 1.0f);
  b2WeldJoint* weld = physics.CreateWeldJoint(c.baseBranch->body, arm->body);
  c.AddJoint(spring);
  c.AddJoint(weld);
  // Anchors and the corner are copied by value because the rescale replaces the joints, after
  // which the old joint pointers must not be used.
  const b2Vec2 revA = spring->GetLocalAnchorA();
  const b2Vec2 weldB = weld->GetLocalAnchorB();
  const auto* box = static_cast<const b2PolygonShape*>(arm->body->GetFixtureList()->GetShape());
  const b2Vec2 corner = box->m_vertices[0];

  c.Rescale(1.0f);
  // Rescaling to the current size leaves the very same joint objects in place, so pointers held
  // elsewhere survive it.
  EXPECT_EQ(c.joints, (std::vector<b2Joint*>{spring, weld}));
  EXPECT_FLOAT_EQ(c.size, 1.0f);

  c.Rescale(0.5f);
  EXPECT_FLOAT_EQ(c.size, 0.5f);
  // Read through the pointer taken before the rescale: the shape is changed in place, while joints
  // are made anew.
  EXPECT_FLOAT_EQ(box->m_vertices[0].x, corner.x * 0.5f);
  EXPECT_FLOAT_EQ(box->m_vertices[0].y, corner.y * 0.5f);
  ASSERT_EQ(c.joints.size(), 2u);
  auto* newSpring = static_cast<b2RevoluteJoint*>(c.joints[0]);
  auto* newWeld = static_cast<b2WeldJoint*>(c.joints[1]);
  ASSERT_EQ(newSpring->GetType(), e_revoluteJoint);
  ASSERT_EQ(newWeld->GetType(), e_weldJoint);
  EXPECT_FLOAT_EQ(newSpring->GetLocalAnchorA().x, revA.x * 0.5f);
  EXPECT_FLOAT_EQ(newWeld->GetLocalAnchorB().x, weldB.x * 0.5f);
  EXPECT_TRUE(newSpring->IsLimitEnabled());
  // The limit is given in degrees and held in radians, 30 x 0.01745 = 0.5236. Angles do not shrink
  // with the creature, and neither does the value 5 checked as k below.
  EXPECT_NEAR(newSpring->GetUpperLimit(), 30.0f * 0.017453292f, 1e-5f);
  for (b2Joint* j : c.joints) {
    ASSERT_NE(JointDataOf(j), nullptr);
    EXPECT_FLOAT_EQ(JointDataOf(j)->scale, 0.5f);
  }
  EXPECT_EQ(JointDataOf(newSpring)->type, 2);
  EXPECT_FLOAT_EQ(JointDataOf(newSpring)->k, 5.0f);
  // The spring pass walks the new joint, and the world holds two joints.
  EXPECT_NE(std::find(physics.springJoints.begin(), physics.springJoints.end(), newSpring), physics.springJoints.end());
  // Two and not four: the old joints must leave the world when their replacements are made, or
  // bodies would be tied twice.
  EXPECT_EQ(physics.world->GetJointCount(), 2);
  // Still heard of: a destroyed body takes the joint off the list.
  c.RemoveBranch(hand, false, false);
  EXPECT_EQ(c.joints, (std::vector<b2Joint*>{newWeld}));
}

TEST_F(CreatureTest, RemovingBranchesKeepsOrTakesWhatHangsFromThem) {
  Creature& c = Default();
  Branch* arm = Box(c, c.baseBranch, {2, 0});
  Branch* hand = Box(c, arm, {3, 0});
  Branch* finger = Box(c, hand, {4, 0});
  c.AddJoint(dish.physics->CreateWeldJoint(arm->body, hand->body));
  c.RemoveBranch(hand, false, false);
  EXPECT_EQ(c.branches, (std::vector<Branch*>{c.baseBranch, arm, finger}));
  EXPECT_TRUE(hand->destroyed);
  // The finger stays in the creature but still points to the destroyed hand, so code walking up
  // through Parent() can meet a destroyed branch.
  EXPECT_EQ(finger->Parent(), hand);  // left as it was
  EXPECT_TRUE(c.joints.empty());
  EXPECT_EQ(dish.physics->world->GetJointCount(), 0);
  c.RemoveBranch(hand, false, false);  // a destroyed branch: nothing
  // The core, arm, hand and finger: removal takes a branch off the list without freeing it, which
  // is what makes reading hand above valid.
  EXPECT_EQ(c.HeldBranchCount(), 4u);  // kept allocated until the creature goes

  Creature& d = Default();
  Branch* leg = Box(d, d.baseBranch, {-2, 0});
  leg->limbRoot = true;
  Branch* shin = Box(d, leg, {-3, 0});
  Branch* foot = Box(d, shin, {-4, 0});
  Branch* tail = Box(d, d.baseBranch, {0, 2});
  // Called on the outermost branch, the removal climbs to the one marked limbRoot and takes
  // everything below it. The tail hangs directly from the core and stays.
  d.RemoveLimbAt(foot);
  EXPECT_EQ(d.branches, (std::vector<Branch*>{d.baseBranch, tail}));
  EXPECT_TRUE(leg->destroyed && shin->destroyed && foot->destroyed);
  EXPECT_FLOAT_EQ(d.Mass(), d.baseBranch->body->GetMass() + tail->body->GetMass());
}

TEST_F(CreatureTest, DestroyRemovesEveryBodyOnce) {
  Creature& c = Default();
  c.name = "Blob";
  Box(c, c.baseBranch, {2, 0});
  c.Destroy();
  // The second call must do nothing: the log line is expected once, and the bodies are already
  // gone.
  c.Destroy();
  EXPECT_TRUE(c.IsDestroyed());
  EXPECT_TRUE(c.branches.empty());
  EXPECT_EQ(dish.physics->world->GetBodyCount(), 0);
  EXPECT_EQ(Lines("removing creature 'Blob'"), 1);
  EXPECT_TRUE(c.BubbleEmitter()->finished);
}

TEST_F(CreatureTest, CreaturesCollideWithEachOtherButNeverWithThemselves) {
  Creature& a = Default();
  Creature& b = Default();
  b.id = a.id + 32767;  // would share a group if ids were folded into 16 bits
  // Changing the id does not touch existing fixtures; adopting the branch again gives them the
  // group of the new id.
  b.AdoptBranch(b.baseBranch);
  Branch* arm = Box(a, a.baseBranch, {1, 0});
  b2ContactFilter filter;
  b2Fixture* coreA = a.baseBranch->body->GetFixtureList();
  EXPECT_FALSE(filter.ShouldCollide(coreA, arm->body->GetFixtureList()));
  EXPECT_TRUE(filter.ShouldCollide(coreA, b.baseBranch->body->GetFixtureList()));
  // Overlapping in a stepping world: contacts touch only across creatures.
  dish.physics->world->Step(1.0f / 60.0f, 12, 3);
  int across = 0;
  for (b2Contact* contact = dish.physics->world->GetContactList(); contact != nullptr; contact = contact->GetNext()) {
    const b2Body* x = contact->GetFixtureA()->GetBody();
    const b2Body* y = contact->GetFixtureB()->GetBody();
    // Comparing two truth values covers both pairings: true when both bodies belong to a, and also
    // when neither does. The arm of a against the core of b gives true == false, so it counts as
    // across.
    bool sameCreature = (x == arm->body || x == a.baseBranch->body) == (y == arm->body || y == a.baseBranch->body);
    EXPECT_FALSE(sameCreature && contact->IsTouching());
    across += contact->IsTouching() ? 1 : 0;
  }
  // Guards against an empty pass: with no touching contacts at all, the loop above would prove
  // nothing.
  EXPECT_GT(across, 0);
}

TEST_F(CreatureTest, MusclesGoWithTheirLastUnitOrTheirBranch) {
  std::vector<MuscleRequest> requests;
  // The maker captures this test's locals by reference, so it may only be called while the test
  // body is running.
  TheCreaturePartMakers().muscle = [&](const MuscleRequest& r) {
    requests.push_back(r);
    auto muscle = std::make_unique<FakeMuscle>();
    for (int i = 0; i < 2; ++i)
      muscle->units.push_back(dish.physics->CreateRopeJoint(r.bodyA, r.bodyB, nullptr, 4, 0, 0.5f));
    return muscle;
  };
  Creature& dead = Bare();
  // A creature without a living core is refused before the maker is called, which is why the
  // request list stays empty.
  EXPECT_EQ(dead.AddMuscle(nullptr, nullptr, {}, {}), nullptr);
  EXPECT_TRUE(requests.empty());

  Creature& c = Default();
  c.SetPosition({5, 6}, 0.0f);
  Branch* arm = Box(c, c.baseBranch, {7, 6});
  Branch* tail = Box(c, c.baseBranch, {3, 6});
  auto* first = static_cast<FakeMuscle*>(c.AddMuscle(c.baseBranch->body, arm->body, {1, 0}, {-1, 0}));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].brain, c.brain.get());
  ExpectAt(requests[0].origin, 5, 6);
  EXPECT_FLOAT_EQ(requests[0].anchorA.x, 1.0f);
  first->somaId = AddSoma(c);
  // Muscles are updated even when the step is not live.
  c.Update(1.0f / 60.0f, false);
  EXPECT_EQ(first->updates, 1);

  c.RemoveMotorUnit(first, 0);
  EXPECT_EQ(first->UnitCount(), 1);
  EXPECT_EQ(dish.physics->world->GetJointCount(), 1);
  EXPECT_FALSE(SomaGone(c, first->somaId));
  // Index 0 again, because the remaining unit moved down. Losing the last unit takes the muscle
  // off the list and its soma out of the brain.
  c.RemoveMotorUnit(first, 0);
  EXPECT_TRUE(c.muscles.empty());
  EXPECT_TRUE(SomaGone(c, first->somaId));

  auto* second = static_cast<FakeMuscle*>(c.AddMuscle(arm->body, tail->body, {}, {}));
  second->somaId = AddSoma(c);
  // Removing the branch at either end is enough: the muscle ran from arm to tail, and losing the
  // tail takes its units, its soma and its place in the list.
  c.RemoveBranch(tail, false, false);
  EXPECT_TRUE(c.muscles.empty());
  EXPECT_TRUE(SomaGone(c, second->somaId));
  EXPECT_EQ(dish.physics->world->GetJointCount(), 0);
}

TEST_F(CreatureTest, PhotophoresNeedLightsAndALivingCreature) {
  struct Glow : ICreaturePhotophore {
    void Update() override {}
    bool IsRemoved() const override { return false; }
  };
  int made = 0;
  TheCreaturePartMakers().photophore = [&](const PhotophoreRequest& r) {
    made += static_cast<int>(r.lights.size());
    return std::make_unique<Glow>();
  };
  // A single null entry suffices, since what is checked is whether the list is empty and not what
  // the lights are.
  std::vector<std::shared_ptr<ZelLight>> lights{nullptr};
  EXPECT_EQ(Bare().AddPhotophore(lights), nullptr);
  Creature& c = Default();
  EXPECT_EQ(c.AddPhotophore({}), nullptr);
  EXPECT_NE(c.AddPhotophore(lights), nullptr);
  // Had the request of the bare creature reached the maker, its one light would have raised this
  // to 2.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(c.photophores.size(), 1u);
}

TEST_F(CreatureTest, PlacingACreatureMakesOrgansHoldingItLetGo) {
  Creature& prey = Default();
  Branch* fin = Box(prey, prey.baseBranch, {2, 0});
  Creature& hunter = Default();
  Branch* sucker = Box(hunter, hunter.baseBranch, {0, 3});
  Branch* plain = Box(hunter, hunter.baseBranch, {0, -3});
  PhysicsEngine& physics = *dish.physics;
  HoldingOrgan grip;
  grip.engine = &physics;
  sucker->organ = &grip;
  // Two holds on the prey (the walk must survive both going at the first
  // reset), one hold without an organ, one joint inside the prey.
  grip.held = {physics.CreateWeldJoint(sucker->body, prey.baseBranch->body),
               physics.CreateWeldJoint(fin->body, sucker->body)};
  // This joint ties the two creatures but its branch has no organ, so nothing is asked to let go
  // and it must survive the placement.
  b2Joint* loose = physics.CreateWeldJoint(plain->body, fin->body);
  prey.AddJoint(physics.CreateWeldJoint(prey.baseBranch->body, fin->body));

  prey.SetPosition({40, 0}, 0.0f);
  // Both holds belong to one organ, and the first reset destroys both, so the organ is asked once
  // and not once per joint.
  EXPECT_EQ(grip.resets, 1);
  // The loose joint and the one inside the prey remain out of four.
  EXPECT_EQ(physics.world->GetJointCount(), 2);
  EXPECT_NE(JointDataOf(loose), nullptr);

  // The hunter's own organ lets go too when the hunter is placed; its soma
  // goes with its branch.
  grip.somaId = AddSoma(hunter);
  // Here the organ sits on the creature being placed and not on the other one, and it has no holds
  // left, yet it is still asked to let go.
  hunter.SetPosition({0, 0}, 0.0f);
  EXPECT_EQ(grip.resets, 2);
  hunter.RemoveBranch(sucker, false, false);
  EXPECT_TRUE(SomaGone(hunter, grip.somaId));
}

// Placing a creature looks for joints that tie it to others among all the
// world's joints: once per placement, not once per joint (a level that
// added creatures in a loop took seconds; here it took seconds
// a placement).
TEST_F(CreatureTest, PlacingACreatureAmongManyJointsStaysCheap) {
  Creature& c = Default();
  Box(c, c.baseBranch, {2, 0});
  PhysicsEngine& physics = *dish.physics;
  b2BodyDef def;
  std::vector<b2Body*> bodies;
  for (int i = 0; i < 2000; ++i) bodies.push_back(physics.world->CreateBody(&def));
  for (size_t i = 0; i < bodies.size(); ++i) {
    // Each body is welded to the next three, wrapping at the end, which gives 2000 x 3 = 6000
    // joints. None of them touches the creature, so they are pure search cost.
    for (size_t k = 1; k <= 3; ++k) physics.CreateWeldJoint(bodies[i], bodies[(i + k) % bodies.size()]);
  }
  ASSERT_GE(physics.world->GetJointCount(), 6000);
  const auto start = std::chrono::steady_clock::now();
  // Fifty placements within 500 ms allow 10 ms each on average. The last one uses i = 49, which
  // the final check reads back as "49, 0" to show that the placements really happened.
  for (int i = 0; i < 50; ++i) c.SetPosition({static_cast<float>(i), 0}, 0.0f);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(500));
  EXPECT_EQ(c.GetPosition().ToString(true), "49, 0");
}

}  // namespace
