#pragma once
// A limb for the limb scripts and the limb builder: it owns its branches and
// records joints, muscle templates and the organs asked for.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "body/limbs/Branch.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/LimbTarget.h"

class FakeLimb final : public ILimbTarget {
 public:
  ~FakeLimb() override { DestroyParts(); }
  const std::vector<Branch*>& Branches() const override { return branches_; }
  Branch* AddBranch(std::unique_ptr<Branch> branch) override {
    owned_.push_back(std::move(branch));
    branches_.push_back(owned_.back().get());
    return branches_.back();
  }
  void ReorderBranches(const std::vector<Branch*>& order) override { branches_ = order; }
  void AddJoint(b2Joint* joint) override { joints.push_back(joint); }
  void AddMuscleSpec(const LimbMuscleSpec& spec) override { specs.push_back(spec); }
  bool MakeOrgan(Branch& branch, const std::string& kind) override {
    if (kind == "unknown") return false;
    organs[&branch] = kind;
    organGroups[&branch] = {&branch};
    return true;
  }
  void AddToOrgan(Branch& organBranch, Branch& extra) override { organGroups[&organBranch].push_back(&extra); }
  void SetNeuronGraphic(const std::string& name) override { graphic = name; }
  void DestroyParts() override {
    for (b2Joint*& joint : joints) dish->physics->DestroyJoint(joint);
    joints.clear();
    for (Branch* branch : branches_) branch->Destroy();
    branches_.clear();
    ++destroyed;
  }
  // The position of a branch in the list, -1 when absent.
  int IndexOf(const Branch* branch) const {
    auto it = std::find(branches_.begin(), branches_.end(), branch);
    return it == branches_.end() ? -1 : static_cast<int>(it - branches_.begin());
  }

  std::vector<b2Joint*> joints;
  std::vector<LimbMuscleSpec> specs;
  std::map<Branch*, std::string> organs;
  std::map<Branch*, std::vector<Branch*>> organGroups;
  std::string graphic;  // the last neuron graphic set
  int destroyed = 0;

 private:
  std::vector<std::unique_ptr<Branch>> owned_;
  std::vector<Branch*> branches_;
};
