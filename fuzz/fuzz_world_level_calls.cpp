// Bytes as a run of level function calls: each call picks one of the game
// functions and zero to four arguments of every kind (numbers with NaN,
// infinities and 1e30, texts long and short, ids, names of places, null,
// arrays). The calls run as a level's update and events, under a statement
// budget, in a headless live dish with a player creature that has a brain,
// two more creatures, an egg, a beacon and a workshop. Nothing may crash,
// leak or end the game.
// The room and the creature file are read once; each input builds its own
// dish, room, creatures and level from them and compiles only the programs
// that run its calls, so it pays little beyond its calls. With
// DENDRELL_FUZZ_DIGEST set, each input prints a digest of the level, the
// creatures and the items it left (a corpus run in two orders gives each
// file the same digests); with DENDRELL_FUZZ_FRESH_CHECK set, each input
// also runs on a level loaded from its files as the game loads one, and must
// leave the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "PlainScheduling.h"
#include "WorldFuzzSetup.h"
#include "app/SharedObjects.h"
#include "app/sound/LineController.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"
#include "geometry/cells/FloorIsland.h"
#include "platform/Random.h"
#include "script/memory/GcObject.h"
#include "script/vm/VM.h"
#include "script/vm/VMConsole.h"
#include "world/CreatureFiles.h"
#include "world/GameWorkshop.h"
#include "world/items/ItemTypes.h"
#include "world/levels/Level.h"
#include "world/levels/LevelHost.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"
#include "world/WorldObjects.h"
#include "../tests/support/QuietWorkshop.h"

namespace {

// A workshop that takes every order and shows nothing.
class QuietWorkshop final : public QuietWorkshopBase {
 public:
  int Mode() const override { return mode; }
  void SetMode(int newMode, bool) override { mode = newMode; }
  std::optional<ScreenBox> CoreButton() const override { return ScreenBox{}; }
  std::optional<Vector2> BiobitScreenCentre(const Biobit&) const override { return Vector2(1, 1); }
  int mode = 1;
};

class FuzzGame final : public LevelHost {
 public:
  bool IsLive() const override { return headless.dish.live; }
  void SetLive(bool live) override { headless.dish.live = live; }
  bool HasPlayerCreature() const override { return Player() != nullptr; }
  Vector2 PlayerPosition() const override { return Player() ? Player()->GetPosition() : Vector2(); }
  float PlayerCalories() const override { return Player() ? Player()->calories : 0.0f; }
  void SetPlayerCalories(float calories) override {
    if (Player()) Player()->calories = calories;
  }
  bool HasDish() const override { return true; }
  float Gravity() const override { return 0.0f; }
  void SetGravity(float) override {}
  bool WaveForce() const override { return false; }
  void SetWaveForce(bool) override {}
  float MaximumZoom() const override { return 1.0f; }
  void SetMaximumZoom(float) override {}
  void SetLineFolder(const std::string&) override {}
  DishEngine* Dish() override { return &headless.dish; }
  void KeepRoom(std::unique_ptr<Room> room) override { rooms.push_back(std::move(room)); }
  void SetPlayerCreature(Creature* creature) override { playerId = creature->id; }
  Creature* PlayerCreature() override { return Player(); }
  IGameWorkshop* Workshop() override { return &workshop; }
  LineController* Lines() override { return &lines; }

  // The player creature while the dish still holds it, alive.
  Creature* Player() const {
    auto* creature = static_cast<Creature*>(headless.dish.FindCreatureById(playerId));
    return creature != nullptr && !creature->IsDestroyed() ? creature : nullptr;
  }

