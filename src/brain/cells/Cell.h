#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "brain/channels/IonConcentration.h"
#include "brain/cells/MathSolver.h"

class Biobit;
class Brain;
class Cell;
class IonChannel;
class Synapse;

// One entry of a brain's channel walk: the channels its substeps update,
// in the order they update them, in one block instead of a list per
// biobit. Per cell a header (the cell, then its biobit count in the high
// half and the count of the entries after the header in the low, then the
// length of the run that follows), a run of every channel its substep
// updates (for the cell before it to ask for), then per biobit that does
// not mirror its channel count and its channels, and per biobit that
// mirrors its synapse count and its synapses, whose channels it updates.
union ChannelWalkEntry {
  const Cell* cell;
  uint64_t count;
  IonChannel* channel;
  Synapse* synapse;
};

// A brain's channel walk as its cells read it in turn: each cell takes its
// entries from the front, or, when the walk is not its own (a list changed
// without the edit count, see ChannelListEdits), reads its biobits' lists
// and marks the walk stale.
struct ChannelWalk {
  const ChannelWalkEntry* at = nullptr;
  const ChannelWalkEntry* end = nullptr;
  bool stale = false;
};

// The step channel timers and rules advance by for a substep time dt (in
// fixed steps): the number of whole fixed steps, at least 1 for any
// positive dt, 0 otherwise.
int ChannelStepFor(float dt);

// One neuron: every biobit that carries the same cell id. It owns the ion
// concentrations inside, the reversal potentials and the voltage solver.
class alignas(64) Cell {
 public:
  // Sets id and brain, the inside concentrations (sodium 15, potassium
  // 150), the reversal potentials and an empty solver.
  Cell* Init(int cellId, Brain* owner);

  // One substep: solver step, then each biobit's channels, conductances and
  // voltage. A ghost or ablated cell holds every biobit at -70 mV instead.
  void Update(float dt) { Update(dt, ChannelStepFor(dt)); }
  // The same with the channels' step already worked out (ChannelStepFor(dt)).
  // With the cells updated next and after it, their memory is asked for
  // meanwhile: the channels of the next, found in the walk, or without one
  // the biobits of the one after next and through the biobits (by then
  // loaded) the channels and synapses of the next.
  // With a walk, the channels and a mirrored tile's synapses come from it
  // (see ChannelWalk).
  void Update(float dt, int step, const Cell* next = nullptr, const Cell* afterNext = nullptr,
              ChannelWalk* walk = nullptr);
  // Appends this cell's part of a channel walk, and, when its biobits have
  // synapses, its part of the transmission list: the cell, the synapse
  // count, then the synapses in the order TransmitSynapses takes them.
  void AppendWalk(std::vector<ChannelWalkEntry>& walk, std::vector<ChannelWalkEntry>& transmit) const;
  // Numbers the solver nodes and rebuilds the solver, restarting every node
  // from its starting voltage; a cell without a soma stays marked.
  void SetupSolver();
  // Writes the biobit's conductances and its cell's reversal potentials
  // into its solver node (a biobit without a node is ignored).
  void UpdateConductances(const Biobit& biobit);
  // Every synapse of every biobit transmits, unless ghost or ablated.
  void TransmitSynapses();
  // TransmitSynapses of each cell of a transmission list made with the
  // walk (AppendWalk), while both are current.
  static void TransmitListed(const ChannelWalkEntry* at, const ChannelWalkEntry* end);
  // The first biobit of the list that is a soma, or none.
  Biobit* GetSoma() const;
  // The short name of the soma's id, in single quotes when quoted; empty
  // text for a cell without a soma.
  std::string GetShortName(bool quoted) const;
  // Inside back to sodium 15 and potassium 150, then the reversal potentials.
  void ResetIons();
  // Nernst potentials from the brain's outside and this inside.
  void UpdateReversalPotentials();
  // Drops every occurrence of the biobit from the cell's list.
  void RemoveBiobit(const Biobit* biobit);

  // What the substep and the frame update read, in the first line, with
  // the solver's count and block (its array views follow).
  std::vector<Biobit*> biobits;    // its tiles in the order they were added
  Brain* brain = nullptr;          // the owning brain
  float reversal[2] = {0, 0};      // reversal potential per ion (mV)
  bool ghost = false;              // a placeholder that is not simulated
  bool needsSetup = true;          // the solver must be rebuilt
  bool simulateAxons = false;      // every axon tile is a solver node of its own
  bool ablated = false;            // held at -70 mV like a ghost
  bool reportedNonFinite = false;  // its diverging voltage was logged since the last set-up
  MathSolver solver;               // its compartment model
  int id = 0;                      // the cell id its biobits share
  IonConcentration inside;         // concentrations inside the cell
};
