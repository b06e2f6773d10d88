// The shipped limbs as the body editor uses them: made headless, attached to
// a default creature, saved and loaded with it.
#include <cmath>
#include <set>

#include "BindingsTestKit.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/CreatureDocument.h"
#include "bindings/LimbGenerator.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/Limb.h"
#include "body/organs/Organ.h"
#include "platform/Random.h"
#include "support/AssetCacheReset.h"
#include "support/TestServices.h"

namespace {

// Builds the shipped limbs without an editor, fixes them to default creatures and checks that the
// result is complete and survives saving and loading. The registry is filled in SetUp; Attach
// takes one limb from it to a creature, and OfEveryLimb repeats that for the whole list. The save
// tests turn such a creature into JSON text and back, then compare either the texts or, through
// ExpectSameBody and ExpectSameJoint, the physics bodies themselves. The creatures share the
// fixture's dish, and each test destroys its own when it is done.
class ShippedLimbs : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    dish.Init();
    // The folder has to be set before LoadAll, which fills the list that Find and ListGenerators
    // read.
    registry.folder = "limbs";
    registry.LoadAll();
  }
  // The named limb made headless, placed at the angle round the core and
  // attached to it; the creature keeps it.
  Limb* Attach(Creature& c, const std::string& name, float degrees) {
    // An unknown name, a limb that can't be made and a failed attachment all return null, so
    // callers check the result.
    LimbGenerator* generator = registry.Find(name);
    if (generator == nullptr) return nullptr;
    std::unique_ptr<Limb> limb = generator->MakeLimb(dish, -1, 1.0f);
    if (!limb) return nullptr;
    const float radians = degrees * BranchAngles::kDegToRad;
    // The point lies 40 units from the world origin, where the core is taken to be, and the limb
    // is turned by the same angle. At 90 degrees it goes to about (0, 40).
    limb->SetPosition(Vector2(40.0f * std::cos(radians), 40.0f * std::sin(radians)), degrees);
    // If this fails, the local unique_ptr still owns the limb and deletes it on return.
    if (!limb->AttachToCreature(c, c.baseBranch)) return nullptr;
    // Ownership passes to the creature here; the caller gets a plain pointer to use while the
    // creature keeps the limb.
    return c.AdoptLimb(std::move(limb));
  }

  // A default creature with every shipped limb round its core, placed.
  std::unique_ptr<Creature> OfEveryLimb() {
    std::unique_ptr<Creature> c = Creature::CreateDefault(&dish);
    float degrees = 0.0f;
    for (const std::string& name : registry.ListGenerators()) {
      EXPECT_NE(Attach(*c, name, degrees), nullptr) << name;
      // The limbs share the full circle evenly: with twelve in the list, they would stand 30
      // degrees apart.
      degrees += 360.0f / static_cast<float>(registry.ListGenerators().size());
    }
    c->SetPosition(Vector2(), 0.0f);
    return c;
  }

  DishEngine dish{TestServices::Objects()};
  GeneratorManager registry;
};

// The position of the body's branch in the creature's branch list, -1 for none.
int BranchOf(const Creature& c, const b2Body* body) {
  // The two creatures have different body pointers, so a body is identified by the index of its
  // branch, which can be compared across them.
  for (size_t i = 0; i < c.branches.size(); ++i)
    if (c.branches[i]->body == body) return static_cast<int>(i);
  return -1;
}

// A world point in the frame of the creature's core.
b2Vec2 OnCore(const Creature& c, const b2Vec2& point) { return c.baseBranch->body->GetLocalPoint(point); }

// Saved numbers have four decimals.
constexpr float kSaved = 2e-4f;

