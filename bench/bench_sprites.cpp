// Sprites updated and drawn per frame: 2,000 SVG poly sprites (the touched
// mark, three per tree) with a running behaviour each, plus 500 circles and
// 500 lines, into one draw layer rendered and flushed by a canvas. On the
// recording backend (no GL), and on the OpenGL ES backend when a display is
// there (skipped otherwise).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/files/Files.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfx/RecordingBackend.h"
#include "render/sprites/CircleSprite.h"
#include "render/DrawLayer.h"
#include "render/sprites/LineSprite.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/sprites/SpritesFromSvg.h"
#include "support/AssetCacheReset.h"
#include "support/TestSupport.h"
#include "support/HiddenGlWindow.h"

namespace {

struct BenchClock : MilliClock {
  int64_t now = 1000;
  int64_t NowMs() const override { return now; }
};

constexpr int kTrees = 2000;
constexpr int kCircles = 500;
constexpr int kLines = 500;

// The scene: every sprite with a behaviour that never finishes.
std::vector<std::unique_ptr<ZelSprite>> MakeScene() {
  GameRandom::SetSeed(1234);
  Files::SetDataRoot(SourceDir() + "/data/");
  std::vector<std::unique_ptr<ZelSprite>> scene;
  const SvgRef touched = LoadSvgAsset("gfx/effects/touched.svg", 0.5f, 0.5f);
  const char* behaviours[] = {"spinleft", "heartbeat", "faedrift", "bubblewiggle"};
  for (int i = 0; i < kTrees; ++i) {
    auto parts = SpritesFromSvg(touched.get(), 1, "");
    std::unique_ptr<ZelSprite> root = std::move(parts[0]);
    for (size_t k = 1; k < parts.size(); ++k) root->AddChild(std::move(parts[k]));
    root->SetPosition(static_cast<float>(i % 50) * 16, static_cast<float>(i / 50) * 15);
    root->AddBehavior(SpriteBehaviorFromName(behaviours[i % 4]));
    scene.push_back(std::move(root));
  }
  for (int i = 0; i < kCircles; ++i) {
    auto c = CircleSprite::New({static_cast<float>(i % 40) * 20, static_cast<float>(i / 40) * 40}, 6);
    c->AddBehavior(SpriteBehaviorFromName("bubble"));
    scene.push_back(std::move(c));
  }
  for (int i = 0; i < kLines; ++i) {
    auto l = LineSprite::New({0, 0}, {static_cast<float>(i % 30), 20}, 2);
    l->SetPosition(static_cast<float>(i % 25) * 30, static_cast<float>(i / 25) * 30);
    l->AddBehavior(SpriteBehaviorFromName("spinright"));
    scene.push_back(std::move(l));
  }
  return scene;
}

// One frame: the clock ticks, every sprite updates and draws, the layer is
// rendered and flushed.
void Frame(std::vector<std::unique_ptr<ZelSprite>>& scene, BenchClock& clock, DrawLayer& layer, Canvas& canvas) {
  clock.now += 33;
  Shared().timeKeeper->Tick();
  layer.Reset();
  for (auto& s : scene) {
    s->Update();
    s->Draw(&layer);
  }
  canvas.RenderDrawList(layer);
  canvas.Flush();
}

// With `waitForGpu` each frame reads a pixel back, so the GPU's work is timed too.
void Run(benchmark::State& state, BenchClock& clock, bool waitForGpu) {
  auto scene = MakeScene();
  DrawLayer layer;
  Canvas canvas;
  Frame(scene, clock, layer, canvas);  // warm the buffers
  const uint64_t before = canvas.DrawCallsSent();
  size_t vertices = 0;
  std::vector<uint8_t> pixel;
  for (auto _ : state) {
    Frame(scene, clock, layer, canvas);
    if (waitForGpu) canvas.ReadPixels(0, 0, 1, 1, pixel);
    vertices = layer.VertexCount();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.size()));
  state.counters["sprites"] = static_cast<double>(kTrees * 3 + kCircles + kLines);
  state.counters["vertices_per_frame"] = static_cast<double>(vertices);
  state.counters["draw_calls_per_frame"] =
      static_cast<double>(canvas.DrawCallsSent() - before) / static_cast<double>(state.iterations());
  EmptyAssetCaches();
}

void BM_SpritesRecordingBackend(benchmark::State& state) {
  PlatformState platform;  // what this bench installs and sets goes with it
  BenchClock clock;
  TimeKeeper keeper(clock);
  Shared().timeKeeper = &keeper;
  RecordingBackend backend(RecordingBackend::Mode::CountOnly);
  Gfx::Install(&backend);
  Run(state, clock, false);
  Gfx::Install(nullptr);
}
BENCHMARK(BM_SpritesRecordingBackend)->Unit(benchmark::kMillisecond);

void BM_SpritesOpenGL(benchmark::State& state) {
  HiddenGlWindow window;
  if (!window.Open(800, 600)) {
    state.SkipWithError(window.error.c_str());
    return;
  }
  {
    PlatformState platform;  // what this bench installs and sets goes with it
    BenchClock clock;
    TimeKeeper keeper(clock);
    Shared().timeKeeper = &keeper;
    GlBackend backend;
    Gfx::Install(&backend);
    Gfx::SetDeviceSize(800, 600);
    Run(state, clock, true);
    Gfx::Install(nullptr);
  }
}
BENCHMARK(BM_SpritesOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
