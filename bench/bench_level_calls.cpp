// A level whose update loops on one level call (or one language operation)
// without end, in a game loaded headless: each row is one frame, the whole
// statement budget spent (or the run stopped by the level's allowance).
// The time of a row is the frame's; a frame under 2 s keeps such a level
// above 10 frames in 20 s. "kept" is what the level's allowance counts
// after the row's frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/AppTestSupport.h"
#include "app/Cursor.h"
#include "app/Dendrell.h"
#include "app/Key.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "app/services/NullServices.h"
#include "app/time/TimeKeeper.h"
#include "bindings/ScriptBindings.h"
#include "body/dish/DishEngine.h"
#include "gui/ShellGuiServices.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/files/Files.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "script/ScriptAllowance.h"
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

// A level over a generated room with the shipped drifter as the player;
// its update loops on the body.
std::string LoopLevel(const std::string& body, int textSize) {
  const std::string size = std::to_string(textSize);
  return "var level = registerlevel();\n"
         "var s = \"\"; var t = \"\"; var n = 0; var keep = [];\n"
         "setinfo = func() {};\n"
         "initialize = func() {\n"
         "  level.add_creature(\"drifter\", \"player\");\n"
         "  level.add_creature(\"drifter\", \"pos:400,300\");\n"
         "};\n"
         "update = func() {\n"
         "  if (n == 0) { s = \"x\" * " +
         size + "; t = \"x\" * " + size +
         "; }\n"
         "  while (true) { " +
         body +
         " n = n + 1; }\n"
         "};\n"
         "event = func() {};\n";
}

// A game window loaded headless on the level, as the application holds it.
class LoadedGame {
 public:
  LoadedGame(const std::string& body, int textSize) : backend_(RecordingBackend::Mode::CountOnly) {
    Gfx::Install(&backend_);
    Gfx::SetDeviceSize(1024, 768);
    roots_.WriteUser("levels/bench/level.mc", LoopLevel(body, textSize));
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
  void Advance() {
    clock_.now += (++frame_ % 3 == 0) ? 16 : 17;
    Shared().timeKeeper->Tick();
  }

  std::unique_ptr<GameWindow> window;

 private:
  PlatformState platform_;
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

struct Row {
  const char* name;
  const char* body;
  int textSize;  // of s
};

const Row kRows[] = {
    {"set_objective_20", "level.set_objective(\"Swim to the beacon\");", 0},
    {"set_objective_4k", "level.set_objective(s);", 4000},
    {"set_objective_10M", "level.set_objective(s);", 10000000},
    {"show_text_4k", "level.show_text(s);", 4000},
    {"set_complete_message_4k", "level.set_complete_message(s);", 4000},
    {"name_4k", "level.name = s;", 4000},
    {"open_creature_file_modal", "level.open_creature_file_modal();", 0},
    {"open_contestant_modal", "level.open_contestant_modal();", 0},
    {"toggle_live", "level.toggle_live();", 0},
    {"get_player_json", "level.get_player_json();", 0},
    {"variable", "level.v = 1;", 0},
    {"creature_calories", "level.creature_calories = 5;", 0},
    {"tileset", "level.tileset = \"nosuch\";", 0},
    {"line_folder", "level.line_folder = \"x\";", 0},
    {"enable", "level.enable(\"f\" + n);", 0},
    {"unlock_on_win", "level.unlock_on_win(\"x\");", 0},
    {"next_level", "level.next_level(\"x\");", 0},
    {"timer_create", "level.timer_create(\"t\" + n, 5);", 0},
    {"add_layer", "level.add_layer(\"tutorials/full/back.svg\", \"\", -3, 500, 300);", 0},
    {"add_beacon", "level.add_beacon(\"goal\", 100, 100);", 0},
    {"creature_has_synapse", "level.creature_has_synapse(\"excitatory\", \"jet:above\", \"eye:below\");", 0},
    {"check_distance", "level.check_distance(\"player\", \"goal\");", 0},
    {"text_equal_1.3M", "if (s == t) { }", 1300000},
    {"keep_push_5M", "keep.push(s);", 5000000},
};

void BM_LevelCallLoop(benchmark::State& state) {
  const Row& row = kRows[state.range(0)];
  state.SetLabel(row.name);
  LoadedGame game(row.body, row.textSize);
  Level& level = game.TheLevel();
  for (auto _ : state) {
    game.Advance();
    level.Update();
  }
  state.counters["kept_MB"] = static_cast<double>(level.Allowance()->Kept()) / (1 << 20);
}
BENCHMARK(BM_LevelCallLoop)->DenseRange(0, std::size(kRows) - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