  HeadlessDish headless;
  std::vector<std::unique_ptr<Room>> rooms;
  QuietWorkshop workshop;
  LineController lines{Shared()};
  int playerId = 0;
};

const char* const kNames[] = {"mouse_down",
                              "timer_create",
                              "timer_loop",
                              "timer_reset",
                              "timer_current",
                              "timer_elapsed",
                              "timer_tick",
                              "window_focus",
                              "window_set_focus",
                              "brain_painting",
                              "brain_stimulator",
                              "editor_category",
                              "editor_symmetry",
                              "set_max_undo",
                              "open_creature_file_modal",
                              "toggle_live",
                              "load_lineset",
                              "play_line",
                              "play_line_interrupt",
                              "play_line_softinterrupt",
                              "interrupt_line",
                              "line_playing",
                              "creature_has_part",
                              "creature_has_muscle",
                              "creature_has_neuron",
                              "creature_has_synapse",
                              "creature_is_saved",
                              "creature_width",
                              "creature_height",
                              "creature_hide_neurons",
                              "creature_unablate_neurons",
                              "creature_reset_ions",
                              "creature_reset_optogenetics",
                              "creature_jolt_neurons",
                              "creature_disable_neurons",
                              "creature_enable_neurons",
                              "creature_disable_channels",
                              "creature_enable_channels",
                              "get_player_json",
                              "set_tutorialpointer",
                              "hide_tutorialpointer",
                              "run_countdown",
                              "countdown_picture",
                              "set_objective",
                              "set_gif_popout",
                              "show_text",
                              "open_contestant_modal",
                              "leave",
                              "add_contestant_to_endscreen",
                              "complete",
                              "uncomplete",
                              "check_distance",
                              "beacon_capture",
                              "get_creature_name",
                              "count_creatures",
                              "count_items",
                              "count_item_tags",
                              "clear_item_tags",
                              "order66",
                              "hatch_all_eggs"};

const char* const kArguments[] = {"0",
                                  "1",
                                  "-1",
                                  "2.5",
                                  "1e30",
                                  "-1e30",
                                  "(0/0)",
                                  "(1/0)",
                                  "(-1/0)",
                                  "null",
                                  "[1, \"a\"]",
                                  "\"\"",
                                  "\"player\"",
                                  "\"Player\"",
                                  "\"goal\"",
                                  "\"start\"",
                                  "\"t\"",
                                  "\"hud\"",
                                  "\"save\"",
                                  "\"circuit\"",
                                  "\"cells\"",
                                  "\"body\"",
                                  "\"muscle\"",
                                  "\"distance\"",
                                  "\"calories\"",
                                  "\"leak\"",
                                  "\"pip\"",
                                  "\"12345\"",
                                  "\"99999999999999999999\"",
                                  "\"-7\"",
                                  "level.id",
                                  "level.egg"};

// The script of the bytes: one statement per call, each result kept.
std::string CallsOf(const uint8_t* data, size_t size) {
  std::string body;
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    const uint8_t pick = next();
    const uint8_t count = next() % 5;
    body += "level.r = level.";
    body += kNames[pick % std::size(kNames)];
    body += "(";
    for (uint8_t i = 0; i < count; ++i) {
      if (i > 0) body += ", ";
      const uint8_t kind = next();
      if (kind == 255) {
        body += "\"" + std::string(4000, 'x') + "\"";
      } else {
        body += kArguments[kind % std::size(kArguments)];
      }
    }
    body += ");\n";
  }
  return body;
}

const std::string& RoomText() {
  static const std::string text = [] {
    GameRandom::SetSeed(7);
    // Small: every input builds it.
    std::unique_ptr<RoomGenerator> room = RoomGenerator::Generate({8, 6});
    room->markers["start"].Init("start", {150, 150});
    return room->ToJsonText();
  }();
  return text;
}

// The level's script: its update and event run the calls of the bytes.
std::string ScriptOf(const std::string& calls) {
  return "var level = registerlevel();\n"
         "var calls = func() {\n" +
         calls +
         "};\n"
         "update = func() { calls(); };\n"
         "event = func() { calls(); };\n";
}

