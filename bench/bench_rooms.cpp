// Room descriptions at the map editor's largest size, 56 x 56 cells (352
// sites): rebuilding the cells and floor islands after a terrain edit,
// generating a new room, reading one from its file text, and building one
// into a dish with bodies, sprites and the "reef" stamp; the largest room a
// file may hold, read and built. Then the fixed step
// of a live dish with 50 bodies carried round a ten-section current, beside
// the same step without the current: the difference is the push. Then a
// crowd of bodies inside one wide section, one step an iteration: finding
// each body once for its push must not grow with the square of the crowd.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

#include <cmath>

#include "app/AppTestSupport.h"
#include "app/sound/EnviroSound.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptBindings.h"
#include "body/dish/DishEngine.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "render/particles/ZelParticleManager.h"
#include "support/RoomAtCaps.h"
#include "support/TestSupport.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomCells.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/TilesetScriptInterface.h"
#include "world/rooms/WorldCanvas.h"

namespace {

// The generator and the reader log as they go; keep that out of the figures.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    null_ = std::freopen("/dev/null", "w", stdout);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (null_) dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_ = -1;
  FILE* null_ = nullptr;
};

std::unique_ptr<RoomGenerator> Room56() {
  GameRandom::SetSeed(1234);
  return RoomGenerator::Generate({56, 56});
}

void BM_RebuildCells56(benchmark::State& state) {
  std::unique_ptr<RoomGenerator> room;
  {
    QuietStdout quiet;
    room = Room56();
  }
  for (auto _ : state) {
    room->ClearCells();
    BuildVoronoiCells(*room);
    BuildFloorIslands(*room);
    benchmark::DoNotOptimize(room->cells.data());
  }
  state.counters["sites"] = static_cast<double>(room->points.size());
  state.counters["cells"] = static_cast<double>(room->cells.size());
}
BENCHMARK(BM_RebuildCells56)->Unit(benchmark::kMillisecond);

void BM_Generate56(benchmark::State& state) {
  QuietStdout quiet;
  GameRandom::SetSeed(1234);
  for (auto _ : state) {
    auto room = RoomGenerator::Generate({56, 56});
    benchmark::DoNotOptimize(room.get());
  }
}
BENCHMARK(BM_Generate56)->Unit(benchmark::kMillisecond);

void BM_FromJsonText56(benchmark::State& state) {
  std::string text;
  {
    QuietStdout quiet;
    text = Room56()->ToJsonText();
  }
  QuietStdout quiet;
  for (auto _ : state) {
    auto room = RoomGenerator::FromJsonText(text);
    benchmark::DoNotOptimize(room.get());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_FromJsonText56)->Unit(benchmark::kMillisecond);

// The shipped data: tilesets, stamps and light scripts.
void UseShippedData() {
  static bool done = [] {
    Files::SetDataRoot(SourceDir() + "/data/");
    InstallScriptBindings();
    InstallTilesetScripts();
    return true;
  }();
  (void)done;
}

void BM_BuildRoom56(benchmark::State& state) {
  QuietStdout quiet;
  UseShippedData();
  std::unique_ptr<RoomGenerator> description = Room56();
  description->stamps.push_back("reef");
  WorldCanvas canvas;
  RoomServices services;
  services.canvas = &canvas;
  size_t bodies = 0, sprites = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dish = std::make_unique<DishEngine>(Shared());
    dish->Init();
    state.ResumeTiming();
    std::unique_ptr<Room> room = BuildRoom(*description, *dish, true, services);
    state.PauseTiming();
    bodies = static_cast<size_t>(dish->physics->world->GetBodyCount());
    sprites = room->staticSprites.size() + room->dynamicSprites.size();
    room.reset();
    dish.reset();
    state.ResumeTiming();
  }
  state.counters["bodies"] = static_cast<double>(bodies);
  state.counters["sprites"] = static_cast<double>(sprites);
}
BENCHMARK(BM_BuildRoom56)->Unit(benchmark::kMillisecond);

