// The level's own share of a frame in a loaded game: Level::Update (its
// script's update, the HUD elements, the beacons' beams, the race-end
// screen, the countdown) plus Level::DrawHud into the recording backend,
// with four beacons each capturing a creature, the countdown running and a
// timer objective refreshed by the script every update. Then the same for
// the shipped race level's update once its contestants are chosen.
#include <benchmark/benchmark.h>

#include <string>

#include "HeadlessGame.h"
#include "support/TempFolders.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"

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

// A game window loaded headless on the level over a generated room.
struct LoadedGame {
  explicit LoadedGame(const std::string& levelName) {
    roots.WriteUser("levels/bench/level.mc", kHudLevel);
    game.LoadOverGeneratedRoom(levelName, {32, 12});
  }
  TempRoots roots;
  HeadlessGame game{roots};
};

void BM_LevelUpdateAndHud(benchmark::State& state) {
  LoadedGame loaded("bench/level.mc");
  HeadlessGame& game = loaded.game;
  Level& level = game.PlayedLevel();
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
  LoadedGame loaded("races/drift/level.mc");
  HeadlessGame& game = loaded.game;
  Level& level = game.PlayedLevel();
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
