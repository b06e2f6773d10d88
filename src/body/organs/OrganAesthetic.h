#pragma once
#include "body/organs/Organ.h"

// Turns its branches into light decorations that pass through everything but
// water currents, until they die.
class OrganAesthetic : public Organ {
 public:
  void OnBranchAdded(Branch* branch) override;
  // Replaces the base update: dead branches collide again.
  void Update() override;
};