// The largest room file the reader takes whole (every cell, current, tile,
// creature and stamp its caps allow: kelp, drifters and the reef stamp),
// read from its text and built with bodies, sounds and streaks over the
// shipped data, as a level loads it.
void BM_BuildRoomFileAtCaps(benchmark::State& state) {
  QuietStdout quiet;
  UseShippedData();
  const std::string text = RoomTextAtCaps("reef", "kelp", "drifter", "reef");
  WorldCanvas canvas;
  size_t bodies = 0, creatures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dish = std::make_unique<DishEngine>(Shared());
    dish->Init();
    EnviroSoundController sounds{Shared()};
    ZelParticleManager particles;
    RoomServices services;
    services.canvas = &canvas;
    services.sounds = &sounds;
    services.particles = &particles;
    state.ResumeTiming();
    std::unique_ptr<RoomGenerator> description = RoomGenerator::FromJsonText(text);
    std::unique_ptr<Room> room = BuildRoom(*description, *dish, true, services);
    state.PauseTiming();
    bodies = static_cast<size_t>(dish->physics->world->GetBodyCount());
    creatures = dish->creatures.size();
    room.reset();
    dish.reset();
    state.ResumeTiming();
  }
  state.counters["bodies"] = static_cast<double>(bodies);
  state.counters["creatures"] = static_cast<double>(creatures);
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_BuildRoomFileAtCaps)->Unit(benchmark::kMillisecond)->Iterations(3);

// A small box that never sleeps, so every run simulates every body.
void AddSmallBox(DishEngine& dish, float x, float y) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.allowSleep = false;
  def.position.Set(x, y);
  b2PolygonShape shape;
  shape.SetAsBox(4, 4);
  dish.physics->world->CreateBody(&def)->CreateFixture(&shape, 0.1f);
}

// 50 small bodies in a live dish; with `current`, a closed ring of ten
// sections carries them round.
void BM_FixedStep50(benchmark::State& state) {
  const bool withCurrent = state.range(0) != 0;
  QuietStdout quiet;
  GameRandom::SetSeed(1234);
  FakeMilliClock clock;
  std::unique_ptr<TimeKeeper> keeper = CreateTimeKeeper(clock);
  RoomGenerator description;
  description.SetSize({20, 20});
  if (withCurrent) {
    auto ring = RoomWaterCurrent::New();
    for (int i = 0; i <= 10; ++i) {
      const float a = 6.2831855f * static_cast<float>(i % 10) / 10.0f;
      ring->points.push_back(std::make_shared<WaterCurrentPoint>());
      ring->points.back()->Set({500 + 300 * std::cos(a), 500 + 300 * std::sin(a)}, 60);
    }
    description.currents.push_back(std::move(ring));
  }
  DishEngine dish{Shared()};
  dish.Init();
  dish.live = true;
  std::unique_ptr<Room> room = BuildRoom(description, dish, true);
  for (int i = 0; i < 50; ++i) {
    const float a = 6.2831855f * static_cast<float>(i) / 50.0f;
    AddSmallBox(dish, 500 + 300 * std::cos(a), 500 + 300 * std::sin(a));
  }
  int64_t steps = 0;
  for (auto _ : state) {
    clock.now += 17;
    Shared().timeKeeper->Tick();
    const int64_t before = dish.NextStepTime();
    dish.Step();
    steps +=
        static_cast<int64_t>(std::lround(static_cast<double>(dish.NextStepTime() - before) / dish.StepIntervalMs()));
  }
  // Seconds per fixed step, printed by the report in its own unit.
  state.counters["per_step"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  room.reset();
}
BENCHMARK(BM_FixedStep50)->Arg(0)->Arg(1)->ArgName("current")->Unit(benchmark::kMicrosecond);

// Arg bodies, spaced apart, all inside one wide section of a straight current.
void BM_FixedStepCrowdInSection(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QuietStdout quiet;
  GameRandom::SetSeed(1234);
  FakeMilliClock clock;
  std::unique_ptr<TimeKeeper> keeper = CreateTimeKeeper(clock);
  RoomGenerator description;
  description.SetSize({200, 200});
  auto line = RoomWaterCurrent::New();
  for (float x : {0.0f, 8000.0f}) {
    line->points.push_back(std::make_shared<WaterCurrentPoint>());
    line->points.back()->Set({x, 2000}, 1000);
  }
  description.currents.push_back(std::move(line));
  DishEngine dish{Shared()};
  dish.Init();
  dish.live = true;
  std::unique_ptr<Room> room = BuildRoom(description, dish, true);
  for (int i = 0; i < count; ++i) {
    AddSmallBox(dish, 1000 + 30.0f * static_cast<float>(i % 40), 1700 + 30.0f * static_cast<float>(i / 40));
  }
  // One step a frame: 16 ms at 60 steps per second.
  for (auto _ : state) {
    clock.now += 16;
    Shared().timeKeeper->Tick();
    dish.Step();
  }
  state.SetItemsProcessed(state.iterations() * count);
  room.reset();
}
BENCHMARK(BM_FixedStepCrowdInSection)->Arg(50)->Arg(400)->Arg(1000)->ArgName("bodies")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
