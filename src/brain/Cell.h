#pragma once
#include <string>
#include <vector>

#include "brain/IonConcentration.h"

class Biobit;
class Brain;

// One neuron: every biobit that carries the same cell id.
// Structural part only: the voltage solver joins it with the cell dynamics.
class Cell {
 public:
  // Sets id and brain and the inside concentrations (sodium 15, potassium 150).
  Cell* Init(int cellId, Brain* owner);

  // One substep: a ghost or ablated cell holds every biobit at -70 mV.
  void Update(float dt);
  // Rebuilds the solver; a cell without a soma stays marked.
  void SetupSolver();
  // The first biobit of the list that is a soma, or none.
  Biobit* GetSoma() const;
  // The short name of the soma's id, in single quotes when quoted; empty
  // text for a cell without a soma.
  std::string GetShortName(bool quoted) const;
  // Drops every occurrence of the biobit from the cell's list.
  void RemoveBiobit(const Biobit* biobit);

  std::vector<Biobit*> biobits;  // its tiles in the order they were added
  int id = 0;                     // the cell id its biobits share
  Brain* brain = nullptr;         // the owning brain
  IonConcentration inside;        // concentrations inside the cell
  bool ghost = false;             // a placeholder that is not simulated
  bool needsSetup = true;         // the solver must be rebuilt
  bool simulateAxons = false;     // every axon tile is a solver node of its own
  bool ablated = false;           // held at -70 mV like a ghost
};
