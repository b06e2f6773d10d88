// GIF decoding in pixels per second (the fixture tool's 128 x 128 gradient,
// four frames), and the line segments a frame of 50 neuron traces of 800
// samples emits through the graph's segment merging.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "gui/gif/Gif.h"
#include "gui/gif/GifReader.h"
#include "gui/GraphData.h"
#include "gui/widgets/ZelGuiGraph.h"
#include "platform/PlatformState.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "render/DrawLayer.h"

namespace {

std::vector<uint8_t> GradientGif() {
  std::ifstream in(std::string(DENDRELL_SOURCE_DIR) + "/tests/fixtures/gif/gradient.gif", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_GifDecode(benchmark::State& state) {
  GifReader reader;
  auto gif = reader.Parse(GradientGif());
  if (!gif) {
    state.SkipWithError("gradient.gif missing");
    return;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(gif->width * gif->height), 0);
  int64_t decoded = 0;
  for (auto _ : state) {
    for (const auto& frame : gif->Frames()) frame->DecodeInto(pixels);
    benchmark::DoNotOptimize(pixels.data());
    decoded += static_cast<int64_t>(gif->Frames().size()) * gif->width * gif->height;
  }
  state.SetItemsProcessed(decoded);
  state.counters["pixels_per_second"] = benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GifDecode);

// A resting trace near -70 mV with a spike every 90 samples and a thicker
// run while the cell is stimulated, as the circuit window records them.
void FillTrace(GraphDataSweep& sweep, int seed) {
  sweep.Init();
  for (int i = 0; i < 800; ++i) {
    const int phase = (i + seed * 17) % 90;
    float v = -70.0f + 0.3f * std::sin(static_cast<float>(i + seed) * 0.05f);
    if (phase < 6) v = -70.0f + static_cast<float>(phase) * 20.0f;
    const float thickness = (i / 200 + seed) % 3 == 0 ? 3.0f : 1.0f;
    sweep.AddSample(thickness, v, 0);
  }
}

void BM_GraphTraces(benchmark::State& state) {
  PlatformState platform;  // what this bench installs and sets goes with it
  RecordingBackend backend(RecordingBackend::Mode::CountOnly);
  Gfx::Install(&backend);
  Gfx::SetDeviceSize(1024, 768);
  {
    const int traces = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<GraphDataSweep>> series;
    std::vector<std::unique_ptr<ZelGuiGraph>> graphs;
    for (int t = 0; t < traces; ++t) {
      series.push_back(std::make_unique<GraphDataSweep>());
      FillTrace(*series.back(), t);
      graphs.push_back(std::make_unique<ZelGuiGraph>());
      graphs.back()->Init(0, t * 14, 400, 60, -90, 50, series.back().get());
    }
    DrawLayer layer;
    layer.name = "brainhud";
    int64_t segments = 0;
    for (auto _ : state) {
      layer.Reset();
      int frame = 0;
      for (auto& g : graphs) {
        g->Draw(layer);
        frame += g->segmentsDrawn;
      }
      segments = frame;
      benchmark::DoNotOptimize(frame);
    }
    state.counters["segments_per_frame"] = static_cast<double>(segments);
    state.counters["samples_per_frame"] = static_cast<double>(traces * 800);
    state.SetItemsProcessed(state.iterations() * traces * 800);
  }
  Gfx::Install(nullptr);
}
BENCHMARK(BM_GraphTraces)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
