// The level's own share of a frame in a loaded game: Level::Update (its
// script's update, the HUD elements, the beacons' beams, the race-end
// screen, the countdown) plus Level::DrawHud into the recording backend,
// with four beacons each capturing a creature, the countdown running and a
// timer objective refreshed by the script every update. Then the same for
// the shipped race level's update once its contestants are chosen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/AppTestSupport.h"
#include "app/Cursor.h"
#include "app/Dendrell.h"
#include "app/Key.h"
#include "app/services/NullServices.h"
#include "app/Options.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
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

// A level with four beacons over a generated room, each capturing one of
// four creatures, a countdown and a timer objective.
const char* const kHudLevel =
    "var level = registerlevel();\n"
    "setinfo = func() {};\n"
    "initialize = func() {\n"
    "  level.disable(\"creature_death\");\n"
    "  level.timer_create(\"race\", 600);\n"
    "  var i = 0;\n"
    "  while (i < 4) {\n"
    "    level.add_beacon(\"b\" + i, 200 + i * 300, 300);\n"
    "    level.add_creature(\"drifter\", \"pos:\" + (230 + i * 300) + \",330\");\n"
    "    i = i + 1;\n"
    "  }\n"
    "};\n"
    "update = func() {\n"
    "  if (level.started == \"\") {\n"
    "    level.started = \"yes\";\n"
    "    level.run_countdown(1000);\n"
    "    var i = 0;\n"
    "    while (i < 4) { level.beacon_capture(\"b\" + i, \"drifter\"); i = i + 1; }\n"
    "  }\n"
    "  level.timer_tick(\"race\");\n"
    "  level.set_objective(\"\", \"race\");\n"
    "};\n"
    "event = func() {};\n";

// A game window loaded headless on the level, as the application holds it.
class LoadedGame {
 public:
  explicit LoadedGame(const std::string& levelName) : backend_(RecordingBackend::Mode::CountOnly) {
    Gfx::Install(&backend_);
    Gfx::SetDeviceSize(1024, 768);
    roots_.WriteUser("levels/bench/level.mc", kHudLevel);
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
    window->level->InitFromScript(levelName);
    while (!window->dish) window->UpdateLoading();
    description_ = RoomGenerator::Generate({32, 12});
    window->KeepRoom(BuildRoom(*description_, *window->dish, true, window->LevelRoomServices()));
    while (!window->loaded) window->UpdateLoading();
    window->dish->SetSpeed(1.0f);
  }
  ~LoadedGame() {
    window.reset();
    Shared().gameWindow = nullptr;
    Shared().options = nullptr;
    Gfx::Install(nullptr);
  }

  Level& TheLevel() { return *window->PlayedLevel(); }
  // The clock moves one update at 60 per second.
  void Advance() {
    clock_.now += (++frame_ % 3 == 0) ? 16 : 17;
    Shared().timeKeeper->Tick();
  }

  std::unique_ptr<GameWindow> window;

 private:
  PlatformState platform_;  // what this bench installs and sets goes with it
  AppState shared_;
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

void BM_LevelUpdateAndHud(benchmark::State& state) {
  LoadedGame game("bench/level.mc");
  Level& level = game.TheLevel();
  for (auto _ : state) {
    game.Advance();
    level.Update();
    level.DrawHud(*game.window->canvas);
  }
  state.counters["beacons"] = static_cast<double>(level.Beacons().size());
}
BENCHMARK(BM_LevelUpdateAndHud)->Unit(benchmark::kMicrosecond);

// The race level's update() alone, racing: its contestants chosen and the
// event delivered, the countdown over.
void BM_RaceUpdate(benchmark::State& state) {
  LoadedGame game("races/drift/level.mc");
  Level& level = game.TheLevel();
  level.RunScriptEvent(Level::kEvent, "contestants_chosen");
  for (int i = 0; i < 300; ++i) {
    game.Advance();
    level.Update();
  }
  for (auto _ : state) {
    game.Advance();
    level.RunScriptEvent(Level::kUpdate, "");
  }
}
BENCHMARK(BM_RaceUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
