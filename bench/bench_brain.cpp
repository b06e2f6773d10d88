// The brain's fixed step: three substeps of every cell's solver, channels
// and conductances, then every synapse's transmission. Items are
// biobit-substeps; "allocs_per_iter" counts heap allocations inside
// Brain::Simulate (the target is none). The voltage solver is also timed
// alone, on a chain of nodes; its items are node-steps.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "bindings/ScriptBindings.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/cells/CellScriptRunner.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/MathSolver.h"
#include "brain/cells/NeuriteTypes.h"
#include "brain/cells/Synapse.h"
#include "brain/channels/Transmitters.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "support/TestSupport.h"

#include "CountingNew.h"

namespace {

// Channel scripts built in C++: a spiking sodium channel, a delayed
// potassium channel, a leak, and an excitatory synapse pair.
class BenchChannels : public ChannelScriptRunner {
 public:
  void ApplyByName(IonChannel& c, const std::string& name, const std::string& option) override {
    c.SetOption(option);
    if (name == "nav") {
      c.SetScriptHash(1);
      c.SetConductance(0, 120.0f);
      c.SetSpeed(0.5f, true);
      c.SetSpeed(0.5f, false);
      c.OverrideOpen(false);
      c.SetOpenLevel(0.0f);
      c.AddTrigger(TriggerVoltage::Create(&c, -55.0f, true));
      IonTrigger* ready = c.AddTrigger(TriggerTimer::Create(&c, "refractory", 12, false));
      ready->SetActionArgs(kActionOpen, 0);
      ready->SetActionArgs(kActionResetTimer, 0);
      c.AddTrigger(TriggerVoltage::Create(&c, 20.0f, true))->SetActionArgs(kActionClose, 0);
    } else if (name == "kv") {
      c.SetScriptHash(2);
      c.SetConductance(1, 36.0f);
      c.SetSpeed(0.3f, true);
      c.SetSpeed(0.3f, false);
      c.OverrideOpen(false);
      c.SetOpenLevel(0.0f);
      c.AddTrigger(TriggerVoltage::Create(&c, 0.0f, true))->SetActionArgs(kActionOpen, 0);
      c.AddTrigger(TriggerVoltage::Create(&c, -65.0f, false))->SetActionArgs(kActionClose, 0);
    } else if (name == "leak") {
      c.SetScriptHash(3);
      c.SetConductance(1, 0.3f);
    } else if (name == "syn_pre") {
      c.SetScriptHash(4);
      c.AddTrigger(TriggerVoltage::Create(&c, -20.0f, true))->SetActionArgs(kActionReleaseTransmitter, 0);
    } else if (name == "syn_post") {
      c.SetScriptHash(5);
      c.SetConductance(0, 20.0f);
      c.OverrideOpen(false);
      c.SetOpenLevel(0.0f);
      c.SetSpeed(0.5f, false);
      c.AddTrigger(TriggerTransmitter::Create(&c, 0))->SetActionArgs(kActionOpen, 0);
      auto absent = TriggerTransmitter::Create(&c, 0);
      absent->expected = false;
      c.AddTrigger(std::move(absent))->SetActionArgs(kActionClose, 0);
    }
  }
  void ApplyByHash(IonChannel&, int, const std::string&) override {}
  const std::string* SourceForHash(int) const override { return nullptr; }
};

class BenchSynapses : public SynapseScriptRunner {
 public:
  void RunScript(Synapse& s, const std::string&) override {
    s.name = "Excitatory";
    s.preChannel = IonChannel::CreateByName(s.pre, "syn_pre", "");
    s.postChannel = IonChannel::CreateByName(s.post, "syn_post", "");
  }
  std::string TypeKeyByName(const std::string&) const override { return "excite"; }
};

// A brain of `count` biobits: neurons of a soma, a two-tile axon and a
// dendrite tile, each axon end synapsing onto the next neuron's dendrite;
// every third soma is held stimulated so the circuit keeps spiking.
// A brain run step by step, counting allocations and spiking neurons.
class SteppedBrain {
 public:
  // One fixed step, after the frame's clearing of the voltage histories.
  void Step() {
    for (const auto& b : brain_.Biobits()) b->ClearVoltageHistory();
    long before = allocations.load(std::memory_order_relaxed);
    brain_.Simulate(1.0f / 60.0f);
    allocated_ += allocations.load(std::memory_order_relaxed) - before;
  }
  long Allocated() const { return allocated_; }
  // Neurons whose first axon tile spiked since the last call (nothing else
  // lowers the counters here); shows the circuit is active.
  int SpikingAxons() {
    int n = 0;
    for (const auto& b : brain_.Biobits()) {
      if (b->NeuriteType() == kAxon && b->Depth() == 1 && b->spikeCounter == 7) ++n;
      b->spikeCounter = 0;
    }
    return n;
  }

