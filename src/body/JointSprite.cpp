/*
 * Keeps a line's two ends on a joint's anchors, registered with the engine as an owner of that
 * joint while it follows one.
 */
#include "body/JointSprite.h"

#include "body/PhysicsEngine.h"

JointSprite::~JointSprite() {
  if (engine_ != nullptr && joint != nullptr) engine_->RemoveJointOwner(joint, this);
}

void JointSprite::SetJoint(PhysicsEngine& engine, b2Joint* followed) {
  // Deregister from the former joint first: the fields that name it are overwritten below.
  if (engine_ != nullptr && joint != nullptr) engine_->RemoveJointOwner(joint, this);
  kind = 2;
  engine_ = &engine;
  joint = followed;
  if (joint != nullptr) engine.AddJointOwner(joint, this);
  Update();
}

void JointSprite::Update() {
  if (joint == nullptr) return;
  endA = CopyVector2(joint->GetAnchorA());
  endB = CopyVector2(joint->GetAnchorB());
}

void JointSprite::ForgetJoint(b2Joint* dying) {
  if (dying == joint) joint = nullptr;
}
