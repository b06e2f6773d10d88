#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "app/time/Timer.h"
#include "geometry/Vector2.h"
#include "app/files/Assets.h"

struct BranchPhysics;
class DishEngine;
class DishItem;
class DrawLayer;
class GameWindow;
class ICreature;
struct SharedObjects;
class ZelCanvas;

// A physics body the drag tool holds: a creature's branch or an item, found
// again in the dish before every use. Bodies die under the tool (eaten,
// hatched, the creature rebuilt by undo): a handle whose owner has gone
// gives no body and is dropped.
class DragHandle {
 public:
  static DragHandle OfBranch(const ICreature& creature, const BranchPhysics& branch);
  static DragHandle OfItem(const DishItem& item);

  // The body while its owner is still in the dish with it; none otherwise.
  b2Body* Resolve(const DishEngine& dish) const;
  bool Empty() const { return body_ == nullptr; }
  void Clear() { *this = DragHandle(); }

 private:
  const void* owner_ = nullptr;   // the creature or the item, compared only
  const void* branch_ = nullptr;  // the branch of a creature, compared only
  int ownerId_ = 0;
  b2Body* body_ = nullptr;  // compared only until the owner is found
};

// The jagged beam from the pointer to the body being pulled, rebuilt every
// 50 ms of game time.
class PullBeam {
 public:
  PullBeam();

  // Sets the target and makes the timer fire at the next tick; returns
  // whether the timer has run out now.
  bool SetTarget(const DragHandle& handle);
  void ClearTarget() { target.Clear(); }
  // With a target, advances the timer by the update's time times the
  // factor and rebuilds the points when it fires; without one, empties them.
  void Tick(float factor, ZelCanvas& canvas, const DishEngine& dish);
  // New points from the pointer toward the target.
  void Update(ZelCanvas& canvas, const DishEngine& dish);
  // Draws the beam on the layer.
  void Build(DrawLayer& layer, const DishEngine& dish);
  // Light blue, pink, white, pink, light blue, ...
  static int StripeColor(int index);

  DragHandle target;
  Timer rebuildTimer;
  std::vector<Vector2> points;  // on the layer "main"
};

// Grabbing a creature or an item with the mouse while live and pulling it
// toward the pointer, on levels with "can_drag".
class CreatureDragTool {
 public:
  // Reads the cursor, and the game being played, of `objects` when used.
  explicit CreatureDragTool(const SharedObjects& objects) : objects_(objects) {}

  void Build();
  void Update(DishEngine* dish, ZelCanvas& canvas);
  void Render(ZelCanvas& canvas, const DishEngine* dish);

  // Within reach of a creature branch for the fast-distance estimate.
  static constexpr float kReach = 90.0f;
  static float FastDistance(const Vector2& d);

  bool hovering = false;
  DragHandle grabbed;
  PullBeam pullBeam;
  ImageRef closedHand;
  ImageRef openHand;

 private:
  // What a press at m grabs, or an empty handle.
  DragHandle PickAt(DishEngine& dish, const Vector2& m, GameWindow& window);

  const SharedObjects& objects_;
};
