// Level scripts a player could write that loop or keep without end, each
// played headless in a process of its own beside the unchanged fixture
// level, and the world map's start-up with a large level in the player's
// level folder. A row's time, memory, lines and end under SIGTERM.
//
// Run:  build/bench/bench_level_loops [--seconds S] [--startup-seconds S]
//           [--unpaced] [--headless-workshop] [--rss-cap MB] [--log DIR] [ROW ...]
//       build/bench/bench_level_loops --files DIR [ROW ...]
// --files writes the rows' level files for the game itself instead (see
// WriteFiles; bench/level_in_game.sh plays them) and runs nothing.
// No ROW runs every row; a ROW runs the rows whose names contain it
// (`bench_level_loops fixture add_layer startup`). The report goes to
// standard output; the game's console is counted and dropped (--log DIR:
// kept in DIR/<row>.log). Pinned (`taskset -c 6`) the figures vary less.
// Every row takes S seconds and up to 3 more, plus its load: about 4 minutes
// in all at S = 5.
//
// Level rows. The end-to-end tests' fixture level (the tutorial's room and
// backdrop, in the player's level folder) with one piece more in its
// update: "_loop" rows run it in `while (true) { ... }`, so each frame's
// update runs until the level's statement budget stops it; "_each_frame"
// rows run it once an update; globals a row keeps are made once (texts of
// at most 10 million characters). The runscript rows' big.mc has lines of
// 20 bytes: 60,000 of them, or as many as the most a level script may hold.
// The level loads (untimed) in a game window with the real workshop
// (--headless-workshop: the one levelcheck plays with), the recording draw
// backend and a clock moved one update per frame. Then frames (the window's
// update and render) run for S seconds of wall time (--seconds, 5 by
// default), paced at 60 a second as the game's frame loop paces them
// (--unpaced: back to back); then the process gets SIGTERM, which asks the
// game to end as the frame loop's handler does. Columns:
//   frames    frames done in the S seconds (one still running is not counted)
//   per 20 s  the same scaled to 20 s (the unchanged fixture: about 1,200)
//   RSS MB    growth of the peak resident set over the S seconds (including
//             the row's own texts made once, at most 20 MB)
//   log lines game-print lines logged in the S seconds (each goes to the
//             console and the run log)
//   lines, MB all the lines the game wrote to its console in the S seconds
//             (the game print and the script machine's own lines, such as
//             syntax errors) and their megabytes
//   SIGTERM   "ended T s": the game ended T s after SIGTERM; "killed": not
//             within 3 s, so SIGKILL; "died": it had ended before. "(RSS cap
//             at T s)": the growth passed --rss-cap MB (4096 by default) T s
//             in; the measure stopped there and SIGTERM was sent.
// Start-up rows. The world map reads the shipped levels' scripts and runs
// each one's setinfo, one loading step a frame as the title screen's loading
// does, with the player's level folder holding a sandbox level.mc: none
// (the shipped one), one of 2 MB (a function of a million `a;` statements),
// one of 7.8 MB of `;`, and the largest a level script may be
// (LevelBudget::kMostScriptFileBytes) of either kind. "frames" is then the
// time until the map has read every level, "-" when it had not after
// --startup-seconds (60 by default) or the RSS cap; SIGTERM is sent then, or
// once the map is read. The other columns count from the map's making.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "HeadlessGame.h"
#include "ProcessStatus.h"
#include "app/AppState.h"
#include "app/AppTestSupport.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/SharedObjects.h"
#include "app/files/Assets.h"
#include "app/files/PrintLogger.h"
#include "app/time/TimeKeeper.h"
#include "bindings/ScriptBindings.h"
#include "platform/PlatformState.h"
#include "platform/Termination.h"
#include "platform/files/Files.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "world/levels/LevelBudget.h"
#include "world/map/MapWindow.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// What the child shares with the parent, written as it goes: the parent
// reads it while the child may be stuck inside a frame.
struct Progress {
  // 0 loading; 1 measuring; start-up: 2 stopped before the map was read, 3 the map read
  std::atomic<int> phase{0};
  std::atomic<int> go{0};  // the parent has taken its figures before the measure
  std::atomic<int64_t> frames{0};
  std::atomic<int64_t> lines{0};  // game-print lines in the measure
  std::atomic<int64_t> startupMs{0};
};
Progress* progress = nullptr;
std::string logFolder;    // --log: each row's console goes to a file there
int64_t rssCapMb = 4096;  // --rss-cap: a row's growth past this ends its measure early

