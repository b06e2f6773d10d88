// The voltage solver alone, on plain nodes: no brain, cells or biobits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/Log.h"
#include "brain/cells/MathSolver.h"

namespace {

SolverNode Node(float v, float c, float r, std::vector<int> neighbours) {
  SolverNode node;
  node.startingVoltage = v;
  node.capacitance = c;
  node.resistance = r;
  node.neighbours = std::move(neighbours);
  return node;
}

TEST(MathSolver, OneEulerStepFromTheVoltagesBeforeIt) {
  std::vector<SolverNode> nodes = {Node(-70, 2, 4, {1}), Node(-50, 1, 6, {0})};
  nodes[0].reversal = {50, -90};
  nodes[0].conductance = {0.1f, 0.2f};
  MathSolver solver;
  solver.Setup(nodes);
  ASSERT_EQ(solver.Count(), 2);
  EXPECT_FLOAT_EQ(solver.R[0][0], 5.0f);  // the mean of both ends
  EXPECT_EQ(solver.nb[0][1], -1);
  solver.Step(0.5f);
  // Node 0: link (-70 + 50) / 5 = -4, sodium -120 * 0.1 = -12, potassium 20 * 0.2 = 4.
  EXPECT_NEAR(solver.V[0], -70.0f + 12.0f / 2.0f * 0.5f, 1e-4);
  // Node 1 has no conductance: the ion loop stops at the first that is not positive.
  EXPECT_NEAR(solver.V[1], -50.0f - 4.0f * 0.5f, 1e-4);

  solver.UpdateConductances(1, {0, 0}, {0.5f, 0});
  solver.UpdateConductances(7, {0, 0}, {9, 9});  // no such node: ignored
  EXPECT_FLOAT_EQ(solver.g[1][0], 0.5f);
}

// Links are kept in 16 bits: one to a node past that range is left out
// rather than kept as another node.
TEST(MathSolver, ALinkPastSixteenBitsIsLeftOut) {
  std::vector<SolverNode> nodes(32770, Node(-70, 1, 1, {}));
  nodes[0].neighbours = {1, 32768};
  MathSolver solver;
  solver.Setup(nodes);
  EXPECT_EQ(solver.nb[0][0], 1);
  EXPECT_EQ(solver.nb[0][1], -1);
}

TEST(MathSolver, ClampsElectricalValuesCapsLinksAndResetsDivergence) {
  std::vector<std::string> logs;
  SetLogMirror([&logs](const std::string& line) { logs.push_back(line); });
  std::vector<SolverNode> nodes(8, Node(-70, 0, 0, {}));
  for (int k = 1; k < 8; ++k) nodes[0].neighbours.push_back(k);
  MathSolver solver;
  solver.Setup(nodes);
  SetLogMirror({});
  EXPECT_FLOAT_EQ(solver.C[0], MathSolver::kMinimumElectrical);
  EXPECT_FLOAT_EQ(solver.R[0][0], MathSolver::kMinimumElectrical);
  EXPECT_EQ(solver.nb[0][5], 6);  // six links kept, the seventh dropped
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("ERROR: biobit exceeds the maximum number of connections (6)"), std::string::npos);

  solver.V[3] = NAN;
  solver.V[4] = INFINITY;
  EXPECT_EQ(solver.ResetNonFinite(), 2);
  EXPECT_EQ(solver.V[3], -70.0f);
  EXPECT_EQ(solver.ResetNonFinite(), 0);
}

// The arrays share one block: set up again at another size, then moved,
// a solver steps as a fresh one does.
TEST(MathSolver, ASecondSetupOrAMoveStepsAsAFreshSolver) {
  std::vector<SolverNode> two = {Node(-70, 2, 4, {1}), Node(-50, 1, 6, {0})};
  two[0].reversal = {50, -90};
  two[0].conductance = {0.1f, 0.2f};
  std::vector<SolverNode> chain;
  for (int i = 0; i < 9; ++i) chain.push_back(Node(-60.0f - static_cast<float>(i), 1, 2, {i == 0 ? 1 : i - 1}));
  MathSolver fresh;
  fresh.Setup(two);
  fresh.Step(0.5f);
  MathSolver reused;
  for (const auto* nodes : {&two, &chain, &two}) {
    reused.Setup(*nodes);
    reused.Step(0.5f);
  }
  MathSolver moved(std::move(reused));
  EXPECT_EQ(reused.Count(), 0);  // NOLINT(bugprone-use-after-move): a moved-from solver is empty
  ASSERT_EQ(moved.Count(), 2);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(moved.V[i], fresh.V[i]) << i;
    EXPECT_EQ(moved.I[i], fresh.I[i]) << i;
    EXPECT_EQ(moved.C[i], fresh.C[i]) << i;
    EXPECT_EQ(moved.start[i], fresh.start[i]) << i;
    EXPECT_EQ(moved.E[i], fresh.E[i]) << i;
    EXPECT_EQ(moved.g[i], fresh.g[i]) << i;
    EXPECT_EQ(moved.nb[i], fresh.nb[i]) << i;
    EXPECT_EQ(moved.R[i], fresh.R[i]) << i;
  }
  moved.Setup(chain);
  ASSERT_EQ(moved.Count(), 9);
  EXPECT_EQ(moved.V[8], -68.0f);
  EXPECT_EQ(moved.nb[8][0], 7);
  EXPECT_EQ(moved.nb[8][1], -1);
}

}  // namespace
