#pragma once
#include "geometry/Vector2.h"

class ZelParticleValues;

// The value ranges of one emitter, each a (min, max) pair from which every
// new particle draws its own value uniformly.
class ZelParticleValueVariations {
 public:
  Vector2 lifeRange{-250, 250};            // life, ms (whole ms, at least 1)
  Vector2 positionRangeX, positionRangeY;  // offset added to the emission point
  Vector2 velocityRangeX, velocityRangeY;
  Vector2 accelerationRangeX, accelerationRangeY;
  Vector2 angleRange;
  Vector2 spinRange;
  Vector2 spinAccelerationRange;
  Vector2 scaleRange{1, 1};
  Vector2 scaleSpeedRange;
  Vector2 alphaRange{1, 1};
  Vector2 alphaSpeedRange;

  // Fresh (0, 0) ranges for both axes of position, velocity and acceleration.
  void Reset();
  // Draws every ranged value into `values`, one draw of the shared generator
  // each, in a fixed order (the order is behaviour: it fixes the sequence).
  // The position offset is added to the values' position.
  void Apply(ZelParticleValues& values) const;
};
