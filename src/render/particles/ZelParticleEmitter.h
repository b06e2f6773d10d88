#pragma once
#include <nlohmann/json.hpp>
#include <vector>

#include "geometry/Vector2.h"
#include "render/particles/ZelParticleValueVariations.h"

class DrawLayer;
class ZelParticle;
class ZelParticleManager;
struct ParticleState;
class ZelSprite;

// One particle effect: a sprite template, the layer its particles draw in,
// where and how fast they start and the ranges their values are drawn from.
// Bursts run on a timer while active and registered with a manager, or on
// demand through Burst and Emit. The effect's user owns the emitter; the
// manager only refers to it, and a destroyed emitter leaves its manager.
class ZelParticleEmitter {
 public:
  ZelParticleEmitter();
  virtual ~ZelParticleEmitter();
  ZelParticleEmitter(const ZelParticleEmitter&) = delete;
  ZelParticleEmitter& operator=(const ZelParticleEmitter&) = delete;

  // Sets the kind's ranges for an intensity (the base sets none).
  virtual void Configure(float intensity);
  // Called for each new particle once its values are drawn.
  virtual void OnEmit(ZelParticle& particle);

  // Template from the sprite's JSON (none without a sprite), the layer, the
  // lifetime, interval and spawn timer, fresh ranges, then Configure(1.0).
  void Init(const ZelSprite* sprite, DrawLayer* drawLayer, int lifetimeMs, int intervalMs);
  // A new template and layer.
  void SetTemplate(const ZelSprite* sprite, DrawLayer* drawLayer);
  // Registers with the manager (which becomes the default when there is none).
  void SetManager(ZelParticleManager* particleManager);
  // One emitter step of the manager's update: the spawn timer and lifetime
  // run down by the scaled frame time while active.
  void Update(float timeScale);
  // Emits lo to hi - 1 particles (lo when equal) for the count range (lo, hi)
  // and returns them.
  std::vector<ZelParticle*> Burst();
  // Emits one particle. With no manager anywhere the error is logged, the
  // particle goes back to the pool and the result is null.
  ZelParticle* Emit();
  void Finish() { finished = true; }

  Vector2 velocity;                       // added to every new particle's velocity
  Vector2 position;                       // emission point
  Vector2 countRange{1, 1};               // particles per burst, (lo, hi)
  nlohmann::ordered_json templateJson;    // sprite JSON of each particle; null for none
  DrawLayer* layer = nullptr;             // layer of every particle sprite (not owned)
  ZelParticleValueVariations variations;  // the ranges
  ZelParticleManager* manager = nullptr;  // owner of its particles (not owned)
  bool finished = false;                  // the manager drops a finished emitter
  int interval = 100;                     // ms between automatic bursts
  int spawnTimer = 0;                     // ms to the next automatic burst
  int lifetime = 1;                       // ms before the emitter finishes; 0 or below: endless
  bool active = true;                     // automatic bursts and lifetime run only while active

 private:
  friend class ZelParticleManager;
  ParticleState& shared_;  // where it is listed as live
  // The burst's particle count for the count range, drawn once.
  int DrawCount();
  // Burst without collecting the particles (the manager's step).
  void BurstQuietly();
};

// Every live emitter of the state that points at the manager lets go of it
// (called by the manager's destructor).
void ForgetParticleManager(ParticleState& state, ZelParticleManager* manager);
