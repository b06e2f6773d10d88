/*
 * Draws a biobit's recorded voltage over two reversal-potential lines and a band marking when it
 * was driven, with short text readouts beside them. Build must run before the other drawing
 * methods, since they use the widgets it makes. ShowBiobit binds the circuit window's trace and
 * sets the other series to the same window and cursor. Each Update then refreshes the readouts and
 * appends one sample per voltage-history entry to the lines and the band, so they sweep in step
 * with the trace.
 */
#include "workshop/panels/NeuronGraphs.h"

#include <algorithm>
#include <cmath>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/SharedObjects.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/data/Numbers.h"
#include "workshop/brain/CircuitWindow.h"

namespace {

// A button that reports hovering but makes no hover sound.
void AddQuietButton(ZelGuiElement& element) {
  element.AddButton(false);
  element.Button()->sounds.ClearHover();
}

// Null for an index outside the stored samples, so callers must test the result.
Vector3* SampleAt(GraphDataSweep& series, int index) {
  if (index < 0 || index >= static_cast<int>(series.samples.size())) return nullptr;
  return &series.samples[static_cast<size_t>(index)];
}
}  // namespace

std::string IntegerText(double value) {
  if (!std::isfinite(value)) return "-";
  return std::to_string(ToIntChecked(value));
}

// The brain's light drives every biobit in it, whatever its own stimulation. This and
// StimulationNegative can both be true, for example with stimulation above 0 under light 2;
// AddSample then lets positive win.
bool StimulationPositive(const Biobit& biobit) {
  const Brain* brain = biobit.GetBrain();
  return biobit.stimulation > 0 || (brain && brain->optogeneticsLight == 1);
}

bool StimulationNegative(const Biobit& biobit) {
  const Brain* brain = biobit.GetBrain();
  return biobit.stimulation < 0 || (brain && brain->optogeneticsLight == 2);
}

std::unique_ptr<StimulationGraph> StimulationGraph::Create(int x, int y, int w, int h, ZelGuiElement* parent,
                                                           GuiList* guiList) {
  auto graph = std::make_unique<StimulationGraph>();
  graph->series.Init();
  // The graph keeps a pointer to its own member series, so the object must stay at this heap
  // address and not be moved or copied.
  graph->Init(x, y, w, h, NeuronGraphScale::kMin, NeuronGraphScale::kMax, &graph->series, guiList);
  graph->SetParent(parent, AnchorMode::kNone, AnchorMode::kNone, 0);
  graph->colour.alpha = 0;
  graph->lineColour = ZelColor::NewHex(0x1F2DF2);
  graph->lineColour.alpha = 0.2f;
  graph->altColour = ZelColor::NewHex(0xCD980A);
  graph->altColour.alpha = 0.2f;
  return graph;
}

void StimulationGraph::AddSample(int width, bool positive, bool negative) {
  size.x = static_cast<float>(width);
  if (positive) {
    // The first argument is the mark's thickness. It is centred on -20, the middle of the -115 to
    // 75 scale, so a thickness of the full height covers the graph from top to bottom.
    series.AddSample(size.y, -20, 0);
  } else if (negative) {
    series.AddSample(size.y, -20, 2);
  } else {
    series.AddSample(1, -20, -1);
  }
}

void StimulationGraph::SyncTo(const GraphDataSweep* trace) {
  series.Reset(0);
  series.cursor = 0;
  if (!trace) return;
  series.window = std::clamp(trace->window, 100, NeuronGraphScale::kCapacity);
  // The visible window is the last `window` entries of the 800, so the cursor may not stand before
  // them: with a window of 300, a cursor of 100 becomes 500.
  series.cursor =
      std::clamp(trace->cursor, NeuronGraphScale::kCapacity - series.window, NeuronGraphScale::kCapacity - 1);
}

BiobitMvGraph::BiobitMvGraph(CircuitWindow* window) : window_(window) {}
BiobitMvGraph::~BiobitMvGraph() = default;