 protected:
  Brain brain_;
  long allocated_ = 0;
};

class BenchBrain : public SteppedBrain {
 public:
  explicit BenchBrain(int count) {
    SetChannelScriptRunner(&channels_);
    SetSynapseScriptRunner(&synapses_);
    GameRandom::SetSeed(7);
    brain_.Init();
    std::vector<Biobit*> axonEnds, dendrites;
    int made = 0;
    while (made < count) {
      int parts = std::min(4, count - made);
      Cell* cell = brain_.GetOrCreateCell(brain_.NewCellId());
      Biobit* soma = Add(cell, kSoma, nullptr);
      soma->AddChannel(IonChannel::CreateByName(soma, "nav", ""));
      soma->AddChannel(IonChannel::CreateByName(soma, "kv", ""));
      if (cell->id % 3 == 0) soma->stimulation = 1;
      if (parts >= 3) {
        Biobit* a1 = Add(cell, kAxon, soma);
        Biobit* a2 = Add(cell, kAxon, a1);
        axonEnds.push_back(a2);
      }
      if (parts == 2 || parts == 4) dendrites.push_back(Add(cell, kDendrite, soma));
      made += parts;
    }
    for (size_t i = 0; i < axonEnds.size() && !dendrites.empty(); ++i) {
      axonEnds[i]->AddSynapse(dendrites[(i + 1) % dendrites.size()], "excite.mc");
    }
    for (const auto& cell : brain_.Cells()) cell->SetupSolver();
  }
  ~BenchBrain() {
    SetChannelScriptRunner(nullptr);
    SetSynapseScriptRunner(nullptr);
  }

 private:
  Biobit* Add(Cell* cell, int type, Biobit* parent) {
    int index = static_cast<int>(brain_.Biobits().size());
    size_t g = static_cast<size_t>(index / Ganglion::kTileCount);
    while (brain_.Ganglia().size() <= g) brain_.AddGanglion();
    auto b = std::make_unique<Biobit>();
    b->Setup();
    b->SetNeuriteType(type);
    b->TakeNewId(brain_);
    b->SetCell(cell);
    b->ResetChannels(nullptr);
    b->AddChannel(IonChannel::CreateByName(b.get(), "leak", ""));
    b->PlaceOnTile(brain_.Ganglia()[g]->Tiles()[static_cast<size_t>(index % Ganglion::kTileCount)].get(), true);
    if (parent) {
      b->GrowFrom(parent);
    }
    return brain_.AddBiobit(std::move(b));
  }

