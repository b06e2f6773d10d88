/*
 * Steps and draws the live particles and drives the registered emitters. Emitters push new
 * particles into the list through AddParticle; Update steps them, frees the dead ones to the pool
 * and closes the gaps. Managers and emitters point at each other without ownership, so each side's
 * destructor clears the other's pointers.
 */
#include "render/particles/ZelParticleManager.h"

#include <algorithm>

#include "render/particles/ZelParticle.h"
#include "render/particles/ZelParticleEmitter.h"

ZelParticleManager*& DefaultParticleManager() { return Particles().defaultManager; }

void ForgetParticleEmitter(ParticleState& state, ZelParticleEmitter* emitter) {
  for (ZelParticleManager* m : state.managers) std::erase(m->emitters, emitter);
}

namespace {
template <class T>
void EraseFirst(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}
}  // namespace

ZelParticleManager::ZelParticleManager() : shared_(Particles()) { shared_.managers.push_back(this); }

// Frees the particles first, as nothing else would return them to the pool. Emitters then lose
// their link and the default is cleared, so a later Emit can't reach this manager.
ZelParticleManager::~ZelParticleManager() {
  std::erase(shared_.managers, this);
  for (ZelParticle* p : particles) p->Free();
  particles.clear();
  ForgetParticleManager(shared_, this);
  if (shared_.defaultManager == this) shared_.defaultManager = nullptr;
}

void ZelParticleManager::AddParticle(ZelParticle* particle) {
  if (particle != nullptr) particles.push_back(particle);
}

void ZelParticleManager::AddEmitter(ZelParticleEmitter* emitter) {
  if (emitter == nullptr) return;
  if (std::find(emitters.begin(), emitters.end(), emitter) == emitters.end()) emitters.push_back(emitter);
}

void ZelParticleManager::RemoveEmitter(ZelParticleEmitter* emitter) { EraseFirst(emitters, emitter); }

void ZelParticleManager::RemoveParticle(ZelParticle* particle) {
  if (particle == nullptr) return;
  particle->Free();
  EraseFirst(particles, particle);
}

// Emitters go before particles, so a particle emitted in this update also gets its first step in
// it.
void ZelParticleManager::Update() {
  finishedEmitters_.clear();
  // By index: a burst may register nothing, but stay safe if the list grows.
  for (size_t i = 0; i < emitters.size(); ++i) {
    ZelParticleEmitter* e = emitters[i];
    if (!e->finished) e->Update(timeScale);
    // Collected here and erased after the loop, because erasing now would shift the list and skip
    // the next emitter. One finished beforehand is dropped without a step.
    if (e->finished) finishedEmitters_.push_back(e);
  }
  for (ZelParticleEmitter* e : finishedEmitters_) EraseFirst(emitters, e);

  deadParticles_.clear();
  for (ZelParticle* p : particles) {
    p->Update(timeScale);
    if (p->dead) deadParticles_.push_back(p);
  }
  if (deadParticles_.empty()) return;
  // RemoveParticle for each, in one pass: freed particles leave the list.
  for (ZelParticle* p : deadParticles_) p->Free();
  // Relies on the flag Free has just set. Nothing may allocate particles between the two steps, or
  // a reused one would no longer count as free and would stay listed.
  std::erase_if(particles, [](const ZelParticle* p) { return p->free; });
  deadParticles_.clear();
}

void ZelParticleManager::Draw() {
  for (ZelParticle* p : particles) p->Draw();
}
