#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/SharedSlot.h"
#include "render/particles/ZelParticleValues.h"
#include "render/sprites/ZelSprite.h"

class ZelParticleEmitter;
class ZelParticleManager;
class ZelParticlePool;

// One pooled short-lived sprite: the sprite and the values object stay with
// the particle from emission to emission.
class ZelParticle {
 public:
  ZelParticle();
  ~ZelParticle();
  ZelParticle(const ZelParticle&) = delete;
  ZelParticle& operator=(const ZelParticle&) = delete;

  // Back to the pool unless already there; free and not dead afterwards.
  void Free();
  // The remaining life, ms.
  int Life() const { return values.life; }
  // Steps the values and marks the particle dead when its life ran out.
  void Update(float timeScale);
  // Places the sprite (alpha faded in after birth and out before death)
  // and draws it into its own layer.
  void Draw();
  // The fade factor in [0, 1] for the current time.
  float Fade() const;

  bool free = true;                   // in the pool
  bool dead = false;                  // life ran out in the last update
  int64_t birthTime = 0;              // the time keeper's clock at emission, ms
  std::unique_ptr<ZelSprite> sprite;  // none until the first emission
  ZelParticleValues values;           // the live state
  ZelParticlePool* pool = nullptr;    // the pool that made it, which it goes back to
};

// Every particle ever made, with the list of free ones. It starts with 100
// and grows when taken from empty, so it never runs out.
class ZelParticlePool {
 public:
  explicit ZelParticlePool(size_t initial = 100);
  ~ZelParticlePool();
  ZelParticlePool(const ZelParticlePool&) = delete;
  ZelParticlePool& operator=(const ZelParticlePool&) = delete;

  // The last free particle, or a new one when none is free.
  ZelParticle* Take();
  // Puts a particle of this pool back on the free list.
  void Return(ZelParticle* particle);
  // Particles made so far / free now.
  size_t Size() const { return all_.size(); }
  size_t FreeCount() const { return free_.size(); }

 private:
  ZelParticle* Make();  // a new particle of this pool, not on the free list

  std::vector<std::unique_ptr<ZelParticle>> all_;  // owner of every particle
  std::vector<ZelParticle*> free_;                 // the free ones, taken from the back
};

// What the particles of one game share, owned by the current AppState: the
// pool, every live emitter and manager (so that a dying one can clear the
// others' references to it) and the default manager.
struct ParticleState {
  static constexpr SharedSlot kSlot = SharedSlot::kParticles;
  ZelParticlePool pool;
  std::vector<ZelParticleEmitter*> emitters;
  std::vector<ZelParticleManager*> managers;
  ZelParticleManager* defaultManager = nullptr;
};
ParticleState& Particles();

// The game's one particle pool.
ZelParticlePool& ParticlePool();

// A particle from the pool, not free, not dead, born at the current time.
ZelParticle* AllocateParticle();
