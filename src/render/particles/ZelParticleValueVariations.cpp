/*
 * Turns an emitter's ranges into one particle's starting values. Apply overwrites what the
 * particle held from its previous use, except the position, which it offsets, and the limits and
 * fade times, which it leaves alone.
 */
#include "render/particles/ZelParticleValueVariations.h"

#include <algorithm>

#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "render/particles/ZelParticleValues.h"

namespace {
float Draw(const Vector2& range) { return GameRandom::Range(range.x, range.y); }
}  // namespace

// Life, angle, spin, scale and alpha ranges are not touched; Init gets those fresh by assigning a
// new object first.
void ZelParticleValueVariations::Reset() {
  positionRangeX = positionRangeY = {0, 0};
  velocityRangeX = velocityRangeY = {0, 0};
  accelerationRangeX = accelerationRangeY = {0, 0};
}

void ZelParticleValueVariations::Apply(ZelParticleValues& values) const {
  // At least 1 ms: a range of zero (intensity 0) would otherwise give the
  // emitters' acceleration formulas a zero to divide by.
  values.life = std::max(1, ToIntChecked(Draw(lifeRange)));
  // Added, not assigned: Emit has already stored the emission point here.
  values.position.x += Draw(positionRangeX);
  values.velocity.x = Draw(velocityRangeX);
  values.acceleration.x = Draw(accelerationRangeX);
  values.position.y += Draw(positionRangeY);
  values.velocity.y = Draw(velocityRangeY);
  values.acceleration.y = Draw(accelerationRangeY);
  values.angle = Draw(angleRange);
  values.spin = Draw(spinRange);
  values.spinAcceleration = Draw(spinAccelerationRange);
  values.scale = Draw(scaleRange);
  values.scaleSpeed = Draw(scaleSpeedRange);
  values.alpha = Draw(alphaRange);
  values.alphaSpeed = Draw(alphaSpeedRange);
}
