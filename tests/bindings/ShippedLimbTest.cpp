// The shipped limbs as the body editor uses them: made headless, attached to
// a default creature, saved and loaded with it.
#include <cmath>
#include <set>

#include "BindingsTestKit.h"
#include "bindings/CellGenerators.h"
#include "bindings/CreatureDocument.h"
#include "bindings/LimbGenerators.h"
#include "body/Branch.h"
#include "body/Creature.h"
#include "body/DishEngine.h"
#include "body/Limb.h"
#include "body/Organ.h"

namespace {

class ShippedLimbs : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    dish.Init();
    registry.folder = "limbs";
    registry.LoadAll();
  }
  // The named limb made headless, placed at the angle round the core and
  // attached to it; the creature keeps it.
  Limb* Attach(Creature& c, const std::string& name, float degrees) {
    LimbGenerator* generator = registry.Find(name);
    if (generator == nullptr) return nullptr;
    std::unique_ptr<Limb> limb = generator->MakeLimb(dish, -1, 1.0f);
    if (!limb) return nullptr;
    const float radians = degrees * BranchAngles::kDegToRad;
    limb->SetPosition(Vector2(40.0f * std::cos(radians), 40.0f * std::sin(radians)), degrees);
    if (!limb->AttachToCreature(c, c.baseBranch)) return nullptr;
    return c.AdoptLimb(std::move(limb));
  }

  DishEngine dish;
  GeneratorManager registry;
};

TEST_F(ShippedLimbs, EachAttachesToADefaultCreatureAndItsOrgansGetTheirSomas) {
  for (const std::string& name : registry.ListGenerators()) {
    std::unique_ptr<Creature> c = Creature::CreateDefault(&dish);
    Limb* limb = Attach(*c, name, 0.0f);
    ASSERT_NE(limb, nullptr) << name;
    Branch* root = limb->branches.front();
    EXPECT_EQ(root->parent, c->baseBranch) << name;
    EXPECT_EQ(c->branches.size(), limb->branches.size() + 1) << name;
    int somas = 0;
    for (Branch* b : limb->branches) {
      EXPECT_EQ(b->limbRoot, b == root) << name;
      EXPECT_EQ(b->limb, limb) << name;
      auto* organ = dynamic_cast<Organ*>(b->organ);
      if (organ == nullptr || !organ->hasCell || organ->FirstBranch() != b) continue;
      ASSERT_NE(organ->cell, nullptr) << name;
      EXPECT_EQ(organ->cell->relay, organ) << name;
      BiobitGenerator* script = FindCellGenerator(organ->somaScript);
      ASSERT_NE(script, nullptr) << name;
      EXPECT_EQ(organ->cell->name, script->GetName()) << name;
      ++somas;
    }
    // Mouths, teeth and frills work without a soma.
    static const std::set<std::string> kCelled = {"jet", "eye", "harpoon", "sucker", "balloon"};
    EXPECT_EQ(somas, kCelled.count(name)) << name;
    EXPECT_GE(c->muscles.size(), 1u) << name;  // each drawing has a group-1 muscle
    c->Destroy();
  }
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(ShippedLimbs, ACreatureOfThemSavesLoadsAndSavesTheSame) {
  std::unique_ptr<Creature> c = Creature::CreateDefault(&dish);
  float degrees = 0.0f;
  for (const std::string& name : registry.ListGenerators()) {
    ASSERT_NE(Attach(*c, name, degrees), nullptr) << name;
    degrees += 360.0f / static_cast<float>(registry.ListGenerators().size());
  }
  c->SetPosition(Vector2(), 0.0f);
  const std::string first = CreatureDocument::ToJsonText(*c);
  const nlohmann::ordered_json document = nlohmann::ordered_json::parse(first);
  int limbRecords = 0;
  for (const auto& record : document[2]) limbRecords += record.contains("limb");
  const size_t limbs = registry.ListGenerators().size();
  EXPECT_EQ(limbRecords, static_cast<int>(limbs));

  std::unique_ptr<Creature> loaded = CreatureDocument::FromJsonText(first, dish);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->ownedLimbs.size(), limbs);
  EXPECT_EQ(loaded->branches.size(), c->branches.size());
  EXPECT_EQ(loaded->muscles.size(), c->muscles.size());
  EXPECT_EQ(loaded->ownedOrgans.size(), c->ownedOrgans.size());
  EXPECT_EQ(CreatureDocument::ToJsonText(*loaded), first);
  EXPECT_EQ(ErrorLines(), 0);
  loaded->Destroy();
  c->Destroy();
}

}  // namespace