void BiobitMvGraph::Build(ZelGuiElement* panelShape, GuiList& guiList) {
  ownSeries.Init();
  voltageGraph = std::make_unique<ZelGuiGraph>();
  voltageGraph->Init(0, 0, 550, 140, NeuronGraphScale::kMin, NeuronGraphScale::kMax, &ownSeries);
  voltageGraph->SetParent(panelShape, AnchorMode::kNone, AnchorMode::kNone, 0);
  voltageGraph->position = {8, 28};
  voltageGraph->lineColour = ZelColor::NewHex(0xE8AB31);
  voltageGraph->colour.alpha = 0;
  AddQuietButton(*voltageGraph);

  readoutLabel = std::make_unique<ZelGuiLabel>();
  readoutLabel->Init("-", FontName::kSmall, -80, -25, &guiList);
  readoutLabel->SetParent(voltageGraph.get(), AnchorMode::kAfter, AnchorMode::kNone, 0);
  readoutLabel->colour = ZelColor::NewHex(0xE8AB31);
  unitLabel = std::make_unique<ZelGuiLabel>();
  unitLabel->Init("mV", FontName::kSmall, -50, -25, &guiList);
  unitLabel->SetParent(voltageGraph.get(), AnchorMode::kAfter, AnchorMode::kNone, 0);
  unitLabel->colour = ZelColor::NewHex(0xE8AB31);

  for (int ion = 0; ion < 2; ++ion) {
    reversalSeries[ion].Init();
    auto& graph = reversalGraphs[ion];
    graph = std::make_unique<ZelGuiGraph>();
    graph->Init(0, 0, 550, 140, NeuronGraphScale::kMin, NeuronGraphScale::kMax, &reversalSeries[ion], &guiList);
    graph->SetParent(voltageGraph.get(), AnchorMode::kNone, AnchorMode::kNone, 0);
    graph->colour.alpha = 0;
    graph->lineColour = ZelColor::NewHex(0x050D13);
    graph->lightenWide = true;
  }
  stimGraph = StimulationGraph::Create(0, 0, 550, 140, voltageGraph.get(), &guiList);
  shares = {0, 0};
  reversals = {0, 0};

  capacitanceLabel = std::make_unique<ZelGuiLabel>();
  capacitanceLabel->Init("Capacitance: ", FontName::kSmall, 52, 0, &guiList);
  capacitanceLabel->SetParent(panelShape, AnchorMode::kNone, AnchorMode::kAfter, 0);
  capacitanceLabel->position.y = -(capacitanceLabel->size.y + 6);
  capacitanceLabel->colour = ZelColor(55 / 255.0f, 55 / 255.0f, 55 / 255.0f, 1);
  // The trace is drawn over its lines and band.
  guiList.push_back(voltageGraph.get());
}

void BiobitMvGraph::ShowBiobit(const Biobit& biobit) {
  if (window_) {
    if (std::shared_ptr<GraphDataSweep> found = window_->TraceOf(biobit.Id())) {
      // The graph holds only a raw pointer to the data; this shared pointer keeps the series alive
      // while it is drawn.
      trace = std::move(found);
      voltageGraph->data = trace.get();
    }
  }
  // Must come before the loop, which fills both flat lines from the values read here.
  SetReversalPotentials(biobit);
  const std::shared_ptr<GraphDataSweep> own = window_ ? window_->TraceOf(biobit.Id()) : nullptr;
  for (int ion = 0; ion < 2; ++ion) {
    GraphDataSweep& series = reversalSeries[ion];
    for (Vector3& s : series.samples) s = {0, reversals[ion], -1};
    series.window = NeuronGraphScale::kCapacity;
    series.cursor = 0;
    if (own) {
      series.cursor = std::clamp(own->cursor, 0, NeuronGraphScale::kCapacity - 1);
      series.window = std::clamp(own->window, 100, NeuronGraphScale::kCapacity);
      // The same lower bound as in SyncTo, so lines, band and trace begin at the same place.
      series.cursor = std::max(series.cursor, NeuronGraphScale::kCapacity - series.window);
    }
  }
  stimGraph->SyncTo(own.get());
}

void BiobitMvGraph::Update(const Biobit& biobit) {
  Refresh(biobit);
  // Read before Sample, which stores the current reversals in each new sample.
  SetReversalPotentials(biobit);
  Sample(biobit);
}

std::string BiobitMvGraph::CapacitanceText(float c) {
  if (!std::isfinite(c)) return "-";
  std::string text;
  if (c >= 10) {
    text = IntegerText(std::floor(c + 0.5));
  } else {
    const double sign = c > 0 ? 1 : (c < 0 ? -1 : 0);
    // Adds half a tenth away from zero and truncates to tenths: 2.34 gives 23.9, then 23, then
    // 2.3. The added 0.00001 gives whole values a decimal part, so 9.97 becomes 10.00001 and is
    // cut to "10.".
    const double r = ToIntChecked((c + 0.05 * sign) * 10) / 10.0 + 0.00001;
    text = NumberText(r);
  }
  return text.substr(0, 3);
}

