/*
 * Assembles, edits, places, scales and takes apart a creature made of branches with Box2D bodies.
 * Ownership and membership are kept apart: the owned vectors hold parts until the creature is
 * freed, while the plain lists point at those still in use, so removal edits the lists and frees
 * no part. Init comes before any branch is added, because the dish supplies the physics world and
 * the id picks the collision group. AddBranch and RemoveBranch keep tree order, links and mass in
 * step, and joints are destroyed through CutJoint, so that the joint list drops them too.
 */
#include "body/Creature.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Dendrell.h"
#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/SharedObjects.h"
#include "body/physics/BodyTag.h"
#include "body/limbs/Branch.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/Limb.h"
#include "body/limbs/LimbDrawing.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "geometry/svg/SVG.h"
#include "render/particles/ParticleEmitters.h"
#include "render/sprites/PolySprite.h"
#include "render/ZelLight.h"

// The makers are callables that may be empty, so callers test one before using it.
CreaturePartMakers& TheCreaturePartMakers() { return appState->Owned<CreaturePartMakers>(); }

namespace {
// Each creature id's collision group, handed out in order of first use.
struct CollisionGroups {
  static constexpr SharedSlot kSlot = SharedSlot::kCollisionGroups;
  std::unordered_map<int, int16> byId;
};
}  // namespace

int16 CollisionGroupFor(int id) {
  // Group 0 means no group in Box2D: category and mask bits alone then decide what collides.
  if (id <= 0) return 0;
  // Box2D's group index has 16 bits, too few for -id: each id gets the next
  // free negative group (the same one every time), so that creatures of
  // different ids never share one until 32767 ids have been seen.
  std::unordered_map<int, int16>& groups = appState->Owned<CollisionGroups>().byId;
  auto found = groups.find(id);
  if (found != groups.end()) return found->second;
  // The first id gets -1, the second -2 and the 32767th gets -32767. After that the group is
  // computed from the id itself: id 40000 gives -(1 + 39999 % 32767) = -7233, which still fits 16
  // bits but may already belong to another id.
  int16 group = groups.size() < 32767 ? static_cast<int16>(-1 - static_cast<int>(groups.size()))
                                      : static_cast<int16>(-(1 + (id - 1) % 32767));
  groups.emplace(id, group);
  return group;
}

// Changes only the group index, keeping each fixture's category and mask. Going through
// SetFilterData makes Box2D filter existing contacts again. Fixtures added to the body later are
// not covered.
void SetCollisionGroup(b2Body* body, int16 group) {
  if (body == nullptr) return;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    b2Filter filter = f->GetFilterData();
    filter.groupIndex = group;
    f->SetFilterData(filter);
  }
}

