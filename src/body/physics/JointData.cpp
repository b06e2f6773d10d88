/*
 * Fills in joint records and finds them again: a joint's user data holds the record's address as a
 * plain integer, so 0 there reads back as nullptr.
 */
#include "body/physics/JointData.h"

void JointData::InitRevolute(float springK, float dampValue, const b2Vec2* anchor) {
  type = 2;
  k = springK;
  damp = dampValue == 0.0f ? 1.0f : dampValue;
  if (anchor != nullptr) anchorA = *anchor;
}

void JointData::SetAnchors(const b2Vec2* a, const b2Vec2* b) {
  if (a != nullptr) anchorA = *a;
  if (b != nullptr) anchorB = *b;
}

JointData* JointDataOf(const b2Joint* joint) {
  if (joint == nullptr) return nullptr;
  return reinterpret_cast<JointData*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}
