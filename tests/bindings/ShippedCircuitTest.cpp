// Neurons built from the shipped cell, channel and synapse scripts, run as
// the game runs a brain: rest, spikes, and excitation and inhibition across
// synapses, with the axon mirrored onto one node and simulated tile by tile.
#include <cmath>

#include "BindingsTestKit.h"
#include "brain/cells/Synapse.h"

namespace {

struct Neuron {
  Biobit* soma = nullptr;
  Biobit* lastAxon = nullptr;
  Biobit* dendrite = nullptr;
};

class ShippedCircuit : public BindingsTest, public testing::WithParamInterface<std::tuple<bool, bool>> {
 protected:
  bool SimulateAxons() const { return std::get<0>(GetParam()); }
  bool Reversed() const { return std::get<1>(GetParam()); }

  Biobit* Part(Cell* cell, const std::string& script, Biobit* parent) {
    Biobit* b = NewBiobit(cell);
    b->ApplyScriptByName(script, nullptr);
    if (parent) Biobit::Connect(parent, b);
    return b;
  }
  // A soma, four axon tiles in a row and a dendrite tile on the soma.
  Neuron MakeNeuron(Cell* cell) {
    cell->simulateAxons = SimulateAxons();
    Neuron n;
    n.soma = Part(cell, "soma_default", nullptr);
    Biobit* tip = n.soma;
    for (int i = 0; i < 4; ++i) {
      tip = Part(cell, SimulateAxons() ? "neurite_axon_simulated" : "neurite_axon", tip);
    }
    n.lastAxon = tip;
    n.dendrite = Part(cell, "neurite_dendrite", n.soma);
    n.soma->SetDepth(0);
    return n;
  }
  // Neurons a and b (and c), their cells made in the chosen order.
  void MakeNeurons(int count) {
    std::vector<Cell*> cells;
    for (int i = 0; i < count; ++i) cells.push_back(brain.GetOrCreateCell(brain.NewCellId()));
    if (Reversed()) std::reverse(cells.begin(), cells.end());
    a = MakeNeuron(cells[0]);
    b = MakeNeuron(cells[1]);
    if (count > 2) c = MakeNeuron(cells[2]);
    for (const auto& cell : brain.Cells()) cell->SetupSolver();
  }
  // One fixed step as the game runs it: the frame's update, then the step.
  // Returns the highest voltage the biobit had in its substeps.
  float Step(const Biobit* watched) {
    brain.Update();
    brain.Simulate(1.0f / 60.0f);
    float highest = -1e9f;
    for (float v : watched->VoltageHistory()) highest = std::max(highest, v);
    return highest;
  }
  // Fixed steps until the biobit passes 0 mV; -1 when it did not within the limit.
  int StepsUntilSpike(const Biobit* watched, int limit) {
    for (int i = 1; i <= limit; ++i) {
      if (Step(watched) > 0.0f) return i;
    }
    return -1;
  }