void OnTerm(int) { Termination::Request(); }

// The child's console (standard output and error) goes into the pipe; its
// SIGTERM asks the game to end, as the frame loop's handler does.
void ChildCommon(int console) {
  dup2(console, STDOUT_FILENO);
  dup2(console, STDERR_FILENO);
  close(console);
  Termination::Clear();
  struct sigaction term {};
  term.sa_handler = OnTerm;
  sigemptyset(&term.sa_mask);
  sigaction(SIGTERM, &term, nullptr);
}

// Counts the game print's lines (those the run log gets too) while the
// measure runs; set once the game's shared state is made (the mirror is
// part of it).
void CountLines() {
  SetLogMirror([](const std::string&) {
    if (progress->go.load() == 1 && progress->phase.load() == 1) progress->lines.fetch_add(1);
  });
}

// The parent's reader of a child's console: counts its lines and bytes,
// and writes them to the row's file under --log.
class ConsoleReader {
 public:
  ConsoleReader(int fd, const std::string& row) : fd_(fd) {
    if (!logFolder.empty()) file_.open(logFolder + "/" + row + ".log", std::ios::binary);
    thread_ = std::thread([this] { Read(); });
  }
  ~ConsoleReader() {
    thread_.join();
    close(fd_);
  }
  ConsoleReader(const ConsoleReader&) = delete;
  ConsoleReader& operator=(const ConsoleReader&) = delete;

  std::atomic<int64_t> lines{0};
  std::atomic<int64_t> bytes{0};

 private:
  void Read() {
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = read(fd_, buffer, sizeof buffer)) > 0) {
      lines.fetch_add(std::count(buffer, buffer + got, '\n'));
      bytes.fetch_add(got);
      if (file_.is_open()) file_.write(buffer, got);
    }
  }
  int fd_;
  std::ofstream file_;
  std::thread thread_;
};

// The peak resident set starts again from the current one; the parent
// takes its figures and says go.
void StartMeasure() {
  std::ofstream("/proc/self/clear_refs") << "5";
  progress->phase.store(1);
  while (progress->go.load() == 0 && !Termination::Requested())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// --- level rows -------------------------------------------------------------

// The end-to-end tests' level (the tutorial's room and backdrop, every flag
// left on), with `top` after its first line, `first` beginning its update and
// `update` ending it.
std::string FixtureLevel(const std::string& top, const std::string& update, const std::string& first = "") {
  return "var level = registerlevel();\n" + top +
         "\n"
         "setinfo = func() {\n"
         "  level.name = \"First Dive\";\n"
         "  level.next_level(\"Drift Race\");\n"
         "};\n"
         "initialize = func() {\n"
         "  level.load_room(\"room\");\n"
         "  level.set_start(\"start\");\n"
         "  level.focus = 1;\n"
         "};\n"
         "update = func() {\n" +
         first +
         "  if (level.window_focus() != level.focus) {\n"
         "    level.focus = level.window_focus();\n"
         "  }\n" +
         update +
         "\n};\n"
         "event = func() {\n"
         "  level.print(\"fixture event \" + level.event_name);\n"
         "};\n";
}

// Globals a row keeps from frame to frame: each program of the level runs
// the whole text, so they are named at the top and made once.
std::string Globals(const std::string& made) {
  return "keep; t; o; n; s; u; w; if (ready == null) { ready = 1; keep = []; t = {}; o = {}; n = 0; " + made + " }";
}

const std::string kText13 = "s = 'a' * 1300000; ";
// The most a level script file may hold.
constexpr int kMostScriptBytes = static_cast<int>(LevelBudget::kMostScriptFileBytes);

struct LevelRow {
  const char* name;
  std::string top;         // top-level text after `var level`
  std::string update;      // added to the update
  int subscriptLines = 0;  // big.mc beside the level: lines of 20 bytes
  // Files of the player's data the row adds: a path under its user root and its text.
  std::vector<std::pair<std::string, std::function<std::string()>>> files = {};
};

// A sub-script of that many lines of 20 bytes.
std::string BigSubscript(int lines) {
  std::string text;
  text.reserve(static_cast<size_t>(lines) * 20);
  char line[32];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "var a = %010d;\n", i);
    text += line;
  }
  return text;
}