int BiobitMvGraph::HoveredIndex(float mouseX) const {
  const GraphData* shown = voltageGraph->data;
  const int win = shown ? shown->window : NeuronGraphScale::kCapacity;
  const float left = voltageGraph->GetTopLeft().x;
  const float width = std::max(voltageGraph->size.x, static_cast<float>(kMinWidth));
  // Maps the mouse offset to the visible tail of the samples: with a window of 400 and a width of
  // 550, an offset of 275 gives 400 + 200 = 600. An offset of the full width gives 800, one past
  // the last sample, so the caller must check the range, as Refresh does.
  return (NeuronGraphScale::kCapacity - win) + static_cast<int>(std::ceil(win * ToIntChecked(mouseX - left) / width));
}

void BiobitMvGraph::Refresh(const Biobit& biobit) {
  capacitanceLabel->SetText("Capacitance: " + CapacitanceText(biobit.membrane.capacitance));
  voltageGraph->markLatest = true;
  int hovered = -1;
  const Cursor* cursor = CursorOf(window_);
  if (voltageGraph->Button() && voltageGraph->Button()->pointer.hover && cursor) {
    voltageGraph->markLatest = false;
    hovered = HoveredIndex(cursor->position.x);
  }
  double readout = biobit.voltage;
  const std::shared_ptr<GraphDataSweep> own = window_ ? window_->TraceOf(biobit.Id()) : nullptr;
  // Only an index inside the visible window replaces the current voltage in the readout.
  if (own && hovered >= NeuronGraphScale::kCapacity - own->window && hovered < NeuronGraphScale::kCapacity) {
    own->MarkSample(hovered, true);
    if (const Vector3* s = SampleAt(*own, hovered)) readout = s->y;
  }
  readoutLabel->SetText(IntegerText(readout));
}

void BiobitMvGraph::SetReversalPotentials(const Biobit& biobit) {
  // Without a cell the last known reversals stay in use.
  if (!biobit.GetCell()) return;
  reversals = {biobit.GetCell()->reversal[0], biobit.GetCell()->reversal[1]};
}

void BiobitMvGraph::Sample(const Biobit& biobit) {
  const bool positive = StimulationPositive(biobit);
  const bool negative = StimulationNegative(biobit);
  const int bandWidth = ToIntChecked(voltageGraph->size.x);
  for (size_t i = 0; i < biobit.VoltageHistory().size(); ++i) {
    for (int ion = 0; ion < 2; ++ion) {
      // The share sets the line's thickness, at least 1: a share of 0.3 gives 3, and 0 gives 1.
      reversalSeries[ion].AddSample(std::max(shares[ion] * 10, 1.0f), reversals[ion], 0);
      reversalGraphs[ion]->size.x = voltageGraph->size.x;
    }
    stimGraph->AddSample(bandWidth, positive, negative);
  }
  Cursor* cursor = CursorOf(window_);
  const int wheel = cursor ? cursor->Wheel() : 0;
  if (wheel == 0 || !voltageGraph->Button() || !voltageGraph->Button()->pointer.hover || !window_) return;
  // Each wheel step changes the window by 50 samples, so 400 becomes 350 at wheel 1. The lines and
  // band have series of their own and must be given the same length as the trace.
  const int windowLength = window_->GetTraceWindow() - 50 * wheel;
  window_->SetTraceWindow(windowLength);
  for (GraphDataSweep& series : reversalSeries) series.SetWindow(windowLength);
  stimGraph->series.SetWindow(windowLength);
}

// Resets the texts only; the trace and the sampled series stay as they are.
void BiobitMvGraph::Clear() {
  readoutLabel->SetText("-");
  capacitanceLabel->SetText("Capacitance: -");
}

// Sets the voltage graph alone; the reversal lines and the band take over its width in Sample,
// while SetHeight sets them all at once.
void BiobitMvGraph::SetWidth(int width) { voltageGraph->size.x = static_cast<float>(std::max(width, kMinWidth)); }

void BiobitMvGraph::SetHeight(float height) {
  voltageGraph->size.y = height;
  for (auto& graph : reversalGraphs) graph->size.y = height;
  stimGraph->size.y = height;
}

float BiobitMvGraph::ValueToY(int ion) const {
  // Pixels per millivolt. At a height of 190 this is 1, so a reversal of -90 lies 75 + 90 = 165
  // pixels below the top.
  const float scale = voltageGraph->size.y / (NeuronGraphScale::kMax - NeuronGraphScale::kMin);
  // A row hangs here: past the scale it would leave the panel, over the grid
  // or off the screen, where its dots cannot be clicked.
  const float reversal = std::clamp(reversals[std::clamp(ion, 0, 1)], NeuronGraphScale::kMin, NeuronGraphScale::kMax);
  return (NeuronGraphScale::kMax - reversal) * scale;
}
