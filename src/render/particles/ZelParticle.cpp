/*
 * Recycles particles through a free list and draws them with a time-based fade. AllocateParticle
 * takes one out and stamps its birth; Update marks it dead when its life is spent, and Free puts
 * it back. The free flag and the free list have to change together.
 */
#include "render/particles/ZelParticle.h"

#include <algorithm>

#include "app/AppState.h"
#include "render/sprites/SpriteClock.h"

ParticleState& Particles() { return appState->Owned<ParticleState>(); }

ZelParticlePool& ParticlePool() { return Particles().pool; }

ZelParticle::ZelParticle() = default;
ZelParticle::~ZelParticle() = default;

// The flag guards against a second return, which would list the pointer twice and hand one
// particle to two emissions.
void ZelParticle::Free() {
  if (!free && pool != nullptr) pool->Return(this);
  free = true;
  dead = false;
}

void ZelParticle::Update(float timeScale) {
  values.Step(timeScale);
  if (values.life < 1) dead = true;
}

// Fade-in wins while both apply. With the default 250 ms, an age of 100 gives 0.4; later, a
// remaining life of 50 gives 0.2. The tests for at least 1 keep zero fade times out of the
// divisions, and the clamp catches a life below zero.
float ZelParticle::Fade() const {
  const int64_t age = SpriteClock::Now() - birthTime;
  float f = 1.0f;
  if (age < values.fadeIn && values.fadeIn >= 1) {
    f = static_cast<float>(age) / static_cast<float>(values.fadeIn);
  } else if (values.life < values.fadeOut && values.fadeOut >= 1) {
    f = static_cast<float>(values.life) / static_cast<float>(values.fadeOut);
  }
  return std::clamp(f, 0.0f, 1.0f);
}

void ZelParticle::Draw() {
  if (!sprite) return;
  sprite->color.alpha = values.alpha * Fade();
  sprite->SetPositionFromVector(values.position);
  sprite->SetRotation(values.angle);
  sprite->SetScale(values.scale);
  sprite->Draw(nullptr);
}

ZelParticlePool::ZelParticlePool(size_t initial) {
  all_.reserve(initial);
  free_.reserve(initial);
  for (size_t i = 0; i < initial; ++i) free_.push_back(Make());
}

ZelParticlePool::~ZelParticlePool() = default;

ZelParticle* ZelParticlePool::Take() {
  if (free_.empty()) return Make();
  ZelParticle* p = free_.back();
  free_.pop_back();
  return p;
}

// Held by unique_ptr, so the raw pointers handed out stay valid when all_ reallocates.
ZelParticle* ZelParticlePool::Make() {
  all_.push_back(std::make_unique<ZelParticle>());
  all_.back()->pool = this;
  return all_.back().get();
}

void ZelParticlePool::Return(ZelParticle* particle) {
  if (particle != nullptr) free_.push_back(particle);
}

ZelParticle* AllocateParticle() {
  ZelParticle* p = ParticlePool().Take();
  p->free = false;
  p->dead = false;
  p->birthTime = SpriteClock::Now();
  return p;
}
