#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/sound/SoundAsset.h"
#include "app/time/Timer.h"
#include "world/items/Item.h"

class Creature;
struct LevelCreatureSize;

// An egg holding a creature's document: it hatches after its timer, or, the
// player's own egg, when the player clicks or presses Space while live.
// While the level's flag kEggsWaitFlag is on, the timers stand still and
// eggs hatch only when the level hatches them.
class ItemEgg : public Item {
 public:
  static constexpr const char* kEggsWaitFlag = "eggs_wait";
  static constexpr float kHatchlingCalories = 70.0f;
  static constexpr float kHatchlingScale = 0.02f;

  std::optional<nlohmann::ordered_json> creatureJson;  // the document it hatches
  bool playerEgg = false;
  bool layingPress = false;              // the player egg's first update: its input laid it
  Timer hatchTimer;                      // "hatch"; paused for the player's egg
  std::string creatureName = "mystery";  // given to the hatchling
  std::optional<Vector2> spawnPoint;     // where it was first seen away from (0, 0)
  SoundRef crackSound;

  // A random "egg" tile of the tileset "game" placed at the position,
  // holding the document. None when there is no such tile or it makes no egg.
  static ItemEgg* Spawn(DishEngine& dish, const Vector2& position, nlohmann::ordered_json creatureJson, bool playerEgg);
  // The same from document text; text that is not a JSON array, or passes
  // the creature document's table of limits (CreatureFileLimits), is
  // refused (logged) and makes no egg. `size` gets what the egg keeps.
  static ItemEgg* FromJsonText(DishEngine& dish, const Vector2& position, const std::string& text, bool playerEgg,
                               LevelCreatureSize* size = nullptr);
  // What the game window does with the player's hatchling (makes it its
  // player creature); nothing until one is installed.
  static void SetPlayerHatchedHandler(std::function<void(Creature&)> handler);

  // The creature comes out at 2 % of its size, the shells fall apart, the
  // egg goes. Gives the hatchling, or none when its document made none.
  Creature* Hatch();
  // The egg never collides with the creature of that id.
  void SetGroupIndex(int creatureId);

  void Init() override;
  void Update(bool live) override;
};

// Lets creatures lay eggs of the "game" tileset. Idempotent.
void InstallEggSpawner();

// A nest: it sinks until it rests on something static, then keeps up to six
// fae of the "ocean" tileset around it.
class ItemNest : public Item {
 public:
  static constexpr int kMaxFae = 6;

  bool settling = true;
  Timer spawnTimer;      // between fae, while fewer than the most
  Timer settleTimer;     // 100 ms of resting on a static body settles it
  std::vector<int> fae;  // ids of the fae it made that are still alive
  int maxFae = kMaxFae;

  void SpawnFae();
  void Init() override;
  void Update(bool live) override;
};

// Plankton: a random push now and then, scaled by the dish's speed.
class ItemPlankton : public Item {
 public:
  Timer bumpTimer;  // "bump", 10 s

  void Init() override;
  void Update(bool live) override;
};
