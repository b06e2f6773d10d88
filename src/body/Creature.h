#pragma once
#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/Log.h"
#include "body/CreatureParts.h"
#include "body/ICreature.h"
#include "body/physics/JointData.h"
#include "geometry/Vector2.h"
#include "platform/KeyCodes.h"

class Brain;
class Branch;
class DishEngine;
class DrawLayer;
class EmitterBubbles;
class Ganglion;
class Limb;
class IOrgan;
class PhysicsEngine;
class ZelLight;

// How a creature grows: a little each step toward the target size, faster
// at a higher rate; eating raises both.
struct CreatureGrowth {
  float targetSize = 1.0f;
  float growthRate = 1.0f;
};

// One creature in a dish: a tree of branches rooted in its base branch, the
// joints between them, its muscles, photophores and brain, and the
// bookkeeping of the living body (calories, size and growth, age, mass).
class Creature : public ICreature, private IJointOwner {
 public:
  static constexpr float kStartCalories = 70.0f;
  static constexpr float kStarvation = 10.0f;  // below: the core dies ("creature_death")
  static constexpr float kEggThreshold = 150.0f;
  static constexpr float kEggCost = 70.0f;
  static constexpr int kBrainPauseKey = KeyCode::k2;  // held: the cells freeze

  Creature();
  ~Creature() override;
  Creature(const Creature&) = delete;
  Creature& operator=(const Creature&) = delete;

  // Construction.
  // Lists, brain, 70 calories, bubble trail and a random id 10000..99998.
  Creature& Init(DishEngine* newDish);
  // A new creature with its core, its document cached.
  static std::unique_ptr<Creature> CreateDefault(DishEngine* newDish);
  // The core from "limbs/core.svg"; an ERROR line and no core without it.
  void AddBaseBranch();

  // Body parts.
  // Takes the branch, links it to this creature and keeps the tree order.
  Branch* AddBranch(std::unique_ptr<Branch> branch);
  // The same for a branch this creature already owns (a loaded one).
  void AddBranch(Branch* branch);
  // Takes the branch without linking it (the loader places it itself).
  Branch* Own(std::unique_ptr<Branch> branch);
  void AdoptBranch(Branch* branch);
  void RemoveBranch(Branch* branch, bool withChildren, bool gib);
  void RemoveLimbAt(Branch* branch);
  std::vector<Branch*> CollectSubtree(Branch* branch) const;
  ICreatureMuscle* AddMuscle(b2Body* bodyA, b2Body* bodyB, const Vector2& anchorA, const Vector2& anchorB);
  // Takes a muscle made elsewhere (the loader).
  ICreatureMuscle* AdoptMuscle(std::unique_ptr<ICreatureMuscle> muscle);
  void RemoveMuscle(ICreatureMuscle* muscle);
  void RemoveMotorUnit(ICreatureMuscle* muscle, int unit);
  // Keeps the joint (once) and hears of its death.
  void AddJoint(b2Joint* joint);
  void DestroyJoint(b2Joint* joint);
  // Drops the joint from joints, leaving it in the world for another holder.
  void ReleaseJoint(b2Joint* joint);
  ICreaturePhotophore* AddPhotophore(const std::vector<std::shared_ptr<ZelLight>>& lights);
  ICreaturePhotophore* AdoptPhotophore(std::unique_ptr<ICreaturePhotophore> photophore);
  // Keeps an organ made for its branches (they point at it, it at them).
  IOrgan* AdoptOrgan(std::unique_ptr<IOrgan> organ);
  // Keeps an attached or loaded limb, the record its branches point to.
  Limb* AdoptLimb(std::unique_ptr<Limb> limb);

  // Queries.
  bool IsAlive() const;
  void UpdateMass();
  // The mass of its living, whole branches as of the last UpdateMass.
  float Mass() const { return mass_; }
  // The dish it lives in (Init), or none.
  DishEngine* Dish() const { return dish_; }
  b2Body* GetBody() const;
  Vector2 GetPosition() const override;
  Vector2 GetCenter() const;
  float GetAngle() const;
  PhysicsEngine* GetPhysics() const;
  std::vector<std::shared_ptr<ZelLight>> CollectLights() const;
  std::vector<b2Body*> CollectBodies() const;

  // Placement and scale (angles in degrees).
  void SetPosition(const Vector2& position, float angle);
  void MoveTo(const Vector2& point);
  void SeverExternalJoints();
  void Rescale(float factor);

  // Life (CreatureLife.cpp).
  void Update(float dt, bool live) override;
  void UpdateFrame() override;
  void StartFrame(BrainUpdateQueue& brainUpdates) override;
  void KillBranch(Branch* branch);
  void MoveCaloriesToBranch(Branch* branch);
  void Eat(const std::string& food, float amount);
  void TryLayEgg();
  void CreateBubbleEmitter();
  // The bubble trail (CreateBubbleEmitter), or none.
  const EmitterBubbles* BubbleEmitter() const { return bubbleEmitter_.get(); }
  // The trail makes no more bubbles; those out rise on.
  void FinishBubbles();
  // Seconds lived while alive.
  float Age() const { return age_; }