// The shipped grappler whose two most used cell scripts (16 of its 25
// biobits) carry a function of `a = 1;` statements, 30 kB long.
std::string HeavyScriptGrappler() {
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(
      Files::LoadText(SourceDir() + "/data/creatures/grappler.json").value_or("[]"), nullptr, false);
  if (!document.is_array() || document.size() < 6) return "";
  std::string pad = "pad = func() {";
  while (pad.size() < 30000) pad += " a = 1;";
  pad += " };";
  for (auto& script : document[5]) {
    const int64_t hash = script.value("hash", int64_t{0});
    if (hash == 7456495 || hash == 1081937) script["script"] = script["script"].get<std::string>() + pad;
  }
  return document.dump();
}

// The fixture's room with `tiles` tiles of one kind laid at one point.
std::string PileRoom(int tiles, const std::string& tile) {
  std::string text = Files::LoadText(SourceDir() + "/data/levels/tutorials/full/room.json").value_or("");
  const size_t at = text.find("\"tiles\"");
  const size_t open = text.find('[', at);
  const size_t close = text.find(']', open);
  if (at == std::string::npos || open == std::string::npos || close == std::string::npos) return text;
  std::string list;
  for (int i = 0; i < tiles; ++i)
    list += std::string(i == 0 ? "" : ",") + "{\"set\": \"reef\", \"tile\": \"" + tile + "\", \"x\": 500, \"y\": 300}";
  return text.substr(0, open + 1) + list + text.substr(close);
}

