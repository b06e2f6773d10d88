// Any text as a level's script, made into a level, loaded, updated and sent
// every event, with the shipped data, a room file and a drawing in its
// folder, and a headless live dish to build rooms and creatures in. Each run has a small statement budget, so scripts
// that never end cost little. Nothing may crash, leak or end the game.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "WorldFuzzSetup.h"
#include "body/Creature.h"
#include "platform/Random.h"
#include "script/memory/GcObject.h"
#include "world/levels/Level.h"
#include "world/levels/LevelHost.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomGenerator.h"
#include "world/WorldObjects.h"

namespace {

// The game a fuzzed level plays in: a dish, its rooms, a player creature
// (found by id, as the dish may drop it).
class FuzzGame final : public LevelHost {
 public:
  bool IsLive() const override { return headless.dish.live; }
  void SetLive(bool live) override { headless.dish.live = live; }
  bool HasPlayerCreature() const override { return Player() != nullptr; }
  Vector2 PlayerPosition() const override { return Player()->GetPosition(); }
  float PlayerCalories() const override { return Player()->calories; }
  void SetPlayerCalories(float calories) override { Player()->calories = calories; }
  bool HasDish() const override { return true; }
  float Gravity() const override { return headless.dish.physics->world->GetGravity().y; }
  void SetGravity(float vertical) override { headless.dish.physics->world->SetGravity(b2Vec2(0.0f, vertical)); }
  bool WaveForce() const override { return waveForce; }
  void SetWaveForce(bool on) override { waveForce = on; }
  float MaximumZoom() const override { return maximumZoom; }
  void SetMaximumZoom(float zoom) override { maximumZoom = zoom; }
  void SetLineFolder(const std::string&) override {}
  DishEngine* Dish() override { return &headless.dish; }
  void KeepRoom(std::unique_ptr<Room> room) override { rooms.push_back(std::move(room)); }
  void SetPlayerCreature(Creature* creature) override { playerId = creature->id; }
  std::string ContestantChoice(const std::string& key) const override { return key == "contestant0" ? "rival" : ""; }

  // The player creature while the dish still holds it.
  Creature* Player() const { return static_cast<Creature*>(headless.dish.FindCreatureById(playerId)); }

  HeadlessDish headless;  // outlives the rooms, whose currents it holds
  std::vector<std::unique_ptr<Room>> rooms;
  int playerId = 0;
  bool waveForce = false;
  float maximumZoom = 20.0f;
};

// The fuzzed level's folder: a room with the markers start and nest, and a
// drawing with the layers back and front.
const std::string& RoomText() {
  static const std::string text = [] {
    GameRandom::SetSeed(7);
    std::unique_ptr<RoomGenerator> room = RoomGenerator::Generate({16, 10});
    room->markers["start"].Init("start", {200, 250});
    room->markers["nest"].Init("nest", {550, 250});
    return room->ToJsonText();
  }();
  return text;
}

const char* const kDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
    R"(width="100" height="100"><g inkscape:label="back"><path d="M 0 0 L 90 0 L 90 40 Z" fill="#203040"/></g>)"
    R"(<g inkscape:label="front"><path d="M 0 50 L 10 50 L 10 60 Z" fill="#405060"/></g></svg>)";

const char* const kEvents[] = {
    "live",     "edit", "new_player_creature", "contestants_chosen", "level_complete_back", "level_complete_next",
    "menu_play"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseShippedWorld();
  StoreTextAsset("levels/fuzz/room.json", RoomText());
  StoreTextAsset("levels/fuzz/back.svg", kDrawing);
  StoreTextAsset("levels/fuzz/level.mc", std::string(reinterpret_cast<const char*>(data), size));
  GameRandom::SetSeed(1);
  {
    FuzzGame game;
    World().levelHost = &game;
    {
      Level level(Shared());
      level.budget = {20000, 1 << 20, 4 << 20};
      level.InitFromScript("fuzz/level.mc");
      while (!level.Loaded()) level.UpdateLoading();
      for (int frame = 0; frame < 3; ++frame) {
        level.Update();
        game.headless.Run(1);
      }
      for (const char* event : kEvents) level.RunScriptEvent(event);
      level.Update();
    }
    World().levelHost = nullptr;
    game.headless.dish.Clear();
  }
  UncacheAsset("levels/");
  VMHeap::Collect();
  return 0;
}
