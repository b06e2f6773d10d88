/*
 * Advances the node voltages of one compartment model by explicit Euler steps over arrays that
 * share one aligned block. Setup has to come first: it carves the block and fills the arrays,
 * after which UpdateConductances can rewrite a node's reversal potentials and conductances between
 * steps. A step makes two passes, first working out every current from the old voltages and then
 * moving the voltages, so the order of the nodes does not change the result. The starting voltages
 * stay in the block to restore nodes that diverge.
 */
#include "brain/cells/MathSolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "app/Log.h"

namespace {

// At least the minimum; NaN becomes the minimum too.
float AtLeastMinimum(float value) {
  return value >= MathSolver::kMinimumElectrical ? value : MathSolver::kMinimumElectrical;
}

}  // namespace

// The block comes from the aligned operator new, so it has to be freed by the delete that takes
// the same alignment.
void MathSolver::FreeBlock::operator()(void* block) const { ::operator delete(block, std::align_val_t(kBlockAlign)); }

MathSolver& MathSolver::operator=(MathSolver&& other) noexcept {
  if (this == &other) return *this;
  block_ = std::move(other.block_);
  // The size has to go to zero with the block: a moved-from solver that kept it would skip the
  // allocation in Carve and lay its arrays over null.
  blockBytes_ = std::exchange(other.blockBytes_, 0);
  count_ = std::exchange(other.count_, 0);
  V = std::exchange(other.V, {});
  nb = std::exchange(other.nb, {});
  R = std::exchange(other.R, {});
  E = std::exchange(other.E, {});
  g = std::exchange(other.g, {});
  I = std::exchange(other.I, {});
  C = std::exchange(other.C, {});
  start = std::exchange(other.start, {});
  return *this;
}

void MathSolver::Carve(size_t n) {
  // The four floats are V, I, C and start. A node takes 16 + 12 + 24 + 8 + 8 = 68 bytes, and the
  // sum must cover every array LayoutOf places.
  const size_t bytes = n * (4 * sizeof(float) + sizeof(nb[0]) + sizeof(R[0]) + sizeof(E[0]) + sizeof(g[0]));
  // The block only grows, so a set-up with fewer nodes reuses it. Old values are not carried over;
  // Setup overwrites them all.
  if (bytes > blockBytes_) {
    block_.reset(::operator new(bytes, std::align_val_t(kBlockAlign)));
    blockBytes_ = bytes;
  }
  const Layout layout = LayoutOf(block_.get(), n);
  V.data_ = layout.V;
  nb.data_ = layout.nb;
  R.data_ = layout.R;
  E.data_ = layout.E;
  g.data_ = layout.g;
  I.data_ = layout.I;
  C.data_ = layout.C;
  start.data_ = layout.start;
  count_ = static_cast<int>(n);
}

void MathSolver::Setup(const std::vector<SolverNode>& nodes) {
  size_t n = nodes.size();
  Carve(n);
  std::fill_n(V.data(), n, 0.0f);
  std::fill_n(I.data(), n, 0.0f);
  std::fill_n(C.data(), n, 0.0f);
  std::fill_n(E.data(), n, std::array<float, 2>{0.0f, 0.0f});
  std::fill_n(g.data(), n, std::array<float, 2>{0.0f, 0.0f});
  std::fill_n(nb.data(), n, std::array<int16_t, kMaxLinks>{});
  std::fill_n(R.data(), n, std::array<float, kMaxLinks>{});
  std::fill_n(start.data(), n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const SolverNode& node = nodes[i];
    V[i] = node.startingVoltage;
    start[i] = node.startingVoltage;
    C[i] = AtLeastMinimum(node.capacitance);
    E[i] = node.reversal;
    g[i] = node.conductance;
    int slot = 0;
    for (int k : node.neighbours) {
      if (k < 0 || static_cast<size_t>(k) >= n || k > INT16_MAX) continue;
      if (slot == kMaxLinks) {
        Log("ERROR: biobit exceeds the maximum number of connections (6)");
        break;
      }
      nb[i][static_cast<size_t>(slot)] = static_cast<int16_t>(k);
      R[i][static_cast<size_t>(slot)] =
          AtLeastMinimum((node.resistance + nodes[static_cast<size_t>(k)].resistance) * 0.5f);
      ++slot;
    }
    // Links are packed from slot 0 and the rest marked -1, because Currents stops at the first -1.
    for (int s = slot; s < kMaxLinks; ++s) {
      nb[i][static_cast<size_t>(s)] = -1;
      R[i][static_cast<size_t>(s)] = -1.0f;
    }
  }
}

void MathSolver::UpdateConductances(int node, const std::array<float, 2>& reversal,
                                    const std::array<float, 2>& conductance) {
  if (!HasNode(node)) return;
  E[static_cast<size_t>(node)] = reversal;
  g[static_cast<size_t>(node)] = conductance;
}

namespace {

// The currents of every node from the voltages before the step.
template <class Layout>
inline void Currents(const Layout& s, size_t n) {
  const float* v = s.V;
  float* currents = s.I;
  for (size_t i = 0; i < n; ++i) {
    // Read once: the stores to the currents could otherwise stand for V to the compiler.
    const float vi = v[i];
    const int16_t* links = s.nb[i].data();
    const float* resistance = s.R[i].data();
    float current = 0.0f;
    for (size_t j = 0; j < MathSolver::kMaxLinks; ++j) {
      int k = links[j];
      if (k == -1) break;
      // Positive means current leaving the node: at -70 mV beside a neighbour at -60 mV through
      // resistance 2 this adds -5, and the step, which subtracts, raises the voltage.
      current += (vi - v[static_cast<size_t>(k)]) / resistance[j];
    }
    const float* reversal = s.E[i].data();
    const float* conductance = s.g[i].data();
    for (size_t k = 0; k < 2; ++k) {
      if (conductance[k] <= 0.0f) break;
      current += (vi - reversal[k]) * conductance[k];
    }
    currents[i] = current;
  }
}

}  // namespace

void MathSolver::Step(float dt) {
  const Layout a = Arrays();
  const auto n = static_cast<size_t>(count_);
  Currents(a, n);
  for (size_t i = 0; i < n; ++i) a.V[i] -= a.I[i] / a.C[i] * dt;
}

int MathSolver::StepAndReset(float dt) {
  const Layout a = Arrays();
  const auto n = static_cast<size_t>(count_);
  Currents(a, n);
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    a.V[i] -= a.I[i] / a.C[i] * dt;
    // Resetting within the pass is sound because all currents were worked out before it, so no
    // other node reads the diverged voltage in this step.
    if (!std::isfinite(a.V[i])) {
      a.V[i] = a.start[i];
      ++count;
    }
  }
  return count;
}

int MathSolver::ResetNonFinite() {
  int count = 0;
  for (size_t i = 0; i < static_cast<size_t>(count_); ++i) {
    if (!std::isfinite(V[i])) {
      V[i] = start[i];
      ++count;
    }
  }
  return count;
}