  BenchChannels channels_;
  BenchSynapses synapses_;
};

void BM_BrainSimulate(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  BenchBrain brain(count);
  for (int i = 0; i < 200; ++i) brain.Step();  // warm up: histories reach their size
  long warm = brain.Allocated();
  brain.SpikingAxons();
  for (auto _ : state) brain.Step();
  state.SetItemsProcessed(state.iterations() * count * 3);
  state.counters["spiking_neurons"] = brain.SpikingAxons();
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(brain.Allocated() - warm) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BrainSimulate)->Arg(50)->Arg(200)->Arg(552);

// The same layout built from the shipped scripts: soma_default somas,
// neurite_axon and neurite_dendrite tiles, "excite.mc" synapses. Besides
// the step, it reports how fast the scripts configure biobits and type
// synapses while the brain is built.
class ShippedBrain : public SteppedBrain {
 public:
  explicit ShippedBrain(int count) {
    // The game print of the loading goes to standard error, not the report.
    std::fflush(stdout);
    int saved = dup(1);
    dup2(2, 1);
    Files::SetDataRoot(SourceDir() + "/data/");
    ResetAssetCaches();
    InstallScriptBindings();
    GameRandom::SetSeed(7);
    brain_.Init();
    std::vector<Biobit*> axonEnds, dendrites;
    int made = 0;
    auto configureStart = std::chrono::steady_clock::now();
    while (made < count) {
      int parts = std::min(4, count - made);
      Cell* cell = brain_.GetOrCreateCell(brain_.NewCellId());
      Biobit* soma = Add(cell, "soma_default", nullptr);
      if (cell->id % 3 == 0) soma->stimulation = 1000000;
      if (parts >= 3) {
        Biobit* a1 = Add(cell, "neurite_axon", soma);
        axonEnds.push_back(Add(cell, "neurite_axon", a1));
      }
      if (parts == 2 || parts == 4) dendrites.push_back(Add(cell, "neurite_dendrite", soma));
      made += parts;
    }
    auto typeStart = std::chrono::steady_clock::now();
    for (size_t i = 0; i < axonEnds.size() && !dendrites.empty(); ++i) {
      axonEnds[i]->AddSynapse(dendrites[(i + 1) % dendrites.size()], "excite.mc");
      ++synapses_;
    }
    auto end = std::chrono::steady_clock::now();
    configureSeconds_ = std::chrono::duration<double>(typeStart - configureStart).count();
    typeSeconds_ = std::chrono::duration<double>(end - typeStart).count();
    for (const auto& cell : brain_.Cells()) cell->SetupSolver();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
  ~ShippedBrain() {
    SetChannelScriptRunner(nullptr);
    SetSynapseScriptRunner(nullptr);
    SetCellScriptRunner(nullptr);
  }
  double BiobitsPerSecond() const { return static_cast<double>(brain_.Biobits().size()) / configureSeconds_; }
  double SynapsesPerSecond() const { return static_cast<double>(synapses_) / typeSeconds_; }

 private:
  Biobit* Add(Cell* cell, const std::string& script, Biobit* parent) {
    int index = static_cast<int>(brain_.Biobits().size());
    size_t g = static_cast<size_t>(index / Ganglion::kTileCount);
    while (brain_.Ganglia().size() <= g) brain_.AddGanglion();
    auto b = std::make_unique<Biobit>();
    b->Setup();
    b->TakeNewId(brain_);
    b->SetCell(cell);
    b->PlaceOnTile(brain_.Ganglia()[g]->Tiles()[static_cast<size_t>(index % Ganglion::kTileCount)].get(), true);
    Biobit* added = brain_.AddBiobit(std::move(b));
    added->ApplyScriptByName(script, nullptr);
    if (parent) {
      added->GrowFrom(parent);
    }
    return added;
  }

  int synapses_ = 0;
  double configureSeconds_ = 0.0;
  double typeSeconds_ = 0.0;
};

void BM_BrainShippedScripts(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  ShippedBrain brain(count);
  for (int i = 0; i < 200; ++i) brain.Step();
  long warm = brain.Allocated();
  brain.SpikingAxons();
  for (auto _ : state) brain.Step();
  state.SetItemsProcessed(state.iterations() * count * 3);
  state.counters["spiking_neurons"] = brain.SpikingAxons();
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(brain.Allocated() - warm) / static_cast<double>(state.iterations()));
  state.counters["biobits_configured_per_s"] = brain.BiobitsPerSecond();
  state.counters["synapses_typed_per_s"] = brain.SynapsesPerSecond();
}
BENCHMARK(BM_BrainShippedScripts)->Arg(552);

// A dendrite-like chain: each node linked to the one before and after, a
// leak on every node.
void BM_MathSolverStep(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  std::vector<SolverNode> nodes(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    SolverNode& node = nodes[static_cast<size_t>(i)];
    node.startingVoltage = i == 0 ? -20.0f : -70.0f;
    node.capacitance = 0.5f;
    node.resistance = 5.0f;
    node.reversal = {59.5f, -93.7f};
    node.conductance = {0.001f, 0.01f};
    if (i > 0) node.neighbours.push_back(i - 1);
    if (i + 1 < count) node.neighbours.push_back(i + 1);
  }
  MathSolver solver;
  solver.Setup(nodes);
  long before = allocations.load();
  for (auto _ : state) {
    solver.Step(1.0f);
    benchmark::DoNotOptimize(solver.V.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MathSolverStep)->Arg(8)->Arg(64)->Arg(552);

}  // namespace

BENCHMARK_MAIN();
