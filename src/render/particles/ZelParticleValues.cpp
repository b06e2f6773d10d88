/*
 * Advances one particle's values by a single update. Life is counted in milliseconds, while motion
 * and the other rates use the frame scale; the time scale multiplies both.
 */
#include "render/particles/ZelParticleValues.h"

#include <cmath>

#include "platform/data/Numbers.h"
#include "render/sprites/SpriteClock.h"

namespace {
// A velocity component held to [-limit, limit]; a limit of 0 means none.
float LimitSpeed(float v, float limit) {
  if (limit == 0.0f) return v;
  const float m = std::fabs(limit);
  return v < -m ? -m : (v > m ? m : v);
}
}  // namespace

void ZelParticleValues::Step(float timeScale) {
  life = ToIntChecked(static_cast<double>(life) - SpriteClock::FrameMs() * timeScale);
  const float step = SpriteClock::FrameScale() * timeScale;
  // Moves with the velocity from before this step's acceleration: from x 0, velocity 2 and
  // acceleration -0.5, a step of 1 gives x 2 and velocity 1.5.
  position.x += velocity.x * step;
  position.y += velocity.y * step;
  velocity.x += acceleration.x * step;
  velocity.y += acceleration.y * step;
  velocity.x = LimitSpeed(velocity.x, limits.maxVelocity.x);
  velocity.y = LimitSpeed(velocity.y, limits.maxVelocity.y);
  angle += spin * step;
  spin += spinAcceleration * step;
  scale += scaleSpeed * step;
  alpha += alphaSpeed * step;
  if (alpha < limits.alpha.x) alpha = limits.alpha.x;
  if (alpha > limits.alpha.y) alpha = limits.alpha.y;
}
