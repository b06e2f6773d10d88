#pragma once
#include <string>

#include "geometry/Vector2.h"

class BrainUpdateQueue;
class DrawLayer;
struct BranchPhysics;

// What the dish and its physics need of a creature. The creature class
// implements it; the dish owns the creatures added to it.
class ICreature {
 public:
  virtual ~ICreature() = default;

  // The creature's id (0 or less: none) and name.
  virtual int Id() const = 0;
  virtual std::string Name() const = 0;

  // Whether the creature has been destroyed; destroyed creatures leave the
  // dish at its next frame upkeep.
  virtual bool IsDestroyed() const = 0;
  // Destroys the creature's bodies and joints (a second call does nothing).
  virtual void Destroy() = 0;

  // One fixed step of dt seconds (brain, muscles and, when live, organs).
  virtual void Update(float dt, bool live) = 0;
  // Once per frame (brain frame update, lights, branch frames).
  virtual void UpdateFrame() = 0;
  // UpdateFrame as the dish runs it: the brain's frame update may wait in
  // the dish's queue for the creature's first step of the frame (the dish
  // runs whatever still waits once the frame's steps are done).
  virtual void StartFrame(BrainUpdateQueue& brainUpdates) {
    (void)brainUpdates;
    UpdateFrame();
  }

  // The creature's position in world pixels.
  virtual Vector2 GetPosition() const = 0;

  // The creature's branches, in branch order.
  virtual int BranchCount() const = 0;
  virtual BranchPhysics* BranchAt(int index) = 0;

  // Drawing, once per rendered frame: the body, then (after every
  // creature's body) its lights, then its brain overlay.
  virtual void Draw(DrawLayer* layer) = 0;
  virtual void DrawLights(DrawLayer* layer) = 0;
  virtual void DrawBrainOverlay(DrawLayer* layer) = 0;
};
