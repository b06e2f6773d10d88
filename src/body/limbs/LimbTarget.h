#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/Polygon.h"

class Branch;
class Creature;
class DishEngine;

// A muscle a limb drawing asks for before the limb is attached: two
// branches, an anchor local to each (shared with the branches' muscle
// marks) and its group.
struct LimbMuscleSpec {
  Branch* branchA = nullptr;  // none when its mark named no branch
  Branch* branchB = nullptr;
  SharedVector2 anchorA;
  SharedVector2 anchorB;
  int group = 0;
};

// What limb scripts and the limb builder change on a limb being made: its
// metadata, collision filter, branches, joints, muscle templates and
// organs. The limb implements it.
class ILimbTarget {
 public:
  virtual ~ILimbTarget() = default;

  std::string name;
  std::string description;
  std::string icon = "ball_icon";
  int category = 0;
  float scale = 1.0f;
  b2Filter filter;               // group 0, category 1, mask 0xFFFF
  DishEngine* dish = nullptr;    // where its branches are built; none for a template
  Creature* creature = nullptr;  // the creature it is built for, if any

  // Its branches in order; the first is its root.
  virtual const std::vector<Branch*>& Branches() const = 0;
  // Takes the branch as its last one (and makes itself the branch's limb).
  virtual Branch* AddBranch(std::unique_ptr<Branch> branch) = 0;
  // Puts its branches into this order (the same branches).
  virtual void ReorderBranches(const std::vector<Branch*>& order) = 0;
  // Keeps a joint made between two of its branches.
  virtual void AddJoint(b2Joint* joint) = 0;
  virtual void AddMuscleSpec(const LimbMuscleSpec& spec) = 0;
  // An organ of that kind on the branch, without a cell of its own; false
  // when the kind is unknown (the organ factory reports it).
  virtual bool MakeOrgan(Branch& branch, const std::string& kind) = 0;
  // Adds a further branch to the organ the first one carries.
  virtual void AddToOrgan(Branch& organBranch, Branch& extra) = 0;
  // For every organ of its branches: the graphic of the organ's cell and of
  // the cells it makes.
  virtual void SetNeuronGraphic(const std::string& graphic) = 0;
  // Destroys its joints and branches (a build that went wrong).
  virtual void DestroyParts() = 0;

  // Its physics world: its dish's, or none.
  b2World* World() const;
};
