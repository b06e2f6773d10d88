#pragma once
#include <box2d/box2d.h>

#include <memory>

#include "body/physics/JointData.h"
#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"

class Branch;
class JointSprite;

// One pulling strand of a muscle: a distance joint between two bodies whose
// rest length is a twentieth of its anchors' distance, its spring stiffening
// with the contraction, drawn as two line sprites (a dark outer line with a
// paler inner line as its child).
class MotorUnit : public IJointOwner {
 public:
  MotorUnit();
  ~MotorUnit() override;
  MotorUnit(const MotorUnit&) = delete;
  MotorUnit& operator=(const MotorUnit&) = delete;

  // The unit between the anchors (local to each body) in the world of an
  // engine; none, with an ERROR line, for a missing or shared body or an
  // anchor that is not finite.
  static std::unique_ptr<MotorUnit> Create(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchorA, const b2Vec2& anchorB,
                                           b2World* world);
  // The outer and inner line sprites, following the joint.
  void CreateSprites();
  // Inner colour, thicknesses and the spring's frequency for c in 0..1.
  void SetContraction(float c);
  // The midpoint of the joint's world anchors ((0, 0) once it is gone).
  Vector2 GetMidpoint() const;
  void ForgetJoint(b2Joint* dying) override;

  // The spring as last set: frequency in Hz (0 is a rigid rod) and damping ratio.
  float Frequency() const { return frequency_; }
  float DampingRatio() const { return dampingRatio_; }

  b2Joint* joint = nullptr;             // its distance joint; none once the joint is gone
  std::unique_ptr<JointSprite> sprite;  // outer line; the inner line is its child
  float dist = 0.0f;                    // anchors' distance when made
  float hz[2] = {0.0f, 0.0f};           // frequency relaxed / contracted
  float len[2] = {0.0f, 0.0f};          // rest length relaxed / contracted
  float damp[2] = {0.0f, 0.0f};         // damping ratio relaxed / contracted

 private:
  // Box2D's stiffness and damping (or a rigid length) for the spring as set.
  void ApplySpring();
  float frequency_ = 0.0f;
  float dampingRatio_ = 0.0f;
};

// The muscle colour: dark red.
const ZelColor& MuscleColor();

// A muscle of a limb before the limb is attached: two branches, an anchor
// local to each branch's body and its group (units of one group above 0
// become one muscle).
struct MotorUnitDummy {
  Branch* branchA = nullptr;
  Branch* branchB = nullptr;
  Vector2 anchorA;
  Vector2 anchorB;
  int group = 0;

  void Init(Branch* a, Branch* b, const Vector2& localA, const Vector2& localB, int groupNumber);
  b2Vec2 GetAnchorA() const { return ToB2Vec2(anchorA); }
  b2Vec2 GetAnchorB() const { return ToB2Vec2(anchorB); }
};
