// Any bytes as the creature a race slot holds: the chooser hands them on as
// its choice, the level lays the contestant's egg at a marker and hatches
// it in a headless live dish, and the hatchling lives a few steps. The
// document is untrusted: no egg (with an ERROR line) or a contained
// hatchling, and nothing may crash, leak or end the game.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "WorldFuzzSetup.h"
#include "platform/Random.h"
#include "platform/http/HttpRequest.h"
#include "script/memory/GcObject.h"
#include "world/races/ContestantModal.h"
#include "world/CreatureSelectButton.h"
#include "world/items/ItemTypes.h"
#include "world/levels/Level.h"
#include "world/levels/LevelHost.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"
#include "world/WorldObjects.h"

namespace {

// The game the race is played in: a dish with one room and the chooser.
class RaceGame final : public LevelHost {
 public:
  bool IsLive() const override { return true; }
  void SetLive(bool) override {}
  bool HasPlayerCreature() const override { return false; }
  Vector2 PlayerPosition() const override { return {}; }
  float PlayerCalories() const override { return 0; }
  void SetPlayerCalories(float) override {}
  bool HasDish() const override { return true; }
  float Gravity() const override { return 0; }
  void SetGravity(float) override {}
  bool WaveForce() const override { return false; }
  void SetWaveForce(bool) override {}
  float MaximumZoom() const override { return 20; }
  void SetMaximumZoom(float) override {}
  void SetLineFolder(const std::string&) override {}
  DishEngine* Dish() override { return &headless.dish; }
  std::string ContestantChoice(const std::string& key) const override {
    if (!chooser.result) return "";
    auto found = chooser.result->find(key);
    return found != chooser.result->end() ? found->second : "";
  }

  HeadlessDish headless;
  ContestantModal chooser{Shared()};
};

// A server download that ended with the bytes as its body.
class DownloadedRequest final : public HttpRequest {
 public:
  explicit DownloadedRequest(std::string body) : HttpRequest(nullptr) { Finish(200, std::move(body), ""); }

 private:
  void Start() override {}
};

// The slot holds the bytes as a creature downloaded from the server.
void Download(CreatureSelectButton& slot, const std::string& name, std::string body) {
  slot.chosenName = name;
  slot.request = std::make_shared<DownloadedRequest>(std::move(body));
}

const char* const kLevel =
    "var level = registerlevel();\n"
    "setinfo = func() { level.name = \"race\"; };\n"
    "initialize = func() {};\n"
    "update = func() {};\n"
    "event = func() { level.add_contestant_creature(0, \"lane0\"); level.add_contestant_creature(1, \"lane1\");"
    " level.hatch_all_eggs(); };\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<RoomGenerator> description = [] {
    UseShippedWorld();
    GameRandom::SetSeed(1);
    auto room = RoomGenerator::Generate({10, 8});
    room->markers["lane0"].Init("lane0", {150, 150});
    room->markers["lane1"].Init("lane1", {150, 250});
    CreatureDownloads downloads;
    downloads.isDone = [](const std::shared_ptr<HttpRequest>& request) { return request && request->Finished(); };
    SetCreatureDownloads(std::move(downloads));
    return room;
  }();
  StoreTextAsset("levels/race/level.mc", kLevel);
  GameRandom::SetSeed(1);
  const std::string document(reinterpret_cast<const char*>(data), size);
  {
    RaceGame game;
    game.chooser.Build();
    Download(*game.chooser.selectButtons[0], "rival", document);
    Download(*game.chooser.selectButtons[1], "other", document.substr(0, document.size() / 2));
    game.chooser.ApplyChoice();
    std::unique_ptr<Room> room = BuildRoom(*description, game.headless.dish, true);
    World().levelHost = &game;
    {
      Level level(Shared());
      level.budget = {20000, 1 << 20};
      level.InitFromScript("race/level.mc");
      level.RunScriptEvent("contestants_chosen");
      // The same hatching, whatever the level functions in place.
      for (const auto& item : game.headless.dish.items) {
        if (auto* egg = dynamic_cast<ItemEgg*>(item.get())) egg->Hatch();
      }
      game.headless.Run(5);
    }
    World().levelHost = nullptr;
    game.headless.dish.Clear();
    game.headless.Run(1);
  }
  UncacheAsset("levels/");
  VMHeap::Collect();
  return 0;
}