std::vector<LevelRow> LevelRows() {
  const std::string loop = "while (true) { ";
  const std::string runscript = loop + "level.runscript(\"big\", \"e\" + n); n = n + 1; }";
  return {
      {"fixture_unchanged", "", ""},
      {"keep_push_5M_text_each_frame", Globals(""), "keep.push('x' * 5000000);"},
      {"keep_push_0_loop", Globals(""), loop + "keep.push(0); }"},
      {"table_new_number_key_loop", Globals(""), loop + "t[n] = 0; n = n + 1; }"},
      {"new_1.3M_text_keys_loop", Globals(kText13), loop + "o[s + level.rand(0, 1000000000)] = 0; }"},
      {"enable_new_flag_loop", Globals(""), loop + "level.enable(\"f\" + n); n = n + 1; }"},
      {"unlock_on_win_loop", "", loop + "level.unlock_on_win(\"x\"); }"},
      {"next_level_loop", "", loop + "level.next_level(\"x\"); }"},
      {"add_layer_loop", "", loop + "level.add_layer(\"back.svg\", \"\", -3, 500, 300); }"},
      {"add_beacon_loop", "", loop + "level.add_beacon(\"goal\", 100, 100); }"},
      {"timer_create_loop", Globals(""), loop + "level.timer_create(\"t\" + n, 5); n = n + 1; }"},
      {"runscript_1.2MB_new_entry_loop", Globals(""), runscript, 60000},
      {"runscript_largest_new_entry_loop", Globals(""), runscript, kMostScriptBytes / 20},
      {"set_objective_10M_each_frame", Globals("s = 'o' * 10000000;"), "level.set_objective(s);"},
      {"show_text_655k_each_frame", Globals("s = 'w' * 655000;"), "level.show_text(s);"},
      {"set_complete_message_1.3M_loop", Globals(kText13), loop + "level.set_complete_message(s); }"},
      {"name_1.3M_loop", Globals(kText13), loop + "level.name = s; }"},
      {"open_creature_file_modal_loop", "", loop + "level.open_creature_file_modal(); }"},
      {"open_contestant_modal_loop", "", loop + "level.open_contestant_modal(); }"},
      {"toggle_live_loop", "", loop + "level.toggle_live(); }"},
      {"get_player_json_loop", Globals(""), loop + "n = level.get_player_json(); }"},
      // What a level hands the game to keep, by size.
      {"runscript_largest_named_entry_each_frame", Globals("w = '';"), "w = w + 'e'; level.runscript(\"big\", w);",
       kMostScriptBytes / 20},
      {"runscript_entry_program_loop", Globals("s = 'a;' * 500000;"),
       loop + "level.runscript(\"big\", \"x\" + n + \"(); \" + s); n = n + 1; }", 1},
      {"egg_8MB_array_loop", Globals("s = '[' + ('0,' * 4000000) + '0]';"),
       loop + "level.add_creature(s, \"json\", \"egg\"); }"},
      {"egg_262k_sprite_children_each_frame", Globals("s = '[[{\"children\": [' + ('{},' * 262143) + '{}]}]]';"),
       "level.add_creature(s, \"json\", \"egg\");"},
      // An egg laid at one point, hatched and the hatchling removed: what
      // the dish, the level and the caches keep of each.
      {"egg_hatch_remove_each_frame", "",
       "level.add_creature(\"grappler\", \"egg\", \"pos:600,400\"); level.hatch_all_eggs(); level.order66();"},
      {"egg_hatch_remove_loop", "",
       loop + "level.add_creature(\"grappler\", \"egg\", \"pos:600,400\"); level.hatch_all_eggs(); "
              "level.order66(); }"},
      {"egg_hatch_remove_live_loop", Globals(""),
       "if (n == 0) { n = 1; level.toggle_live(); }" + loop +
           "level.add_creature(\"grappler\", \"egg\", \"pos:600,400\"); level.hatch_all_eggs(); "
           "level.order66(); }"},
      {"beacon_327k_names_check_distance_loop", Globals("s = 'b' * 327000;"),
       "if (n == 0) { n = 1; var i = 0; while (i < 64) { level.add_beacon(s + i, 100, 100); i = i + 1; } }" + loop +
           "level.check_distance(s + 5, \"player\"); }"},
      {"unlock_on_win_new_name_loop", Globals(""), loop + "level.unlock_on_win(\"x\" + n); n = n + 1; }"},
      // Calls that walk the window, the dish or the brain.
      {"window_set_focus_loop", "", loop + "level.window_set_focus(1); }"},
      {"camera_follows_everything_loop", "", loop + "level.camera_follows_everything(); }"},
      {"creature_enable_channels_loop", "", loop + "level.creature_enable_channels(); }"},
      {"creature_has_synapse_loop", "", loop + "level.creature_has_synapse(\"excite\"); }"},
      {"text_equal_1.3M_loop", Globals(kText13 + "u = s + '';"), loop + "w = (s == u); }"},
      {"text_find_1.3M_loop", Globals(kText13 + "u = ('a' * 650000) + 'b';"), loop + "w = s.find(u); }"},
      {"set_level_var_loop", "", loop + "level.v = 1; }"},
      {"creature_calories_loop", "", loop + "level.creature_calories = 5; }"},
      {"tileset_nosuch_loop", "", loop + "level.tileset = \"nosuch\"; }"},
      {"line_folder_loop", "", loop + "level.line_folder = \"x\"; }"},
      // A player's hostile level: calls whose work grows with what the
      // level made, or that keep or log on every call.
      {"add_marker_new_name_loop", Globals(""), loop + "level.add_marker(\"m\" + n, 1, 1); n = n + 1; }"},
      {"add_room_stamp_1.3M_loop", Globals(kText13), loop + "level.add_room_stamp(s, 0); }"},
      {"add_contestant_to_endscreen_new_name_loop", Globals(""),
       loop + "level.add_contestant_to_endscreen(\"c\" + n, 1); n = n + 1; }"},
      {"complete_uncomplete_loop", "", loop + "level.complete(\"done\"); level.uncomplete(); }"},
      {"leave_loop", "", loop + "level.leave(); }"},
      {"submap_loop", "", loop + "level.submap(\"map.png\"); }"},
      {"set_gif_popout_new_name_loop", Globals(""), loop + "level.set_gif_popout(\"g\" + n); n = n + 1; }"},
      {"load_lineset_new_name_loop", Globals(""), loop + "level.load_lineset(\"l\" + n); n = n + 1; }"},
      {"run_countdown_loop", "", loop + "level.run_countdown(3); }"},
      {"set_tutorialpointer_circuit_loop", "", loop + "level.set_tutorialpointer(\"circuit\", \"eye\"); }"},
      {"timers_64k_names_current_loop", Globals("s = 't' * 60000;"),
       "if (n < 1024) { var i = 0; while (i < 64) { level.timer_create(s + n, 5); n = n + 1; i = i + 1; } }" + loop +
           "level.timer_current(s + 'x'); }"},
      // The dish full of eggs: each further add is refused.
      {"dish_full_add_creature_loop", Globals(""),
       "if (n == 0) { n = 1; var i = 0; while (i < 200) { level.add_creature(\"grappler\", \"egg\", \"pos:\" + (i * "
       "30) "
       "+ \",300\"); i = i + 1; } }" +
           loop + "level.add_creature(\"grappler\", \"egg\"); }"},
      // Eggs of a creature whose cell scripts are long: what the level
      // counts of an egg is its document; what its hatchling builds is more.
      {"eggs_heavy_scripts_hatch_each_frame",
       Globals(""),
       "if (n < 200) { level.add_creature(\"heavy\", \"egg\", \"pos:\" + ((n % 20) * 60) + \",\" + ((n / 20) * 60)); "
       "n = n + 1; level.hatch_all_eggs(); }",
       0,
       {{"creatures/heavy.json", HeavyScriptGrappler}}},
      // A room of the most tiles a room may hold, all at one point.
      {"room_4096_tiles_one_point",
       Globals(""),
       "if (n == 0) { n = 1; level.load_room(\"pile\"); }",
       0,
       {{"levels/tutorials/full/pile.json", [] { return PileRoom(4096, "food"); }}}},
      {"room_4096_rocks_one_point",
       Globals(""),
       "if (n == 0) { n = 1; level.load_room(\"pile\"); }",
       0,
       {{"levels/tutorials/full/pile.json", [] { return PileRoom(4096, "rock"); }}}},
  };
}

