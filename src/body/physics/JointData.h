#pragma once
#include <box2d/box2d.h>

#include <vector>

class b2Joint;

// Something that keeps references to joints. When a joint dies (destroyed
// through the engine, or by the world together with one of its bodies) each
// registered owner is told and must drop its reference; it must not create or
// destroy anything from inside the call.
class IJointOwner {
 public:
  virtual ~IJointOwner() = default;
  // The joint is about to be freed.
  virtual void ForgetJoint(b2Joint* joint) = 0;
  // The joint was remade as another (a rescale moves anchors that Box2D
  // cannot set); owners that keep it take the new one. By default: forget.
  virtual void JointRemade(b2Joint* before, b2Joint* after) {
    (void)after;
    ForgetJoint(before);
  }
};

// The record attached to every joint the game makes (the joint's user data).
struct JointData {
  b2Vec2 anchorA{0.0f, 0.0f};        // local anchor on body A as given at creation
  b2Vec2 anchorB{0.0f, 0.0f};        // local anchor on body B as given at creation
  int type = 0;                      // 0 plain joint (weld, rope, motor unit), 2 revolute spring
  float k = 0.0f;                    // spring constant; the spring acts only when above 0
  float damp = 1.0f;                 // damping value stored and saved; not read by the spring
  float scale = 1.0f;                // the owning creature's size factor
  bool enabled = true;               // the spring acts only while set
  std::vector<IJointOwner*> owners;  // told when the joint dies

  // Makes it a revolute spring record; a damp of exactly 0 becomes 1.
  void InitRevolute(float springK, float dampValue, const b2Vec2* anchor);
  // Copies each anchor that is given.
  void SetAnchors(const b2Vec2* a, const b2Vec2* b);
};

// The JointData of a joint the game made, or nullptr.
JointData* JointDataOf(const b2Joint* joint);