// Anchors are compared in each core's own frame, so where the creatures lie in the world doesn't
// matter. A failed ASSERT leaves only this function; the caller goes on to the next joint.
void ExpectSameJoint(const Creature& a, b2Joint* x, const Creature& b, b2Joint* y) {
  ASSERT_EQ(x->GetType(), y->GetType());
  EXPECT_EQ(BranchOf(a, x->GetBodyA()), BranchOf(b, y->GetBodyA()));
  EXPECT_EQ(BranchOf(a, x->GetBodyB()), BranchOf(b, y->GetBodyB()));
  for (auto [p, q] : {std::pair{x->GetAnchorA(), y->GetAnchorA()}, std::pair{x->GetAnchorB(), y->GetAnchorB()}}) {
    EXPECT_NEAR(OnCore(a, p).x, OnCore(b, q).x, 1e-3f);
    EXPECT_NEAR(OnCore(a, p).y, OnCore(b, q).y, 1e-3f);
  }
  EXPECT_EQ(x->GetCollideConnected(), y->GetCollideConnected());
  // The types were asserted equal above, so one test of x decides the cast of both joints. A joint
  // of another type gets only the common checks.
  if (x->GetType() == e_revoluteJoint) {
    const auto* r = static_cast<const b2RevoluteJoint*>(x);
    const auto* s = static_cast<const b2RevoluteJoint*>(y);
    EXPECT_NEAR(r->GetReferenceAngle(), s->GetReferenceAngle(), 1e-3f);
    EXPECT_EQ(r->IsLimitEnabled(), s->IsLimitEnabled());
    EXPECT_NEAR(r->GetLowerLimit(), s->GetLowerLimit(), 1e-3f);
    EXPECT_NEAR(r->GetUpperLimit(), s->GetUpperLimit(), 1e-3f);
    EXPECT_EQ(r->IsMotorEnabled(), s->IsMotorEnabled());
    EXPECT_FLOAT_EQ(r->GetMaxMotorTorque(), s->GetMaxMotorTorque());
  } else if (x->GetType() == e_weldJoint) {
    const auto* w = static_cast<const b2WeldJoint*>(x);
    const auto* v = static_cast<const b2WeldJoint*>(y);
    EXPECT_NEAR(w->GetReferenceAngle(), v->GetReferenceAngle(), 1e-3f);
    EXPECT_FLOAT_EQ(w->GetStiffness(), v->GetStiffness());
    EXPECT_FLOAT_EQ(w->GetDamping(), v->GetDamping());
  } else if (x->GetType() == e_distanceJoint) {
    const auto* d = static_cast<const b2DistanceJoint*>(x);
    const auto* e = static_cast<const b2DistanceJoint*>(y);
    EXPECT_NEAR(d->GetLength(), e->GetLength(), 1e-3f);
    EXPECT_NEAR(d->GetMinLength(), e->GetMinLength(), 1e-3f);
    EXPECT_NEAR(d->GetMaxLength(), e->GetMaxLength(), 1e-3f);
    // The tolerance grows with the value: a stiffness of 5000 may differ by 5, while a stiffness
    // of 0 must come back as exactly 0.
    EXPECT_NEAR(d->GetStiffness(), e->GetStiffness(), 1e-3f * std::fabs(d->GetStiffness()));
    EXPECT_NEAR(d->GetDamping(), e->GetDamping(), 1e-3f * std::fabs(d->GetDamping()));
  }
}

