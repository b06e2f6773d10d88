/*
 * Steps the voltages of a network of linked biobits through time. Setup copies each biobit's
 * values into parallel arrays that share one row index, so it must run before the rest. Step then
 * reads only those arrays, and a changed conductance reaches it through UpdateConductances.
 * ResetNonFinite puts rows that have blown up back to their starting voltage.
 */
#include "brain/MathSolver.h"

#include <algorithm>
#include <cmath>

#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/Cell.h"

namespace {

// At least the minimum; NaN becomes the minimum too.
float AtLeastMinimum(float value) {
  // Capacitances and link resistances pass through here because Step divides by them.
  return value >= MathSolver::kMinimumElectrical ? value : MathSolver::kMinimumElectrical;
}

}  // namespace

void MathSolver::Setup(const std::vector<Biobit*>& nodes) {
  size_t n = nodes.size();
  V.assign(n, 0.0f);
  I.assign(n, 0.0f);
  C.assign(n, 0.0f);
  E.assign(n, {0.0f, 0.0f});
  g.assign(n, {0.0f, 0.0f});
  nb.assign(n, {});
  R.assign(n, {});
  start.assign(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const Biobit& b = *nodes[i];
    V[i] = b.startingVoltage;
    start[i] = b.startingVoltage;
    C[i] = AtLeastMinimum(b.capacitance);
    WriteConductances(static_cast<int>(i), b);
    int slot = 0;
    for (size_t k = 0; k < n; ++k) {
      const Biobit* other = nodes[k];
      if (std::find(b.neighbours.begin(), b.neighbours.end(), other) == b.neighbours.end()) continue;
      if (slot == kMaxLinks) {
        Log("ERROR: biobit exceeds the maximum number of connections (6)");
        break;
      }
      nb[i][static_cast<size_t>(slot)] = static_cast<int>(k);
      // The mean of both resistances is the same seen from either end, so a link recorded in both
      // rows carries equal and opposite currents.
      R[i][static_cast<size_t>(slot)] = AtLeastMinimum((b.resistance + other->resistance) * 0.5f);
      ++slot;
    }
    for (int s = slot; s < kMaxLinks; ++s) {
      // Used links are packed at the front, so Step stops at the first -1.
      nb[i][static_cast<size_t>(s)] = -1;
      R[i][static_cast<size_t>(s)] = -1.0f;
    }
  }
}

void MathSolver::UpdateConductances(const Biobit& biobit) {
  if (HasNode(biobit.solverNode)) WriteConductances(biobit.solverNode, biobit);
}

void MathSolver::WriteConductances(int row, const Biobit& biobit) {
  const Cell* cell = biobit.cell;
  for (int k = 0; k < 2; ++k) {
    E[static_cast<size_t>(row)][static_cast<size_t>(k)] = cell ? cell->reversal[k] : 0.0f;
    g[static_cast<size_t>(row)][static_cast<size_t>(k)] = biobit.GetIonConductance(k);
  }
}

void MathSolver::Step(float dt) {
  const size_t n = V.size();
  for (size_t i = 0; i < n; ++i) {
    float current = 0.0f;
    for (size_t j = 0; j < kMaxLinks; ++j) {
      int k = nb[i][j];
      if (k == -1) break;
      current += (V[i] - V[static_cast<size_t>(k)]) / R[i][j];
    }
    for (size_t k = 0; k < 2; ++k) {
      if (g[i][k] <= 0.0f) break;
      current += (V[i] - E[i][k]) * g[i][k];
    }
    I[i] = current;
  }
  // Voltages move only after all currents are known; updating inside the first loop would make the
  // result depend on row order.
  for (size_t i = 0; i < n; ++i) V[i] -= I[i] / C[i] * dt;
}

int MathSolver::ResetNonFinite() {
  int count = 0;
  for (size_t i = 0; i < V.size(); ++i) {
    if (!std::isfinite(V[i])) {
      V[i] = start[i];
      ++count;
    }
  }
  return count;
}
