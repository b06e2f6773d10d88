#pragma once
#include "body/JointData.h"
#include "geometry/Vector2.h"

class PhysicsEngine;

// A line that follows a joint on screen, from its world anchor A to its world
// anchor B. It forgets a joint that dies. Drawing belongs to the line sprite
// of the render layer; this keeps the ends up to date.
class JointSprite : public IJointOwner {
 public:
  JointSprite() = default;
  ~JointSprite() override;
  JointSprite(const JointSprite&) = delete;
  JointSprite& operator=(const JointSprite&) = delete;

  int kind = 0;              // 2 (line) once it follows a joint
  b2Joint* joint = nullptr;  // the joint it follows, or none
  Vector2 endA;              // first end: world anchor A
  Vector2 endB;              // second end: world anchor B

  // Follows the joint of that engine and updates at once.
  void SetJoint(PhysicsEngine& engine, b2Joint* followed);
  // Moves the ends to the joint's anchors.
  void Update();
  void ForgetJoint(b2Joint* dying) override;

 private:
  PhysicsEngine* engine_ = nullptr;
};