// Every branch's material, fixtures and mass, every joint and every muscle.
void ExpectSameBody(const Creature& a, const Creature& b) {
  // Equal counts are asserted before each loop, because the lists are then walked with one index.
  ASSERT_EQ(a.branches.size(), b.branches.size());
  for (size_t i = 0; i < a.branches.size(); ++i) {
    const Branch& x = *a.branches[i];
    const Branch& y = *b.branches[i];
    SCOPED_TRACE("branch " + std::to_string(i));
    ASSERT_NE(x.body, nullptr);
    ASSERT_NE(y.body, nullptr);
    EXPECT_NEAR(OnCore(a, x.body->GetPosition()).x, OnCore(b, y.body->GetPosition()).x, 1e-3f);
    EXPECT_NEAR(OnCore(a, x.body->GetPosition()).y, OnCore(b, y.body->GetPosition()).y, 1e-3f);
    EXPECT_EQ(x.organ != nullptr, y.organ != nullptr);
    // Rounding to four decimals moves a number by at most 0.00005, so the 0.0002 of kSaved leaves
    // room for that and for float error.
    EXPECT_NEAR(x.drag, y.drag, kSaved);
    EXPECT_NEAR(x.buoyancy, y.buoyancy, kSaved);
    EXPECT_NEAR(x.Material().density, y.Material().density, kSaved);
    EXPECT_NEAR(x.Material().friction, y.Material().friction, kSaved);
    EXPECT_NEAR(x.Material().restitution, y.Material().restitution, kSaved);
    // Box2D works out a fixture's mass from its area as well as its density, so this also notices
    // a shape that came back with another size.
    EXPECT_NEAR(x.body->GetMass(), y.body->GetMass(), 1e-3f * x.body->GetMass());
    const std::vector<b2Fixture*> fx = FixturesInOrder(x.body);
    const std::vector<b2Fixture*> fy = FixturesInOrder(y.body);
    ASSERT_EQ(fx.size(), fy.size());
    for (size_t k = 0; k < fx.size(); ++k) {
      EXPECT_NEAR(fx[k]->GetDensity(), fy[k]->GetDensity(), kSaved) << "fixture " << k;
      EXPECT_NEAR(fx[k]->GetFriction(), fy[k]->GetFriction(), kSaved) << "fixture " << k;
      EXPECT_NEAR(fx[k]->GetRestitution(), fy[k]->GetRestitution(), kSaved) << "fixture " << k;
      EXPECT_EQ(fx[k]->IsSensor(), fy[k]->IsSensor()) << "fixture " << k;
      EXPECT_EQ(fx[k]->GetFilterData().categoryBits, fy[k]->GetFilterData().categoryBits) << "fixture " << k;
      EXPECT_EQ(fx[k]->GetFilterData().maskBits, fy[k]->GetFilterData().maskBits) << "fixture " << k;
    }
  }
  EXPECT_NEAR(a.Mass(), b.Mass(), 1e-3f * a.Mass());
  ASSERT_EQ(a.joints.size(), b.joints.size());
  for (size_t i = 0; i < a.joints.size(); ++i) {
    SCOPED_TRACE("joint " + std::to_string(i));
    ExpectSameJoint(a, a.joints[i], b, b.joints[i]);
  }
  ASSERT_EQ(a.muscles.size(), b.muscles.size());
  for (size_t i = 0; i < a.muscles.size(); ++i) {
    // A muscle is compared through the joints of its units, which needs the same number of units
    // on both sides.
    ASSERT_EQ(a.muscles[i]->UnitCount(), b.muscles[i]->UnitCount()) << "muscle " << i;
    for (int u = 0; u < a.muscles[i]->UnitCount(); ++u) {
      SCOPED_TRACE("muscle " + std::to_string(i) + " unit " + std::to_string(u));
      ExpectSameJoint(a, a.muscles[i]->UnitJoint(u), b, b.muscles[i]->UnitJoint(u));
    }
  }
}

