// One update of the play mode while live: a generated 32 x 20 room with its
// terrain bodies, two currents and the "reef" stamp, 20 default creatures,
// speed 1, the clock moving one fixed step per update. Measured with a
// render of the frame into the recording backend and without it. The
// "core_share" counter is the share of one core the work takes at 60
// updates per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/AppTestSupport.h"
#include "app/Cursor.h"
#include "app/Dendrell.h"
#include "app/AppState.h"
#include "app/Key.h"
#include "app/services/NullServices.h"
#include "app/Options.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "gui/ShellGuiServices.h"
#include "platform/files/Files.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "world/GameWindow.h"
#include "world/headless/HeadlessFileWindow.h"
#include "world/headless/HeadlessSaveLoad.h"
#include "world/headless/HeadlessWorkshop.h"
#include "world/items/ItemTypes.h"
#include "world/levels/Level.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/TilesetScriptInterface.h"

namespace {

// The game window loaded and live, as the application holds it.
class LivePlay {
 public:
  LivePlay() : backend_(RecordingBackend::Mode::CountOnly) {
    Gfx::Install(&backend_);
    Gfx::SetDeviceSize(1024, 768);
    roots_.WriteUser("levels/bench/level.mc",
                     "var level = registerlevel();\nsetinfo = func() {};\n"
                     // The creatures live through every iteration.
                     "initialize = func() { level.disable(\"creature_death\"); };\n"
                     "update = func() {};\nevent = func() {};\n");
    // The shipped limbs, cells, tilesets, stamps and fonts.
    Files::SetDataRoot(SourceDir() + "/data/");
    shared_.fontFolder = "gfx/fonts/";
    InstallScriptBindings();
    InstallTilesetScripts();
    InstallEggSpawner();
    InstallHeadlessWorkshop();
    InstallHeadlessSaveLoad();
    InstallHeadlessFileWindows();
    GameRandom::SetSeed(1234);
    keeper_ = CreateTimeKeeper(clock_);
    Cursor::Create(cursor_);
    Key::Create();
    settings_.SetDefaults(1920, 1080);
    Shared().options = &settings_;
    services_ = nulls_.services;
    services_.gui = &gui_;

    window = std::make_unique<GameWindow>(Shared());
    Shared().gameWindow = window.get();
    window->Start(services_);
    window->level = std::make_unique<Level>(Shared());
    window->level->InitFromScript("bench/level.mc");
    while (!window->dish) window->UpdateLoading();
    BuildRoomWithCreatures();
    while (!window->loaded) window->UpdateLoading();
    window->SetLive(true);
    window->dish->SetSpeed(1.0f);
  }
  ~LivePlay() {
    window.reset();
    Shared().gameWindow = nullptr;
    Shared().options = nullptr;
    Gfx::Install(nullptr);
  }

  // One update at 60 per second: the clock moves 17, 17 or 16 ms.
  void Update() {
    clock_.now += (++frame_ % 3 == 0) ? 16 : 17;
    Shared().timeKeeper->Tick();
    window->Tick();
  }
  void Render() { window->RenderFrame(); }

  std::unique_ptr<GameWindow> window;

 private:
  void BuildRoomWithCreatures() {
    description_ = RoomGenerator::Generate({32, 20});
    description_->stamps.push_back("reef");
    for (float y : {250.0f, 750.0f}) {
      auto current = RoomWaterCurrent::New();
      for (int i = 0; i <= 6; ++i) {
        current->points.push_back(std::make_shared<WaterCurrentPoint>());
        current->points.back()->Set({200.0f + 200.0f * static_cast<float>(i), y + 60.0f * std::sin(i * 1.3f)}, 80);
      }
      description_->currents.push_back(std::move(current));
    }
    DishEngine& dish = *window->dish;
    window->KeepRoom(BuildRoom(*description_, dish, true, window->LevelRoomServices()));
    int placed = 0;
    for (VoronoiPolygon* cell : description_->cells) {
      if (placed == 20) break;
      if (cell->fill) continue;
      std::unique_ptr<Creature> creature = Creature::CreateDefault(&dish);
      creature->SetPosition(Vector2(cell->site.x, cell->site.y), 0.0f);
      dish.AddCreature(std::move(creature));
      ++placed;
    }
  }

  PlatformState platform_;  // what this bench installs and sets goes with it
  AppState shared_;         // fresh shared values (60 updates per second)
  RecordingBackend backend_;
  TempRoots roots_;
  FakeMilliClock clock_;
  std::unique_ptr<TimeKeeper> keeper_;
  std::unique_ptr<Cursor> cursor_;
  Options settings_;
  NullServices nulls_{Shared()};
  ShellGuiServices gui_;
  ShellServices services_;
  std::unique_ptr<RoomGenerator> description_;
  int frame_ = 0;
};

void Report(benchmark::State& state, LivePlay& play) {
  state.counters["updates_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Seconds of one core that 60 updates take.
  state.counters["core_share"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["creatures"] = static_cast<double>(play.window->dish->creatures.size());
  state.counters["bodies"] = static_cast<double>(play.window->dish->physics->world->GetBodyCount());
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