// The scene every input starts from, as the level's initialize makes it
// from the level's files.
const char* const kInitialize =
    "setinfo = func() {};\n"
    "initialize = func() { level.load_room(\"room\"); level.add_beacon(\"goal\", 300, 150);"
    " level.id = level.add_creature(\"drifter\", \"start\"); level.add_creature(\"drifter\", \"pos:250,200\");"
    " level.egg = level.add_creature(\"drifter\", \"egg\", \"pos:300,100\"); };\n";

// What the scene is made of, read once: the files never change, and
// reading them (the room's cells above all) cost more than the calls. The
// room description has no tiles, creatures, currents or stamps, so a build
// changes nothing in it that the next build would see.
struct Scene {
  std::unique_ptr<RoomGenerator> room;
  nlohmann::ordered_json drifter;
};

Scene& ReadScene() {
  static Scene scene = [] {
    Scene read;
    read.room = RoomGenerator::FromJsonText(RoomText());
    read.drifter = nlohmann::ordered_json::parse(ReadCreatureFile("drifter"), nullptr, false);
    if (!read.room || !read.room->tiles.empty() || !read.room->creatures.empty() || !read.room->currents.empty() ||
        !read.room->stamps.empty()) {
      std::abort();
    }
    return read;
  }();
  return scene;
}

// The scene built into the game from what was read once, step for step as
// the level's initialize builds it, so the game draws its random numbers
// in the same order.
void BuildScene(FuzzGame& game, Level& level) {
  Scene& scene = ReadScene();
  DishEngine& dish = game.headless.dish;
  game.KeepRoom(BuildRoom(*scene.room, dish, true, game.LevelRoomServices()));
  level.script->parallax = Vector2(1.0f, 1.0f);
  level.AddBeacon("goal", Vector2(300, 150));
  auto place = [&](const Vector2& at) {
    std::unique_ptr<Creature> made = CreatureDocument::FromJson(scene.drifter, dish);
    if (!made) std::abort();  // a shipped creature
    made->name = "drifter";
    made->SetPosition(at, 0.0f);
    const int id = made->id;
    dish.AddCreature(std::move(made));
    return id;
  };
  level.variables["id"] = std::to_string(place(BuiltRoomOf(dish)->GetMarker("start")));
  place(Vector2(250, 200));
  ItemEgg* egg = ItemEgg::Spawn(dish, Vector2(300, 100), scene.drifter, false);
  if (egg == nullptr) std::abort();
  egg->creatureName = "drifter";
  level.variables["egg"] = std::to_string(egg->id);
}

// The level made of the script. Fresh: from its files, the way the game
// loads a level, the scene made by its initialize; else with only update
// and event compiled and the scene built from what was read once.
void MakeLevel(FuzzGame& game, Level& level, const std::string& script, bool fresh) {
  if (fresh) {
    StoreTextAsset("levels/fuzz/room.json", RoomText());
    StoreTextAsset("levels/fuzz/level.mc", script + kInitialize);
    level.InitFromScript("fuzz/level.mc");
  } else {
    level.SetDefaultFlags();
    Ref<LevelScriptInterface> made(new LevelScriptInterface(LevelReads{.objects = Shared()}));
    made->name = "fuzz/level.mc";
    made->level = &level;
    level.script = made;
    try {
      made->updateProgram = ScriptVM::Instance().Compile(script + "update();");
      made->eventProgram = ScriptVM::Instance().Compile(script + "event();");
    } catch (const ScriptFault&) {
      made->updateProgram = made->eventProgram = Ref<VMScope>();
    }
    for (Ref<VMScope>* program : {&made->updateProgram, &made->eventProgram}) {
      if (*program) (*program)->DefineDelegate("registerlevel", Ref<IVMDelegate>(LevelDelegate::GetInstance()));
    }
    level.RunScriptEvent(Level::kSetinfo, "");
  }
  while (!level.Loaded()) {
    if (!fresh && level.LoadingStep() == 2) BuildScene(game, level);
    level.UpdateLoading();
  }
  if (fresh) UncacheAsset("levels/");
}

void Add(std::string& digest, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  digest += text;
}

