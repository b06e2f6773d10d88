#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <memory>
#include <vector>

// What the solver takes of one node when it is set up.
struct SolverNode {
  float startingVoltage = 0.0f;  // mV
  float capacitance = 0.0f;
  float resistance = 0.0f;             // a link's resistance is the mean of its two ends'
  std::array<float, 2> reversal{};     // reversal potential per ion (mV)
  std::array<float, 2> conductance{};  // conductance per ion
  std::vector<int> neighbours;         // the nodes it is linked to, ascending
};

// One per-node array of a solver, indexed by node: a view into the
// solver's one block (the solver knows the count).
template <class T>
class SolverArray {
 public:
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  friend class MathSolver;
  T* data_ = nullptr;
};

// The compartment model of one cell: one node per simulated biobit, linked
// to up to six neighbours by axial resistances, each with a capacitance and
// a conductance and reversal potential per ion. Advanced by explicit Euler
// steps. Arrays are sized only in Setup; a step allocates nothing. It knows
// nothing of biobits and cells: the cell hands it plain numbers.
//
// Every array lies in one block of its own, in the order a step reads
// them: a cell of a few nodes then takes a few cache lines instead of one
// heap block per array, and the solver itself one line of pointers.
class MathSolver {
 public:
  static constexpr int kMaxLinks = 6;
  // Capacitances and resistances are kept at least this large: a zero would
  // divide by zero.
  static constexpr float kMinimumElectrical = 0.001f;

  MathSolver() = default;
  MathSolver(const MathSolver&) = delete;
  MathSolver& operator=(const MathSolver&) = delete;
  MathSolver(MathSolver&& other) noexcept { *this = std::move(other); }
  MathSolver& operator=(MathSolver&& other) noexcept;

  // Sizes every array for the nodes (node i = element i) and fills them:
  // starting voltages, capacitances, conductances and the links between
  // nodes that are neighbours. A seventh neighbour is logged and ignored;
  // a link to a node past 32,767 is ignored (a brain holds 552 at most).
  void Setup(const std::vector<SolverNode>& nodes);
  // Rewrites the reversal potentials and conductances of a node (an index
  // outside the solver is ignored).
  void UpdateConductances(int node, const std::array<float, 2>& reversal, const std::array<float, 2>& conductance);
  // One explicit Euler step of every node.
  void Step(float dt);
  // Step, then ResetNonFinite in the same pass; returns how many were reset.
  int StepAndReset(float dt);
  // Puts every node whose voltage is not finite back to its starting
  // voltage; returns how many were reset.
  int ResetNonFinite();

  // The number of nodes.
  int Count() const { return count_; }
  // Whether index names a node.
  bool HasNode(int index) const { return index >= 0 && index < Count(); }

  // The count and the block come first: a step finds its arrays from
  // them (LayoutOf), in the first line of the cell that holds the solver,
  // and leaves the views below to other readers.
 private:
  struct FreeBlock {
    void operator()(void* block) const;
  };
  int count_ = 0;  // Count
  std::unique_ptr<void, FreeBlock> block_;

 public:
  SolverArray<float> V;  // membrane voltage per node (mV)
  // Neighbour nodes, -1 in free slots; 16 bits hold any brain's nodes, and
  // a node of a cell of one or two then takes one cache line of the block.
  SolverArray<std::array<int16_t, kMaxLinks>> nb;
  SolverArray<std::array<float, kMaxLinks>> R;  // axial resistances, -1 in free slots
  SolverArray<std::array<float, 2>> E;          // reversal potential per node and ion
  SolverArray<std::array<float, 2>> g;          // conductance per node and ion
  SolverArray<float> I;                         // net membrane current of the step
  SolverArray<float> C;                         // capacitance per node
  SolverArray<float> start;                     // starting voltage per node

 private:
  // Points the arrays at a block for n nodes, taking a new one when the
  // block is too small.
  void Carve(size_t n);

 public:
  // Where each array lies in a block of n nodes, in the order a step reads
  // them.
  struct Layout {
    float* V;
    std::array<int16_t, kMaxLinks>* nb;
    std::array<float, kMaxLinks>* R;
    std::array<float, 2>* E;
    std::array<float, 2>* g;
    float* I;
    float* C;
    float* start;
  };
  static Layout LayoutOf(void* block, size_t n) {
    // Each array follows the one before; every element's size is a
    // multiple of a float's, so each starts aligned.
    static_assert(sizeof(std::array<int16_t, kMaxLinks>) % alignof(float) == 0);
    auto* base = static_cast<std::byte*>(block);
    size_t at = 0;
    auto next = [base, n, &at](auto* type) {
      using T = std::remove_pointer_t<decltype(type)>;
      auto* array = reinterpret_cast<T*>(base + at);
      at += n * sizeof(T);
      return array;
    };
    Layout layout;
    layout.V = next(static_cast<float*>(nullptr));
    layout.nb = next(static_cast<std::array<int16_t, kMaxLinks>*>(nullptr));
    layout.R = next(static_cast<std::array<float, kMaxLinks>*>(nullptr));
    layout.E = next(static_cast<std::array<float, 2>*>(nullptr));
    layout.g = next(static_cast<std::array<float, 2>*>(nullptr));
    layout.I = next(static_cast<float*>(nullptr));
    layout.C = next(static_cast<float*>(nullptr));
    layout.start = next(static_cast<float*>(nullptr));
    return layout;
  }
  // The arrays found from the count and the block, as the step and the
  // biobits' substeps read them (the views lie a line further on).
  Layout Arrays() const { return LayoutOf(block_.get(), static_cast<size_t>(count_)); }

 private:
  static constexpr size_t kBlockAlign = 64;  // a cache line
  size_t blockBytes_ = 0;
};
