#pragma once
#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/Vector2.h"

class Branch;
class DrawLayer;

// The part of an organ the force pass drives: its per-step update (touch
// dispatch, sprites and action). Organs implement it.
class IOrgan {
 public:
  virtual ~IOrgan() = default;
  // One per-step update of the organ.
  virtual void Update() = 0;
  // Its branch was destroyed: the organ unregisters its contact listeners
  // and lets go of what it held.
  virtual void Destroy() {}
  // Lets go of everything the organ holds (suckers and harpoons).
  virtual void ResetAttachments() {}
  // Id of the organ's soma biobit; 0 or less: none.
  virtual int SomaId() const { return 0; }
  // Brings its graphics up to date and draws them (sprites without a layer
  // take the given one).
  virtual void Draw(DrawLayer* layer) { (void)layer; }
  // About how much of an organ, from its start, its update reads: the
  // organ's own fields and those of the common kinds (eyes, jets).
  static constexpr size_t kStepBytes = 448;
};

// Asks for the cache lines of bytes from `from` on, ahead of their use. A hint only:
// no load is made, so an address no longer in use costs nothing.
// The walk is on addresses, not pointers, as it may pass the object's end.
inline void PrefetchLines(const void* from, size_t bytes) {
  const auto first = reinterpret_cast<uintptr_t>(from);
  const uintptr_t last = first + bytes - 1;
  for (uintptr_t at = first; at < last; at += 64) __builtin_prefetch(reinterpret_cast<const void*>(at));
  __builtin_prefetch(reinterpret_cast<const void*>(last));
  // GCC counts a prefetch as no effect: a function that only reads and
  // prefetches would pass for pure, and its calls be dropped.
  asm volatile("");
}

// The physical state of one branch of a creature's body: what the force pass,
// the wave push and the water currents read and write. The branch class
// derives from it; a branch body's user data points here.
struct BranchPhysics {
  virtual ~BranchPhysics() = default;
  // The branch this state belongs to, or none (a bare state). What a
  // dynamic_cast would give, for the eyes' rays, which ask it of every
  // fixture they pass.
  virtual Branch* AsBranch() { return nullptr; }

  b2Body* body = nullptr;              // dynamic body; nullptr once destroyed
  IOrgan* organ = nullptr;             // organ carried by the branch, or none
  float buoyancy = 0.0f;               // buoyancy factor ("bouy")
  float area = 0.0f;                   // area of the fixtures (mass at density 1)
  std::vector<Vector2> pendingForces;  // forces queued during the step
  Vector2 dragForce;                   // flow vector: minus the local water velocity
  float drag = 1.0f;                   // drag coefficient ("drag")
  // The convex hull taking the drag, in the outline's own order (a Box2D
  // polygon would keep only 8 vertices and reorder them); empty: none.
  std::vector<b2Vec2> hullShape;
  uint32_t shieldedEdges = 0;  // bit i: edge i takes no drag
  int health = 1;              // intact while above 0
  bool destroyed = false;      // set when the branch is destroyed

  // Queues a force for the next physics step, applied at the centre of mass.
  void QueueForce(const Vector2& force) { pendingForces.push_back(force); }

  // Health above 0, not destroyed, and a body that still has fixtures.
  bool IsIntact() const { return health > 0 && !destroyed && body != nullptr && body->GetFixtureList() != nullptr; }

  // For walks over a crowd's branches, a turn or two ahead: this state, then
  // (once its line is in) what it points to that the force pass reads.
  void PrefetchPhysics() const {
    PrefetchLines(this, reinterpret_cast<uintptr_t>(&destroyed + 1) - reinterpret_cast<uintptr_t>(this));
  }
  void PrefetchBody() const {
    if (body != nullptr) PrefetchLines(body, sizeof(b2Body));
  }
  void PrefetchBodyAndOrgan() const {
    PrefetchBody();
    if (organ != nullptr) PrefetchLines(organ, IOrgan::kStepBytes);
    if (!hullShape.empty()) PrefetchLines(hullShape.data(), hullShape.size() * sizeof(b2Vec2));
  }
};