// Writes the fixture level of the row into the player's level folder.
void WriteFixture(const LevelRow& row, const TempRoots& roots) {
  const std::string folder = "levels/tutorials/full/";
  for (const char* file : {"room.json", "back.svg"})
    roots.WriteUser(folder + file, Files::LoadText(SourceDir() + "/data/" + folder + file).value_or(""));
  roots.WriteUser(folder + "level.mc", FixtureLevel(row.top, row.update));
  if (row.subscriptLines > 0) roots.WriteUser(folder + "big.mc", BigSubscript(row.subscriptLines));
  for (const auto& [path, text] : row.files) roots.WriteUser(path, text());
}

[[noreturn]] void PlayChild(const LevelRow& row, bool realWorkshop, bool paced, const TempRoots& roots, int console) {
  ChildCommon(console);
  {
    WriteFixture(row, roots);
    HeadlessGame play(roots, {realWorkshop, true});
    play.Load("tutorials/full/level.mc");
    CountLines();
    StartMeasure();
    auto next = SteadyClock::now();
    while (!Termination::Requested()) {
      play.Frame();
      progress->frames.fetch_add(1);
      if (!paced) continue;
      next += std::chrono::microseconds(16667);
      const auto now = SteadyClock::now();
      if (now < next) {
        std::this_thread::sleep_until(next);
      } else {
        next = now;
      }
    }
  }
  _exit(0);
}

