#pragma once
#include <vector>

class ZelParticle;
class ZelParticleEmitter;
struct ParticleState;

// The live particles and registered emitters of one game mode, stepped once
// per update and drawn once per frame. Live particles are the manager's
// until they die and go back to the pool; emitters are only referred to.
class ZelParticleManager {
 public:
  ZelParticleManager();
  // Returns the live particles to the pool and lets go of every emitter
  // that still names this manager.
  ~ZelParticleManager();
  ZelParticleManager(const ZelParticleManager&) = delete;
  ZelParticleManager& operator=(const ZelParticleManager&) = delete;

  // Takes a live particle.
  void AddParticle(ZelParticle* particle);
  // Appends the emitter unless it is there already.
  void AddEmitter(ZelParticleEmitter* emitter);
  // Removes the first occurrence, keeping the order of the rest.
  void RemoveEmitter(ZelParticleEmitter* emitter);
  // Frees the particle back to the pool and drops it from the live list.
  void RemoveParticle(ZelParticle* particle);
  // Steps the emitters (dropping finished ones), then the particles
  // (freeing those that died).
  void Update();
  // Draws every live particle into its layer.
  void Draw();

  std::vector<ZelParticle*> particles;        // live particles, in emission order
  std::vector<ZelParticleEmitter*> emitters;  // registered emitters, in order
  float timeScale = 1.0f;                     // multiplies the frame time of emitters and particles

 private:
  ParticleState& shared_;                              // where it is listed as live
  std::vector<ZelParticleEmitter*> finishedEmitters_;  // scratch of Update
  std::vector<ZelParticle*> deadParticles_;            // scratch of Update
};

// The first manager any emitter registered with; emissions without a
// manager of their own go here. None at first and after it is destroyed.
ZelParticleManager*& DefaultParticleManager();

// The emitter leaves the emitter list of every live manager of the state
// (called by the emitter's destructor).
void ForgetParticleEmitter(ParticleState& state, ZelParticleEmitter* emitter);
