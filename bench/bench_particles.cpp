// Particles stepped and drawn per second on the recording backend (no GL):
// a steady crowd of bubble particles (the poly sprite of the game's bubble
// drawing) stepped by the manager, drawn into one layer and rendered and
// flushed by a canvas each frame; the same crowd stepped only; and a churn
// of dust emitters whose particles die and are emitted again all the time.
#include <benchmark/benchmark.h>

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
#include "platform/gfx/RecordingBackend.h"
#include "render/DrawLayer.h"
#include "render/particles/ParticleEmitters.h"
#include "render/sprites/SpritesFromSvg.h"
#include "render/particles/ZelParticle.h"
#include "render/particles/ZelParticleManager.h"
#include "support/AssetCacheReset.h"
#include "support/TestSupport.h"

namespace {

struct BenchClock : MilliClock {
  int64_t now = 1000;
  int64_t NowMs() const override { return now; }
};

// Clock, time keeper and counting backend for one benchmark run.
struct BenchWorld {
  PlatformState platform;  // what this bench installs and sets goes with it
  BenchClock clock;
  RecordingBackend backend{RecordingBackend::Mode::CountOnly};
  DrawLayer layer;
  Canvas canvas;
  std::unique_ptr<ZelSprite> bubble, dust;
  TimeKeeper keeper{clock};

  BenchWorld() {
    GameRandom::SetSeed(1234);
    Files::SetDataRoot(SourceDir() + "/data/");
    Shared().timeKeeper = &keeper;
    Shared().timeKeeper->targetRate = 30;
    Gfx::Install(&backend);
    layer.name = "main";
    bubble = std::move(SpritesFromSvg(LoadSvgAsset("gfx/effects/bubble.svg", 0.5f, 0.5f).get(), 1, "")[0]);
    dust = std::move(SpritesFromSvg(LoadSvgAsset("gfx/effects/dust.svg", 0.5f, 0.5f).get(), 1, "")[0]);
  }
  ~BenchWorld() {
    EmptyAssetCaches();
    Gfx::Install(nullptr);
  }
  void Tick() {
    clock.now += 33;
    Shared().timeKeeper->Tick();
  }
  void Render(ZelParticleManager& manager) {
    layer.Reset();
    manager.Draw();
    canvas.RenderDrawList(layer);
    canvas.Flush();
  }
};

// n bubbles that live for the whole run, spread over the screen.
void FillWithBubbles(BenchWorld& world, ZelParticleManager& manager, EmitterBubbles& emitter, int n) {
  emitter.Init(world.bubble.get(), &world.layer, -1, 100);
  emitter.active = false;
  emitter.SetManager(&manager);
  emitter.variations.lifeRange = {1e8f, 1e8f};
  emitter.variations.positionRangeX = {0, 800};
  emitter.variations.positionRangeY = {0, 600};
  emitter.countRange = {1, 1};
  for (int i = 0; i < n; ++i) emitter.Emit();
}

void BM_ParticlesStepAndDraw(benchmark::State& state) {
  BenchWorld world;
  {
    ZelParticleManager manager;
    EmitterBubbles emitter;
    FillWithBubbles(world, manager, emitter, static_cast<int>(state.range(0)));
    for (auto _ : state) {
      world.Tick();
      manager.Update();
      world.Render(manager);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(manager.particles.size()));
    state.counters["draw_calls"] = static_cast<double>(world.backend.DrawCount()) / state.iterations();
  }
}
BENCHMARK(BM_ParticlesStepAndDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ParticlesStepOnly(benchmark::State& state) {
  BenchWorld world;
  {
    ZelParticleManager manager;
    EmitterBubbles emitter;
    FillWithBubbles(world, manager, emitter, static_cast<int>(state.range(0)));
    for (auto _ : state) {
      world.Tick();
      manager.Update();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(manager.particles.size()));
  }
}
BENCHMARK(BM_ParticlesStepOnly)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 50 dust emitters bursting every 100 ms at intensity 4 (4 to 5 specks
// living 1.6 to 3.2 s): particles die and are emitted all the time, each
// emission rebuilding its poly sprite from the template.
void BM_ParticleChurn(benchmark::State& state) {
  BenchWorld world;
  {
    ZelParticleManager manager;
    std::vector<std::unique_ptr<EmitterDust>> emitters;
    for (int i = 0; i < 50; ++i) {
      auto e = std::make_unique<EmitterDust>();
      e->Init(world.dust.get(), &world.layer, -1, 100);
      e->Configure(4);
      e->position = {static_cast<float>(i % 10) * 80, static_cast<float>(i / 10) * 120};
      e->SetManager(&manager);
      emitters.push_back(std::move(e));
    }
    for (int i = 0; i < 150; ++i) {  // reach the steady state
      world.Tick();
      manager.Update();
    }
    int64_t stepped = 0;
    for (auto _ : state) {
      world.Tick();
      manager.Update();
      world.Render(manager);
      stepped += static_cast<int64_t>(manager.particles.size());
    }
    state.SetItemsProcessed(stepped);
    state.counters["live"] = static_cast<double>(stepped) / state.iterations();
  }
}
BENCHMARK(BM_ParticleChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