TEST_F(ShippedLimbs, EachAttachesToADefaultCreatureAndItsOrgansGetTheirSomas) {
  for (const std::string& name : registry.ListGenerators()) {
    std::unique_ptr<Creature> c = Creature::CreateDefault(&dish);
    Limb* limb = Attach(*c, name, 0.0f);
    ASSERT_NE(limb, nullptr) << name;
    Branch* root = limb->branches.front();
    EXPECT_EQ(root->Parent(), c->baseBranch) << name;
    // The one extra branch is the default creature's core: a limb of three branches makes four in
    // all.
    EXPECT_EQ(c->branches.size(), limb->branches.size() + 1) << name;
    int somas = 0;
    for (Branch* b : limb->branches) {
      EXPECT_EQ(b->limbRoot, b == root) << name;
      EXPECT_EQ(b->limb, limb) << name;
      auto* organ = dynamic_cast<Organ*>(b->organ);
      // Several branches can belong to one organ, so it is looked at only on its first branch and
      // adds at most one soma to the count.
      if (organ == nullptr || !organ->hasCell || organ->FirstBranch() != b) continue;
      ASSERT_NE(organ->cell, nullptr) << name;
      EXPECT_EQ(organ->cell->GetRelay(), organ) << name;
      // The expected name is read from the generator of the organ's own soma script, so renaming a
      // cell in its script needs no change here.
      BiobitGenerator* script = FindCellGenerator(organ->somaScript);
      ASSERT_NE(script, nullptr) << name;
      EXPECT_EQ(organ->cell->name, script->GetName()) << name;
      ++somas;
    }
    // Mouths, teeth and frills work without a soma.
    static const std::set<std::string> kCelled = {"jet",    "eye",     "harpoon", "sucker", "balloon",
                                                  "feeler", "whisker", "balance", "larynx"};
    // The count in a set is 0 or 1, so a limb in the list must have exactly one soma and any other
    // limb none.
    EXPECT_EQ(somas, kCelled.count(name)) << name;
    EXPECT_GE(c->muscles.size(), 1u) << name;  // each drawing has a group-1 muscle
    c->Destroy();
  }
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(ShippedLimbs, ACreatureOfThemSavesLoadsAndSavesTheSame) {
  std::unique_ptr<Creature> c = OfEveryLimb();
  const std::string first = CreatureDocument::ToJsonText(*c);
  const nlohmann::ordered_json document = nlohmann::ordered_json::parse(first);
  int limbRecords = 0;
  // Each record with a "limb" key adds 1. OfEveryLimb attaches each limb once, so the sum must
  // equal the length of the generator list.
  for (const auto& record : document[2]) limbRecords += record.contains("limb");
  EXPECT_EQ(limbRecords, static_cast<int>(registry.ListGenerators().size()));

  std::unique_ptr<Creature> loaded = CreatureDocument::FromJsonText(first, dish);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->HeldLimbCount(), registry.ListGenerators().size());
  EXPECT_EQ(loaded->branches.size(), c->branches.size());
  EXPECT_EQ(loaded->muscles.size(), c->muscles.size());
  EXPECT_EQ(loaded->HeldOrganCount(), c->HeldOrganCount());
  // The texts must match exactly, so each loaded number has to round back to the decimals it was
  // read from.
  EXPECT_EQ(CreatureDocument::ToJsonText(*loaded), first);
  EXPECT_EQ(ErrorLines(), 0);
  loaded->Destroy();
  c->Destroy();
}

// A drawing is read once and each limb built gets a copy to take its marks
// and lights from: the next build, and one from drawings loaded anew, must
// come out as the first.
TEST_F(ShippedLimbs, EachBuildOfThemIsTheSame) {
  auto saved = [&] {
    // Each run starts from the same seed; otherwise the second would go on with the random
    // sequence where the first stopped, and could differ for that reason alone.
    GameRandom::SetSeed(53);
    std::unique_ptr<Creature> c = OfEveryLimb();
    const std::string text = CreatureDocument::ToJsonText(*c);
    // The creature is destroyed before the next one is built in the same dish.
    c->Destroy();
    return text;
  };
  const std::string first = saved();
  EXPECT_EQ(saved(), first);
  EmptyAssetCaches();
  EXPECT_EQ(saved(), first);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(ShippedLimbs, ACreatureOfThemIsTheSameBodyAfterASaveAndALoad) {
  std::unique_ptr<Creature> c = OfEveryLimb();
  std::unique_ptr<Creature> loaded = CreatureDocument::FromJsonText(CreatureDocument::ToJsonText(*c), dish);
  ASSERT_TRUE(loaded);
  ExpectSameBody(*c, *loaded);
  // A second round trip starts from a loaded creature, as every autosave after the first does.
  std::unique_ptr<Creature> again = CreatureDocument::FromJsonText(CreatureDocument::ToJsonText(*loaded), dish);
  ASSERT_TRUE(again);
  // Compared with the first creature, not the one in between, so that small errors can't add up
  // unnoticed: two shifts of 0.0008 the same way each pass a limit of 0.001, but their sum of
  // 0.0016 doesn't.
  ExpectSameBody(*c, *again);
  EXPECT_EQ(ErrorLines(), 0);
  again->Destroy();
  loaded->Destroy();
  c->Destroy();
}

}  // namespace
