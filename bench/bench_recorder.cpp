// The activity recorder and the multi-trace panel: rows per second written
// with 6 voltages and 2 velocities through the buffered recording file
// (the load of a recording at 60 updates and 12 substeps is 720 rows per
// second, 21,600 in its 30 s), and the line segments one frame of six
// traces draws.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gui/GraphData.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiGraph.h"
#include "platform/PlatformState.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "platform/files/TempFileWriter.h"
#include "support/TempFolders.h"
#include "workshop/RecordingFormat.h"

namespace {

void BM_RecorderRows(benchmark::State& state) {
  TempDir dir;
  Files::TempFileWriter file;
  file.Create(dir.Path());
  std::vector<std::optional<float>> voltages(6);
  const RecordingFormat::PartMotion motion{12.5f, -0.5f};
  const std::string lineEnd = RecordingFormat::LineEnd(nullptr);  // as without a run log
  int64_t rows = 0;
  for (auto _ : state) {
    for (int i = 0; i < 6; ++i) voltages[i] = -70.0f + 30.0f * std::sin(0.01f * static_cast<float>(rows + i));
    const std::string line =
        RecordingFormat::RowLine(0.001f * static_cast<float>(rows), voltages, true, motion, lineEnd);
    benchmark::DoNotOptimize(file.Write(line));
    ++rows;
    // A recording stops at its cap; start again so the file stays bounded.
    if (file.Size() > RecordingFormat::kMaxBytes) file.Create(dir.Path());
  }
  file.Discard();
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["load_rows_per_s"] = 720;
}
BENCHMARK(BM_RecorderRows);

void BM_SixTracesFrame(benchmark::State& state) {
  PlatformState platform;  // what this bench installs and sets goes with it
  RecordingBackend backend{RecordingBackend::Mode::CountOnly};
  Gfx::Install(&backend);
  Gfx::SetDeviceSize(1024, 768);
  ZelCanvas canvas;
  canvas.Init();
  canvas.Resize(1024, 768);
  canvas.AddLayer("hud", 50, false, 1)->screenSpace = true;
  // Six graphs as the panel stacks them: 1016 wide, 162 / 6 high each.
  std::vector<std::unique_ptr<GraphDataSweep>> series;
  std::vector<std::unique_ptr<ZelGuiGraph>> graphs;
  for (int s = 0; s < 6; ++s) {
    auto trace = std::make_unique<GraphDataSweep>();
    trace->Init();
    for (int i = 0; i < 800; ++i) {
      // Resting, with a spike now and then.
      trace->GetCurrent().x = (i + 37 * s) % 90 < 4 ? 30.0f : -70.0f + 2.0f * std::sin(0.3f * static_cast<float>(i));
      trace->Advance();
    }
    auto graph = std::make_unique<ZelGuiGraph>();
    graph->Init(4, 24 + 27 * s, 1016, 27, -115, 75, trace.get());
    series.push_back(std::move(trace));
    graphs.push_back(std::move(graph));
  }
  int segments = 0;
  for (auto _ : state) {
    canvas.BeginFrame();
    segments = 0;
    for (auto& g : graphs) {
      g->DrawAll(*canvas.FindLayer("hud"));
      segments += g->segmentsDrawn;
    }
    canvas.RenderLayers();
  }
  state.counters["segments_per_frame"] = segments;
  Gfx::Install(nullptr);
}
BENCHMARK(BM_SixTracesFrame);

}  // namespace

BENCHMARK_MAIN();