// --files: each row's files as the player's levels folder holds them, under
// DIR/<row>/ (a level row's tutorials/full/level.mc and big.mc, a start-up
// row's sandbox/level.mc), for the game itself. A level row's
// update prints a line at each of its first 10 runs and every 100th, so that
// the game's updates can be counted from its console: a few statements an
// update, nothing against a row's loop.
const char* kCountedTop = "counted_updates; counted_mark;\n";
const char* kCountedUpdate =
    "  if (counted_updates == null) { counted_updates = 0; counted_mark = 0; }\n"
    "  counted_updates = counted_updates + 1;\n"
    "  counted_mark = counted_mark + 1;\n"
    "  if (counted_mark == 100 || counted_updates <= 10) {\n"
    "    counted_mark = 0;\n"
    "    level.print(\"updates counted \" + counted_updates);\n"
    "  }\n";

bool WriteRowFile(const std::string& path, const std::string& text) {
  std::error_code failed;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failed);
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// --- start-up rows ----------------------------------------------------------

struct StartupRow {
  const char* name;
  std::function<std::string()> level;  // the player's sandbox level.mc; "" for none
};

// A level whose text ends with a function of `a;` statements, `bytes` long.
std::string LongFunctionLevel(size_t bytes) {
  std::string text =
      "var level = registerlevel();\n"
      "setinfo = func() { level.name = \"Mine\"; };\n"
      "initialize = func() {};\nupdate = func() {};\nevent = func() {};\n"
      "a = 0;\nlong = func() {\n";
  const std::string end = "\n};\n";
  text.reserve(bytes);
  while (text.size() + 2 + end.size() <= bytes) text += "a;";
  return text + end;
}

std::vector<StartupRow> StartupRows() {
  return {
      {"startup_shipped_levels", [] { return std::string(); }},
      {"startup_own_level_2MB", [] { return LongFunctionLevel(2000000); }},
      {"startup_own_level_7.8MB_semicolons", [] { return std::string(7800000, ';'); }},
      // The largest a level may have, of either.
      {"startup_own_level_largest", [] { return LongFunctionLevel(kMostScriptBytes); }},
      {"startup_own_level_largest_semicolons", [] { return std::string(kMostScriptBytes, ';'); }},
  };
}