// What the calls left: the level's state, the creatures and the items.
std::string DigestOf(FuzzGame& game, const Level& level) {
  std::string digest = level.IsComplete() ? "complete " : "open ";
  digest += level.Won() ? "won\n" : "not won\n";
  for (const auto& [name, on] : level.flags) digest += name + (on ? "=1 " : "=0 ");
  for (const auto& [name, value] : level.variables) digest += "\n" + name + "=" + value;
  digest += "\nbeacons " + std::to_string(level.Beacons().size()) + " timers " + std::to_string(level.timers.size());
  digest += game.IsLive() ? " live\n" : " paused\n";
  for (const auto& held : game.headless.dish.creatures) {
    const auto* creature = static_cast<const Creature*>(held.get());
    digest += std::to_string(creature->id) + " " + creature->name + (creature->IsDestroyed() ? " gone" : "");
    const Vector2 at = creature->GetPosition();
    Add(digest, " %a", at.x);
    Add(digest, " %a", at.y);
    Add(digest, " %a\n", creature->calories);
  }
  for (const auto& item : game.headless.dish.items) {
    digest += "item " + std::to_string(item->id) + " " + std::to_string(item->kind) + (item->dead ? " dead" : "");
    if (item->body != nullptr) {
      Add(digest, " %a", item->body->GetPosition().x);
      Add(digest, " %a", item->body->GetPosition().y);
    }
    digest += "\n";
  }
  return digest;
}

// libFuzzer's leak check counts what an input allocates and frees, and an
// input that keeps more than the one before costs a second run and at worst
// a scan of the whole heap. What the game keeps between levels is let go
// here instead: the script console's last lines (their texts were made by
// this input's script) and the floor islands of the room description.
void LetGoOfKept() {
  for (size_t i = 0; i < VMConsole::kMaxLines; ++i) VMConsole::Instance().AddNumber(0.0f);
  for (auto& island : ReadScene().room->islands) island->ClearCells();
  ReadScene().room->islands.clear();
}

// The input played: the level made, two frames, the "live" event and one
// more update; its digest.
std::string Play(const std::string& script, bool fresh) {
  GameRandom::SetSeed(1);
  std::string digest;
  {
    FuzzGame game;
    World().levelHost = &game;
    {
      Level level(Shared());
      level.budget = {20000, 1 << 20};
      MakeLevel(game, level, script, fresh);
      if (!game.headless.dish.creatures.empty()) {
        game.playerId = game.headless.dish.creatures.front()->Id();
      }
      for (int frame = 0; frame < 2; ++frame) {
        level.Update();
        game.headless.Run(1);
      }
      level.RunScriptEvent("live");
      level.Update();
      digest = DigestOf(game, level);
    }
    World().levelHost = nullptr;
    game.headless.dish.Clear();
  }
  LetGoOfKept();
  VMHeap::Collect();
  return digest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseShippedWorld();
  static bool ready = [] {
    ReadScene();
    // What the game loads on first need (limbs, cells, tiles, sounds) is
    // loaded before the first input, which then runs as the others.
    Play(ScriptOf(""), false);
    return true;
  }();
  (void)ready;
  if (size > 4096) return 0;
  static const bool digest = std::getenv("DENDRELL_FUZZ_DIGEST") != nullptr;
  static const bool freshCheck = std::getenv("DENDRELL_FUZZ_FRESH_CHECK") != nullptr;
  const std::string script = ScriptOf(CallsOf(data, size));
  const std::string played = Play(script, false);
  if (digest) std::fprintf(stderr, "digest %016zx\n", std::hash<std::string>()(played));
  // The same level loaded from its files as the game loads it must end
  // the same.
  if (freshCheck) {
    const std::string alone = Play(script, true);
    if (alone != played) {
      std::fprintf(stderr,
                   "the level built from what was read once ended otherwise than one loaded anew:\n%s\n--\n%s\n",
                   played.c_str(), alone.c_str());
      std::abort();
    }
  }
  return 0;
}
