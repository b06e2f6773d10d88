// A level whose update loops on one level call (or one language operation)
// without end, in a game loaded headless: each row is one frame, the whole
// statement budget spent (or the run stopped by the level's allowance).
// The time of a row is the frame's; a frame under 2 s keeps such a level
// above 10 frames in 20 s. "kept" is what the level's allowance counts
// after the row's frames.
#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

#include "HeadlessGame.h"
#include "script/ScriptAllowance.h"
#include "support/TempFolders.h"
#include "world/levels/Level.h"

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

// A game window loaded headless on the level over a generated room.
struct LoadedGame {
  LoadedGame(const std::string& body, int textSize) {
    roots.WriteUser("levels/bench/level.mc", LoopLevel(body, textSize));
    game.LoadOverGeneratedRoom("bench/level.mc", {32, 12});
  }
  TempRoots roots;
  HeadlessGame game{roots};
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
  LoadedGame loaded(row.body, row.textSize);
  HeadlessGame& game = loaded.game;
  Level& level = game.PlayedLevel();
  for (auto _ : state) {
    game.Advance();
    level.Update();
  }
  state.counters["kept_MB"] = static_cast<double>(level.Allowance()->Kept()) / (1 << 20);
}
BENCHMARK(BM_LevelCallLoop)->DenseRange(0, std::size(kRows) - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