[[noreturn]] void StartupChild(const StartupRow& row, const TempRoots& roots, int console) {
  ChildCommon(console);
  const std::string text = row.level();
  if (!text.empty()) roots.WriteUser("levels/sandbox/level.mc", text);
  {
    PlatformState platform;
    AppState shared;
    Files::SetDataRoot(SourceDir() + "/data/");
    Files::SetUserRoot(roots.User());
    ResetAssetCaches();
    InstallScriptBindings();
    RecordingBackend backend{RecordingBackend::Mode::CountOnly};
    Gfx::Install(&backend);
    Gfx::SetDeviceSize(1024, 768);
    shared.fontFolder = "gfx/fonts/";
    FakeMilliClock clock;
    std::unique_ptr<TimeKeeper> keeper = CreateTimeKeeper(clock);
    std::unique_ptr<Cursor> cursor;
    Cursor::Create(cursor);
    Key::Create();
    std::unique_ptr<PrintLogger> logger = PrintLogger::RotateCrashLog(false, roots.User() + "logs/");
    CountLines();
    StartMeasure();
    const auto start = SteadyClock::now();
    auto map = std::make_unique<MapWindow>(nullptr, Shared());
    map->startGame = [](const std::string&) {};
    // One loading step a frame, as the title screen's loading runs it.
    while (!map->loaded && !Termination::Requested()) map->UpdateLoading();
    if (map->loaded) {
      progress->startupMs.store(
          static_cast<int64_t>(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count()));
    }
    progress->phase.store(map->loaded ? 3 : 2);
    while (!Termination::Requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    map.reset();
    Gfx::Install(nullptr);
  }
  _exit(0);
}

// Every picked row's files under DIR/<row>/, named on standard output; false
// when one could not be written.
bool WriteFiles(const std::string& dir, const std::vector<std::string>& picks);

// --- the parent -------------------------------------------------------------

struct Ended {
  bool died = false;   // before SIGTERM
  bool ended = false;  // within 3 s of SIGTERM
  double seconds = 0;  // after SIGTERM
};

Ended Terminate(pid_t child) {
  Ended e;
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == child) {
    e.died = true;
    return e;
  }
  kill(child, SIGTERM);
  const auto sent = SteadyClock::now();
  while (SteadyClock::now() - sent < std::chrono::seconds(3)) {
    if (waitpid(child, &status, WNOHANG) == child) {
      e.ended = true;
      e.seconds = std::chrono::duration<double>(SteadyClock::now() - sent).count();
      return e;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return e;
}

std::string EndedText(const Ended& e) {
  if (e.died) return "died";
  if (!e.ended) return "killed";
  char text[32];
  std::snprintf(text, sizeof text, "ended %.1f s", e.seconds);
  return text;
}

bool ChildAlive(pid_t child) {
  int status = 0;
  return waitpid(child, &status, WNOHANG) == 0;
}

void PrintHeader() {
  char line[300];
  std::snprintf(line, sizeof line, "%-36s %9s %9s %7s %9s %10s %8s  %s\n", "row", "frames", "per 20 s", "RSS MB",
                "log lines", "lines", "MB", "SIGTERM");
  std::cout << line << std::flush;
}

struct Figures {
  std::string frames = "-";
  std::string per20 = "-";
  double rssMb = 0;
  int64_t logLines = 0;
  int64_t lines = 0;
  double mb = 0;
  std::string ended;
};

void PrintRow(const std::string& name, const Figures& f) {
  char line[300];
  std::snprintf(line, sizeof line, "%-36s %9s %9s %7.0f %9lld %10lld %8.1f  %s\n", name.c_str(), f.frames.c_str(),
                f.per20.c_str(), f.rssMb, static_cast<long long>(f.logLines), static_cast<long long>(f.lines), f.mb,
                f.ended.c_str());
  std::cout << line << std::flush;
}

// Waits for the child to start its measure; false when it ended or did not
// within the limit.
bool AwaitMeasure(pid_t child, double limitSeconds) {
  const auto start = SteadyClock::now();
  while (progress->phase.load() == 0) {
    if (!ChildAlive(child)) return false;
    if (SteadyClock::now() - start > std::chrono::duration<double>(limitSeconds)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Forks the child `run` (given the console's write end), measures it while
// it is in phase 1 and for at most `seconds`, then ends it with SIGTERM.
// `frames` gives the frames column from the seconds measured.
Figures Measure(const std::string& name, double seconds, const std::function<void(int)>& run,
                const std::function<void(Figures&, double)>& frames) {
  new (progress) Progress();
  int ends[2];
  if (pipe(ends) != 0) std::exit(2);
  std::cout << std::flush;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    run(ends[1]);
  }
  close(ends[1]);
  Figures f;
  ConsoleReader console(ends[0], name);
  if (!AwaitMeasure(child, 120)) {
    f.ended = "did not load; " + EndedText(Terminate(child));
    return f;
  }
  // What the child wrote before is read by now: it waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int64_t linesBefore = console.lines.load();
  const int64_t bytesBefore = console.bytes.load();
  const int64_t rssStart = StatusKb(std::to_string(child), "VmHWM");
  const auto start = SteadyClock::now();
  progress->go.store(1);
  int64_t peak = rssStart;
  std::string capped;
  while (progress->phase.load() == 1 && SteadyClock::now() - start < std::chrono::duration<double>(seconds) &&
         ChildAlive(child)) {
    peak = std::max(peak, StatusKb(std::to_string(child), "VmHWM"));
    if (peak - rssStart > rssCapMb * 1024) {
      char at[64];
      std::snprintf(at, sizeof at, " (RSS cap at %.1f s)",
                    std::chrono::duration<double>(SteadyClock::now() - start).count());
      capped = at;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Stopped while its figures are read, so that its console is read whole.
  const double measured = std::chrono::duration<double>(SteadyClock::now() - start).count();
  kill(child, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  peak = std::max(peak, StatusKb(std::to_string(child), "VmHWM"));
  frames(f, measured);
  f.logLines = progress->lines.load();
  f.lines = console.lines.load() - linesBefore;
  f.mb = static_cast<double>(console.bytes.load() - bytesBefore) / (1024.0 * 1024.0);
  f.rssMb = static_cast<double>(peak - rssStart) / 1024.0;
  kill(child, SIGCONT);
  f.ended = EndedText(Terminate(child)) + capped;
  return f;
}

void RunLevelRow(const LevelRow& row, double seconds, bool paced, bool realWorkshop) {
  TempRoots roots;
  const Figures f = Measure(
      row.name, seconds, [&](int console) { PlayChild(row, realWorkshop, paced, roots, console); },
      [](Figures& out, double measured) {
        const int64_t frames = progress->frames.load();
        char per20[32];
        std::snprintf(per20, sizeof per20, "%.0f", static_cast<double>(frames) * 20.0 / measured);
        out.frames = std::to_string(frames);
        out.per20 = per20;
      });
  PrintRow(row.name, f);
}

void RunStartupRow(const StartupRow& row, double limit) {
  TempRoots roots;
  const Figures f = Measure(
      row.name, limit, [&](int console) { StartupChild(row, roots, console); },
      [](Figures& out, double) {
        if (progress->phase.load() == 3) out.frames = std::to_string(progress->startupMs.load()) + " ms";
        out.per20 = "";
      });
  PrintRow(row.name, f);
}

bool Picked(const std::string& name, const std::vector<std::string>& picks) {
  if (picks.empty()) return true;
  return std::any_of(picks.begin(), picks.end(),
                     [&](const std::string& pick) { return name.find(pick) != std::string::npos; });
}

bool WriteFiles(const std::string& dir, const std::vector<std::string>& picks) {
  bool ok = true;
  for (const LevelRow& row : LevelRows()) {
    if (!Picked(row.name, picks)) continue;
    const std::string folder = dir + "/" + row.name + "/tutorials/full/";
    ok = WriteRowFile(folder + "level.mc", FixtureLevel(kCountedTop + row.top, row.update, kCountedUpdate)) && ok;
    if (row.subscriptLines > 0) ok = WriteRowFile(folder + "big.mc", BigSubscript(row.subscriptLines)) && ok;
    std::cout << "level " << row.name << "\n";
  }
  for (const StartupRow& row : StartupRows()) {
    if (!Picked(row.name, picks)) continue;
    const std::string text = row.level();
    std::error_code failed;
    std::filesystem::create_directories(dir + "/" + row.name, failed);
    if (!text.empty()) ok = WriteRowFile(dir + "/" + row.name + "/sandbox/level.mc", text) && ok;
    std::cout << "startup " << row.name << "\n";
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5;
  double startupSeconds = 60;
  bool paced = true;
  bool realWorkshop = true;
  std::vector<std::string> picks;
  std::string filesDir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::max(0.1, std::atof(argv[++i]));
    } else if (arg == "--startup-seconds" && i + 1 < argc) {
      startupSeconds = std::max(0.1, std::atof(argv[++i]));
    } else if (arg == "--unpaced") {
      paced = false;
    } else if (arg == "--rss-cap" && i + 1 < argc) {
      rssCapMb = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--log" && i + 1 < argc) {
      logFolder = argv[++i];
    } else if (arg == "--files" && i + 1 < argc) {
      filesDir = argv[++i];
    } else if (arg == "--headless-workshop") {
      realWorkshop = false;
    } else if (!arg.empty() && arg[0] != '-') {
      picks.push_back(arg);
    } else {
      std::fputs(
          "usage: bench_level_loops [--seconds S] [--startup-seconds S] [--unpaced] [--headless-workshop] [--log DIR]\n"
          "                         [--rss-cap MB] [--files DIR] [ROW ...]\n",
          stderr);
      return 2;
    }
  }
  if (!filesDir.empty()) return WriteFiles(filesDir, picks) ? 0 : 1;
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return 2;
  progress = new (shared) Progress();

  PrintHeader();
  for (const LevelRow& row : LevelRows()) {
    if (Picked(row.name, picks)) RunLevelRow(row, seconds, paced, realWorkshop);
  }
  for (const StartupRow& row : StartupRows()) {
    if (Picked(row.name, picks)) RunStartupRow(row, startupSeconds);
  }
  return 0;
}
