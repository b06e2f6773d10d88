// One frame of the neuron detail panel: its update (rows, option menus,
// property panels, twelve substep samples into the reversal lines and the
// stimulation band) and its drawing, with four 800-sample series on show (a
// spiking voltage trace, both reversal lines, the band half lit). Reports
// the line segments the four graphs draw per frame; the time per frame is
// the benchmark's own.
#include <benchmark/benchmark.h>

#include "BrainEditorBench.h"

#include <cmath>
#include <memory>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/ScriptBindings.h"
#include "bindings/SynapseScriptInterface.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Ganglion.h"
#include "gui/GraphData.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/panels/NeuronDetailPanel.h"
#include "workshop/panels/NeuronGraphs.h"
#include "support/BiobitTestAccess.h"

namespace {

using brainbench::Editor;

// A resting trace with a spike every 80 samples.
float Voltage(int i) {
  const int phase = i % 80;
  if (phase < 4) return -55.0f + 30.0f * static_cast<float>(phase);
  if (phase < 10) return 40.0f - 20.0f * static_cast<float>(phase - 4);
  return -70.0f + 3.0f * std::sin(static_cast<float>(i) * 0.2f);
}

void BM_DetailPanelFrame(benchmark::State& state) {
  Editor editor;
  Biobit* neuron =
      FindCellGenerator("neuron")->MakeCell(editor.brain, editor.brain.Ganglia().front()->GetTileAt(0, 0, 0), nullptr);
  editor.window->SetSelection({neuron->Id()});
  for (int i = 0; i < 40; ++i) editor.Tick();
  GraphDataSweep& trace = *editor.window->TraceOf(neuron->Id());
  for (int i = 0; i < trace.capacity; ++i) trace.samples[static_cast<size_t>(i)] = {1.5f, Voltage(i), 0};
  NeuronDetailPanel& panel = *editor.window->DetailPanel();
  BiobitMvGraph& graph = *panel.mvGraph;
  BiobitTestAccess::SetVoltageHistory(*neuron, std::vector<float>(12, -65.0f));
  // Fill the lines and the band once round, half of the band lit.
  for (int i = 0; i < 800 / 12 + 1; ++i) {
    neuron->stimulation = (i / 17) % 2;
    panel.Update(editor.canvas);
  }
  int segments = 0;
  int frame = 0;
  for (auto _ : state) {
    neuron->stimulation = (++frame / 17) % 2;
    panel.Update(editor.canvas);
    editor.canvas.BeginFrame();
    panel.Draw(editor.canvas);
    segments = graph.voltageGraph->segmentsDrawn + graph.reversalGraphs[0]->segmentsDrawn +
               graph.reversalGraphs[1]->segmentsDrawn + graph.stimGraph->segmentsDrawn;
  }
  state.counters["line_segments_per_frame"] = static_cast<double>(segments);
}
BENCHMARK(BM_DetailPanelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
