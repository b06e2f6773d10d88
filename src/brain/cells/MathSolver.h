#pragma once
#include <array>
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

// The compartment model of one cell: one node per simulated biobit, linked
// to up to six neighbours by axial resistances, each with a capacitance and
// a conductance and reversal potential per ion. Advanced by explicit Euler
// steps. Arrays are sized only in Setup; a step allocates nothing. It knows
// nothing of biobits and cells: the cell hands it plain numbers.
class MathSolver {
 public:
  static constexpr int kMaxLinks = 6;
  // Capacitances and resistances are kept at least this large: a zero would
  // divide by zero.
  static constexpr float kMinimumElectrical = 0.001f;

  // Sizes every array for the nodes (node i = element i) and fills them:
  // starting voltages, capacitances, conductances and the links between
  // nodes that are neighbours. A seventh neighbour is logged and ignored.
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
  int Count() const { return static_cast<int>(V.size()); }
  // Whether index names a node.
  bool HasNode(int index) const { return index >= 0 && index < Count(); }

  std::vector<float> V;                         // membrane voltage per node (mV)
  std::vector<float> I;                         // net membrane current of the step
  std::vector<float> C;                         // capacitance per node
  std::vector<std::array<float, 2>> E;          // reversal potential per node and ion
  std::vector<std::array<float, 2>> g;          // conductance per node and ion
  std::vector<std::array<int, kMaxLinks>> nb;   // neighbour nodes, -1 in free slots
  std::vector<std::array<float, kMaxLinks>> R;  // axial resistances, -1 in free slots
  std::vector<float> start;                     // starting voltage per node
};
