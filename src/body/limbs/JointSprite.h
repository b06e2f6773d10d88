#pragma once
#include "body/physics/JointData.h"
#include "render/sprites/LineSprite.h"

// A line sprite that follows a joint: its first end sits on the joint's world
// anchor A, its second on anchor B, refreshed at every update. It forgets a
// joint that dies and then keeps its last ends.
class JointSprite : public LineSprite, public IJointOwner {
 public:
  JointSprite() { FollowEachTick(); }
  ~JointSprite() override;

  // Follows the joint (one the game made, with its JointData) as a line
  // (kind 2) and updates at once.
  void SetJoint(b2Joint* followed);
  // Moves the ends to the joint's anchors, then runs the behaviours.
  void Update() override;
  void ForgetJoint(b2Joint* dying) override;

  b2Joint* joint = nullptr;  // the joint it follows, or none
};
