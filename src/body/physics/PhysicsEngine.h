#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "body/physics/ContactManager.h"
#include "body/physics/DebugForce.h"
#include "body/physics/JointData.h"
#include "body/physics/SightIndex.h"
#include "geometry/Vector2.h"
#include "platform/data/JsonFwd.h"

class DishEngine;

// One Box2D world for one dish: collision categories, the game's three kinds
// of joint (revolute springs, welds, ropes), the force pass, the spring pass
// and the physics step with its contact upkeep.
class PhysicsEngine {
 public:
  PhysicsEngine();
  ~PhysicsEngine();
  PhysicsEngine(const PhysicsEngine&) = delete;
  PhysicsEngine& operator=(const PhysicsEngine&) = delete;

  std::unique_ptr<b2World> world;                  // null until Init
  std::unique_ptr<ContactManager> contactManager;  // null until Init
  std::vector<b2Joint*> springJoints;              // revolute joints walked by the spring pass
  float gravityY = 0.0f;                           // vertical gravity handed to the world
  float dragScale = 0.015f;                        // factor on every branch's drag coefficient
  bool recordDebugForces = false;                  // circle drag records debug forces (with F held)
  std::vector<DebugForce> debugForces;             // forces recorded for the debug overlay
  int velocityIterations = 12;                     // per step
  int positionIterations = 3;                      // per step
  DishEngine* dish = nullptr;                      // the dish whose creatures the passes walk
  SightIndex sightIndex;                           // the eyes' look-up of the world's broad phase

  // Makes the world (gravity (0, gravityY), sleeping, warm starting and
  // continuous collision on), the contact manager, the categories; logs.
  PhysicsEngine& Init();

  // One physics step of dt seconds: forces, springs, world step, contact
  // upkeep, forces cleared, branches' queued forces and flow vectors reset.
  void Step(float dt);

  // A revolute joint at anchor (body A's local frame; null = its origin),
  // limited to +-limitDegrees, driven as an angular spring of constant k.
  // Null when A is B or a body is missing.
  b2RevoluteJoint* CreateRevoluteJoint(b2Body* bodyA, b2Body* bodyB, const Vector2* anchor, float k, float limitDegrees,
                                       float damp);
  // A weld joint at the midpoint of the two origins; null when A is B.
  b2WeldJoint* CreateWeldJoint(b2Body* bodyA, b2Body* bodyB);
  // A distance joint from A's origin to anchorB (B's local frame; null = its
  // origin). frequencyHz > 0 makes a spring of that rest length, 0 a rigid
  // length; a length of exactly 0 means the current distance.
  b2DistanceJoint* CreateRopeJoint(b2Body* bodyA, b2Body* bodyB, const Vector2* anchorB, float frequencyHz,
                                   float length, float dampingRatio);

  // Destroys a joint the game made and clears the caller's reference; a null
  // reference does nothing. Registered owners are told first.
  void DestroyJoint(b2Joint*& joint);
  // Destroys a body (its joints with it) and clears the caller's reference;
  // a null reference does nothing.
  void DestroyBody(b2Body*& body);
  // True for a null body or one without fixtures.
  static bool IsBodyDestroyed(const b2Body* body);

  // Registers an owner to be told when the joint dies / removes it again.
  static void AddJointOwner(b2Joint* joint, IJointOwner* owner);
  static void RemoveJointOwner(b2Joint* joint, IJointOwner* owner);
  // Gives a joint made in an engine's world its record, which the engine
  // frees when the joint dies; returns the record.
  static JointData* AttachData(b2Joint* joint, std::unique_ptr<JointData> data);

  // The spring records of a creature's joints: {"type","k","damp","id"} for
  // each joint with k > 0, id being its index in the list.
  static Json::Value JointDataToJson(const std::vector<b2Joint*>& joints);

  // Category bits by name (letter case ignored); an unknown name logs an
  // error and leaves the filter unchanged.
  static void AddCategoryBits(b2Filter& filter, const std::string& name);
  static void AddMaskBits(b2Filter& filter, const std::string& name);
  static void ToggleMaskBits(b2Filter& filter, const std::string& name);
  // The bit of a category, 0 when unknown.
  static uint16_t CategoryBit(const std::string& name);

  // The force pass over every creature branch of the dish.
  void ApplyForces();
  // Drag of one body: over the hull when given, else over each fixture.
  void ApplyDrag(float drag, b2Body* body, uint32_t hullEdgeMask, const b2Vec2& flow, const std::vector<b2Vec2>* hull);
  // Per-edge drag and lift of a closed outline of count vertices (body coordinates).
  void ApplyPolygonDrag(float k, const b2Vec2& flow, b2Body* body, const b2Vec2* vertices, int count,
                        uint32_t edgeMask);
  // Drag of a circle, at the body's centre of mass.
  void ApplyCircleDrag(float k, const b2Vec2& flow, b2Body* body, const b2CircleShape& circle);

  // Drives every revolute spring towards its rest angle.
  void UpdateJointSprings();

 private:
  class Goodbyes;
  // Tells the owners, frees the JointData and takes the joint off the spring list.
  void ReleaseJoint(b2Joint* joint);
  std::unique_ptr<Goodbyes> goodbyes_;
  std::vector<b2Vec2> turned_;  // scratch outline of ApplyPolygonDrag
};
