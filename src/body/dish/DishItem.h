#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"

class DishEngine;

// Base of the room's items (plants, rocks, plankton, meat, eggs, metal) as the
// dish sees them. The item classes derive from it; a body owned by an item
// carries it as user data. The dish owns the items added to it.
class DishItem {
 public:
  virtual ~DishItem() = default;

  int id = 0;                                       // 0 or less: none
  int kind = 0;                                     // 0 Plant, 1 Rock, 2 Plankton, 3 Meat, 4 Egg, 5 Metal
  float calories = 0.0f;                            // food value
  b2Body* body = nullptr;                           // its physics body, or none
  bool dead = false;                                // the dish drops a dead item at its next item upkeep
  DishEngine* dish = nullptr;                       // the dish it lives in (set by DishEngine::AddItem)
  std::vector<std::unique_ptr<ZelSprite>> sprites;  // drawn into their own layers
  std::vector<std::unique_ptr<ZelLight>> lights;    // drawn at the body, move with it

  // Once per frame.
  virtual void Update(bool live) { (void)live; }
  // Once per live fixed step, before the physics step.
  virtual void PhysicsStep() {}
  // Destroys the body (when there is one) and marks the item dead.
  virtual void Destroy();
};
