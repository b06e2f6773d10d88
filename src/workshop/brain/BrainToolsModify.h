#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/PriorityList.h"
#include "workshop/brain/BrainTool.h"

class Synapse;

// Changes the hovered neuron in place: Tab steps the synapse type of the
// tile's synapses, a soma's first option or a branch's neurite type; the
// wheel steps the strength of the tile's synapses.
class BrainToolModify final : public BrainTool {
 public:
  using BrainTool::BrainTool;
  void Deactivate() override {}
  void Setup() override;
  void Update(ZelCanvas& canvas) override;

  // Each true when the brain changed.
  bool StepSynapseTypes(Biobit& biobit, bool modifierHeld);
  bool StepSomaOption(Biobit& biobit, bool modifierHeld);
  bool ToggleNeuriteType(Biobit& biobit);
  // The strength `steps` table places from the nearest step to the
  // synapse's strength, given to every synapse of its pre biobit.
  bool StepStrength(Synapse& synapse, int steps);

  std::vector<float> strengths;  // 0.25 .. 2.5 in seven steps
};

// Shows a tooltip over a ghost neuron, telling the player to replace it.
class BrainTooltip final : public BrainTool {
 public:
  explicit BrainTooltip(CircuitWindow& window);
  ~BrainTooltip() override;
  void Deactivate() override;
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;

  std::unique_ptr<ZelGuiTooltip> ghostTooltip;

 private:
  std::string title_;  // the title shown, so the lines are rebuilt only when it changes
};

// Set up with an empty list; inert.
class BrainToolLabel final : public BrainTool {
 public:
  using BrainTool::BrainTool;
  void Deactivate() override {}
  void Setup() override { name = "label"; }
  void Update(ZelCanvas&) override {}
  void Draw(ZelCanvas&) override {}

  PriorityList<int> labels;
};