namespace {
template <typename T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

template <typename T>
void Erase(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Keeps the part for good and lists it; none for none.
template <typename T>
T* Keep(std::vector<std::unique_ptr<T>>& owned, std::vector<T*>& list, std::unique_ptr<T> part) {
  // The raw pointer is taken first, because the move leaves part empty.
  T* raw = part.get();
  if (raw == nullptr) return nullptr;
  owned.push_back(std::move(part));
  list.push_back(raw);
  return raw;
}

bool Links(b2Joint* joint, const b2Body* body) {
  return joint != nullptr && body != nullptr && (joint->GetBodyA() == body || joint->GetBodyB() == body);
}

// Standard rotation, with x turning toward y for positive angles: (1, 0) by 90 degrees gives (0,
// 1).
Vector2 TurnedDegrees(const Vector2& v, float degrees) {
  float a = degrees * BranchAngles::kDegToRad;
  float c = std::cos(a);
  float s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The first branch of the list whose parent is none or outside the list.
Branch* FirstRoot(const std::vector<Branch*>& list) {
  for (Branch* b : list) {
    if (b != nullptr && (b->Parent() == nullptr || !Contains(list, b->Parent()))) return b;
  }
  return nullptr;
}

// True when the branch hangs from the root through parents in the list.
bool HangsFrom(const Branch* branch, const Branch* root, const std::vector<Branch*>& list) {
  const Branch* b = branch;
  // A chain inside the list can't be longer than the list, so the step limit ends the walk even if
  // parent links form a loop.
  for (size_t steps = 0; b != nullptr && steps <= list.size(); ++steps) {
    if (b == root) return true;
    if (!Contains(list, b->Parent())) return false;
    b = b->Parent();
  }
  return false;
}

// What a weld and a revolute joint share: bodies, anchors (scaled), angle.
template <typename Joint, typename Def>
void CopyScaled(Joint& old, float factor, Def& def) {
  // The reference angle is copied unscaled, since a uniform scale changes lengths but not angles.
  def.bodyA = old.GetBodyA();
  def.bodyB = old.GetBodyB();
  def.collideConnected = old.GetCollideConnected();
  def.localAnchorA = factor * old.GetLocalAnchorA();
  def.localAnchorB = factor * old.GetLocalAnchorB();
  def.referenceAngle = old.GetReferenceAngle();
}

// A weld or revolute joint made again with both local anchors scaled (Box2D
// has no setter for them); the JointData moves over. Null for other kinds.
b2Joint* RemadeWithScaledAnchors(b2World& world, b2Joint* joint, float factor) {
  b2Joint* made = nullptr;
  if (joint->GetType() == e_revoluteJoint) {
    auto* old = static_cast<b2RevoluteJoint*>(joint);
    b2RevoluteJointDef def;
    CopyScaled(*old, factor, def);
    def.enableLimit = old->IsLimitEnabled();
    def.lowerAngle = old->GetLowerLimit();
    def.upperAngle = old->GetUpperLimit();
    def.enableMotor = old->IsMotorEnabled();
    def.motorSpeed = old->GetMotorSpeed();
    def.maxMotorTorque = old->GetMaxMotorTorque();
    made = world.CreateJoint(&def);
  } else if (joint->GetType() == e_weldJoint) {
    auto* old = static_cast<b2WeldJoint*>(joint);
    b2WeldJointDef def;
    CopyScaled(*old, factor, def);
    def.stiffness = old->GetStiffness();
    def.damping = old->GetDamping();
    made = world.CreateJoint(&def);
  }
  // A joint of another kind is left in the world untouched. Otherwise the data pointer is handed
  // over and cleared before the old joint dies, so one joint at a time carries it.
  if (made == nullptr) return nullptr;
  made->GetUserData().pointer = joint->GetUserData().pointer;
  joint->GetUserData().pointer = 0;
  world.DestroyJoint(joint);
  return made;
}
}  // namespace

Creature::Creature() = default;

Creature::~Creature() {
  // Bodies go before the muscles and organs whose owners they tell.
  for (auto& branch : ownedBranches_) branch->Destroy();
  // Only the bodies are gone here. The Branch objects are freed after the limbs, organs,
  // photophores and muscles, since members are destroyed in reverse order of declaration.
  branches.clear();
}

// Empties the working lists but not the owning vectors. The id must be set before branches come
// in: AdoptBranch turns it into their collision group, and an id of 0 would give them none.
Creature& Creature::Init(DishEngine* newDish) {
  dish_ = newDish;
  photophores.clear();
  muscles.clear();
  joints.clear();
  branches.clear();
  brain = std::make_unique<Brain>();
  brain->Init();
  calories = kStartCalories;
  CreateBubbleEmitter();
  id = RandomInt(10000, 99999);
  return *this;
}

// The document maker runs last so that it sees the core; without a maker, cachedJson stays empty.
std::unique_ptr<Creature> Creature::CreateDefault(DishEngine* newDish) {
  auto creature = std::make_unique<Creature>();
  creature->Init(newDish);
  creature->AddBaseBranch();
  if (TheCreaturePartMakers().document) creature->cachedJson = TheCreaturePartMakers().document(*creature);
  return creature;
}

// Both checks return before baseBranch is set. A creature without its core then reports IsAlive
// false, and AddMuscle and AddPhotophore give null for it.
void Creature::AddBaseBranch() {
  SvgRef drawing = LoadSvgAsset("limbs/core.svg", 0.5f, 0.5f);
  std::vector<Polygon> pieces;
  if (drawing) pieces = CutSharedDrawingLayer(drawing, "base", 0.52f);
  if (ErrorIf(pieces.empty(),
              [&] { return "no outline in layer 'base' of limbs/core.svg: creature '" + name + "' has no core"; })) {
    return;
  }
  b2World* world = dish_ != nullptr && dish_->physics ? dish_->physics->world.get() : nullptr;
  if (ErrorIf(world == nullptr, [&] { return "creature '" + name + "' has no dish to build its core in"; })) return;
  auto core = BranchPoly::Create(world, Vector2(), 0.0f, std::move(pieces), std::nullopt, std::nullopt);
  core->drag = 0.0f;
  // The material is changed before AddBranch, which ends by summing the bodies' masses.
  BranchMaterial material = core->Material();
  material.density = 0.1f;
  core->SetMaterial(material);
  baseBranch = AddBranch(std::move(core));
}

Branch* Creature::Own(std::unique_ptr<Branch> branch) {
  Branch* raw = branch.get();
  if (raw != nullptr) ownedBranches_.push_back(std::move(branch));
  return raw;
}

// A null branch passes through both calls and comes back as null.
Branch* Creature::AddBranch(std::unique_ptr<Branch> branch) {
  Branch* raw = Own(std::move(branch));
  AddBranch(raw);
  return raw;
}

bool Creature::Holds(const Branch* branch) const {
  return std::any_of(ownedBranches_.begin(), ownedBranches_.end(),
                     [&](const std::unique_ptr<Branch>& held) { return held.get() == branch; });
}

// Does nothing for null or for a branch already listed, so a repeated call is harmless. The branch
// must be held first, through Own, because the list itself frees nothing.
void Creature::AddBranch(Branch* branch) {
  if (branch == nullptr || Contains(branches, branch)) return;
  if (ErrorIf(!Holds(branch), [&] { return "tried to add a branch that creature '" + name + "' does not hold"; }))
    return;
  branch->creature = this;
  branches.push_back(branch);
  // Sorting after each addition keeps the root in front, which GetBody and GetAngle rely on when
  // they read branches.front(), and puts parents before children, which SetBranchListPosition
  // needs.
  std::vector<Branch*> ordered = OrderBranchesByDepth(branches).ToStack();
  // A second root's tree keeps its place at the end: dropping it would leave
  // its bodies undestroyed and unsaved.
  for (Branch* b : branches) {
    if (!Contains(ordered, b)) ordered.push_back(b);
  }
  branches = std::move(ordered);
  branch->PlaceMuscleMarks();
  AdoptBranch(branch);
  UpdateMass();
}

// Sets the links and the collision group without listing the branch or updating the mass; a caller
// that needs those uses AddBranch.
void Creature::AdoptBranch(Branch* branch) {
  if (branch == nullptr) return;
  branch->creature = this;
  branch->dish = dish_;
  SetCollisionGroup(branch->body, CollisionGroupFor(id));
}

// Works from the connections inward: the organ's biobit, then motor units and joints on the body,
// then the tree links, and the branch's own Destroy last. The body has to outlive the cuts,
// because Links recognises joints by body pointer. The Branch object stays in ownedBranches_, so
// pointers to it remain readable.
void Creature::RemoveBranch(Branch* branch, bool withChildren, bool gib) {
  if (branch == nullptr || branch->destroyed) return;
  if (gib) branch->Gib(1.0f);
  if (branch->organ != nullptr && brain) {
    Biobit* soma = brain->FindBiobit(branch->organ->SomaId());
    if (soma != nullptr) soma->Destroy();
  }
  CutMotorUnitsOf(branch->body);
  // Walks a copy, since CutJoint erases from joints.
  for (b2Joint* joint : std::vector<b2Joint*>(joints)) {
    if (Links(joint, branch->body)) CutJoint(joint);
  }
  if (branch->Parent() != nullptr) branch->Parent()->RemoveChild(branch);
  if (withChildren) {
    // The recursion erases from branches, hence the copy; children already removed deeper down can
    // still be read because the creature holds them. Without withChildren, the children stay
    // listed, with their listed joints to this body already cut.
    for (Branch* child : std::vector<Branch*>(branches)) {
      if (child->Parent() == branch) RemoveBranch(child, true, gib);
    }
  }
  Erase(branches, branch);
  branch->Destroy();
  UpdateMass();
}

// Starts at the limb's root, so pointing at one branch of a limb removes the limb and what grows
// from it.
void Creature::RemoveLimbAt(Branch* branch) {
  if (branch == nullptr) return;
  RemoveBranch(branch->GetLimbRoot(), true, true);
}

// Repeats passes over the list until one adds nothing, so the result doesn't depend on list order.
// The given branch comes first, and each other branch comes after its parent.
std::vector<Branch*> Creature::CollectSubtree(Branch* branch) const {
  std::vector<Branch*> collected{branch};
  bool added = true;
  while (added) {
    added = false;
    for (Branch* b : branches) {
      if (!Contains(collected, b) && Contains(collected, b->Parent())) {
        collected.push_back(b);
        added = true;
      }
    }
  }
  return collected;
}

// Returns null without a living core, a muscle maker or physics. The IsAlive test also guarantees
// that baseBranch can be read for the origin.
ICreatureMuscle* Creature::AddMuscle(b2Body* bodyA, b2Body* bodyB, const Vector2& anchorA, const Vector2& anchorB) {
  const MuscleMaker& make = TheCreaturePartMakers().muscle;
  if (!IsAlive() || !make || GetPhysics() == nullptr) return nullptr;
  MuscleRequest request;
  request.world = GetPhysics()->world.get();
  request.bodyA = bodyA;
  request.bodyB = bodyB;
  request.anchorA = ToB2Vec2(anchorA);
  request.anchorB = ToB2Vec2(anchorB);
  request.brain = brain.get();
  request.origin = baseBranch->GetPosition();
  return AdoptMuscle(make(request));
}

ICreatureMuscle* Creature::AdoptMuscle(std::unique_ptr<ICreatureMuscle> muscle) {
  return Keep(ownedMuscles_, muscles, std::move(muscle));
}

// Destroys the muscle's biobit and unit joints and takes it off the list. The object stays in
// ownedMuscles_, so a loop over a copy of muscles may still hold its pointer.
void Creature::RemoveMuscle(ICreatureMuscle* muscle) {
  if (muscle == nullptr) return;
  if (brain) {
    Biobit* soma = brain->FindBiobit(muscle->SomaId());
    if (soma != nullptr) soma->Destroy();
  }
  for (int i = muscle->UnitCount() - 1; i >= 0; --i) CutJoint(muscle->UnitJoint(i));
  Erase(muscles, muscle);
}

// The joint is cut before RemoveUnit, while the index still names it. A muscle that loses its last
// unit is removed as well.
void Creature::RemoveMotorUnit(ICreatureMuscle* muscle, int unit) {
  if (muscle == nullptr || unit < 0 || unit >= muscle->UnitCount()) return;
  CutJoint(muscle->UnitJoint(unit));
  muscle->RemoveUnit(unit);
  if (muscle->UnitCount() == 0) RemoveMuscle(muscle);
}

// Registering as an owner is what lets ForgetJoint and JointRemade reach this creature; without
// it, joints could keep a pointer to a destroyed joint.
void Creature::AddJoint(b2Joint* joint) {
  if (joint == nullptr || Contains(joints, joint)) return;
  joints.push_back(joint);
  if (GetPhysics() != nullptr) GetPhysics()->AddJointOwner(joint, this);
}

void Creature::ForgetJoint(b2Joint* joint) { Erase(joints, joint); }

// Replaces in place, so the joint keeps its position in the list.
void Creature::JointRemade(b2Joint* before, b2Joint* after) {
  std::replace(joints.begin(), joints.end(), before, after);
}

void Creature::DestroyJoint(b2Joint* joint) { CutJoint(joint); }

// The owner entry goes together with the list entry, so the joint's later death is no longer
// reported here. A joint outside the list is ignored, whereas CutJoint destroys whatever joint it
// is given.
void Creature::ReleaseJoint(b2Joint* joint) {
  if (joint == nullptr || !Contains(joints, joint)) return;
  Erase(joints, joint);
  PhysicsEngine::RemoveJointOwner(joint, this);
}

// The list entry goes first, so a ForgetJoint call arriving during the destruction finds nothing
// left to erase. Without physics only the list changes.
void Creature::CutJoint(b2Joint* joint) {
  if (joint == nullptr) return;
  Erase(joints, joint);
  PhysicsEngine* physics = GetPhysics();
  if (physics != nullptr) physics->DestroyJoint(joint);
}

// Muscles are walked on a copy because RemoveMuscle erases from the list. Units are walked from
// the last down, so a removal doesn't shift those still to come: with units 0, 1 and 2, removing 1
// leaves 0 at its index.
void Creature::CutMotorUnitsOf(const b2Body* body) {
  if (body == nullptr) return;
  for (ICreatureMuscle* muscle : std::vector<ICreatureMuscle*>(muscles)) {
    for (int i = muscle->UnitCount() - 1; i >= 0; --i) {
      if (!Links(muscle->UnitJoint(i), body)) continue;
      CutJoint(muscle->UnitJoint(i));
      muscle->RemoveUnit(i);
    }
    if (muscle->UnitCount() == 0) RemoveMuscle(muscle);
  }
}

// Needs lights, a living core and a maker, but unlike AddMuscle no physics.
ICreaturePhotophore* Creature::AddPhotophore(const std::vector<std::shared_ptr<ZelLight>>& lights) {
  const PhotophoreMaker& make = TheCreaturePartMakers().photophore;
  if (lights.empty() || !IsAlive() || !make) return nullptr;
  PhotophoreRequest request;
  request.lights = lights;
  request.brain = brain.get();
  request.origin = baseBranch->GetPosition();
  return AdoptPhotophore(make(request));
}

ICreaturePhotophore* Creature::AdoptPhotophore(std::unique_ptr<ICreaturePhotophore> photophore) {
  return Keep(ownedPhotophores_, photophores, std::move(photophore));
}

IOrgan* Creature::AdoptOrgan(std::unique_ptr<IOrgan> organ) {
  IOrgan* raw = organ.get();
  if (raw != nullptr) ownedOrgans_.push_back(std::move(organ));
  return raw;
}

Limb* Creature::AdoptLimb(std::unique_ptr<Limb> limb) {
  Limb* raw = limb.get();
  if (raw != nullptr) ownedLimbs_.push_back(std::move(limb));
  return raw;
}

// The core alone decides: other branches may still be alive when this is false.
bool Creature::IsAlive() const { return baseBranch != nullptr && baseBranch->IsAlive(); }

// Recomputes the cached sum from scratch; AddBranch and RemoveBranch call it after changing the
// list. Dead and decomposing branches count for nothing.
void Creature::UpdateMass() {
  mass_ = 0.0f;
  for (Branch* b : branches) {
    if (b->IsAlive() && !b->IsDecomposing()) mass_ += b->body->GetMass();
  }
}

b2Body* Creature::GetBody() const {
  if (ErrorIf(branches.empty(), [&] { return "tried to get the body of creature " + name + " who has no branches!"; }))
    return nullptr;
  return branches.front()->body;
}

// RemoveBranch leaves baseBranch set, so its body is tested too before the first listed branch
// stands in. With no branches the result is the default vector.
Vector2 Creature::GetPosition() const {
  if (branches.empty()) return {};
  if (baseBranch != nullptr && baseBranch->body != nullptr) return baseBranch->GetPosition();
  return branches.front()->GetPosition();
}

// A plain average of branch positions, not weighted by mass: branches at (0, 0) and (4, 2) give
// (2, 1) whatever they weigh.
Vector2 Creature::GetCenter() const {
  Vector2 sum;
  int count = 0;
  for (Branch* b : branches) {
    if (!b->IsAlive() || b->IsDecomposing()) continue;
    Vector2 p = b->GetPosition();
    sum.x += p.x;
    sum.y += p.y;
    ++count;
  }
  if (count == 0) return {};
  return {sum.x / static_cast<float>(count), sum.y / static_cast<float>(count)};
}

float Creature::GetAngle() const {
  if (branches.empty()) return 0.0f;
  return branches.front()->GetAngleDegrees();
}

PhysicsEngine* Creature::GetPhysics() const { return dish_ != nullptr ? dish_->physics.get() : nullptr; }

std::vector<std::shared_ptr<ZelLight>> Creature::CollectLights() const {
  std::vector<std::shared_ptr<ZelLight>> lights;
  for (Branch* b : branches) lights.insert(lights.end(), b->lights.begin(), b->lights.end());
  return lights;
}

// Gives one entry per branch in branch order, even where the body is null.
std::vector<b2Body*> Creature::CollectBodies() const {
  std::vector<b2Body*> bodies;
  for (Branch* b : branches) bodies.push_back(b->body);
  return bodies;
}

BranchPhysics* Creature::BranchAt(int index) {
  if (index < 0 || index >= BranchCount()) return nullptr;
  return branches[static_cast<size_t>(index)];
}

// Checks its input before moving anything, so a refused call leaves the branches where they were.
// The list must have parents before children, because each child's turn is read from its parent's
// angle as already set by this loop.
void SetBranchListPosition(const std::vector<Branch*>& list, const std::optional<Vector2>& position, float angle) {
  if (ErrorIf(list.empty(), "tried to set pos of empty branchlist!")) return;
  if (ErrorIf(!position, "tried to set branchlist to null position!")) return;
  if (ErrorIf(!position->IsFinite() || !std::isfinite(angle), "refused a non-finite branch list placement")) return;
  Branch* root = FirstRoot(list);
  if (root == nullptr || root->body == nullptr) return;
  Vector2 target = *position;
  if (root->attachPoint) target = Vector2::Add(target, root->AttachOffsetFor(angle + root->attachAngle));
  root->SetPosition(target);
  root->SetAngleDegrees(angle);
  const Vector2 origin = root->GetPosition();
  for (Branch* c : list) {
    if (c == root || c->body == nullptr || c->Parent() == nullptr) continue;
    // A second root and what hangs from it stay where they are.
    if (!HangsFrom(c, root, list)) continue;
    Vector2 offset;
    // Sums the offsets from the branch up to the root, still in the unturned pose; the sum is then
    // turned once as a whole.
    for (Branch* b = c; b != root && b != nullptr; b = b->Parent()) {
      if (b->ParentOffset()) offset = Vector2::Add(offset, *b->ParentOffset());
    }
    // The turn is how far the parent stands from the reference angle. With the parent at 90, a
    // reference of 0 and a summed offset of (1, 0), t is 90 and the branch lands at origin + (0,
    // 1); an angle offset of 10 makes its angle 100. The fmod drops full turns, so 450 becomes 90.
    float t = std::fmod(c->Parent()->GetAngleDegrees() - c->ReferenceAngle(), 360.0f);
    c->SetPosition(Vector2::Add(origin, TurnedDegrees(offset, t)));
    c->SetAngleDegrees(c->AngleOffset() + t);
  }
}

// Stops the moved bodies so that they don't carry old motion to the new place, and resets organ
// attachments.
void Creature::SetPosition(const Vector2& position, float angle) {
  SetBranchListPosition(branches, position, angle);
  for (Branch* b : branches) {
    if (b->body != nullptr && b->body->GetType() != b2_staticBody) {
      b->body->SetAngularVelocity(0.0f);
      b->body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
    if (b->organ != nullptr) b->organ->ResetAttachments();
  }
  // The first placement sets the start point, and a start point still at the origin counts as
  // unset. After (0, 0), a placement at (3, 4) replaces it; a later one at (5, 5) does not.
  if (!startPoint || (std::fabs(startPoint->x) < 1e-6f && std::fabs(startPoint->y) < 1e-6f)) startPoint = position;
  SeverExternalJoints();
}

// Shifts every body by the same offset and keeps angles and velocities. The offset is computed
// before the loop, since GetPosition changes once the core has moved.
void Creature::MoveTo(const Vector2& point) {
  if (ErrorIf(!point.IsFinite(), [&] { return "refused to move creature '" + name + "' to a non-finite point"; }))
    return;
  Vector2 offset = Vector2::Subtract(point, GetPosition());
  for (Branch* b : branches) {
    if (b->body == nullptr) continue;
    b->body->SetTransform(b->body->GetPosition() + ToB2Vec2(offset), b->body->GetAngle());
  }
}

// Destroys no joint itself: it asks the organ on the other side to reset its attachments. A joint
// whose other body has no branch, or a branch without an organ, is left as it is.
void Creature::SeverExternalJoints() {
  PhysicsEngine* physics = GetPhysics();
  if (physics == nullptr || !physics->world) return;
  b2World& world = *physics->world;
  std::vector<b2Body*> mine = CollectBodies();
  // Sorted because holds uses a binary search.
  std::sort(mine.begin(), mine.end());
  auto holds = [&mine](const b2Body* body) { return std::binary_search(mine.begin(), mine.end(), body); };
  // The joints between one of this creature's bodies and another's, in the
  // world's order; one walk of the world's joints, not one per joint (a
  // level adding creatures in a loop spent seconds here).
  std::vector<b2Joint*> external;
  for (b2Joint* j = world.GetJointList(); j != nullptr; j = j->GetNext()) {
    // Unequal answers mean that exactly one end belongs to this creature; joints wholly inside or
    // wholly outside it are skipped.
    if (holds(j->GetBodyA()) != holds(j->GetBodyB())) external.push_back(j);
  }
  bool reset = false;
  for (b2Joint* joint : external) {
    // A reset may have destroyed later joints of the list: after one, only
    // joints still in the world are read.
    if (reset) {
      bool live = false;
      // Only addresses are compared here, because the joint may already be freed.
      for (b2Joint* j = world.GetJointList(); j != nullptr && !live; j = j->GetNext()) live = j == joint;
      if (!live) continue;
    }
    b2Body* a = joint->GetBodyA();
    b2Body* b = joint->GetBodyB();
    BranchPhysics* other = BodyBranch(holds(b) ? a : b);
    if (other != nullptr && other->organ != nullptr) {
      other->organ->ResetAttachments();
      reset = true;
    }
  }
}

// The factor is relative to the current size, so 2 followed by 1.5 gives size 3. Fixture shapes,
// sprites and joint anchors are scaled; body positions are not changed here.
void Creature::Rescale(float factor) {
  if (factor == 1.0f) return;
  if (ErrorIf(!std::isfinite(factor) || factor <= 0.0f,
              [&] { return "refused to rescale creature '" + name + "' by " + std::to_string(factor); })) {
    return;
  }
  size *= factor;
  for (Branch* branch : branches) {
    if (!branch->IsAlive()) continue;
    for (b2Fixture* f = branch->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      b2Shape* shape = f->GetShape();
      if (branch->ShapeKind() == 0 && shape->GetType() == b2Shape::e_circle && f->GetNext() == nullptr) {
        shape->m_radius *= factor;  // the first fixture is the list's last
      } else if (branch->ShapeKind() == 2 && shape->GetType() == b2Shape::e_polygon) {
        auto* polygon = static_cast<b2PolygonShape*>(shape);
        // Vertices and centroid scale about the body's local origin. The edge normals need no
        // change, since a uniform positive scale keeps directions.
        for (int i = 0; i < polygon->m_count; ++i) polygon->m_vertices[i] *= factor;
        polygon->m_centroid *= factor;
      }
    }
    for (auto& sprite : branch->FixtureSprites()) {
      if (auto* poly = dynamic_cast<FixturePolySprite*>(sprite.get())) {
        poly->needsPolygon = true;
      } else {
        // Takes the total size, not the factor, unlike the shapes above.
        sprite->SetScale(size);
      }
    }
  }
  PhysicsEngine* physics = GetPhysics();
  if (physics == nullptr || !physics->world) return;
  for (b2Joint* joint : std::vector<b2Joint*>(joints)) {
    // Read before the remake, which destroys the old joint; the data itself lives on with the new
    // one.
    JointData* data = JointDataOf(joint);
    b2Joint* made = RemadeWithScaledAnchors(*physics->world, joint, factor);
    if (made == nullptr) continue;
    // The physics engine's spring list holds raw pointers too and would otherwise keep the
    // destroyed joint.
    std::replace(physics->springJoints.begin(), physics->springJoints.end(), joint, made);
    // Without data there are no owners to notify, so the creature's own list is corrected
    // directly.
    if (data == nullptr) {
      std::replace(joints.begin(), joints.end(), joint, made);
      continue;
    }
    data->scale = size;
    // The creature is one of the owners: it takes the new joint into its list.
    for (IJointOwner* owner : std::vector<IJointOwner*>(data->owners)) owner->JointRemade(joint, made);
  }
}

// The flag is set first, so a nested call returns at once. Each branch is in the copied list, so
// none needs withChildren. Biobits go after the branches, because RemoveBranch still looks up
// organ and muscle biobits in the brain.
void Creature::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (brain) brain->destroyed = true;
  for (Branch* b : std::vector<Branch*>(branches)) RemoveBranch(b, false, false);
  if (brain) brain->DestroyAllBiobits();
  Log("removing creature '" + name + "'");
  FinishBubbles();
}

// A missing dish, game window or level reads as a flag that is not set.
bool Creature::LevelFlag(const std::string& flag) const {
  const PlayMode* game = dish_ != nullptr ? dish_->Objects().gameWindow : nullptr;
  return game != nullptr && game->level != nullptr && game->level->GetFlag(flag);
}
