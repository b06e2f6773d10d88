#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/PriorityList.h"
#include "app/time/Timer.h"
#include "body/limbs/BranchPhysics.h"
#include "geometry/Angles.h"
#include "geometry/Polygon.h"
#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"

class Creature;
class DishEngine;
class DrawLayer;
class Limb;
class ZelLight;
class ZelSprite;

// A point in a branch's body coordinates that a muscle pulls at, with its
// world position as of the last frame.
struct MuscleMark {
  SharedVector2 local;  // kept by reference: the limb that made it may move it
  b2Body* body = nullptr;
  Vector2 world;
};

// Angles at the game's interfaces are degrees; bodies hold radians.
namespace BranchAngles {
using ::kDegToRad;
constexpr float kTwoPi = 6.2831855f;
// Degrees into [0, 360) (fmod: inf or 1e30 must not spin forever).
float NormalizeDegrees(float degrees);
// Degrees to radians in [0, 2π].
float ToBodyRadians(float degrees);
}  // namespace BranchAngles

// A body point turned and moved into the world by the body's transform.
Vector2 BodyPointToWorld(const b2Body* body, const Vector2& local);
// True when some fixture of A lies within the skin radii of some fixture of B.
bool BodiesTouch(const b2Body* bodyA, const b2Body* bodyB);
// The body's fixtures in the order they were made (Box2D lists newest first).
std::vector<b2Fixture*> FixturesInOrder(b2Body* body);

// What a branch's fixtures are made of.
struct BranchMaterial {
  float density = 0.05f;
  float friction = 0.2f;
  float restitution = 0.6f;
};

// One rigid part of a creature: a tree node with one dynamic body (one
// fixture per convex piece), its sprites, muscle marks, lights and organ.
class Branch : public BranchPhysics {
 public:
  Branch();
  ~Branch() override;
  Branch(const Branch&) = delete;
  Branch& operator=(const Branch&) = delete;
  Branch* AsBranch() final { return this; }

  // The shared default branch colour.
  static const ZelColor& DefaultColor();
  static constexpr int kMaxShieldedEdges = 32;

  // Makes the body and its fixtures in the world.
  virtual void CreateBody(b2World* newWorld) = 0;
  // area = the mass the fixtures would have at density 1.
  virtual void ComputeArea() = 0;
  // The outline point nearest to point, the outline placed at position (the
  // body's when none) and angle (degrees; exactly 0 means the body's).
  virtual std::optional<Vector2> NearestOutlinePoint(const Vector2& point, const std::optional<Vector2>& position,
                                                     float angle) const = 0;

  // Tree.
  void SetParent(Branch* newParent, bool updateDrag);
  void AddChild(Branch* child, bool updateDrag);
  void RemoveChild(Branch* child);
  // Hangs from nothing: its parent forgets it, and its pose against that
  // parent stays as it was.
  void CutLoose();
  void UpdateParentOffset();
  // The pose against the parent that UpdateParentOffset measures: the
  // offset from the parent's position (none without a parent), this
  // branch's angle then, and the parent's angle then.
  const std::optional<Vector2>& ParentOffset() const { return parentOffset_; }
  float AngleOffset() const { return angleOffset_; }
  float ReferenceAngle() const { return referenceAngle_; }
  // The pose as a stored design gives it.
  void SetParentPose(const Vector2& offset, float angle, float reference);
  Branch* GetRoot();
  Branch* GetLimbRoot();
  std::vector<Branch*> CollectDescendants(const std::vector<Branch*>& all, bool includeSelf, bool stopAtLimbRoots);
  std::vector<Branch*> CollectLimb(const std::vector<Branch*>& all);

  // Body. A non-finite position or angle is refused with an ERROR line.
  void SetPosition(const Vector2& position);
  void SetAngleDegrees(float degrees);
  Vector2 GetPosition() const;
  float GetAngleDegrees() const;
  Vector2 GetBounds() const;
  bool TestPoint(const Vector2& point) const;
  Vector2 AttachOffsetFor(float degrees) const;
  // Stores the material and puts it onto the fixtures (with the body's
  // mass), so the two never disagree.
  void SetMaterial(const BranchMaterial& newMaterial);
  const BranchMaterial& Material() const { return material_; }
  void MakeFixtureSprites();
  // The convex hull of the outline (body coordinates) and the drag shape
  // made from it; a null hull keeps the shape there was.
  void SetHull(std::shared_ptr<Polygon> newHull);
  const std::shared_ptr<Polygon>& Hull() const { return hull_; }
  void FinishCreate();
  void UpdateHullDrag();
  void SetShieldedEdge(int edge);

