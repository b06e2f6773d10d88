// Quads per second through the 2D batcher, and draw calls per frame for
// 10,000 quads of one texture: on the recording backend (no GL), and on
// the OpenGL ES backend when a display is there (skipped otherwise).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/PlatformState.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RecordingBackend.h"
#include "render/DrawLayer.h"
#include "support/HiddenGlWindow.h"

namespace {

constexpr int kQuads = 10000;

// One frame: 10,000 sprites of one texture into a layer, the layer rendered
// into the canvas and flushed.
void DrawFrame(DrawLayer& layer, Canvas& canvas, const Image& image) {
  layer.Reset();
  for (int i = 0; i < kQuads; ++i) {
    layer.DrawImageTransformed(&image, static_cast<float>(i % 100) * 8, static_cast<float>(i / 100) * 6,
                               static_cast<float>(i % 360), 1, 1);
  }
  canvas.RenderDrawList(layer);
  canvas.Flush();
}

std::unique_ptr<Image> SpriteImage() {
  std::vector<uint8_t> px(16 * 16 * 4, 255);
  return Image::FromPixels(16, 16, px.data(), 0.5f, 0.5f);
}

void BM_QuadsRecordingBackend(benchmark::State& state) {
  PlatformState platform;  // what this bench installs and sets goes with it
  RecordingBackend backend(RecordingBackend::Mode::CountOnly);
  Gfx::Install(&backend);
  {
    auto image = SpriteImage();
    DrawLayer layer;
    Canvas canvas;
    DrawFrame(layer, canvas, *image);  // warm the buffers
    const uint64_t before = canvas.DrawCallsSent();
    for (auto _ : state) DrawFrame(layer, canvas, *image);
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["draw_calls_per_frame"] =
        static_cast<double>(canvas.DrawCallsSent() - before) / static_cast<double>(state.iterations());
  }
  Gfx::Install(nullptr);
}
BENCHMARK(BM_QuadsRecordingBackend)->Unit(benchmark::kMillisecond);

void BM_QuadsOpenGL(benchmark::State& state) {
  HiddenGlWindow window;
  if (!window.Open(800, 600)) {
    state.SkipWithError(window.error.c_str());
    return;
  }
  {
    PlatformState platform;  // what this bench installs and sets goes with it
    GlBackend backend;
    Gfx::Install(&backend);
    Gfx::SetDeviceSize(800, 600);
    {
      auto image = SpriteImage();
      DrawLayer layer;
      Canvas canvas;
      DrawFrame(layer, canvas, *image);
      const uint64_t before = canvas.DrawCallsSent();
      std::vector<uint8_t> pixel;
      for (auto _ : state) {
        DrawFrame(layer, canvas, *image);
        canvas.ReadPixels(0, 0, 1, 1, pixel);  // wait for the GPU to finish the frame
      }
      state.SetItemsProcessed(state.iterations() * kQuads);
      state.counters["draw_calls_per_frame"] =
          static_cast<double>(canvas.DrawCallsSent() - before) / static_cast<double>(state.iterations());
    }
    Gfx::Install(nullptr);
  }
}
BENCHMARK(BM_QuadsOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
