#include "brain/cells/Cell.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/channels/Ions.h"
#include "brain/cells/NeuriteTypes.h"
#include "brain/cells/Synapse.h"
#include "platform/data/Numbers.h"

namespace {

std::array<float, 2> ReversalOf(const Biobit& b) {
  return b.GetCell() ? std::array<float, 2>{b.GetCell()->reversal[0], b.GetCell()->reversal[1]}
                     : std::array<float, 2>{0.0f, 0.0f};
}

std::array<float, 2> ConductanceOf(const Biobit& b) { return {b.GetIonConductance(0), b.GetIonConductance(1)}; }

}  // namespace

int ChannelStepFor(float dt) {
  if (!(dt > 0.0f)) return 0;
  return std::max(1, ToIntChecked(std::round(dt)));
}

Cell* Cell::Init(int cellId, Brain* owner) {
  id = cellId;
  brain = owner;
  inside = IonConcentration();
  inside.Set(15.0f, 0);
  inside.Set(150.0f, 1);
  UpdateReversalPotentials();
  solver = MathSolver();
  return this;
}

namespace {

// The cell's part of the walk, taken from its front; none when the part
// there is not the cell's as it is now.
const ChannelWalkEntry* TakeWalk(ChannelWalk& walk, const Cell& cell) {
  if (walk.end - walk.at >= 3 && walk.at[0].cell == &cell && walk.at[1].count >> 32 == cell.biobits.size()) {
    const ChannelWalkEntry* const body = walk.at + 3;
    const uint64_t entries = walk.at[1].count & UINT32_MAX;
    const uint64_t ahead = walk.at[2].count;
    if (ahead <= entries && static_cast<uint64_t>(walk.end - body) >= entries) {
      walk.at = body + entries;
      return body + ahead;
    }
  }
  walk.stale = true;
  walk.at = walk.end;
  return nullptr;
}

}  // namespace

void Cell::Update(float dt, int step, const Cell* next, const Cell* afterNext, ChannelWalk* walk) {
  const ChannelWalkEntry* mine = walk ? TakeWalk(*walk, *this) : nullptr;
  // Without the walk, the pass below reads each biobit of the next cell:
  // asked for a cell earlier still, their lines are there by then, and the
  // pass does not wait on each in turn in a crowd whose brains the cache
  // cannot hold. With it, the pass reads only the walk.
  if (afterNext && !mine) {
    for (const Biobit* b : afterNext->biobits) b->PrefetchFrameState();
  }
  // Channels are objects of their own: asking for all of a cell's at once,
  // a whole cell ahead, lets their loads overlap instead of waiting on each
  // in turn. Written out here: the compiler drops calls of a function that
  // does nothing but this, as it has no effect it can see.
  const Cell& ahead = next ? *next : *this;
  if (mine && next && walk->end - walk->at >= 3 && walk->at[0].cell == next) {
    // The walk lists the next cell's channels, a mirrored tile's synapses'
    // among them, in one run ahead of its part.
    const ChannelWalkEntry* const at = walk->at + 3;
    const uint64_t count = std::min<uint64_t>(walk->at[2].count, walk->end - at);
    // Two at a time: the loop's own test is most of its cost.
    uint64_t c = 0;
    for (; c + 1 < count; c += 2) {
      __builtin_prefetch(at[c].channel);
      __builtin_prefetch(at[c + 1].channel);
    }
    if (c < count) __builtin_prefetch(at[c].channel);
  } else {
    // Their lists lie on a line of their own: asked for first, so that the
    // walk below does not wait on each in turn either.
    for (const Biobit* b : ahead.biobits) {
      if (!b->IsMirrored() || b->HasSynapses()) b->PrefetchLists();
    }
    for (const Biobit* b : ahead.biobits) {
      if (b->IsMirrored()) {
        // A mirrored tile updates its synapses' channels (through the
        // synapses), not its own.
        if (!b->HasSynapses()) continue;
        for (const auto& synapse : b->Synapses()) __builtin_prefetch(synapse.get());
      } else {
        for (const auto& channel : b->Channels()) __builtin_prefetch(channel.get());
      }
    }
  }
  if (next && next->solver.Count() > 0) {
    // Its solver's block too: the step reads all of it first thing.
    const MathSolver::Layout arrays = next->solver.Arrays();
    const auto* first = reinterpret_cast<const char*>(arrays.V);
    const auto* last = reinterpret_cast<const char*>(arrays.start + next->solver.Count());
    for (const char* at = first; at < last; at += 64) __builtin_prefetch(at);
  }
  if (ghost || ablated) {
    for (Biobit* b : biobits) b->voltage = -70.0f;
    return;
  }
  if (solver.StepAndReset(dt) > 0 && !reportedNonFinite) {
    reportedNonFinite = true;
    Log("ERROR: the voltage of cell " + std::to_string(id) + " " + GetShortName(true) +
        " diverged; its diverging nodes were reset to their starting voltage");
  }
  if (mine) {
    Biobit::SimulateEach(biobits, step, mine);
  } else {
    Biobit::SimulateEach(biobits, step);
  }
}

