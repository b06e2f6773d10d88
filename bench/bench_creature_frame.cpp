// The creatures' per-frame work: the frame update (brain, branch frames,
// bubble trail) and the drawing (body paint, branch lights) of 20 creatures
// of 20 branches each, on the recording backend (no GL). Every other branch
// is white, so half the sprites take the body paint; every fifth carries a
// light. One iteration is one frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/time/FrameClocks.h"
#include "app/time/MilliClock.h"
#include "app/AppState.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "platform/files/Files.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RecordingBackend.h"
#include "render/DrawLayer.h"
#include "render/ZelLight.h"
#include "support/AssetCacheReset.h"
#include "support/TestSupport.h"

namespace {

constexpr int kCreatures = 20;
constexpr int kBranches = 20;  // the core and a chain of 19 segments

struct BenchClock : MilliClock {
  int64_t now = 1000;
  int64_t NowMs() const override { return now; }
};

Polygon Segment() {
  Polygon piece;
  piece.vertices = MakeSharedVertices({{-4, -2}, {4, -2}, {4, 2}, {-4, 2}});
  return piece;
}

// The default creature with a chain of segments hung on its core.
std::unique_ptr<Creature> MakeCreature(DishEngine& dish, int index) {
  auto creature = Creature::CreateDefault(&dish);
  const Vector2 origin(static_cast<float>(index % 5) * 250.0f, static_cast<float>(index / 5) * 60.0f);
  creature->SetPosition(origin, 0);
  Branch* parent = creature->baseBranch;
  for (int i = 1; i < kBranches; ++i) {
    auto segment = BranchPoly::Create(dish.physics->world.get(), {origin.x + 10.0f * static_cast<float>(i), origin.y},
                                      0, {Segment()}, std::nullopt, std::nullopt);
    if (i % 2 == 0) segment->SetColor(ZelColor(1, 1, 1));
    if (i % 5 == 0) {
      segment->lights.push_back(std::make_shared<ZelLight>());
      segment->lights.back()->SetDefaults();
    }
    segment->SetParent(parent, false);
    parent = creature->AddBranch(std::move(segment));
  }
  return creature;
}

void BM_CreatureFrame(benchmark::State& state) {
  PlatformState platform;  // what this bench installs and sets goes with it
  GameRandom::SetSeed(1234);
  Files::SetDataRoot(SourceDir() + "/data/");
  BenchClock clock;
  TimeKeeper keeper(clock);
  Shared().timeKeeper = &keeper;
  RecordingBackend backend(RecordingBackend::Mode::CountOnly);
  Gfx::Install(&backend);
  AppState shared;
  shared.pulses.Create();
  const uint8_t pixels[4 * 4 * 4] = {};
  for (int i = 0; i < 3; ++i) lightImage().push_back(Image::FromPixels(4, 4, pixels, 0.5f, 0.5f));
  {
    DishEngine dish{Shared()};
    dish.Init();
    std::vector<std::unique_ptr<Creature>> creatures;
    for (int c = 0; c < kCreatures; ++c) creatures.push_back(MakeCreature(dish, c));
    DrawLayer layer;
    size_t vertices = 0;
    for (auto _ : state) {
      clock.now += 16;
      TickFrameClocks(keeper, shared.pulses);
      layer.Reset();
      for (auto& creature : creatures) creature->UpdateFrame();
      for (auto& creature : creatures) creature->Draw(&layer);
      for (auto& creature : creatures) creature->DrawLights(&layer);
      vertices = layer.VertexCount();
    }
    state.counters["branches"] = static_cast<double>(kCreatures * kBranches);
    state.counters["vertices_per_frame"] = static_cast<double>(vertices);
    creatures.clear();
  }
  lightImage().clear();
  Gfx::Install(nullptr);
  Shared().timeKeeper = nullptr;
  EmptyAssetCaches();
}
BENCHMARK(BM_CreatureFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
