#pragma once
#include "geometry/Vector2.h"

// The creature a followed branch belongs to: opaque here; the layer that
// implements the targets hands out its own creature as this.
class CameraCreature;

// A physics body the camera follows, as the camera sees it. The body layer
// implements it over its bodies and branches; whoever owns the body takes
// it out of the camera (Camera::SetTarget) before the body goes away.
class CameraTarget {
 public:
  virtual ~CameraTarget() = default;
  // The body's user data is a branch.
  virtual bool BelongsToBranch() const = 0;
  // That branch is a living attached one: health above 0, live body, not
  // destroyed. Meaningless for bodies of no branch.
  virtual bool IsLivingBranch() const = 0;
  // The centre of the branch's creature (its living attached branches).
  virtual Vector2 CreatureCenter() const = 0;
  // The body's own position, world units.
  virtual Vector2 BodyPosition() const = 0;
  // The branch's creature, or nullptr.
  virtual CameraCreature* OwningCreature() const = 0;
};
