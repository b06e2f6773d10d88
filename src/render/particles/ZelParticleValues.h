#pragma once
#include "geometry/Vector2.h"

// What a step holds a particle's values to.
struct ZelParticleLimits {
  Vector2 maxVelocity;  // per-axis speed limit; 0 means none
  Vector2 alpha{0, 1};  // the alpha stays between x and y
};

// The live state of one particle. The object travels with its particle
// through the pool: values without a range keep what they last held.
class ZelParticleValues {
 public:
  Vector2 position;            // world position
  int life = 500;              // remaining life, ms
  Vector2 velocity;            // per step
  Vector2 acceleration;        // added to the velocity per step
  float angle = 0;             // sprite rotation, degrees
  float spin = 0;              // added to the angle per step
  float spinAcceleration = 0;  // added to the spin per step
  float scale = 1;             // sprite scale
  float scaleSpeed = 0;        // added to the scale per step
  float alpha = 1;             // base opacity
  float alphaSpeed = 0;        // added to the alpha per step
  ZelParticleLimits limits;    // held after each step
  int fadeIn = 250;            // fade-in time after birth, ms
  int fadeOut = 250;           // fade-out time before death, ms

  // One update: life runs down by the scaled frame time, then position,
  // velocity, angle, spin, scale and alpha advance by one scaled step.
  void Step(float timeScale);
};
