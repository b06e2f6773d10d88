#pragma once
#include <memory>
#include <string>

#include "bindings/GeneratorRegistry.h"
#include "body/limbs/LimbTarget.h"

class DishEngine;
class Limb;
class LimbScriptInterface;

// A limb whose metadata a script set, with no body: a limb generator's
// template.
class LimbTemplate final : public ILimbTarget {
 public:
  const std::vector<Branch*>& Branches() const override { return none_; }
  Branch* AddBranch(std::unique_ptr<Branch> branch) override;
  void ReorderBranches(const std::vector<Branch*>&) override {}
  void AddJoint(b2Joint*) override {}
  void AddMuscleSpec(const LimbMuscleSpec&) override {}
  bool MakeOrgan(Branch&, const std::string&) override { return false; }
  void AddToOrgan(Branch&, Branch&) override {}
  void SetNeuronGraphic(const std::string&) override {}
  void DestroyParts() override {}

 private:
  std::vector<Branch*> none_;
};

// Makes limbs of one kind from its limb script; its template holds what the
// script's metadata() says.
class LimbGenerator final : public Generator {
 public:
  static const char* Kind() { return "limb"; }
  static bool AllowFolder() { return true; }

  // "limbs/<name>.mc"; a missing script leaves the generator without template.
  void LoadScript(const std::string& name) override;
  std::string GetName() const override { return template_ ? template_->name : std::string(); }
  bool HasTemplate() const override { return template_ != nullptr; }
  std::string GetDescription() const { return template_ ? template_->description : std::string(); }
  std::string GetIcon() const { return template_ ? template_->icon : std::string(); }
  int GetCategory() const { return template_ ? template_->category : 0; }

  // Builds a limb in the dish: scale and collision group first, then the
  // script's metadata() and makebranches(); every branch's attach point then
  // moves 1.5 to the left. False, with what was built destroyed, when the
  // limb came out without branches or without a root.
  bool MakeLimb(ILimbTarget& limb, DishEngine& dish, int groupIndex, float scale, Creature* creature = nullptr) const;
  // The same into a new limb; none when it could not be built. Its organs
  // take the creature's brain (none while the body editor places a limb).
  std::unique_ptr<Limb> MakeLimb(DishEngine& dish, int groupIndex, float scale, Creature* creature = nullptr) const;

  LimbScriptInterface* script = nullptr;  // the compiled limb script, or none

 private:
  std::unique_ptr<LimbTemplate> template_;
};

// The limb generators ("limbs") the current AppState keeps.
using GeneratorManager = GeneratorRegistry<LimbGenerator>;
GeneratorManager& LimbGenerators();

// The limb generator of that name (case ignored), made on first need; none
// for an unsafe name or a missing script.
LimbGenerator* FindLimbGenerator(const std::string& name);