  // Drawing (CreatureDraw.cpp).
  // The per-frame update of every branch's frame (sprites, lights, marks).
  void UpdateBranchFrames();
  // The branches from the last to the base (drawn on top), then the
  // muscles' line sprites at the creature's size.
  void Draw(DrawLayer* layer) override;
  // Every branch's lights, first to last.
  void DrawLights(DrawLayer* layer) override;
  // The current ganglion over the body while alive and not captured.
  void DrawBrainOverlay(DrawLayer* layer) override;
  // A small chevron ahead of the core pointing the way the creature faces
  // (the core's angle); nothing once markerHidden is set.
  void DrawMarker(DrawLayer* layer);

  // Removal: bodies, joints and biobits go; a second call does nothing.
  void Destroy() override;

  // ICreature.
  int Id() const override { return id; }
  std::string Name() const override { return name; }
  bool IsDestroyed() const override { return destroyed_; }
  int BranchCount() const override { return static_cast<int>(branches.size()); }
  BranchPhysics* BranchAt(int index) override;

  // Every live branch in tree order: the root, then each generation.
  std::vector<Branch*> branches;
  Branch* baseBranch = nullptr;
  std::optional<Vector2> startPoint;
  std::optional<nlohmann::ordered_json> cachedJson;
  std::unique_ptr<Brain> brain;
  std::vector<ICreatureMuscle*> muscles;  // in creation order
  std::vector<b2Joint*> joints;           // welds and revolutes between branches
  std::string name;
  std::vector<ICreaturePhotophore*> photophores;  // in creation order
  float calories = 0.0f;
  int id = 0;
  float size = 1.0f;
  CreatureGrowth growth;
  bool captured = false;
  bool markerHidden = false;  // a beacon's capture began: no heading marker

  // Whether the creature holds the branch (made or taken by it; a removed
  // one is held until the creature goes).
  bool Holds(const Branch* branch) const;
  size_t HeldBranchCount() const { return ownedBranches_.size(); }
  size_t HeldOrganCount() const { return ownedOrgans_.size(); }
  size_t HeldLimbCount() const { return ownedLimbs_.size(); }

 private:
  // Every branch, muscle and photophore the creature made or took. A removed
  // one stays here until the creature is freed, so that organs, limbs and
  // marks that still point at it never read freed memory.
  std::vector<std::unique_ptr<Branch>> ownedBranches_;
  std::vector<std::unique_ptr<ICreatureMuscle>> ownedMuscles_;
  std::vector<std::unique_ptr<ICreaturePhotophore>> ownedPhotophores_;
  // Organs live as long as the branches that carry them and are freed first
  // (declared after the branches): an organ unlinks itself from them.
  std::vector<std::unique_ptr<IOrgan>> ownedOrgans_;
  std::vector<std::unique_ptr<Limb>> ownedLimbs_;

  // A joint of the list died with a body / was remade by a rescale.
  void ForgetJoint(b2Joint* joint) override;
  void JointRemade(b2Joint* before, b2Joint* after) override;
  // Destroys the joint under its user-data guard and drops it from joints.
  void CutJoint(b2Joint* joint);
  // Cuts every motor unit whose joint links the body.
  void CutMotorUnitsOf(const b2Body* body);
  // The level flag of the game its dish belongs to; false outside a game.
  bool LevelFlag(const std::string& flag) const;
  // UpdateFrame; given a queue, the brain's frame update may wait in it for
  // the creature's first step (Brain::DeferUpdate).
  void RunFrame(BrainUpdateQueue* brainUpdates);

  // The fault lines its steps and frames may show in its life: a stranger's
  // brain can fault at every step.
  LogFaultBudget faults_{"creature", 50};
  std::vector<Branch*> stepBranches_;                     // scratch list of the per-step branch walk
  std::vector<ICreaturePhotophore*> photophoreRemovals_;  // scratch list of the frame's photophore walk
  DishEngine* dish_ = nullptr;
  bool destroyed_ = false;  // Destroy ran
  float mass_ = 0.0f;
  std::unique_ptr<EmitterBubbles> bubbleEmitter_;
  float age_ = 0.0f;
};

// Places the branches: the first root at the position and angle (degrees),
// every other branch from its parent offsets.
void SetBranchListPosition(const std::vector<Branch*>& list, const std::optional<Vector2>& position, float angle);

// Draws a ganglion flat over a creature (layer, ganglion, position, angle in
// degrees, scale): the brain's flat miniature unless a test installs its
// own; none restores the miniature.
using GanglionOverlayDrawer =
    std::function<void(DrawLayer* layer, Ganglion& ganglion, const Vector2& position, float angle, float scale)>;
void SetGanglionOverlayDrawer(GanglionOverlayDrawer drawer);
