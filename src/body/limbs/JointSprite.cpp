/*
 * Keeps both ends of a line on the anchors of a joint it does not own, and stays registered as an
 * owner so the pointer is cleared when the joint dies.
 */
#include "body/limbs/JointSprite.h"

#include "body/physics/PhysicsEngine.h"

JointSprite::~JointSprite() {
  if (joint != nullptr) PhysicsEngine::RemoveJointOwner(joint, this);
}

void JointSprite::SetJoint(b2Joint* followed) {
  if (joint != nullptr) PhysicsEngine::RemoveJointOwner(joint, this);
  joint = followed;
  if (joint != nullptr) PhysicsEngine::AddJointOwner(joint, this);
  Update();
}

void JointSprite::Update() {
  if (joint != nullptr) SetEnds(CopyVector2(joint->GetAnchorA()), CopyVector2(joint->GetAnchorB()));
  ZelSprite::Update();
}

void JointSprite::ForgetJoint(b2Joint* dying) {
  if (dying == joint) joint = nullptr;
}
