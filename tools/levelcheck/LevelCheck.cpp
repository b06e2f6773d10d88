/*
 * Runs a level script to its end without a window and judges whether a given creature beat it. A
 * Session sets the game's shared state up once: data root, scratch user folder, script bindings,
 * options and a hand-moved clock. Each Play then resets the generator and pulses, builds a fresh
 * window and level, swaps the creature in and steps updates until the level completes, ends or
 * runs out of time. Key presses read from text are turned into key events before each update. The
 * verdict is drawn from the level's state, so it has to be formed before the window is destroyed.
 */
#include "LevelCheck.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/AppState.h"
#include "app/Dendrell.h"
#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/time/FrameClocks.h"
#include "app/time/MilliClock.h"
#include "app/services/NullServices.h"
#include "app/Options.h"
#include "app/files/ScriptFiles.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "gui/ShellGuiServices.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "world/races/ContestantModal.h"
#include "world/GameWindow.h"
#include "world/headless/HeadlessFileWindow.h"
#include "world/headless/HeadlessSaveLoad.h"
#include "world/headless/HeadlessWorkshop.h"
#include "world/items/ItemTypes.h"
#include "world/levels/Level.h"
#include "world/map/LevelDot.h"
#include "world/editor/MapLayer.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/TilesetScriptInterface.h"

namespace levelcheck {

namespace {

// The step of one update. Sway and time limits are divided by it and the reported seconds
// multiplied by it, so all of them count simulated time.
constexpr int kStepMs = 16;

// Time moves only when a step is added to `now`, so a play's length does not depend on how fast
// the machine runs it.
struct HandClock : MilliClock {
  int64_t now = 100000;
  int64_t NowMs() const override { return now; }
};

// A file that cannot be opened reads the same as an empty one.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A level without a goal never ends: its script calls neither complete
// nor lose (uncomplete and comments aside).
bool HasGoal(const std::string& script) {
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t comment = line.find("//");
    if (comment != std::string::npos) line.resize(comment);
    // The two characters before the match tell the calls apart: "uncomplete(" matches at 2 behind
    // "un" and is passed over, while "level.complete(" matches at 6 behind "l." and counts. The
    // `at < 2` test comes first because at - 2 would wrap around below zero.
    for (size_t at = line.find("complete("); at != std::string::npos; at = line.find("complete(", at + 1)) {
      if (at < 2 || line.compare(at - 2, 2, "un") != 0) return true;
    }
    if (line.find(".lose(") != std::string::npos) return true;
  }
  return false;
}

// Walks depth first: a submap's levels are listed where its dot stands, and that dot's own script
// is not. A script met twice keeps its first place.
void Collect(const MapLayer& layer, std::vector<std::string>& out) {
  for (const LevelDot* dot : layer.dots) {
    if (dot->submap) {
      Collect(*dot->submap, out);
      continue;
    }
    if (dot->info.scenic || dot->info.zoomsOut) continue;
    const std::string script = dot->ScriptName();
    if (!script.empty() && std::find(out.begin(), out.end(), script) == out.end()) out.push_back(script);
  }
}

// Holds each press's key through its stretch: a key goes down when a press
// of it begins and up when no press holds it any more.
class PressPlayer {
 public:
  explicit PressPlayer(std::vector<Press> presses) : presses_(std::move(presses)) {}
  // The input state outlives a play, so a key still held when the play stops is let go here and
  // does not stay down into the next one.
  ~PressPlayer() {
    for (int code : held_) GameInput().KeyEvent(code, false);
  }
  // A stretch includes its start but not its end. With 16 ms updates, a press from 0.5 to 1 goes
  // down at update 32 (0.512 s) and up at update 63 (1.008 s). Only differences from the last call
  // send events, so touching or overlapping presses of one key keep it down without a break.
  void At(float seconds) {
    std::vector<int> now;
    for (const Press& p : presses_) {
      if (seconds >= p.from && seconds < p.until && std::find(now.begin(), now.end(), p.code) == now.end())
        now.push_back(p.code);
    }
    for (int code : held_) {
      if (std::find(now.begin(), now.end(), code) == now.end()) GameInput().KeyEvent(code, false);
    }
    for (int code : now) {
      if (std::find(held_.begin(), held_.end(), code) == held_.end()) GameInput().KeyEvent(code, true);
    }
    held_ = std::move(now);
  }

 private:
  std::vector<Press> presses_;
  std::vector<int> held_;
};

}  // namespace

bool ParsePresses(const std::string& text, std::vector<Press>& presses, std::string& why) {
  presses.clear();
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines are counted too, so the number in the message is the line's place in
  // the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.resize(comment);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    Press press;
    std::string key, extra;
    char* end = nullptr;
    press.from = std::strtof(first.c_str(), &end);
    // The whole word has to be a number: "1.5s" stops at the "s" and is refused.
    const bool fromRead = end != first.c_str() && *end == '\0';
    std::string second;
    words >> second >> key;
    press.until = std::strtof(second.c_str(), &end);
    const bool untilRead = !second.empty() && end != second.c_str() && *end == '\0';
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    press.code = key.empty() ? 0 : KeyCodeForName(key);
    // The comparisons are written negated so that "nan", which strtof accepts, fails them as well.
    // A fourth word on the line is also refused.
    if (!fromRead || !untilRead || (words >> extra) || !(press.from >= 0.0f) || !(press.until > press.from) ||
        press.code == 0) {
      why = "line " + std::to_string(number) + " is not FROM UNTIL KEY";
      // A caller gets all presses or none, never the ones read before the bad line.
      presses.clear();
      return false;
    }
    presses.push_back(press);
  }
  return true;
}

