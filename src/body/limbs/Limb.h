#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "body/physics/JointData.h"
#include "body/limbs/LimbTarget.h"
#include "geometry/Vector2.h"

class Branch;
class Creature;
class DishEngine;
class Organ;

// One piece of body as the player picks it: a small tree of branches with
// the joints between them and the muscles drawn in it. Loose in the dish
// while it is placed; attaching hands branches, joints and muscles to a
// creature, after which the limb stays (kept by the creature) as the record
// of where they came from ("n", "c", "i" in the limb root's branch record).
class Limb final : public ILimbTarget, private IJointOwner {
 public:
  Limb();
  ~Limb() override;
  Limb(const Limb&) = delete;
  Limb& operator=(const Limb&) = delete;

  // A limb of branches and joints that exist already (a cut-off part).
  static std::unique_ptr<Limb> Create(DishEngine* dish, const std::vector<Branch*>& branches,
                                      const std::vector<b2Joint*>& joints);
  // The branch joins the limb unless it already refers to it.
  void AddBranch(Branch* branch);

  // What the limb builder and the limb scripts do to a limb being made.
  const std::vector<Branch*>& Branches() const override { return branches; }
  // The limb holds a branch made for it until the branch is attached.
  Branch* AddBranch(std::unique_ptr<Branch> branch) override;
  void ReorderBranches(const std::vector<Branch*>& order) override;
  // Keeps a joint between its own branches (once); forgotten when it dies.
  void AddJoint(b2Joint* joint) override;
  void AddMuscleSpec(const LimbMuscleSpec& spec) override { muscleSpecs.push_back(spec); }
  // The organ goes without a cell (the brain of the creature it is built
  // for, if any); it makes its soma when the limb is attached.
  bool MakeOrgan(Branch& branch, const std::string& kind) override;
  void AddToOrgan(Branch& organBranch, Branch& extra) override;
  void SetNeuronGraphic(const std::string& graphic) override;
  void DestroyParts() override { DestroyJoints(); }

  // Hangs the first branch from target, welds it there and hands branches,
  // joints and muscles to the creature. Refused with an ERROR line without
  // a dish, or when target is not one of the creature's branches (a limb
  // dropped on itself would be its own parent). True when attached: the
  // caller then hands the limb to the creature (Creature::AdoptLimb). A limb
  // attaches once: a second call is refused with an ERROR line.
  bool AttachToCreature(Creature& creature, Branch* target);
  // Removes a limb that was not attached: joints, specs and branches go.
  void DestroyJoints();
  // Its dish is going: everything it holds in the dish goes first, and it
  // is left without a dish (attaching is then refused).
  void LoseDish();

  // The point SetPosition puts at the given position.
  Vector2 RecordPlacement() const;
  // Places the branches (angle in degrees); nothing without a position.
  void SetPosition(const std::optional<Vector2>& position, float angle);
  // The first branch's angle in radians (brought into [0, 360) degrees first).
  float GetAngle() const;
  // Filter bits 0..15; other bit numbers change nothing.
  void ToggleMaskBit(int n);
  void AddCategoryBit(int n);

  // {"n", "c", "i" (only when the icon is not name + "_icon")}.
  nlohmann::ordered_json ToJson() const;
  // A limb record: no dish, no joints, no specs. An icon outside the known
  // icons becomes "ball_icon" with an ERROR line; while no limb generator has
  // added its icon yet, a safe name is kept as read.
  static std::unique_ptr<Limb> FromJson(const nlohmann::ordered_json& record);

  // Besides name, category, icon, scale, filter and dish (ILimbTarget):
  std::vector<Branch*> branches;  // the first is the limb root
  std::string text;
  std::vector<b2Joint*> joints;             // between its own branches, until attached
  std::vector<LimbMuscleSpec> muscleSpecs;  // its muscles; kept after attaching

 private:
  void ForgetJoint(b2Joint* dying) override;
  // Tells the dish its branches are in about the limb (once per dish).
  void WatchDish();

  // Made for it and not yet attached (then the creature holds them). Organs
  // go first when the limb is freed: they unhook themselves from their branches.
  std::vector<std::unique_ptr<Branch>> ownedBranches_;
  std::vector<std::unique_ptr<Organ>> organs_;
  DishEngine* watched_ = nullptr;  // the dish that will tell it when it goes
  bool attached_ = false;
};

// Cuts start and every branch below it off the creature as a loose limb in
// the creature's dish: joints within the part go with it, joints from start
// to the rest of the body are destroyed, and the branches stay alive (held
// by the creature) until the limb is attached again or destroyed.
std::unique_ptr<Limb> CollectConnectedBranches(Creature& creature, Branch* start);
