#pragma once
#include <array>
#include <memory>
#include <vector>

#include "geometry/Box.h"
#include "gui/widgets/ZelGuiShape.h"

class Biobit;
class CircuitWindow;
class ExpandButton;
class GraphDataSweep;
class StimulationGraph;
class ZelCanvas;
class ZelGuiGraph;
class ZelGuiLabel;

// The strip along the bottom of the screen with the voltage traces of up to
// six selected biobits, one graph per slot stacked top to bottom, each in
// its slot's colour under a name label, over a band that marks when any of
// them was stimulated. A biobit keeps its slot (and so its colour) while it
// stays selected; a freed slot goes to the next biobit. A vertical line
// follows the mouse over the traces and the wheel over the panel zooms
// every trace's time window.
class NeuronMultiTracePanel : public ZelGuiShape {
 public:
  static constexpr int kSlots = 6;
  static constexpr float kHeight = 190;
  static constexpr float kTallHeight = 400;
  struct Slot {
    int biobitId = 0;                        // 0: empty
    std::shared_ptr<GraphDataSweep> series;  // shared with the circuit window's traces
  };

  // The window supplies the traces and their time window; none in tests of
  // the layout alone.
  explicit NeuronMultiTracePanel(CircuitWindow* window = nullptr);
  ~NeuronMultiTracePanel() override;

  // Screen-wide, its bottom edge on the screen's.
  static std::unique_ptr<NeuronMultiTracePanel> Create(CircuitWindow* window);
  void Build();
  // The biobit takes the first free slot; without a series, an ERROR line.
  void AddTrace(const Biobit* biobit, std::shared_ptr<GraphDataSweep> series);
  // Slots of biobits no longer selected are emptied, then every selected
  // biobit without a slot gets one, in selection order.
  void SyncTraces(const std::vector<Biobit*>& selection);
  // Every slot empty (the brain was replaced).
  void ClearTraces();
  void Update(ZelCanvas& canvas) override;
  using ZelGuiShape::Draw;
  // On "hud": the shape, the stimulation band, every graph with its label,
  // the expand button, then the hover line.
  void Draw(ZelCanvas& canvas);
  void SetExpanded(bool tall);
  // The tile of each slot's biobit is highlighted in the slot's colour.
  void HighlightTiles();
  int CountTraces() const;
  // The box the graphs share, relative to the panel.
  Box TraceArea() const;

  std::unique_ptr<ExpandButton> expandButton;
  bool expandClicked = false;  // its expand button was clicked this frame
  bool expandedShown = false;
  float tallHeight = kTallHeight;  // expanded, in this window
  float height = kHeight;
  float graphHeight = kHeight - 28;
  float verticalOffset = -kHeight;
  std::array<Slot, kSlots> slots;
  std::array<ZelGuiGraph*, kSlots> slotGraphs{};
  std::array<ZelGuiLabel*, kSlots> slotLabels{};
  std::array<ZelColor, kSlots> slotColours;
  std::unique_ptr<StimulationGraph> stimulationStrip;  // behind the graphs, over the whole area
  std::unique_ptr<ZelGuiShape> hoverLine;

 private:
  void EmptySlot(int i);
  // One band sample per voltage-history entry of the last traced biobit.
  void SampleStimulation();

  CircuitWindow* window_;
  std::array<std::unique_ptr<ZelGuiGraph>, kSlots> graphs_;
  std::array<std::unique_ptr<ZelGuiLabel>, kSlots> labels_;
};