// Members are destroyed in reverse order, so the keeper, which is created from the clock, goes
// before it.
struct Session::State {
  PlatformState platform;
  AppState shared;
  HandClock clock;
  std::unique_ptr<TimeKeeper> keeper;
  std::unique_ptr<Cursor> cursor;
  Options settings;
  NullServices nulls{Shared()};
  ShellGuiServices gui;
  ShellServices services;
  std::string scratch;
  Options* previousOptions = nullptr;

  // The clock moves first so that the pulses and the window work with the new time. The input
  // update is closed last, after the window has had its turn with the keys sent before this call.
  void Tick(GameWindow& window) {
    clock.now += kStepMs;
    TickFrameClocks(*Shared().timeKeeper, shared.pulses);
    Shared().cursor->Update();
    window.Tick();
    GameInput().EndUpdate();
  }
};

Session::Session(const std::string& dataDir) : state_(std::make_unique<State>()), dataDir_(dataDir) {
  // Paths are built by plain joining, so the folder has to end in a slash.
  if (dataDir_.empty() || dataDir_.back() != '/') dataDir_ += '/';
  State& s = *state_;
  // mkdtemp writes the folder's final name over the X's, hence a writable array. If it fails,
  // scratch stays empty and the destructor has nothing to remove.
  char folder[] = "/tmp/levelcheck_XXXXXX";
  if (mkdtemp(folder) != nullptr) s.scratch = folder;
  Files::SetDataRoot(dataDir_);
  if (!s.scratch.empty()) Files::SetUserRoot(s.scratch + "/");
  Gfx::SetDeviceSize(800, 600);
  ResetAssetCaches();
  ClearTilesets();
  InstallScriptBindings();
  InstallTilesetScripts();
  InstallEggSpawner();
  InstallHeadlessWorkshop();
  InstallHeadlessSaveLoad();
  InstallHeadlessFileWindows();
  s.settings.SetDefaults(1920, 1080);
  s.previousOptions = Shared().options;
  Shared().options = &s.settings;
  // Starts from the null services and replaces only the gui one.
  s.services = s.nulls.services;
  s.services.gui = &s.gui;
  GameInput().MouseMoved(0, 0);
  Cursor::Create(s.cursor);
  s.keeper = CreateTimeKeeper(s.clock);
}

// The shared options point into the state, so they are put back before it is destroyed. The
// scratch path is copied out first because the folder is removed after the state has gone; the
// error code keeps a failed removal from throwing out of the destructor.
Session::~Session() {
  Shared().options = state_->previousOptions;
  const std::string scratch = state_->scratch;
  state_.reset();
  std::error_code ignored;
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
}

std::vector<std::string> Session::ReachableLevels() {
  MapLayer world(Shared());
  world.SetImage("map_world.png");  // the dots sit on the picture as on the map
  world.levels = ListScriptFiles("levels", ".mc");
  // Loading goes in steps; the cap ends the loop for a map that never reports itself loaded.
  for (int step = 0; !world.loaded && step < 100000; ++step) world.UpdateLoading();
  std::vector<std::string> out;
  Collect(world, out);
  return out;
}

// For "reef/a.mc" this gives "levels/reef/example.json" below the data folder, so scripts in one
// folder share one example.
std::string Session::ExamplePath(const std::string& level) const {
  const std::filesystem::path script(dataDir_ + "levels/" + level);
  return (script.parent_path() / kExampleFile).string();
}