  // State.
  bool SetColor(const ZelColor& newColour);
  void TakeDamage(int amount);
  bool IsAlive() const;
  void AddMuscleMark(const SharedVector2& local);
  // The points its muscles pull at (AddMuscleMark), as of the last frame.
  const std::vector<MuscleMark>& MuscleMarks() const { return muscleMarks_; }
  // Each mark's world position from its body as it lies now.
  void PlaceMuscleMarks();
  void StartDecompose();
  // Dead for good: the creature cut it off (KillBranch) or it was destroyed.
  bool IsKilled() const { return killed_; }
  void MarkKilled() { killed_ = true; }
  // It rots: no longer counts for the mass, and a carnivore may eat it.
  bool IsDecomposing() const { return decomposing_; }
  // Marks it decomposing and starts the decompose timer; false when it
  // already decomposed.
  bool BeginDecomposing();
  const std::optional<Timer>& DecomposeTimer() const { return decomposeTimer_; }
  // Counts the decompose timer down one step; true when it ran out (none:
  // false).
  bool TickDecompose() { return decomposeTicking_ && TickDecomposeTimer(); }
  // The timer starts over with between half and all of its period left: a
  // branch that decay killed lies a while longer before it goes.
  void ExtendDecompose();
  void Destroy();
  // Gib particles from the branch on its own dish.
  void Gib(float amount);

  // Once per rendered frame: marks follow the body, lights tick and drop
  // out once expired, depth = parent's + 1.
  void UpdateFrame();
  // The fixture sprites (unless invisible), then the organ. Pure white
  // sprites are drawn in the body paint and are white again afterwards.
  void Draw(DrawLayer* layer);
  // The lights at the body, white ones in the body paint.
  void DrawLights(DrawLayer* layer);
  // Fixture sprites, then decoration sprites, each followed by its direct
  // children; the organ's sprites are not among them.
  std::vector<ZelSprite*> CollectSprites() const;
  // One sprite per fixture, in fixture order (MakeFixtureSprites).
  const std::vector<std::unique_ptr<ZelSprite>>& FixtureSprites() const { return fixtureSprites_; }
  // 2 polygon; 0 only names a stored round branch.
  int ShapeKind() const { return shapeKind_; }

  // The tree, as SetParent, AddChild and RemoveChild keep it: each child
  // names its parent and is listed by it.
  Branch* Parent() const { return parent_; }
  const std::vector<Branch*>& Children() const { return children_; }
  // Steps below its root, as of the last UpdateFrame.
  int Depth() const { return depth_; }
  // Asks for the fields the creature's step and frame read, a turn or two
  // before a walk over the branches comes to this one.
  void PrefetchStepFields() const {
    PrefetchLines(this, reinterpret_cast<uintptr_t>(&creature + 1) - reinterpret_cast<uintptr_t>(this));
  }

  // First, right after the physical state: what the creature's step and
  // frame read of every branch, so that a crowd's walk over its branches
  // loads two or three lines of each instead of six.
 private:
  Branch* parent_ = nullptr;
  int depth_ = 0;
  bool killed_ = false;
  bool decomposing_ = false;
  bool decomposeTicking_ = false;  // decomposeTimer_ is set
  std::vector<MuscleMark> muscleMarks_;

 public:
  std::vector<std::shared_ptr<ZelLight>> lights;
  Creature* creature = nullptr;

 private:
  std::vector<Branch*> children_;

 public:
  std::vector<std::unique_ptr<ZelSprite>> decorSprites;
  DishEngine* dish = nullptr;  // the owning creature's dish; gibs go there
  ZelColor colour;
  bool limbRoot = false;
  Limb* limb = nullptr;
  std::optional<Vector2> attachPoint = Vector2();
  float attachAngle = 0.0f;
  bool attachable = true;
  bool invulnerable = false;
  bool invisible = false;

 public:
  float caloriesKept = 0.0f;
  bool acceptsLimbs = true;

 protected:
  int shapeKind_ = 0;
  b2World* world_ = nullptr;  // where CreateBody made the body
  std::optional<b2Filter> filter_;

 private:
  void BuildHullShape();
  bool TickDecomposeTimer();

  static constexpr int kMaxHealth = 5;
  std::shared_ptr<Polygon> hull_;
  BranchMaterial material_;
  int randomTag_ = 0;  // drawn once per branch; keeps the game's random sequence
  std::vector<std::unique_ptr<ZelSprite>> fixtureSprites_;
  PulseReads pulses_;  // the medium pulse turns the body paint
  std::optional<Vector2> parentOffset_ = Vector2();
  float angleOffset_ = 0.0f;
  float referenceAngle_ = 0.0f;
  std::optional<Timer> decomposeTimer_;  // StartDecompose
};

// A branch whose outline is a list of convex polygons, one fixture each.
class BranchPoly : public Branch {
 public:
  // A new branch with its body in the world at the position and angle
  // (degrees). The pieces Box2D cannot hold are left out (counted in
  // unheldPieces), said in one ERROR line unless the caller says it.
  static std::unique_ptr<BranchPoly> Create(b2World* world, const Vector2& position, float angle,
                                            std::vector<Polygon> pieces, const std::optional<b2Filter>& filter,
                                            const std::optional<ZelColor>& colour, bool reportUnheld = true);

  void CreateBody(b2World* newWorld) override;
  void ComputeArea() override;
  std::optional<Vector2> NearestOutlinePoint(const Vector2& point, const std::optional<Vector2>& position,
                                             float angle) const override;

  std::vector<Polygon> pieces;  // body coordinates
  int unheldPieces = 0;         // pieces the body was made without (too small or thin)
};

// The branches grouped by depth below the first root of the list; with no
// root an ERROR line and nothing. Branches outside that root's tree are left out.
PriorityList<Branch*> OrderBranchesByDepth(const std::vector<Branch*>& branches);