void Cell::AppendWalk(std::vector<ChannelWalkEntry>& walk, std::vector<ChannelWalkEntry>& transmit) const {
  const size_t header = walk.size();
  ChannelWalkEntry entry;
  entry.cell = this;
  walk.push_back(entry);
  entry.count = 0;
  walk.push_back(entry);
  walk.push_back(entry);
  // The run the cell before asks for: every channel its substep updates.
  // A synapse's may change without an edit; a stale one is only asked for.
  for (const Biobit* b : biobits) {
    if (b->IsMirrored()) {
      for (const auto& synapse : b->Synapses()) {
        for (IonChannel* channel : {synapse->preChannel.get(), synapse->postChannel.get()}) {
          if (!channel) continue;
          entry.channel = channel;
          walk.push_back(entry);
        }
      }
    } else {
      for (const auto& channel : b->Channels()) {
        entry.channel = channel.get();
        walk.push_back(entry);
      }
    }
  }
  walk[header + 2].count = walk.size() - header - 3;
  size_t synapses = 0;
  for (const Biobit* b : biobits) {
    synapses += b->Synapses().size();
    if (b->IsMirrored()) {
      entry.count = b->Synapses().size();
      walk.push_back(entry);
      for (const auto& synapse : b->Synapses()) {
        entry.synapse = synapse.get();
        walk.push_back(entry);
      }
      continue;
    }
    entry.count = b->Channels().size();
    walk.push_back(entry);
    for (const auto& channel : b->Channels()) {
      entry.channel = channel.get();
      walk.push_back(entry);
    }
  }
  walk[header + 1].count = static_cast<uint64_t>(biobits.size()) << 32 | (walk.size() - header - 3);
  if (synapses == 0) return;
  entry.cell = this;
  transmit.push_back(entry);
  entry.count = synapses;
  transmit.push_back(entry);
  for (const Biobit* b : biobits) {
    for (const auto& synapse : b->Synapses()) {
      entry.synapse = synapse.get();
      transmit.push_back(entry);
    }
  }
}

void Cell::SetupSolver() {
  Biobit* soma = GetSoma();
  if (!soma) return;
  needsSetup = false;
  reportedNonFinite = false;
  // Every tile starts without a node: one the set-up skips reads none.
  for (Biobit* b : biobits) {
    b->SetSolverNode(-1);
    b->StopMirroring();
  }
  std::vector<Biobit*> nodes;
  auto append = [&nodes](Biobit* b) {
    b->SetSolverNode(static_cast<int>(nodes.size()));
    nodes.push_back(b);
  };
  append(soma);
  if (simulateAxons) {
    for (Biobit* b : biobits) {
      if (b->NeuriteType() == kAxon || b->NeuriteType() == kDendrite) append(b);
    }
  } else {
    Biobit* firstAxon = nullptr;
    for (Biobit* n : soma->Neighbours()) {
      if (n->NeuriteType() == kAxon) {
        firstAxon = n;
        break;
      }
    }
    if (firstAxon) {
      append(firstAxon);
      for (Biobit* b : biobits) {
        if (b->NeuriteType() != kAxon || b == firstAxon) continue;
        b->SetSolverNode(firstAxon->SolverNode());
        b->Mirror(firstAxon);
      }
    }
    for (Biobit* b : biobits) {
      if (b->NeuriteType() == kDendrite) append(b);
    }
  }
  std::vector<SolverNode> solverNodes(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Biobit& b = *nodes[i];
    SolverNode& node = solverNodes[i];
    node.startingVoltage = b.membrane.startingVoltage;
    node.capacitance = b.membrane.capacitance;
    node.resistance = b.membrane.resistance;
    node.reversal = ReversalOf(b);
    node.conductance = ConductanceOf(b);
    for (size_t k = 0; k < nodes.size(); ++k) {
      if (std::find(b.Neighbours().begin(), b.Neighbours().end(), nodes[k]) != b.Neighbours().end()) {
        node.neighbours.push_back(static_cast<int>(k));
      }
    }
  }
  solver.Setup(solverNodes);
}

void Cell::UpdateConductances(const Biobit& biobit) {
  solver.UpdateConductances(biobit.SolverNode(), ReversalOf(biobit), ConductanceOf(biobit));
}

void Cell::TransmitSynapses() {
  if (ghost || ablated) return;
  for (Biobit* b : biobits) {
    if (!b->HasSynapses()) continue;  // the list lies beyond the biobit's first line
    for (const auto& synapse : b->Synapses()) synapse->Transmit();
  }
}

void Cell::TransmitListed(const ChannelWalkEntry* at, const ChannelWalkEntry* end) {
  while (at < end) {
    const Cell& cell = *at[0].cell;
    const ChannelWalkEntry* const first = at + 2;
    at = first + at[1].count;
    if (cell.ghost || cell.ablated) continue;
    for (const ChannelWalkEntry* s = first; s < at; ++s) s->synapse->Transmit();
  }
}

Biobit* Cell::GetSoma() const {
  for (Biobit* b : biobits) {
    if (b->IsSoma()) return b;
  }
  return nullptr;
}

std::string Cell::GetShortName(bool quoted) const {
  Biobit* soma = GetSoma();
  if (!soma) return "";
  const std::string& name = ShortNameForId(soma->Id());
  return quoted ? "'" + name + "'" : name;
}

void Cell::ResetIons() {
  inside.Set(15.0f, 0);
  inside.Set(150.0f, 1);
  UpdateReversalPotentials();
}

void Cell::UpdateReversalPotentials() {
  for (int k = 0; k < kSimulatedIons; ++k) {
    float outside = brain ? brain->outsideIons.Get(k) : 0.0f;
    reversal[k] = NernstPotential(k, outside, inside.Get(k));
  }
}

void Cell::RemoveBiobit(const Biobit* biobit) {
  NoteChannelListEdit();
  biobits.erase(std::remove(biobits.begin(), biobits.end(), biobit), biobits.end());
}
