/*
 * Turns creatures and items of the dish into camera targets that hold ids, and drops them once
 * their bodies are gone. The follow calls build targets and hand them to Follow, which replaces
 * the whole set. The set lives in targets_, while the camera holds raw pointers to the same
 * objects, so both lists must change together before the camera next updates. Update prunes the
 * set, then rebuilds followed_, so a new choice shows in FollowTargets only after the next Update.
 */
#include "world/DishCamera.h"

#include "app/SharedObjects.h"
#include "body/physics/BodyTag.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "gui/ZelCanvasCameraView.h"

// One creature or item of the dish, by id.
class DishCamera::Target final : public CameraTarget {
 public:
  Target(DishEngine& dish, int creatureId, int itemId) : dish_(dish), creatureId_(creatureId), itemId_(itemId) {}

  Creature* FollowedCreature() const {
    return creatureId_ > 0 ? dynamic_cast<Creature*>(dish_.FindCreatureById(creatureId_)) : nullptr;
  }
  DishItem* FollowedItem() const { return itemId_ > 0 ? dish_.FindItemById(itemId_) : nullptr; }
  // The body followed now, none once it is gone.
  b2Body* Body() const {
    // A creature that is found settles the answer, even when destroyed. The id is looked up on
    // every call, so no pointer to a deleted creature is kept.
    if (Creature* creature = FollowedCreature()) return creature->IsDestroyed() ? nullptr : creature->GetBody();
    DishItem* item = FollowedItem();
    return item != nullptr && !item->dead ? item->body : nullptr;
  }

  bool BelongsToBranch() const override { return creatureId_ > 0; }
  // The test of the creature's centre: a dead creature's branches all
  // decompose, its centre falls to (0, 0), so it is no longer framed.
  bool IsLivingBranch() const override {
    Creature* creature = FollowedCreature();
    return creature != nullptr && !creature->IsDestroyed() && creature->baseBranch != nullptr &&
           creature->baseBranch->IsAlive() && !creature->baseBranch->IsDecomposing();
  }
  Vector2 CreatureCenter() const override {
    Creature* creature = FollowedCreature();
    return creature != nullptr ? creature->GetCenter() : Vector2();
  }
  Vector2 BodyPosition() const override {
    b2Body* body = Body();
    return body != nullptr ? Vector2(body->GetPosition().x, body->GetPosition().y) : Vector2();
  }
  CameraCreature* OwningCreature() const override { return nullptr; }

 private:
  DishEngine& dish_;
  int creatureId_;
  int itemId_;
};

DishCamera::DishCamera(DishEngine& dish, ZelCanvas& canvas)
    : camera(dish.Objects()), dish_(dish), view_(std::make_unique<ZelCanvasCameraView>(canvas)) {
  camera.SetCanvas(view_.get());
}

// Defaulted here because destroying targets_ needs the complete Target type, which the header only
// declares.
DishCamera::~DishCamera() = default;

void DishCamera::Update() {
  followed_.clear();
  const size_t before = targets_.size();
  std::erase_if(targets_, [](const std::unique_ptr<Target>& target) { return target->Body() == nullptr; });
  // Erasing only shrinks the list, so comparing sizes is enough: 3 targets with one gone leave 2,
  // and the camera's pointers are refilled before it updates.
  if (targets_.size() != before) {
    camera.targets.clear();
    for (const auto& target : targets_) camera.targets.push_back(target.get());
  }
  for (const auto& target : targets_) followed_.push_back(target->Body());
  camera.Update();
}

std::unique_ptr<DishCamera::Target> DishCamera::TargetOf(b2Body* body) {
  if (BranchPhysics* branch = BodyBranch(body)) {
    auto* owned = dynamic_cast<Branch*>(branch);
    // A limb body without a creature of positive id gives no target; it is not tried as an item.
    if (owned == nullptr || owned->creature == nullptr || owned->creature->id <= 0) return nullptr;
    return std::make_unique<Target>(dish_, owned->creature->id, 0);
  }
  if (DishItem* item = BodyItem(body)) return item->id > 0 ? std::make_unique<Target>(dish_, 0, item->id) : nullptr;
  return nullptr;
}

void DishCamera::Follow(std::vector<std::unique_ptr<Target>> targets) {
  targets_ = std::move(targets);
  camera.targets.clear();
  for (const auto& target : targets_) camera.targets.push_back(target.get());
}

void DishCamera::FollowOnly(b2Body* body) { FollowBodies({body}); }

void DishCamera::FollowBodies(const std::vector<b2Body*>& bodies) {
  std::vector<std::unique_ptr<Target>> targets;
  // Duplicates are not merged: two limb bodies of creature 7 give two targets with id 7.
  for (b2Body* body : bodies) {
    if (std::unique_ptr<Target> target = TargetOf(body)) targets.push_back(std::move(target));
  }
  Follow(std::move(targets));
}

void DishCamera::FollowCreature(int id) {
  std::vector<std::unique_ptr<Target>> targets;
  // The id is not looked up here; one that matches no creature is dropped at the next Update.
  if (id > 0) targets.push_back(std::make_unique<Target>(dish_, id, 0));
  Follow(std::move(targets));
}

void DishCamera::FollowNothing() { Follow({}); }