// The outcome starts as kNotWon, so a failing path only has to fill in `why` unless the creature
// itself is at fault.
Outcome Session::Play(const std::string& level, const std::string& creatureText, const std::string& creatureName,
                      float limitSeconds, float swaySeconds) {
  State& s = *state_;
  Outcome outcome;
  // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing.
  const auto document = nlohmann::ordered_json::parse(creatureText, nullptr, false);
  if (document.is_discarded()) {
    outcome.kind = Outcome::kNoCreature;
    outcome.why = "the creature file is not JSON";
    return outcome;
  }
  // The level's own presses, when its folder has them.
  std::vector<Press> presses;
  const std::string pressPath =
      (std::filesystem::path(dataDir_ + "levels/" + level).parent_path() / kPressesFile).string();
  // No presses file simply means no keys. A faulty one ends the play before anything is loaded.
  if (std::filesystem::exists(pressPath) && !ParsePresses(ReadWhole(pressPath), presses, outcome.why)) {
    outcome.why = pressPath + ": " + outcome.why;
    return outcome;
  }
  // Each play starts alike, alone or in the whole map's run: the same seed,
  // the room's wave at the same point of its sway, and no tileset kept from
  // an earlier play (a tileset draws from the generator as it loads).
  ClearTilesets();
  GameRandom::SetSeed(2026);
  s.shared.pulses = PulseTimers();
  s.shared.pulses.Create();
  // Only the clock and pulses advance here, as no window exists yet. A sway of 3 s gives 187
  // updates, the fraction being dropped.
  for (int tick = 0; tick < static_cast<int>(swaySeconds * 1000.0f / kStepMs); ++tick) {
    s.clock.now += kStepMs;
    TickFrameClocks(*Shared().timeKeeper, s.shared.pulses);
  }
  const bool goal = HasGoal(ReadWhole(dataDir_ + "levels/" + level));
  auto window = std::make_unique<GameWindow>(Shared());
  // A plain pointer to a local window: every return from here on has to set it back to null.
  Shared().gameWindow = window.get();
  window->Start(s.services);
  window->level = std::make_unique<Level>(Shared());
  window->level->InitFromScript(level);
  for (int calls = 0; !window->loaded && calls < 1000; ++calls) window->UpdateLoading();
  Level* played = window->PlayedLevel();
  if (!window->loaded || played == nullptr) {
    outcome.why = "the level did not load";
    Shared().gameWindow = nullptr;
    return outcome;
  }
  // The creature takes the place of the one the level gives the player.
  bool race = false;
  // A level that has no player creature once loaded skips the swap; the creature can still enter
  // through the contestants below.
  if (window->Player() != nullptr) {
    if (!window->AdoptPlayerCreature(document)) {
      outcome.kind = Outcome::kNoCreature;
      outcome.why = "the creature did not build";
      Shared().gameWindow = nullptr;
      return outcome;
    }
    window->SetLive(true);
  }
  // 180 s gives 11250 updates.
  const int limit = static_cast<int>(limitSeconds * 1000.0f / kStepMs);
  int ticks = 0;
  PressPlayer keys(presses);
  // The creatures the level raced against the player's.
  std::set<std::string> rivals;
  // The update that completes the level is counted: completing in the 1463rd gives 23.408 s.
  for (; ticks < limit && !played->IsComplete() && !window->ending; ++ticks) {
    // Keys go in before the update so that it already sees them. Their time starts at the first
    // update and leaves out the sway.
    keys.At(static_cast<float>(ticks) * kStepMs / 1000.0f);
    s.Tick(*window);
    // Gathered at every update, because a rival may be destroyed before the results are read.
    for (const auto& creature : window->dish->creatures) {
      if (creature.get() != window->Player() && !creature->IsDestroyed()) rivals.insert(creature->Name());
    }
    // A race asks for its contestants: the creature runs alone.
    ContestantModal* chooser = window->contestantModal.get();
    // `race` also makes sure the question is answered only once. The name given here is the one
    // looked for in the race times afterwards.
    if (chooser != nullptr && chooser->active && !race) {
      race = true;
      chooser->Close({{"contestant0", creatureName}, {"contestantjson0", document.dump()}});
      played->RunScriptEvent("contestants_chosen");
    }
  }
  outcome.seconds = static_cast<float>(ticks) * kStepMs / 1000.0f;
  // The first branch that fits decides, so a lost level is reported as lost even when its script
  // shows no goal.
  if (played->IsComplete() && !played->Won()) {
    outcome.why = "the level was lost: " + played->raceEnd.message;
  } else if (!goal) {
    // Nothing to win: the creature has to last the whole play.
    outcome.kind = window->Player() != nullptr ? Outcome::kNoGoal : Outcome::kNotWon;
    if (outcome.kind == Outcome::kNotWon) outcome.why = "the creature did not last";
  } else if (!played->IsComplete()) {
    // Below the limit, the loop can only have stopped because the window was ending.
    outcome.why = ticks >= limit ? "the time ran out" : "the level ended";
  } else if (race) {
    const auto& times = played->raceEnd.times;
    // As the only contestant it has nobody to beat, so any row under its name is enough.
    const bool finished =
        std::any_of(times.begin(), times.end(), [&](const auto& row) { return row.first == creatureName; });
    outcome.kind = finished ? Outcome::kWon : Outcome::kNotWon;
    if (!finished) outcome.why = "the race ended without it";
  } else if (const auto& times = played->raceEnd.times; !times.empty() && rivals.count(times.front().first) > 0) {
    // A race against the level's own creatures is won only ahead of them.
    outcome.why = "the " + times.front().first + " finished first";
  } else {
    outcome.kind = Outcome::kWon;
  }
  // `played` and the race times belong to the window and are not usable after this; the outcome
  // holds its own copies.
  window.reset();
  Shared().gameWindow = nullptr;
  return outcome;
}

// A missing or broken creature also reads "not won"; the reason is left to `why`.
std::string Describe(const Outcome& outcome) {
  if (outcome.kind != Outcome::kWon && outcome.kind != Outcome::kNoGoal) return "not won";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", outcome.seconds);
  if (outcome.kind == Outcome::kNoGoal) return std::string("no goal, lasted ") + seconds + " s";
  return std::string("won in ") + seconds + " s";
}

}  // namespace levelcheck
