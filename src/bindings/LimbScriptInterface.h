#pragma once
#include <string>

#include "bindings/ScriptInterface.h"

class Branch;
class Creature;
class ILimbTarget;

// One limb script: metadata() sets a limb's name, description, icon,
// category and scale; makebranches() builds its branches. Compiled once per
// lower-case name into two programs, each with the category constants.
class LimbScriptInterface final : public ScriptInterface {
 public:
  // The slot of this kind's register built-in.
  static constexpr SharedSlot kDelegateSlot = SharedSlot::kLimbDelegate;
  // The game's limb script "limbs/<name>.mc", loaded on first use; none for
  // an unsafe name or a missing file (reported).
  static LimbScriptInterface* Load(const std::string& name);
  // Empties the map of loaded limb scripts (the developer reload key).
  static void ClearLoaded();

  // Runs metadata() on the limb.
  void RunMetadata(ILimbTarget& target);
  // Runs makebranches() on the limb for the creature (none while a limb is
  // placed in the body editor).
  void RunMakeBranches(ILimbTarget& target, Creature* forCreature);

  Ref<VMValue> Get(VMScope& scope, const std::string& name) override;
  Ref<VMValue> Call(VMScope& scope, const std::string& name, const VMArgs& arguments) override;
  void Set(VMScope& scope, const std::string& name, const Ref<VMValue>& value) override;

  std::string name;              // the script name it was loaded with
  Ref<VMScope> metadataProgram;  // source + "metadata();" (program is makebranches)
  ILimbTarget* limb = nullptr;   // the limb of the current (or last) run
  Creature* creature = nullptr;  // the creature of the last build, if any

 private:
  void Run(VMScope& which);
  int AddPoly(const VMArgs& arguments);
  int AddSvg(const VMArgs& arguments);
  void Organ(const VMArgs& arguments, bool entire);
  void SetNeuronGraphic(const std::string& graphic);
  // The branch at the argument's whole-number index, or none.
  Branch* BranchAt(const VMArgs& arguments, size_t index) const;
};

// registerlimb() in the scripts of this kind.
using LimbDelegate = KindDelegate<LimbScriptInterface>;

// Binds basic, organs, senses and decoration as 0 to 3 in the scope.
void RegisterLimbCategoryConstants(VMScope& scope);
