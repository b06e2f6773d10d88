// Bytes as a run of level function calls: each call picks one of the game
// functions and zero to four arguments of every kind (numbers with NaN,
// infinities and 1e30, texts long and short, ids, names of places, null,
// arrays). The calls run as a level's update and events, under a statement
// budget, in a headless live dish with a player creature that has a brain,
// two more creatures, an egg, a beacon and a workshop. Nothing may crash,
// leak or end the game.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "PlainScheduling.h"
#include "WorldFuzzSetup.h"
#include "app/LineController.h"
#include "body/Creature.h"
#include "platform/Random.h"
#include "script/GcObject.h"
#include "world/GameWorkshop.h"
#include "world/ItemTypes.h"
#include "world/Level.h"
#include "world/LevelHost.h"
#include "world/Room.h"
#include "world/RoomBuilder.h"
#include "world/RoomGenerator.h"

namespace {

// A workshop that takes every order and shows nothing.
class QuietWorkshop final : public IGameWorkshop {
 public:
  void Load() override {}
  bool Loaded() const override { return true; }
  void Update(IModeCanvas&) override {}
  void Render(IModeCanvas&) override {}
  void SetMenusVisible(bool) override {}
  void ShowLiveState(bool) override {}
  void ReselectBodyTool() override {}
  void DeactivateTools() override {}
  void SetTimeSlider(float) override {}
  Files::CappedText ReadStepFile(size_t) override { return {}; }
  void AddStep(const nlohmann::ordered_json&) override {}
  void Undo() override {}
  void DropUndoneSteps() override {}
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
    return creature != nullptr && !creature->destroyed ? creature : nullptr;
  }

  HeadlessDish headless;
  std::vector<std::unique_ptr<Room>> rooms;
  QuietWorkshop workshop;
  LineController lines;
  int playerId = 0;
};

const char* const kNames[] = {
    "mouse_down", "timer_create", "timer_loop", "timer_reset", "timer_current", "timer_elapsed", "timer_tick",
    "window_focus", "window_set_focus", "brain_painting", "brain_stimulator", "editor_category",
    "editor_symmetry", "set_max_undo", "open_creature_file_modal", "toggle_live", "load_lineset", "play_line",
    "play_line_interrupt", "play_line_softinterrupt", "interrupt_line", "line_playing", "creature_has_part",
    "creature_has_muscle", "creature_has_neuron", "creature_has_synapse", "creature_is_saved", "creature_width",
    "creature_height", "creature_hide_neurons", "creature_unablate_neurons", "creature_reset_ions",
    "creature_reset_optogenetics", "creature_jolt_neurons", "creature_disable_neurons",
    "creature_enable_neurons", "creature_disable_channels", "creature_enable_channels", "get_player_json",
    "set_tutorialpointer", "hide_tutorialpointer", "run_countdown", "set_objective", "set_gif_popout",
    "show_text", "open_contestant_modal", "leave", "add_contestant_to_endscreen", "complete", "uncomplete",
    "check_distance", "beacon_capture", "get_creature_name", "count_creatures", "count_items",
    "count_item_tags", "clear_item_tags", "order66", "hatch_all_eggs"};

const char* const kArguments[] = {
    "0",  "1",  "-1", "2.5", "1e30", "-1e30", "(0/0)", "(1/0)", "(-1/0)", "null", "[1, \"a\"]", "\"\"",
    "\"player\"", "\"Player\"", "\"goal\"", "\"start\"", "\"t\"", "\"hud\"", "\"save\"", "\"circuit\"",
    "\"cells\"", "\"body\"", "\"muscle\"", "\"distance\"", "\"calories\"", "\"leak\"", "\"pip\"",
    "\"12345\"", "\"99999999999999999999\"", "\"-7\"", "level.id", "level.egg"};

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
    // Small: reading and building the room is most of an input's fixed cost.
    std::unique_ptr<RoomGenerator> room = RoomGenerator::Generate({8, 6});
    room->markers["start"].Init("start", {150, 150});
    return room->ToJsonText();
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseShippedWorld();
  if (size > 4096) return 0;
  const std::string calls = CallsOf(data, size);
  StoreTextAsset("levels/fuzz/room.json", RoomText());
  StoreTextAsset("levels/fuzz/level.mc",
                 "var level = registerlevel();\n"
                 "setinfo = func() {};\n"
                 "initialize = func() { level.load_room(\"room\"); level.add_beacon(\"goal\", 300, 150);"
                 " level.id = level.add_creature(\"drifter\", \"start\"); level.add_creature(\"drifter\", \"pos:250,200\");"
                 " level.egg = level.add_creature(\"drifter\", \"egg\", \"pos:300,100\"); };\n"
                 "var calls = func() {\n" + calls + "};\n"
                 "update = func() { calls(); };\n"
                 "event = func() { calls(); };\n");
  GameRandom::SetSeed(1);
  {
    FuzzGame game;
    currentLevelHost = &game;
    {
      Level level;
      level.budget = {20000, 1 << 20};
      level.InitFromScript("fuzz/level.mc");
      while (!level.Loaded()) level.UpdateLoading();
      if (!game.headless.dish.creatures.empty()) {
        game.playerId = game.headless.dish.creatures.front()->Id();
      }
      for (int frame = 0; frame < 2; ++frame) {
        level.Update();
        game.headless.Run(1);
      }
      level.RunScriptEvent("live");
      level.Update();
    }
    currentLevelHost = nullptr;
    game.headless.dish.Clear();
  }
  UncacheAsset("levels/");
  VMHeap::Collect();
  return 0;
}
