#pragma once
#include "body/organs/Organ.h"

// Sets its branches' buoyancy from its motor soma's voltage and visibly
// inflates and deflates.
class OrganBalloon : public Organ {
 public:
  OrganBalloon();
  void Act() override;

  float lowVoltage = -80.0f;   // mV of level 0
  float midVoltage = -68.0f;   // mV of level 1
  float highVoltage = -10.0f;  // mV of level 2
  float inflation = 1.0f;      // smoothed level, for the look
  float strength = -2.0f;      // buoyancy per level
};
