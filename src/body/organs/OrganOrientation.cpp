/*
 * Turns the first branch's angle into graded stimulation of the soma's bundle. Each Act compares
 * the turn from a stored reference with the direction of every cell after the soma, and
 * neighbouring cells overlap so that an angle between them stirs both. Act counts on the soma
 * being member 0, since directions start at member 1.
 */
#include "body/organs/OrganOrientation.h"

#include <cmath>

#include "app/Log.h"
#include "body/limbs/Branch.h"
#include "brain/Biobit.h"
#include "brain/Bundle.h"

OrganOrientation::OrganOrientation() {
  hasCell = true;
  somaScript = "soma_orientation_base.mc";
}

void OrganOrientation::CreateCell(float angle) {
  Relay::CreateCell(angle);
  if (lackedRoom_) return;  // a full brain, said once already: no neuron to mark
  if (cell == nullptr || cell->GetBundle() == nullptr || cell->GetBundle()->GetBase() != cell) {
    Log("ERROR: orientation cell isn't base of a bundle!");
    return;
  }
  for (Biobit* member : cell->GetBundle()->members) {
    if (member == cell || member->IsBundleBase()) continue;
    member->SetCustomGraphic("cell_sensory_hex.svg");
  }
}

float OrganOrientation::GetAngle() const {
  Branch* first = FirstBranch();
  if (first == nullptr || first->body == nullptr) return -1.0f;
  return BranchAngles::NormalizeDegrees(-first->GetAngleDegrees());
}

namespace {
// Raised by whole turns until it is at least 180 degrees.
float AtLeastHalfTurn(float degrees) {
  if (degrees < 180.0f) degrees += std::ceil((180.0f - degrees) / 360.0f) * 360.0f;
  return degrees;
}
}  // namespace

void OrganOrientation::Act() {
  // The first reading counts as a turn of 300 degrees, so with a spacing of 60 member 6 starts
  // fully stimulated.
  if (referenceAngle == -1.0f) referenceAngle = GetAngle() - 300.0f;
  if (cell == nullptr || cell->GetBundle() == nullptr) return;  // no soma: nothing to stimulate
  float a = GetAngle();
  const std::vector<Biobit*>& members = cell->GetBundle()->members;
  int n = static_cast<int>(members.size());
  if (n - 1 < 1) return;
  int spacing = 360 / (n - 1);
  // With nine members the spacing is 45, width 29.25 and half 14.625; a turn midway between two
  // cells, 22.5 from each, gives both about 0.23.
  float width = static_cast<float>(spacing) * 0.5f * 1.3f;
  float half = width * 0.5f;
  for (int i = 1; i < n; ++i) {
    float e = AtLeastHalfTurn(a - referenceAngle);
    float d = AtLeastHalfTurn(static_cast<float>((i - 1) * spacing));
    // Takes the shorter way round: 350 against 10, which was raised to 370, gives -20.
    e = std::remainder(e - d, 360.0f);
    e = std::fabs(e);
    float h = 0.0f;
    if (e == 0.0f) {
      h = 1.0f;
    } else if (e < half) {
      h = 1.0f - (e / half) * 0.5f;
    } else if (e == half) {
      h = 0.5f;
    } else if (e < width) {
      h = 0.5f - ((e - half) / (width - half)) * 0.5f;
    }
    StimulateFraction(FourDecimals(h), members[static_cast<size_t>(i)]);
  }
}