  Neuron a, b, c;
};

TEST_P(ShippedCircuit, ASpikeCrossesAnExcitingSynapse) {
  MakeNeurons(2);
  a.lastAxon->AddSynapse(b.dendrite, "excite.mc");
  ASSERT_EQ(b.dendrite->Channels().size(), 2u);
  a.soma->stimulation = 1000;
  EXPECT_GT(StepsUntilSpike(a.soma, 60), 0);
  EXPECT_GT(StepsUntilSpike(b.soma, 60), 0);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_P(ShippedCircuit, WithoutStimulationNothingFires) {
  MakeNeurons(2);
  a.lastAxon->AddSynapse(b.dendrite, "excite.mc");
  for (int i = 0; i < 200; ++i) EXPECT_LT(Step(b.soma), -50.0f);
}

TEST_P(ShippedCircuit, AnInhibitingSynapseHoldsItsTargetBelowRest) {
  MakeNeurons(3);
  c.lastAxon->AddSynapse(b.dendrite, "inhibit.mc");
  c.soma->stimulation = 1000;
  for (int i = 0; i < 200; ++i) {
    Step(b.soma);
    if (i >= 40) {
      EXPECT_LT(b.soma->voltage, -70.0f) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AxonsAndCellOrders, ShippedCircuit, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                           return std::string(std::get<0>(info.param) ? "Simulated" : "Mirrored") +
                                  (std::get<1>(info.param) ? "Reversed" : "InOrder");
                         });

using ShippedSomas = BindingsTest;

// A cell of one soma made from the shipped script, on the brain's first tile.
Biobit* LoneSoma(Brain& own, const char* name) {
  own.Init();
  Cell* cell = own.GetOrCreateCell(1);
  auto made = std::make_unique<Biobit>();
  made->Setup();
  made->SetCell(cell);
  made->PlaceOnTile(own.Ganglia()[0]->Tiles()[0].get(), true);
  Biobit* soma = own.AddBiobit(std::move(made));
  soma->ApplyScriptByName(name, nullptr);
  cell->SetupSolver();
  return soma;
}

TEST_F(ShippedSomas, RestAndFire) {
  for (const char* name : {"soma_default", "soma_motor", "soma_motor_jet", "soma_photophore", "soma_sensory",
                           "soma_sensory_eye", "soma_sensory_sucker", "soma_orientation_base", "soma_harpoon_base",
                           "soma_key", "soma_key_trigger", "soma_inhibitor"}) {
    Brain own;
    Biobit* soma = LoneSoma(own, name);
    const float start = soma->membrane.startingVoltage;
    for (int i = 0; i < 200; ++i) {
      own.Simulate(1.0f / 60.0f);
      for (float v : soma->VoltageHistory()) ASSERT_NEAR(v, start, 5.0f) << name << " step " << i;
      soma->ClearVoltageHistory();
    }
    soma->stimulation = 1000;
    float highest = -1e9f;
    for (int i = 0; i < 60; ++i) {
      own.Simulate(1.0f / 60.0f);
      for (float v : soma->VoltageHistory()) highest = std::max(highest, v);
      soma->ClearVoltageHistory();
    }
    EXPECT_GT(highest, 0.0f) << name;
  }
}

TEST_F(ShippedSomas, ASomaAmongSixNeuritesWithEveryChannelOpenStaysBounded) {
  for (const char* neurite : {"neurite_axon_simulated", "neurite_dendrite"}) {
    Cell* cell = brain.GetOrCreateCell(brain.NewCellId());
    cell->simulateAxons = true;
    Biobit* soma = NewBiobit(cell);
    soma->ApplyScriptByName("soma_default", nullptr);
    for (int i = 0; i < 6; ++i) {
      Biobit* n = NewBiobit(cell);
      n->ApplyScriptByName(neurite, nullptr);
      Biobit::Connect(soma, n);
    }
    soma->SetDepth(0);
    for (Biobit* bit : cell->biobits) {
      for (const auto& ch : bit->Channels()) {
        ch->OverrideOpen(true);
        ch->SetOpenLevel(1.0f);
        ch->SetLocked(true);
      }
    }
    cell->SetupSolver();
    for (int i = 0; i < 200; ++i) {
      brain.Simulate(1.0f / 60.0f);
      for (Biobit* bit : cell->biobits) {
        ASSERT_TRUE(std::isfinite(bit->voltage)) << neurite;
        ASSERT_GT(bit->voltage, -100.0f) << neurite;
        ASSERT_LT(bit->voltage, 100.0f) << neurite;
        bit->ClearVoltageHistory();
      }
    }
  }
}

// A short push makes a cell spike; once the push is over it must settle at
// rest rather than go on firing by itself.
TEST_F(ShippedSomas, AShortPushFiresThenTheCellRests) {
  for (const char* name : {"soma_default", "soma_motor", "soma_motor_jet", "soma_sensory", "soma_key",
                           "soma_key_trigger", "soma_inhibitor", "bundle_direction"}) {
    SCOPED_TRACE(name);
    Brain own;
    Biobit* soma = LoneSoma(own, name);
    const float rest = soma->membrane.startingVoltage;
    soma->stimulation = 3;  // frames
    auto highest = [&](int steps) {
      float top = -1e9f;
      for (int i = 0; i < steps; ++i) {
        own.Update();
        own.Simulate(1.0f / 60.0f);
        for (float v : soma->VoltageHistory()) top = std::max(top, v);
        soma->ClearVoltageHistory();
      }
      return top;
    };
    EXPECT_GT(highest(20), 0.0f) << "the push fires it";
    highest(60);
    EXPECT_LT(highest(120), rest + 5.0f) << "no spike after the push is over";
    EXPECT_NEAR(soma->voltage, rest, 5.0f);
  }
}

// The arrow key's help sends the player to the neurons that move a creature:
// it must call each of them by the name the brain editor shows for it.
TEST_F(ShippedSomas, TheArrowKeysHelpNamesEveryNeuronThatMovesACreature) {
  Brain keyBrain;
  const std::string help = LoneSoma(keyBrain, "soma_key")->look.description;
  for (const char* name : {"soma_motor", "soma_motor_jet"}) {
    Brain own;
    const std::string shown = LoneSoma(own, name)->name;
    EXPECT_NE(help.find(" " + shown + " "), std::string::npos) << "'" << help << "' never names the " << shown;
  }
}

}  // namespace
