/*
 * Sets the ranges that new particles draw their values from, and turns a drawn velocity and life
 * into an acceleration. Configure writes just some of the ranges, so the others keep what Init or
 * an earlier call left. The aiming methods overwrite part of what Configure set and so belong
 * after it.
 */
#include "render/particles/ParticleEmitters.h"

#include <cmath>

#include "platform/Random.h"
#include "render/particles/ZelParticle.h"

namespace {
constexpr float kRadiansPerDegree = 0.017453292f;
}  // namespace

void EmitterZaps::Configure(float i) {
  ZelParticleValueVariations& v = variations;
  v.lifeRange = {100 * i, 250 * i};
  v.velocityRangeX = {-4.5f, 4.5f};
  v.velocityRangeY = {-4.5f, 4.5f};
  v.angleRange = {0, 359};
  v.spinRange = {-2, 2};
  v.scaleRange = {0.15f * i, 0.3f * i};
  v.alphaRange = {0.6f, 0.8f};
  countRange = {13, 19};
}

void EmitterText::Configure(float) {
  ZelParticleValueVariations& v = variations;
  v.lifeRange = {3000, 3000};
  v.velocityRangeX = {0, 0};
  v.velocityRangeY = {-0.8f, -0.8f};
  v.angleRange = {0, 0};
  v.spinRange = {0, 0};
  countRange = {1, 1};
}

// Braking is linear: at -10 * v / life the drawn x speed reaches zero after life / 10 steps of
// size 1, 300 for a life of 3000. Configure's x range is zero, so this has an effect once a caller
// widens it.
void EmitterText::OnEmit(ZelParticle& particle) {
  ZelParticleValues& p = particle.values;
  p.acceleration.x = p.velocity.x / static_cast<float>(p.life) * -10.0f;
}

void EmitterBubbles::SetBubbleDefaults(ZelParticleValueVariations& v, float k) {
  v.lifeRange = {400 * k, 900 * k};
  v.angleRange = {0, 359};
  v.spinRange = {-2, 2};
  v.velocityRangeX = {-0.25f * k, 0.25f * k};
  v.velocityRangeY = {-0.25f * k, 0.25f * k};
}

void EmitterBubbles::Configure(float i) {
  // Of these defaults just the velocity range, 0.5 * i either way, outlives the lines below.
  SetBubbleDefaults(variations, 2 * i);
  ZelParticleValueVariations& v = variations;
  v.lifeRange = {3000, 9000};
  v.angleRange = {0, 0};
  v.spinRange = {0, 0};
  v.scaleRange = {0.06f, 0.1f};
  v.alphaRange = {0.3f, 0.3f};
  countRange = {6 * i, 12 * i};
}

void EmitterBubbles::OnEmit(ZelParticle& particle) {
  ZelParticleValues& p = particle.values;
  const float life = static_cast<float>(p.life);
  const float hundredths = life * 0.01f;
  p.acceleration.x = p.velocity.x / life * -20.0f;
  // Dividing by the squared life makes long-lived bubbles rise more gently: with no y speed, 3000
  // ms gives 5 / 900 * -5, about -0.028 per step, and 9000 ms about -0.003.
  p.acceleration.y = (p.velocity.y + 5.0f) / (hundredths * hundredths) * -5.0f;
}

void EmitterBubbles::SetJet(float angleDeg, float speed, float amount) {
  const float a = angleDeg * kRadiansPerDegree;
  const float dx = std::cos(a) * speed, dy = std::sin(a) * speed;
  ZelParticleValueVariations& v = variations;
  v.velocityRangeX = {0.7f * dx, 1.3f * dx};
  v.velocityRangeY = {0.7f * dy, 1.3f * dy};
  v.angleRange = {-angleDeg, -angleDeg};
  v.lifeRange = {500, 1500};
  // An amount of 1 gives (7, 12), so 7 to 11 bubbles a burst.
  countRange = {std::floor(4 * amount + 0.5f) + 3, std::floor(6 * amount + 0.5f) + 6};
  interval = 10;
}

void EmitterBubbles::SetBreathing() {
  ZelParticleValueVariations& v = variations;
  v.velocityRangeX = {-0.1f, 0.1f};
  v.velocityRangeY = {-0.4f, -0.1f};
  v.accelerationRangeY = {-0.008f, -0.008f};
  countRange = {1, 3};
}

void EmitterBubbleStream::OnEmit(ZelParticle& particle) {
  ZelParticleValues& p = particle.values;
  const float life = static_cast<float>(p.life);
  p.acceleration.x = p.velocity.x / life * -25.0f;
  p.acceleration.y = p.velocity.y / life * -25.0f;
}

void EmitterDust::Configure(float i) {
  // The angle and a velocity of 0.25 * i either way survive from here; life and spin are replaced
  // below.
  EmitterBubbles::SetBubbleDefaults(variations, i);
  ZelParticleValueVariations& v = variations;
  v.lifeRange = {400 * i, 800 * i};
  v.spinRange = {-10, -7};
  v.spinAccelerationRange = {0.09f, 0.09f};
  v.scaleRange = {0.08f * i, 0.12f * i};
  v.scaleSpeedRange = {-0.006f, -0.004f};
  countRange = {i, 1.5f * i};
}

void EmitterDust::OnEmit(ZelParticle& particle) {
  ZelParticleValues& p = particle.values;
  // A fifth of the life, used as a number of steps: with a life of 500 the drawn velocity reaches
  // zero after 100 steps of size 1.
  const float span = static_cast<float>(p.life) * 0.2f;
  p.acceleration.x = -p.velocity.x / span;
  p.acceleration.y = -p.velocity.y / span;
  p.fadeOut = 350;
}

void EmitterSpeedworm::Configure(float) {
  variations.scaleRange = {0.4f, 1.0f};
  variations.alphaRange = {0.2f, 0.3f};
}

void EmitterSpeedworm::OnEmit(ZelParticle&) {}

// Configure sets neither life nor velocity for this kind, so Aim has to run before streaks are
// emitted.
void EmitterSpeedworm::Aim(float lifetimeMs, float spread, float angleDeg, float speed) {
  ZelParticleValueVariations& v = variations;
  v.positionRangeX = {-0.8f * spread, 0.8f * spread};
  v.positionRangeY = {-0.8f * spread, 0.8f * spread};
  const float a = angleDeg * kRadiansPerDegree;
  const float vx = std::cos(a) * speed, vy = std::sin(a) * speed;
  v.velocityRangeX = {vx, vx};
  v.velocityRangeY = {vy, vy};
  v.angleRange = {-angleDeg, -angleDeg};
  // Draws twice from the generator per call: for 1000 ms the range starts between 950 and 1000 and
  // ends between 1000 and 1050.
  const float shortest = GameRandom::Range(0.95f, 1.0f);
  const float longest = GameRandom::Range(1.0f, 1.05f);
  v.lifeRange = {shortest * lifetimeMs, longest * lifetimeMs};
  countRange = {1, 3};
}
