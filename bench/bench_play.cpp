// One update of the play mode while live: a generated 32 x 20 room with its
// terrain bodies, two currents and the "reef" stamp, 20 default creatures,
// speed 1, the clock moving one fixed step per update. Measured with a
// render of the frame into the recording backend and without it. The
// "core_share" counter is the share of one core the work takes at 60
// updates per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>

#include "HeadlessGame.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "geometry/Vector2.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "support/TempFolders.h"
#include "world/GameWindow.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomGenerator.h"

namespace {

const char* const kLevel =
    "var level = registerlevel();\nsetinfo = func() {};\n"
    // The creatures live through every iteration.
    "initialize = func() { level.disable(\"creature_death\"); };\n"
    "update = func() {};\nevent = func() {};\n";

// The game window loaded and live, as the application holds it.
class LivePlay {
 public:
  LivePlay() {
    roots_.WriteUser("levels/bench/level.mc", kLevel);
    game_.Load("bench/level.mc", [this] { BuildRoomWithCreatures(); });
    game_.window->SetLive(true);
    game_.window->dish->SetSpeed(1.0f);
  }

  // One update at 60 per second.
  void Update() { game_.Step(); }
  void Render() { game_.window->RenderFrame(); }
  GameWindow& Window() { return *game_.window; }

 private:
  void BuildRoomWithCreatures() {
    std::unique_ptr<RoomGenerator> description = RoomGenerator::Generate({32, 20});
    description->stamps.push_back("reef");
    for (float y : {250.0f, 750.0f}) {
      auto current = RoomWaterCurrent::New();
      for (int i = 0; i <= 6; ++i) {
        current->points.push_back(std::make_shared<WaterCurrentPoint>());
        current->points.back()->Set({200.0f + 200.0f * static_cast<float>(i), y + 60.0f * std::sin(i * 1.3f)}, 80);
      }
      description->currents.push_back(std::move(current));
    }
    const RoomGenerator& room = game_.KeepRoom(std::move(description));
    DishEngine& dish = *game_.window->dish;
    int placed = 0;
    for (VoronoiPolygon* cell : room.cells) {
      if (placed == 20) break;
      if (cell->fill) continue;
      std::unique_ptr<Creature> creature = Creature::CreateDefault(&dish);
      creature->SetPosition(Vector2(cell->site.x, cell->site.y), 0.0f);
      dish.AddCreature(std::move(creature));
      ++placed;
    }
  }

  TempRoots roots_;
  HeadlessGame game_{roots_};
};

void Report(benchmark::State& state, LivePlay& play) {
  state.counters["updates_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Seconds of one core that 60 updates take.
  state.counters["core_share"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["creatures"] = static_cast<double>(play.Window().dish->creatures.size());
  state.counters["bodies"] = static_cast<double>(play.Window().dish->physics->world->GetBodyCount());
}

void BM_PlayUpdateAndRender(benchmark::State& state) {
  LivePlay play;
  for (auto _ : state) {
    play.Update();
    play.Render();
  }
  Report(state, play);
}
BENCHMARK(BM_PlayUpdateAndRender)->Unit(benchmark::kMillisecond);

void BM_PlayUpdate(benchmark::State& state) {
  LivePlay play;
  for (auto _ : state) play.Update();
  Report(state, play);
}
BENCHMARK(BM_PlayUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
