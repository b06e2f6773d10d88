/*
 * Builds small cells on the hex grid and checks how their tiles become solver nodes and how
 * voltages then move. Each test grows tiles, resets their channels, lets SetupSolver number the
 * nodes and copy the electrical values, and then steps the cell with Update or the whole brain
 * with Simulate. Results are read both from the solver's arrays and from the tiles, because
 * mirrored axon tiles carry a voltage without having a node of their own. Edits to structure or
 * membrane values reach the solver through a new set-up, so they come before that call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "DynamicsKit.h"
#include "brain/channels/Ions.h"

namespace {

// Counts log lines, not occurrences: a line that contains the part twice still adds one.
int CountLogged(const std::vector<std::string>& logs, const std::string& part) {
  int n = 0;
  for (const auto& l : logs) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace

// The tile pointers are shared by the tests. BuildNeuron appends to axon without clearing it, so a
// test that builds more than once empties the vector in between.
class CellSolverTest : public DynamicsTest {
 protected:
  // A soma with an axon of five tiles and two dendrite tiles, electrical
  // values as after a channel reset.
  void BuildNeuron() {
    soma = Soma(T(0, 0, 0));
    Biobit* parent = soma;
    for (int i = 1; i <= 5; ++i) {
      // Each tile grows from the one before, so axon[0] is at depth 1 and axon[4] at depth 5. The
      // depth decides which tile gets a node and which counts spikes.
      parent = Grow(parent, T(0, i, -i), kAxon);
      axon.push_back(parent);
    }
    d1 = Grow(soma, T(-1, 0, 1), kDendrite);
    d2 = Grow(d1, T(-2, 0, 2), kDendrite);
    for (Biobit* b : soma->GetCell()->biobits) b->ResetChannels(nullptr);
  }
  Biobit* soma = nullptr;
  std::vector<Biobit*> axon;
  Biobit* d1 = nullptr;
  Biobit* d2 = nullptr;
};

TEST(Ions, TablesNernstAndConstants) {
  EXPECT_EQ(IonName(0), "Sodium");
  EXPECT_EQ(IonSymbol(1), "K");
  EXPECT_EQ(IonName(2), "");
  EXPECT_EQ(IonSymbol(-1), "");
  // The arguments are ion, outside and inside concentration. The expected values are about 25.85
  // mV times ln(outside / inside): ln(150 / 15) = 2.303 gives 59.52, and ln(4 / 150) = -3.624
  // gives -93.69.
  EXPECT_NEAR(NernstPotential(0, 150.0f, 15.0f), 59.52f, 0.005f);
  EXPECT_NEAR(NernstPotential(1, 4.0f, 150.0f), -93.69f, 0.005f);
  std::vector<std::pair<std::string, float>> defined;
  RegisterIonConstants([&](const std::string& n, float v) { defined.emplace_back(n, v); });
  ASSERT_EQ(defined.size(), 2u);
  EXPECT_EQ(defined[0], std::make_pair(std::string("ion_na"), 0.0f));
  EXPECT_EQ(defined[1], std::make_pair(std::string("ion_k"), 1.0f));
  IonConcentration c;
  // The value comes first, then the ion. Ion 2 is out of range, so the write must not spill into
  // ion 0.
  c.Set(7.0f, 2);
  EXPECT_EQ(c.Get(0), 0.0f);
}

TEST_F(CellSolverTest, NewCellHasDefaultReversalPotentialsAndResetIonsRestoresThem) {
  Cell* cell = brain.GetOrCreateCell(brain.NewCellId());
  EXPECT_NEAR(cell->reversal[0], 59.52f, 0.005f);
  EXPECT_NEAR(cell->reversal[1], -93.69f, 0.005f);
  // Inside now equals the outside 150, and ln(1) = 0, so sodium's potential becomes 0 once it is
  // worked out again.
  cell->inside.Set(150.0f, 0);
  cell->UpdateReversalPotentials();
  EXPECT_FLOAT_EQ(cell->reversal[0], 0.0f);
  cell->ResetIons();
  EXPECT_NEAR(cell->reversal[0], 59.52f, 0.005f);
}

TEST_F(CellSolverTest, AxonsMirrorTheFirstAxonTileUnlessSimulated) {
  BuildNeuron();
  Cell* cell = soma->GetCell();
  cell->SetupSolver();
  EXPECT_FALSE(cell->needsSetup);
  // Eight tiles give four nodes: soma 0, first axon tile 1, dendrites 2 and 3. The other four axon
  // tiles share node 1 instead of adding their own.
  ASSERT_EQ(cell->solver.Count(), 4);
  EXPECT_EQ(soma->SolverNode(), 0);
  EXPECT_EQ(axon[0]->SolverNode(), 1);
  EXPECT_EQ(d1->SolverNode(), 2);
  EXPECT_EQ(d2->SolverNode(), 3);
  for (size_t i = 1; i < axon.size(); ++i) {
    EXPECT_TRUE(axon[i]->IsMirrored());
    EXPECT_EQ(axon[i]->SolverNode(), 1);
    EXPECT_EQ(axon[i]->MirrorSource(), axon[0]);
  }
  // Links only between nodes: the first axon tile's only linked node is the soma.
  EXPECT_EQ(cell->solver.nb[1][0], 0);
  // A slot without a link holds -1. The second axon tile is a neighbour in the cell, but it has no
  // node and so takes no slot here.
  EXPECT_EQ(cell->solver.nb[1][1], -1);
  EXPECT_FLOAT_EQ(cell->solver.R[1][0], 5.0f);

  // A mirrored tile shows node 1 in the same substep; its own channels stay.
  auto own = IonChannel::CreateByName(axon[2], "syn_post", "");
  axon[2]->AddChannel(own);
  // Stimulating the soma makes the voltages move. Without it the tiles could agree just by all
  // resting at -70.
  soma->stimulation = 1;
  for (int i = 0; i < 5; ++i) cell->Update(1.0f);
  EXPECT_NE(axon[0]->voltage, -70.0f);
  // Exact equality is meant: the mirrored voltage is taken over from the source, not computed
  // again.
  for (size_t i = 1; i < axon.size(); ++i) EXPECT_EQ(axon[i]->voltage, axon[0]->voltage);
  EXPECT_EQ(own->OpenLevel(), 0.0f);
  EXPECT_EQ(own->Scale(), 1.0f);

  // Nodes are numbered in SetupSolver, so the flag needs a new set-up. All eight tiles then get
  // nodes: soma 0, axon 1 to 5, dendrites 6 and 7.
  cell->simulateAxons = true;
  cell->SetupSolver();
  ASSERT_EQ(cell->solver.Count(), 8);
  for (Biobit* b : cell->biobits) EXPECT_FALSE(b->IsMirrored());
  EXPECT_EQ(axon[4]->SolverNode(), 5);
  EXPECT_EQ(d2->SolverNode(), 7);
  // Every set-up starts again from the starting voltages.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cell->solver.V[static_cast<size_t>(i)], -70.0f);
}

TEST_F(CellSolverTest, AxonTileWithoutANodeReadsNoOtherNode) {
  soma = Soma(T(0, 0, 0));
  d1 = Grow(soma, T(-1, 0, 1), kDendrite);
  Biobit* stray = Grow(d1, T(-2, 0, 2), kAxon);  // an axon tile off a dendrite
  for (Biobit* b : soma->GetCell()->biobits) b->ResetChannels(nullptr);
  stray->SetSolverNode(1);  // stale: node 1 is the dendrite
  soma->GetCell()->SetupSolver();
  EXPECT_EQ(soma->GetCell()->solver.Count(), 2);
  EXPECT_EQ(stray->SolverNode(), -1);
  EXPECT_FALSE(stray->IsMirrored());
  // 12 is a marker: a copy from the stale node would show the dendrite's voltage, and a reset
  // would show -70. The last check makes sure that the dendrite did not happen to reach 12 itself.
  stray->voltage = 12.0f;
  d1->stimulation = 1;
  for (int i = 0; i < 3; ++i) soma->GetCell()->Update(1.0f);
  EXPECT_EQ(stray->voltage, 12.0f);
  EXPECT_NE(d1->voltage, 12.0f);
}

TEST_F(CellSolverTest, CellWithoutSomaIsNotSetUpAndUpdatesSafely) {
  Cell* cell = brain.GetOrCreateCell(brain.NewCellId());
  Biobit* lone = Make(kDendrite, cell, T(3, -3, 0));
  lone->ResetChannels(nullptr);
  // -55 differs from the resting -70, so both a solved step and a reset would be noticed.
  // needsSetup stays true because the set-up found no soma to start from.
  lone->voltage = -55.0f;
  cell->SetupSolver();
  EXPECT_TRUE(cell->needsSetup);
  cell->Update(1.0f);
  EXPECT_EQ(lone->voltage, -55.0f);
  EXPECT_EQ(cell->GetShortName(true), "");
}

TEST_F(CellSolverTest, GhostAndAblatedCellsHoldMinusSeventyWithoutHistory) {
  for (int mode = 0; mode < 2; ++mode) {
    BuildNeuron();
    Cell* cell = soma->GetCell();
    cell->SetupSolver();
    auto ch = IonChannel::CreateByName(soma, "syn_post", "");
    soma->AddChannel(ch);
    // A channel update clears the received mask, so finding it still 1 after the cell's update
    // shows that the channel was skipped.
    ch->SetReceived(1);
    (mode == 0 ? cell->ghost : cell->ablated) = true;
    for (Biobit* b : cell->biobits) b->voltage = 30.0f;
    cell->Update(1.0f);
    for (Biobit* b : cell->biobits) {
      EXPECT_EQ(b->voltage, -70.0f);
      EXPECT_TRUE(b->VoltageHistory().empty());
    }
    EXPECT_EQ(ch->Received(), 1) << "channels are not updated";
    // BuildNeuron appends, so without this the second pass would keep the first neuron's axon
    // tiles at the front of the vector.
    axon.clear();
  }
}

TEST_F(CellSolverTest, ConductanceFromChannelsStimulationAndLight) {
  soma = Soma(T(0, 0, 0));
  soma->ResetChannels(nullptr);
  struct Row {
    int stimulation, opto, light;
    float na, k;
  };
  // Each row starts from a floor of 0.000001 per ion. Stimulation 1 adds 0.25 to sodium and -1
  // adds it to potassium; light adds 0.25 only when its number matches the opto type, 1 for sodium
  // and 2 for potassium. Both sources sum, as in the row with 0.500001.
  const Row rows[] = {
      {0, 0, 0, 0.000001f, 0.000001f}, {1, 0, 0, 0.250001f, 0.000001f}, {-1, 0, 0, 0.000001f, 0.250001f},
      {0, 1, 1, 0.250001f, 0.000001f}, {0, 2, 2, 0.000001f, 0.250001f}, {0, 1, 2, 0.000001f, 0.000001f},
      {0, 2, 1, 0.000001f, 0.000001f}, {1, 1, 1, 0.500001f, 0.000001f}, {0, 0, 1, 0.000001f, 0.000001f},
  };
  for (const Row& r : rows) {
    soma->stimulation = r.stimulation;
    soma->SetOptoType(r.opto);
    brain.optogeneticsLight = r.light;
    EXPECT_FLOAT_EQ(soma->GetIonConductance(0), r.na) << r.stimulation << " " << r.opto << " " << r.light;
    EXPECT_FLOAT_EQ(soma->GetIonConductance(1), r.k) << r.stimulation << " " << r.opto << " " << r.light;
  }
  soma->stimulation = 0;
  soma->SetOptoType(0);
  brain.optogeneticsLight = 0;
  auto ch = IonChannel::CreateByName(soma, "leak", "");
  soma->AddChannel(ch);
  // 100 script units are 0.1 internally. Scale 0.5 and open level 0.5 leave 0.025 for sodium, and
  // the leak script's own 10 units leave 0.0025 for potassium, each on top of the floor.
  ch->SetConductance(0, 100.0f);
  ch->SetScale(0.5f);
  ch->SetOpenLevel(0.5f);
  EXPECT_FLOAT_EQ(soma->GetIonConductance(0), 0.025001f);
  EXPECT_FLOAT_EQ(soma->GetIonConductance(1), 0.002501f);
  soma->GetCell()->SetupSolver();
  EXPECT_FLOAT_EQ(soma->GetCell()->solver.g[0][0], 0.025001f);
  EXPECT_FLOAT_EQ(soma->GetCell()->solver.E[0][1], soma->GetCell()->reversal[1]);
  // A disabled channel adds nothing, whatever its scale and level, so only the floor remains.
  ch->SetEnabled(false);
  EXPECT_FLOAT_EQ(soma->GetIonConductance(0), 0.000001f);
}

TEST_F(CellSolverTest, SeventhNeighbourIsLoggedOncePerSetUp) {
  for (int count : {6, 7}) {
    logs.clear();
    soma = Soma(T(0, 0, 0, 0));
    // The children are not beside the soma on the grid; the links come from the parent given to
    // Grow. This lets a seventh child exist at all, since a tile has six sides.
    for (int i = 0; i < count; ++i) Grow(soma, T(i - 3, 3, -i, 0), kDendrite);
    for (Biobit* b : soma->GetCell()->biobits) b->ResetChannels(nullptr);
    soma->GetCell()->SetupSolver();
    const std::string error = "ERROR: biobit exceeds the maximum number of connections (6)";
    EXPECT_EQ(CountLogged(logs, error), count == 7 ? 1 : 0);
    // In both passes the six slots hold nodes 1 to 6, so the seventh link is dropped and does not
    // overwrite an earlier one.
    for (int s = 0; s < 6; ++s) EXPECT_EQ(soma->GetCell()->solver.nb[0][static_cast<size_t>(s)], s + 1);
    // Destroy and the brain update clear the soma away before the next pass builds on the same
    // tile.
    soma->Destroy();
    brain.Update();
  }
}

TEST_F(CellSolverTest, IsolatedSomaBarelyMovesAndHistoryGrowsPerSubstep) {
  soma = Soma(T(0, 0, 0));
  soma->ResetChannels(nullptr);
  soma->GetCell()->SetupSolver();
  for (int i = 0; i < 3; ++i) soma->GetCell()->Update(1.0f);
  // Only the two floor conductances act, pulling towards 59.52 and -93.69, so the voltage drifts
  // by a tiny amount but does move.
  EXPECT_NEAR(soma->voltage, -70.0f, 0.001f);
  EXPECT_NE(soma->voltage, -70.0f);
  EXPECT_EQ(soma->VoltageHistory().size(), 3u);
}

TEST_F(CellSolverTest, DivergingNodesAreResetWithOneErrorPerCell) {
  soma = Soma(T(0, 0, 0));
  for (int i = 0; i < 5; ++i) Grow(soma, T(i - 2, 2, -i), kDendrite);
  for (Biobit* b : soma->GetCell()->biobits) b->ResetChannels(nullptr);
  soma->stimulation = 1;  // a push away from the even state
  soma->GetCell()->SetupSolver();
  bool everHuge = false;
  // Voltages may pass a million on the way, yet after each update every tile must be finite again.
  // However long this goes on, the cell logs a single line.
  for (int i = 0; i < 3000; ++i) {
    soma->GetCell()->Update(1.0f);
    everHuge = everHuge || std::fabs(soma->voltage) > 1e6f;
    for (Biobit* b : soma->GetCell()->biobits) ASSERT_TRUE(std::isfinite(b->voltage));
  }
  EXPECT_TRUE(everHuge) << "the explicit step is kept as it is";
  EXPECT_EQ(CountLogged(logs, "diverged"), 1);
}

TEST_F(CellSolverTest, ZeroCapacitanceAndResistanceDoNotDivideByZero) {
  soma = Soma(T(0, 0, 0));
  d1 = Grow(soma, T(-1, 0, 1), kDendrite);
  for (Biobit* b : soma->GetCell()->biobits) {
    b->ResetChannels(nullptr);
    b->membrane.capacitance = 0.0f;
    b->membrane.resistance = 0.0f;
  }
  // The zeros are written before the set-up because it fills the solver's C and R from the
  // membrane values and must put something positive in their place.
  soma->GetCell()->SetupSolver();
  EXPECT_GT(soma->GetCell()->solver.C[0], 0.0f);
  EXPECT_GT(soma->GetCell()->solver.R[0][0], 0.0f);
  for (int i = 0; i < 50; ++i) soma->GetCell()->Update(1.0f);
  EXPECT_TRUE(std::isfinite(soma->voltage));
}

TEST_F(CellSolverTest, SpikeCounterFromThePreviousSubstepOnDepthOneAxonOnly) {
  BuildNeuron();
  Cell* cell = soma->GetCell();
  cell->SetupSolver();
  // The spike test reads the tile's voltage as it stood before the substep and asks for strictly
  // more than -10. That is why -9 counts below although the solver then writes a lower voltage.
  axon[0]->voltage = -10.0f;
  axon[1]->voltage = 20.0f;
  cell->Update(1.0f);
  EXPECT_EQ(axon[0]->spikeCounter, 0) << "exactly -10 is not above";
  EXPECT_EQ(axon[1]->spikeCounter, 0) << "depth 2";
  axon[0]->voltage = -9.0f;
  cell->Update(1.0f);
  EXPECT_EQ(axon[0]->spikeCounter, 7);
  EXPECT_LT(axon[0]->voltage, -10.0f) << "the counter came from the voltage before the substep";
}

TEST_F(CellSolverTest, ChannelStepIsWholeFixedSteps) {
  EXPECT_EQ(ChannelStepFor(1.0f), 1);
  // In float arithmetic this product need not be exactly 1, so plain truncation could give 0 and
  // stall the channels. Small positive steps such as 0.3 also count as one, while zero and NaN
  // give none.
  EXPECT_EQ((ChannelStepFor((1.0f / 60.0f) * 60.0f)), 1);
  EXPECT_EQ(ChannelStepFor(0.9999f), 1);
  EXPECT_EQ(ChannelStepFor(0.3f), 1);
  EXPECT_EQ(ChannelStepFor(2.0f), 2);
  EXPECT_EQ(ChannelStepFor(0.0f), 0);
  EXPECT_EQ(ChannelStepFor(NAN), 0);
}

TEST_F(CellSolverTest, PausedBrainSimulatesNothing) {
  BuildNeuron();
  brain.Update();
  soma->stimulation = 1;
  brain.paused = true;
  brain.Simulate(1.0f / 60.0f);
  EXPECT_EQ(soma->voltage, -70.0f);
  EXPECT_TRUE(soma->VoltageHistory().empty());
  brain.paused = false;
  brain.Simulate(1.0f / 60.0f);
  // One frame of a sixtieth of a second runs three substeps, and each adds one history entry.
  EXPECT_EQ(soma->VoltageHistory().size(), 3u);
}

// The brain's substeps read the channels from one walk made after the last
// edit; after each kind of edit they must sum the channels the biobits list
// now, as GetIonConductance does (rule-less channels, so the sums hold).
TEST_F(CellSolverTest, SubstepsSumTheChannelsTheBiobitsListAfterEachEdit) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"none", [] {}},
      {"a channel added",
       [this] {
         auto extra = IonChannel::CreateByName(d1, "leak", "");
         extra->SetConductance(0, 7.0f);
         d1->AddChannel(extra);
       }},
      {"channels reset", [this] { soma->ResetChannels(nullptr); }},
      {"channels restored",
       [this] {
         std::vector<std::shared_ptr<IonChannel>> old = d2->Channels();
         old.push_back(IonChannel::CreateByName(d2, "leak", ""));
         d2->RestoreOptionsAndChannels({}, old);
       }},
      {"a tile moved to another cell",
       [this] {
         Cell* other = brain.GetOrCreateCell(brain.NewCellId());
         d2->SetCell(other);
         // The new cell needs a soma, as a cell without one is not set up and its tile would be
         // left out of the comparison.
         Soma(T(3, -3, 0))->SetCell(other);
       }},
      {"axon tiles simulated",
       [this] {
         soma->GetCell()->simulateAxons = true;
         soma->GetCell()->needsSetup = true;
       }},
      {"a tile freed",
       [this] {
         d2->Delete();
         brain.Update();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brain.DestroyAllBiobits();
    brain.RemoveDeletedBiobits();
    axon.clear();
    BuildNeuron();
    float conductance = 1.0f;
    for (Biobit* b : soma->GetCell()->biobits) {
      auto leak = IonChannel::CreateByName(b, "leak", "");
      // The leaks get 1, 2, 3 and so on, so a sum taken from the wrong tile gives a different
      // number.
      leak->SetConductance(0, conductance++);
      b->AddChannel(leak);
    }
    SetupAll();
    // This run makes the brain gather its channels before the edit, so a list kept too long would
    // show in the second run.
    brain.Simulate(1.0f / 60.0f);
    c.edit();
    for (const auto& cell : brain.Cells()) {
      if (cell->needsSetup) cell->SetupSolver();
    }
    brain.Simulate(1.0f / 60.0f);
    for (const auto& b : brain.Biobits()) {
      Cell* cell = b->GetCell();
      // Tiles without a node of their own have no entry in g to compare with.
      if (b->IsDeleted() || b->IsMirrored() || !cell || !cell->solver.HasNode(b->SolverNode())) continue;
      const auto& g = cell->solver.g[static_cast<size_t>(b->SolverNode())];
      EXPECT_EQ(g[0], b->GetIonConductance(0)) << "biobit " << b->Id();
      EXPECT_EQ(g[1], b->GetIonConductance(1)) << "biobit " << b->Id();
    }
  }
}
