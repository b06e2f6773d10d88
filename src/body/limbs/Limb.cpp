/*
 * Gathers branches, joints, organs and muscle specs into a loose body part, hands them to a
 * creature, or cuts such a part off one again. The branch and joint lists are plain pointers,
 * while ownedBranches_ and organs_ hold what was made for the limb. Until it is attached, the limb
 * is registered with its dish through WatchDish, so that LoseDish can clear it while the physics
 * world still stands. AttachToCreature needs a dish and at least one branch, and the first branch
 * in the list acts as the root.
 */
#include "body/limbs/Limb.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "app/Log.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/LimbCategories.h"
#include "body/muscles/Muscle.h"
#include "body/organs/Organ.h"
#include "body/physics/PhysicsEngine.h"
#include "brain/Brain.h"
#include "geometry/Angles.h"
#include "platform/files/Files.h"
#include "platform/data/Json.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/sprites/ZelSprite.h"

using nlohmann::ordered_json;

namespace {
template <typename T>
bool Holds(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

constexpr char kDefaultIcon[] = "ball_icon";

// An icon name as limb generators make them: a safe name, or a category
// folder and a safe name.
bool IsSafeIconName(const std::string& icon) {
  // For "arms/claw" the halves "arms" and "claw" are checked apart. A second slash stays in the
  // latter half, where IsSafeName judges it.
  const size_t slash = icon.find('/');
  if (slash == std::string::npos) return Files::IsSafeName(icon);
  return Files::IsSafeName(std::string_view(icon).substr(0, slash)) &&
         Files::IsSafeName(std::string_view(icon).substr(slash + 1));
}

// Known icons are those the limb generators added. Before any generator
// added one ("ball_icon" alone), a safe name is kept so that nothing is lost.
bool IsKnownIcon(const std::string& icon) {
  const std::vector<std::string>& known = KnownLimbIcons();
  if (std::find(known.begin(), known.end(), icon) != known.end()) return true;
  return known.size() <= 1 && IsSafeIconName(icon);
}
}  // namespace

Limb::Limb() = default;

Limb::~Limb() {
  // A limb freed before it was attached takes its bodies with it.
  if (!ownedBranches_.empty()) DestroyJoints();
  // Nothing is left here if DestroyJoints has just run. Otherwise the joints live on in the world
  // and must not keep a pointer to this limb.
  for (b2Joint* joint : joints) PhysicsEngine::RemoveJointOwner(joint, this);
  if (watched_ != nullptr) watched_->ForgetLimb(this);
}

void Limb::WatchDish() {
  // The dish is a public field that can change between calls, so methods that add parts come
  // through here again, and the registration moves from the old dish to the new one.
  if (attached_ || dish == watched_) return;
  if (watched_ != nullptr) watched_->ForgetLimb(this);
  watched_ = dish;
  if (watched_ != nullptr) watched_->WatchLimb(this);
}

void Limb::LoseDish() {
  // Clearing watched_ first makes a second call return at once and keeps the destructor from
  // calling a dish that is gone.
  DishEngine* going = std::exchange(watched_, nullptr);
  if (going == nullptr) return;
  // Its joints and the bodies it made go while the world stands; branches
  // cut off a creature are that creature's to free.
  for (b2Joint* joint : std::vector<b2Joint*>(joints)) {
    PhysicsEngine::RemoveJointOwner(joint, this);
    b2Joint* dying = joint;
    if (going->physics) going->physics->DestroyJoint(dying);
  }
  joints.clear();
  muscleSpecs.clear();
  for (const std::unique_ptr<Branch>& branch : ownedBranches_) branch->Destroy();
  organs_.clear();
  ownedBranches_.clear();
  branches.clear();
  dish = nullptr;
}

std::unique_ptr<Limb> Limb::Create(DishEngine* dish, const std::vector<Branch*>& branches,
                                   const std::vector<b2Joint*>& joints) {
  auto limb = std::make_unique<Limb>();
  limb->dish = dish;
  limb->WatchDish();
  // This is the plain pointer overload, so ownership of the branches stays where it was.
  for (Branch* branch : branches) limb->AddBranch(branch);
  for (b2Joint* joint : joints) limb->AddJoint(joint);
  return limb;
}

void Limb::AddBranch(Branch* branch) {
  // Membership is read from the branch's own limb pointer, not by searching the list.
  if (branch == nullptr || branch->limb == this) return;
  branch->limb = this;
  branches.push_back(branch);
}

Branch* Limb::AddBranch(std::unique_ptr<Branch> branch) {
  if (branch == nullptr) return nullptr;
  Branch* raw = branch.get();
  // Moving the unique_ptr does not move the branch itself, so the raw pointer stays valid for the
  // list and the caller.
  ownedBranches_.push_back(std::move(branch));
  AddBranch(raw);
  WatchDish();
  return raw;
}

void Limb::ReorderBranches(const std::vector<Branch*>& order) {
  // The sizes are compared first because is_permutation reads as many entries from branches as the
  // order has. For a limb of a and b, the order b, a is taken and makes b the root, while a, a is
  // ignored.
  if (order.size() == branches.size() && std::is_permutation(order.begin(), order.end(), branches.begin())) {
    branches = order;
  }
}

void Limb::AddJoint(b2Joint* joint) {
  if (joint == nullptr || std::find(joints.begin(), joints.end(), joint) != joints.end()) return;
  joints.push_back(joint);
  PhysicsEngine::AddJointOwner(joint, this);
  WatchDish();
}

void Limb::ForgetJoint(b2Joint* dying) { std::erase(joints, dying); }

bool Limb::MakeOrgan(Branch& branch, const std::string& kind) {
  // A limb built for no creature makes its organ with a null brain, which AttachToCreature fills
  // in before the cell is created.
  Brain* brain = creature != nullptr ? creature->brain.get() : nullptr;
  std::unique_ptr<Organ> organ = CreateOrganByName(dish, &branch, kind, brain, -1);
  if (organ == nullptr) return false;
  organ->AddBranch(&branch);
  organs_.push_back(std::move(organ));
  WatchDish();
  return true;
}

void Limb::AddToOrgan(Branch& organBranch, Branch& extra) {
  // The cast gives null when the branch has no organ, and the call then does nothing.
  if (auto* organ = dynamic_cast<Organ*>(organBranch.organ)) organ->AddBranch(&extra);
}

void Limb::SetNeuronGraphic(const std::string& graphic) {
  for (Branch* branch : branches) {
    if (auto* organ = dynamic_cast<Organ*>(branch->organ)) organ->cellGraphic = graphic;
  }
}

// The refusals come before the first change, so a refused limb and creature stay as they were.
// After that the order is parent link, branches with their organs, weld, joints and last the
// muscles, which are made between bodies the creature already has.
bool Limb::AttachToCreature(Creature& creature, Branch* target) {
  if (ErrorIf(dish == nullptr, "Must embody a limb before it can be attached!")) return false;
  // Attaching again would weld it twice and double its muscles.
  if (ErrorIf(attached_, "a limb can only be attached once")) return false;
  if (branches.empty()) return false;
  // Only a branch of the creature can hold the limb: hanging the root from
  // the limb itself would close a loop of parents.
  if (ErrorIf(target == nullptr ||
                  std::find(creature.branches.begin(), creature.branches.end(), target) == creature.branches.end(),
              "a limb can only be attached to a branch of the creature")) {
    return false;
  }
  Branch* root = branches.front();
  // A branch without a hull (the core) has no drag edges to shield, and
  // would only complain.
  root->SetParent(target, false);
  for (Branch* touched : {target, root}) {
    if (!touched->hullShape.empty()) touched->UpdateHullDrag();
  }
  const Vector2 rootPosition = root->GetPosition();

  for (Branch* b : branches) {
    auto* organ = dynamic_cast<Organ*>(b->organ);
    if (organ != nullptr && organ->hasCell) {
      // Seen from the creature's centre; x is atan2's first argument.
      const Vector2 centre = creature.GetCenter();
      const Vector2 position = b->GetPosition();
      if (organ->brain == nullptr) organ->SetBrain(creature.brain.get());
      // The angle is measured from the y axis: a branch 3 to the positive x side of the centre
      // gives atan2(3, 0), 90 degrees, and one 3 along positive y gives 0.
      organ->CreateCell(std::atan2(position.x - centre.x, position.y - centre.y) * kRadiansToDegrees);
    }
    // An organ shared by several branches is handed over at the first of them. Its slot is then
    // erased, so the later ones find nothing to adopt.
    auto made = std::find_if(organs_.begin(), organs_.end(),
                             [organ](const std::unique_ptr<Organ>& held) { return held.get() == organ; });
    if (made != organs_.end()) {
      creature.AdoptOrgan(std::move(*made));
      organs_.erase(made);
    }
    // Branches made for this limb pass to the creature with their ownership. Those of a cut-off
    // part are not in ownedBranches_ and go by plain pointer.
    auto owned = std::find_if(ownedBranches_.begin(), ownedBranches_.end(),
                              [b](const std::unique_ptr<Branch>& held) { return held.get() == b; });
    if (owned != ownedBranches_.end()) {
      std::unique_ptr<Branch> handed = std::move(*owned);
      ownedBranches_.erase(owned);
      creature.AddBranch(std::move(handed));
    } else {
      creature.AddBranch(b);
    }
    b->UpdateParentOffset();
    // The flag is only raised here, so a part that contains the root of an earlier limb keeps that
    // mark.
    if (!b->limbRoot) b->limbRoot = b == root;
    // The limb is seen to grow out of its attach point.
    for (ZelSprite* sprite : b->CollectSprites()) {
      // A sprite that was attached before may still carry this behaviour, and a second one must
      // not be stacked on it.
      sprite->RemoveBehaviorsNamed("growfrom");
      if (std::unique_ptr<SpriteBehavior> grow = SpriteBehaviorFromName("growfrom")) {
        grow->params["fromx"] = rootPosition.x;
        grow->params["fromy"] = rootPosition.y;
        grow->params["fromangle"] = b->AngleOffset();
        sprite->AddBehavior(std::move(grow));
      }
      sprite->color.alpha = 1.0f;
    }
  }

  if (b2Joint* weld = dish->physics->CreateWeldJoint(target->body, root->body)) creature.AddJoint(weld);
  for (b2Joint* joint : joints) {
    PhysicsEngine::RemoveJointOwner(joint, this);
    creature.AddJoint(joint);
  }
  // The limb is no longer told when these joints die, so keeping the pointers would leave them
  // dangling.
  joints.clear();

  std::map<int, Muscle*> groups;
  for (const LimbMuscleSpec& spec : muscleSpecs) {
    // A mark that named no branch gives no muscle.
    if (spec.branchA == nullptr || spec.branchB == nullptr || !spec.anchorA || !spec.anchorB) continue;
    // Specs with the same group of 1 or more share one muscle: the first makes it and the rest add
    // motor units. Groups 1, 1, 0, 2, 0 give four muscles, as each spec below 1 gets its own.
    auto grouped = spec.group >= 1 ? groups.find(spec.group) : groups.end();
    if (grouped != groups.end()) {
      grouped->second->AddMotorUnit(spec.branchA->body, spec.branchB->body, ToB2Vec2(*spec.anchorA),
                                    ToB2Vec2(*spec.anchorB));
      continue;
    }
    auto* muscle =
        dynamic_cast<Muscle*>(creature.AddMuscle(spec.branchA->body, spec.branchB->body, *spec.anchorA, *spec.anchorB));
    if (muscle != nullptr && spec.group >= 1) groups[spec.group] = muscle;
  }
  // From now on the creature holds everything: it goes with the dish.
  attached_ = true;
  // With watched_ cleared, the destructor does not reach for the dish later.
  if (watched_ != nullptr) std::exchange(watched_, nullptr)->ForgetLimb(this);
  return true;
}

void Limb::DestroyJoints() {
  const std::vector<b2Joint*> copy = joints;
  for (b2Joint* joint : copy) {
    PhysicsEngine::RemoveJointOwner(joint, this);
    b2Joint* dying = joint;
    if (dish != nullptr && dish->physics) dish->physics->DestroyJoint(dying);
  }
  muscleSpecs.clear();
  joints.clear();
  const std::vector<Branch*> loose = branches;
  // Each listed branch is destroyed, owned or not, whereas LoseDish destroys just the owned ones.
  // The owned objects themselves stay in ownedBranches_ until the limb is freed.
  for (Branch* branch : loose) branch->Destroy();
  branches.clear();
}

Vector2 Limb::RecordPlacement() const {
  if (branches.empty() || branches.front()->body == nullptr) return Vector2();
  const Branch& first = *branches.front();
  // The root's attach offset at its present angle is taken off its position: a root at (5, 2) with
  // offset (1, 0) gives (4, 2).
  const Vector2 offset = first.AttachOffsetFor(BranchAngles::NormalizeDegrees(first.GetAngleDegrees()));
  const Vector2 position = first.GetPosition();
  return Vector2(position.x - offset.x, position.y - offset.y);
}

void Limb::SetPosition(const std::optional<Vector2>& position, float angle) {
  if (!position) return;
  SetBranchListPosition(branches, position, angle);
}

float Limb::GetAngle() const {
  if (branches.empty() || branches.front()->body == nullptr) return 0.0f;
  // Normalising happens in degrees, so -90 becomes 270 and is returned as about 4.71.
  return BranchAngles::NormalizeDegrees(branches.front()->GetAngleDegrees()) * BranchAngles::kDegToRad;
}

void Limb::ToggleMaskBit(int n) {
  // Flipping the same bit twice restores the mask; n = 3 flips the value 8. The range test also
  // keeps a negative n from the shift, where it would be undefined.
  if (n >= 0 && n <= 15) filter.maskBits ^= static_cast<uint16_t>(1u << n);
}

void Limb::AddCategoryBit(int n) {
  if (n >= 0 && n <= 15) filter.categoryBits |= static_cast<uint16_t>(1u << n);
}

ordered_json Limb::ToJson() const {
  ordered_json record = ordered_json::object();
  record["n"] = name;
  record["c"] = category;
  // FromJson rebuilds this default from the name, so "claw" with "claw_icon" is written without
  // "i".
  if (icon != name + "_icon") record["i"] = icon;
  return record;
}

std::unique_ptr<Limb> Limb::FromJson(const ordered_json& record) {
  auto limb = std::make_unique<Limb>();
  limb->name = Json::GetString(record, "n", "");
  limb->category = Json::GetInt(record, "c", 0);
  limb->icon = Json::GetString(record, "i", limb->name + "_icon");
  if (!IsKnownIcon(limb->icon)) {
    Log("ERROR: did not recognize limb icon '" + limb->icon + "'; reverting to default");
    limb->icon = kDefaultIcon;
  }
  return limb;
}

std::unique_ptr<Limb> CollectConnectedBranches(Creature& creature, Branch* start) {
  if (start == nullptr) return nullptr;
  std::vector<Branch*> part{start};
  // The creature's list may name a child before its parent, so passes repeat until one adds
  // nothing. With C under B under start, listed as C, B, the first pass adds B, the second C, and
  // the third ends the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (Branch* b : creature.branches) {
      if (b->Parent() != nullptr && Holds(part, b->Parent()) && !Holds(part, b)) {
        part.push_back(b);
        grew = true;
      }
    }
  }
  start->Gib(3.0f);
  std::vector<b2Body*> bodies;
  for (Branch* b : part) {
    bodies.push_back(b->body);
    std::erase(creature.branches, b);
  }
  // The cut part hangs from nothing now.
  start->CutLoose();

  std::vector<b2Joint*> moved;
  // Joints with both ends in the part move with it, and those from start's body to the rest are
  // destroyed. A joint from a deeper branch to the rest matches neither case and stays with the
  // creature. The copy is needed because both calls take joints from the creature.
  for (b2Joint* joint : std::vector<b2Joint*>(creature.joints)) {
    const bool hasA = Holds(bodies, joint->GetBodyA());
    const bool hasB = Holds(bodies, joint->GetBodyB());
    if (hasA && hasB) {
      creature.ReleaseJoint(joint);
      moved.push_back(joint);
    } else if (joint->GetBodyA() == start->body || joint->GetBodyB() == start->body) {
      creature.DestroyJoint(joint);
    }
  }
  // The order matters, since AttachToCreature takes the first branch as the root. The new limb
  // gets no muscle specs, so attaching it again makes no muscles.
  return Limb::Create(creature.Dish(), OrderBranchesByDepth(part).ToStack(), moved);
}
