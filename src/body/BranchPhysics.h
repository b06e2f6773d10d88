#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/Vector2.h"

// The part of an organ the force pass drives: its per-step update (touch
// dispatch, sprites and action). Organs implement it.
class IOrgan {
 public:
  virtual ~IOrgan() = default;
  // One per-step update of the organ.
  virtual void Update() = 0;
};

// The physical state of one branch of a creature's body: what the force pass,
// the wave push and the water currents read and write. The branch class
// derives from it; a branch body's user data points here.
struct BranchPhysics {
  virtual ~BranchPhysics() = default;

  b2Body* body = nullptr;          // dynamic body; nullptr once destroyed
  IOrgan* organ = nullptr;         // organ carried by the branch, or none
  float buoyancy = 0.0f;           // buoyancy factor ("bouy")
  float area = 0.0f;               // area of the fixtures (mass at density 1)
  std::vector<Vector2> pendingForces;  // forces queued during the step
  Vector2 dragForce;               // flow vector: minus the local water velocity
  float drag = 1.0f;               // drag coefficient ("drag")
  std::optional<b2PolygonShape> hullShape;  // convex hull taking the drag, or none
  uint32_t shieldedEdges = 0;      // bit i: edge i takes no drag
  float health = 1.0f;             // intact while above 0
  bool destroyed = false;          // set when the branch is destroyed

  // Queues a force for the next physics step, applied at the centre of mass.
  void QueueForce(const Vector2& force) { pendingForces.push_back(force); }

  // Health above 0, not destroyed, and a body that still has fixtures.
  bool IsIntact() const {
    return health > 0.0f && !destroyed && body != nullptr && body->GetFixtureList() != nullptr;
  }
};
