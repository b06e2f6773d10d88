/*
 * Turns a limb script into limbs. LoadScript runs the script's metadata on a bodiless template, so
 * name, icon and category can be read without a dish. MakeLimb runs metadata again on the real
 * limb and then builds its branches. The generators live in a registry owned by the current
 * AppState.
 */
#include "bindings/LimbGenerator.h"

#include "app/AppState.h"
#include "bindings/LimbScriptInterface.h"
#include "body/limbs/Branch.h"
#include "body/limbs/Limb.h"
#include "body/limbs/LimbCategories.h"

Branch* LimbTemplate::AddBranch(std::unique_ptr<Branch> branch) {
  // A template has no dish: nothing is built on it.
  if (branch) branch->Destroy();
  return nullptr;
}

void LimbGenerator::LoadScript(const std::string& scriptName) {
  script = LimbScriptInterface::Load(scriptName);
  if (!script) {
    Log("ERROR: could not make script for limb file '" + scriptName + "'");
    return;
  }
  template_ = std::make_unique<LimbTemplate>();
  script->RunMetadata(*template_);
  AddKnownLimbIcon(template_->icon);
}

bool LimbGenerator::MakeLimb(ILimbTarget& limb, DishEngine& dish, int groupIndex, float scale,
                             Creature* creature) const {
  // Set before the script runs: metadata() may read or replace the scale, and add_poly hands the
  // filter to each branch it creates.
  limb.scale = scale;
  limb.filter.groupIndex = static_cast<int16_t>(groupIndex);
  limb.dish = &dish;
  if (script) {
    script->RunMetadata(limb);
    script->RunMakeBranches(limb, creature);
  }
  // Starts false, so a limb without branches fails the same test as one whose branches all have
  // parents.
  bool rooted = false;
  for (Branch* branch : limb.Branches()) {
    rooted = rooted || branch->Parent() == nullptr;
    if (branch->attachPoint) branch->attachPoint->x -= 1.5f;
  }
  if (!rooted) {
    Log("ERROR: limb '" + GetName() + "' was built without a root branch; it is not made");
    limb.DestroyParts();
    return false;
  }
  return true;
}

std::unique_ptr<Limb> LimbGenerator::MakeLimb(DishEngine& dish, int groupIndex, float scale, Creature* creature) const {
  auto limb = std::make_unique<Limb>();
  if (!MakeLimb(*limb, dish, groupIndex, scale, creature)) return nullptr;
  return limb;
}

namespace {
struct LimbGeneratorRegistry {
  static constexpr SharedSlot kSlot = SharedSlot::kLimbGenerators;
  GeneratorManager registry;
};
}  // namespace

GeneratorManager& LimbGenerators() { return appState->Owned<LimbGeneratorRegistry>().registry; }

LimbGenerator* FindLimbGenerator(const std::string& name) { return LimbGenerators().Find(name); }
