// The brain editor's per-update work: recording a voltage trace for every
// biobit of a brain (samples per second against the real-time load of 500
// biobits at speed 4: 500 x 12 substeps x 60 updates = 360,000 per second,
// and heap allocations per update), the path search a connect drag runs
// every update on a crowded ganglion, and the draw calls of one frame of
// the brain view with a crowded ganglion and 14 ganglion icons.
#include <benchmark/benchmark.h>

#include <memory>

#include "BrainEditorBench.h"
#include "CountingNew.h"
#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/ScriptBindings.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/brain/BrainGangliaMenu.h"
#include "support/BiobitTestAccess.h"

namespace {

using brainbench::Editor;

// A neuron on every tile of the ganglion that `keep` refuses.
void Crowd(Editor& editor, Ganglion& ganglion, bool (*keep)(const HexTile&)) {
  BiobitGenerator* neuron = FindCellGenerator("neuron");
  for (const auto& tile : ganglion.Tiles()) {
    if (!keep(*tile) && tile->IsEmpty() && editor.brain.Biobits().size() < 552)
      neuron->MakeCell(editor.brain, tile.get(), nullptr);
  }
}

// Two crossing lanes left free among the neurons.
bool Lanes(const HexTile& tile) { return tile.coordinate.z == 0 || tile.coordinate.y == 0; }
bool Nothing(const HexTile&) { return false; }

void BM_UpdateTraces(benchmark::State& state) {
  Editor editor;
  const int count = static_cast<int>(state.range(0));
  while (static_cast<int>(editor.brain.Biobits().size()) < count) {
    Ganglion* g = editor.brain.Ganglia().back().get();
    BiobitGenerator* neuron = FindCellGenerator("neuron");
    for (const auto& tile : g->Tiles()) {
      if (static_cast<int>(editor.brain.Biobits().size()) >= count) break;
      if (tile->IsEmpty()) neuron->MakeCell(editor.brain, tile.get(), nullptr);
    }
    if (static_cast<int>(editor.brain.Biobits().size()) < count) editor.brain.AddGanglion();
  }
  // Speed 4: four fixed steps of three substeps each per update.
  for (const auto& b : editor.brain.Biobits()) BiobitTestAccess::SetVoltageHistory(*b, std::vector<float>(12, -65.0f));
  editor.window->UpdateTraces(editor.brain);
  const long before = allocations.load();
  for (auto _ : state) editor.window->UpdateTraces(editor.brain);
  const double samples = 12.0 * count;
  state.counters["samples_per_s"] = benchmark::Counter(samples, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["realtime_load_per_s"] = samples * 60;
  state.counters["allocs_per_update"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateTraces)->Arg(500);

void BM_FindPathCrowded(benchmark::State& state) {
  Editor editor;
  Ganglion& g = *editor.brain.Ganglia().front();
  Crowd(editor, g, Lanes);
  // From a neuron beside one lane's far end to the other lane's far end.
  Biobit* from = g.GetTileAt(-5, 4, 1)->biobits.front();
  HexTile* to = g.GetTileAt(6, -6, 0);
  size_t length = 0;
  for (auto _ : state) {
    auto path = g.FindPath(from->Tile(), to, from->GetCell()->id);
    length = path.size();
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["path_tiles"] = static_cast<double>(length);
  state.counters["neurons"] = static_cast<double>(editor.brain.Biobits().size());
}
BENCHMARK(BM_FindPathCrowded)->Unit(benchmark::kMicrosecond);

void BM_BrainViewFrame(benchmark::State& state) {
  Editor editor;
  while (editor.brain.Ganglia().size() < 13) editor.brain.AddGanglion();
  Crowd(editor, *editor.brain.Ganglia().front(), Nothing);
  editor.Tick();
  uint64_t draws = 0;
  for (auto _ : state) {
    editor.canvas.BeginFrame();
    const uint64_t before = editor.backend.DrawCount();
    editor.window->Render(editor.canvas);
    editor.canvas.RenderLayers();
    draws = editor.backend.DrawCount() - before;
  }
  state.counters["draw_calls_per_frame"] = static_cast<double>(draws);
  state.counters["icons"] = static_cast<double>(editor.window->GangliaMenu()->icons.size());
}
BENCHMARK(BM_BrainViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
