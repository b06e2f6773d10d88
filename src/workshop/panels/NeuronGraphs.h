#pragma once
#include <array>
#include <memory>
#include <string>

#include "gui/GraphData.h"
#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiGraph.h"

class Biobit;
class CircuitWindow;
class ZelGuiLabel;

// Voltage graphs share one scale: -115 mV at the bottom, +75 mV at the top.
namespace NeuronGraphScale {
inline constexpr float kMin = -115.0f;
inline constexpr float kMax = 75.0f;
inline constexpr int kCapacity = 800;
}  // namespace NeuronGraphScale

// The translucent band behind voltage traces that marks when the shown
// biobits were stimulated (blue) or inhibited (amber), one sample per
// simulation substep, each as tall as the graph.
class StimulationGraph : public ZelGuiGraph {
 public:
  static std::unique_ptr<StimulationGraph> Create(int x, int y, int w, int h, ZelGuiElement* parent, GuiList* guiList);
  // The band's width becomes `width`; one sample: full height and flag 0
  // when positive, flag 2 when only negative, otherwise a gap.
  void AddSample(int width, bool positive, bool negative);
  // Starts empty, sweeping in step with the trace (none: from the start).
  void SyncTo(const GraphDataSweep* trace);

  GraphDataSweep series;
};

// Whether the biobit is driven this substep: stimulated or lit.
bool StimulationPositive(const Biobit& biobit);
bool StimulationNegative(const Biobit& biobit);

// The membrane-voltage oscilloscope of the detail panel: the shown biobit's
// recorded trace over its two reversal-potential lines and the stimulation
// band, a millivolt readout (hovered sample or voltage now) and the
// capacitance line. The trace belongs to the circuit window.
class BiobitMvGraph {
 public:
  explicit BiobitMvGraph(CircuitWindow* window);
  ~BiobitMvGraph();

  void Build(ZelGuiElement* panelShape, GuiList& guiList);
  void ShowBiobit(const Biobit& biobit);
  void Update(const Biobit& biobit);
  void Refresh(const Biobit& biobit);
  void SetReversalPotentials(const Biobit& biobit);
  void Sample(const Biobit& biobit);
  void Clear();
  // At least 100 px: the hover index divides by it.
  void SetWidth(int width);
  void SetHeight(float height);
  // Distance below the graph's top of the ion's reversal potential.
  float ValueToY(int ion) const;
  // The sample index under the mouse x, or -1 off the graph.
  int HoveredIndex(float mouseX) const;
  // "0.5", "2.3", "10.", "12": three characters at most; "-" when not finite.
  static std::string CapacitanceText(float capacitance);

  static constexpr int kMinWidth = 100;

  std::unique_ptr<ZelGuiGraph> voltageGraph;
  std::unique_ptr<ZelGuiLabel> readoutLabel;
  std::unique_ptr<ZelGuiLabel> unitLabel;
  std::array<std::unique_ptr<ZelGuiGraph>, 2> reversalGraphs;
  std::unique_ptr<StimulationGraph> stimGraph;
  std::array<float, 2> shares{0, 0};
  std::array<float, 2> reversals{0, 0};
  std::unique_ptr<ZelGuiLabel> capacitanceLabel;

  GraphDataSweep ownSeries;  // shown until a biobit's trace replaces it
  std::array<GraphDataSweep, 2> reversalSeries;
  std::shared_ptr<GraphDataSweep> trace;  // the shown biobit's trace, shared

 private:
  CircuitWindow* window_;
};

// A float as an integer text ("%i" of the truncated value); "-" when not finite.
std::string IntegerText(double value);
