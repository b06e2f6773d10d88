#pragma once
#include "body/organs/Organ.h"

// A sense organ whose soma is the base of a bundle, one cell per direction:
// each direction cell is stimulated by how closely the body's turn since the
// first Act points its way.
class OrganOrientation : public Organ {
 public:
  OrganOrientation();
  // The soma, with the bundle's direction cells drawn as sensory cells.
  void CreateCell(float angle) override;
  void Act() override;
  // Minus the first branch's angle in [0, 360) degrees; -1 without a branch.
  float GetAngle() const;

  float referenceAngle = -1.0f;  // taken at the first Act; -1 until then
};
