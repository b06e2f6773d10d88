#pragma once
#include <memory>

#include "body/organs/Organ.h"
#include "geometry/Vector2.h"

class EmitterBubbleStream;

// Pushes its branches backwards with a force that follows the change of its
// motor soma's voltage, blowing bubbles while it pushes forwards.
class OrganJet : public Organ {
 public:
  OrganJet();
  ~OrganJet() override;
  void OnRemoved() override;
  void CreateEffects() override;
  void Act() override;

  std::unique_ptr<EmitterBubbleStream> bubbles;  // the bubble stream
  Vector2 voltageRange{-50.0f, 10.0f};           // soma mV of throttle 0 and 1
  float throttle = 0.0f;                         // smoothed throttle
  float power = 5.0f;                            // force scale
};
