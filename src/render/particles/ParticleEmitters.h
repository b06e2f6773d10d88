#pragma once
#include "render/particles/ZelParticleEmitter.h"

// The game's particle effects. Each kind sets its ranges for an intensity
// in Configure and derives its particles' acceleration in OnEmit from the
// drawn velocity and life (before the emitter's own velocity is added).

// Sparks of the brain stimulator.
class EmitterZaps : public ZelParticleEmitter {
 public:
  void Configure(float intensity) override;
};

// A floating text (the intensity is not used): rises and drifts to a stop.
class EmitterText : public ZelParticleEmitter {
 public:
  void Configure(float intensity) override;
  void OnEmit(ZelParticle& particle) override;
};

// Bubbles: breathing trails of creatures and the room's bubbles.
class EmitterBubbles : public ZelParticleEmitter {
 public:
  void Configure(float intensity) override;
  void OnEmit(ZelParticle& particle) override;
  // Aims the bubbles as a jet: along angleDeg at about `speed`, more of them
  // for a larger `amount`, a burst every 10 ms.
  virtual void SetJet(float angleDeg, float speed, float amount);
  // The slow rising trail of a breathing creature.
  void SetBreathing();
  // The shared start of the bubble and dust ranges for a strength k.
  static void SetBubbleDefaults(ZelParticleValueVariations& ranges, float k);
};

// The stream of a jet: bubbles that slow down along their whole path.
class EmitterBubbleStream : public EmitterBubbles {
 public:
  void OnEmit(ZelParticle& particle) override;
};

// Dust and gibs: tumbling specks that stop and fade out.
class EmitterDust : public ZelParticleEmitter {
 public:
  void Configure(float intensity) override;
  void OnEmit(ZelParticle& particle) override;
};

// Streaks of a water current (the intensity is not used).
class EmitterSpeedworm : public ZelParticleEmitter {
 public:
  void Configure(float intensity) override;
  void OnEmit(ZelParticle& particle) override;
  // Streaks of about `lifetime` ms spread over a square of 1.6 `spread`,
  // moving along angleDeg at `speed` per step.
  void Aim(float lifetime, float spread, float angleDeg, float speed);
};
