/*
 * Gives eggs, nests and plankton their behaviour, and lays eggs that carry a creature document.
 * Spawn places an egg tile and attaches the document, Update waits for the timer or, for a
 * player's egg, for a press, and Hatch turns the document into a creature in the dish and breaks
 * the shell. A nest first settles against something static and then keeps up to maxFae fae alive,
 * while plankton gets a random push now and then. Hatching on time, settling, spawning and pushing
 * all need a live update.
 */
#include "world/items/ItemTypes.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "app/AppState.h"
#include "app/Cursor.h"
#include "app/Dendrell.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/ModeKinds.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/Creature.h"
#include "body/CreatureParts.h"
#include "body/dish/DishEngine.h"
#include "platform/data/Json.h"
#include "platform/KeyCodes.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "world/CreatureFiles.h"
#include "world/levels/LevelCreatureDocument.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/Tileset.h"

namespace {
constexpr int kPlanktonPeriod = 10000;  // ms between plankton pushes

// Holds the one handler for hatched player eggs in a slot of appState; setting another replaces
// it.
struct HatchedHandler {
  static constexpr SharedSlot kSlot = SharedSlot::kPlayerHatched;
  std::function<void(Creature&)> handle;
};

std::function<void(Creature&)>& PlayerHatchedHandler() { return appState->Owned<HatchedHandler>().handle; }

// The eggs use this to tell an unset spawn point: one within a millionth of 0 on both axes counts
// as none.
bool NearOrigin(const Vector2& v) { return std::fabs(v.x) < 1e-6f && std::fabs(v.y) < 1e-6f; }

// A flag of the level played in the game the dish belongs to.
bool LevelFlag(const DishEngine& dish, const std::string& flag) {
  const PlayMode* game = dish.Objects().gameWindow;
  return game != nullptr && game->level != nullptr && game->level->GetFlag(flag);
}

// The frame time scaled by the dish's speed, in whole ms.
int32_t ScaledFrameMs(const DishEngine* dish) {
  const TimeKeeper* keeper = dish != nullptr ? dish->Objects().timeKeeper : nullptr;
  // Without a time keeper the result is 0, so timers fed with it stand still. A frame of 16 ms at
  // speed 2 gives 32.
  const float frame = keeper != nullptr ? keeper->frameMs : 0.0f;
  return ToIntChecked(frame * (dish != nullptr ? dish->Speed() : 1.0f));
}

// A random tile of the batch placed at the point; the item it made, if any.
DishItem* PlaceFrom(DishEngine& dish, const std::string& tileset, const std::string& batch, const Vector2& point) {
  Tileset* set = FindTileset(tileset);
  Tile* tile = set != nullptr ? set->GetTile(batch, -1) : nullptr;
  Room* room = BuiltRoomOf(dish);
  if (tile == nullptr || room == nullptr) return nullptr;
  return dish.FindItemById(tile->Spawn(dish, *room, point));
}
}  // namespace

// Returns null when the tile, the built room or the egg item is missing. The egg is made by the
// tile like any placed object and then looked up in the dish by its id.
ItemEgg* ItemEgg::Spawn(DishEngine& dish, const Vector2& position, nlohmann::ordered_json document, bool isPlayerEgg) {
  Tileset* game = FindTileset("game");
  Tile* tile = game != nullptr ? game->GetTile("egg", -1) : nullptr;
  if (tile == nullptr) return nullptr;
  Room* room = BuiltRoomOf(dish);
  if (ErrorIf(room == nullptr, "no room to lay an egg into")) return nullptr;
  // The cast gives null both when the tile made no item and when the item is of another class.
  auto* egg = dynamic_cast<ItemEgg*>(dish.FindItemById(tile->Spawn(dish, *room, position)));
  if (egg == nullptr) return nullptr;
  egg->creatureJson = std::move(document);
  // The paused timer is what marks the egg as waiting for a press: Update then takes the branch
  // that reads the click and Space. layingPress holds that branch back for one update.
  if (isPlayerEgg) {
    egg->playerEgg = true;
    egg->layingPress = true;
    egg->hatchTimer.paused = true;
    if (dish.camera) dish.camera->FollowOnly(egg->body);
  }
  return egg;
}

ItemEgg* ItemEgg::FromJsonText(DishEngine& dish, const Vector2& position, const std::string& text, bool isPlayerEgg,
                               LevelCreatureSize* size) {
  // The egg keeps the document until it hatches: held to what a creature
  // may hold before it is parsed, and again once it is.
  std::optional<nlohmann::ordered_json> document = ReadLevelEggDocument(text, size);
  // A refused document ends here, before anything is placed in the room.
  if (!document) return nullptr;
  return Spawn(dish, position, std::move(*document), isPlayerEgg);
}

void ItemEgg::SetPlayerHatchedHandler(std::function<void(Creature&)> handler) {
  PlayerHatchedHandler() = std::move(handler);
}

// Called by CreateItem once the body is bound. tracksContacts has to be set here, as CreateItem
// reads it right after to add the listeners.
void ItemEgg::Init() {
  tracksContacts = true;
  kind = 4;
  hatchTimer = CreateNamedTimer(RandomWhole(5000.0f, 7000.0f), "hatch");
  hatchTimer.repeat = false;
  calories = 56.0f;
  crackSound = LoadSoundAsset("sfx/environmental/egg_crack.ogg");
}

void ItemEgg::Update(bool live) {
  Item::Update(live);
  if (dead || body == nullptr) return;
  // Stands before the test for live, so the place where the egg was laid is noted even in a dish
  // at rest. It is kept when the egg drifts later, and Hatch makes it the creature's start point.
  if (!spawnPoint || NearOrigin(*spawnPoint)) spawnPoint = GetPosition();
  // The Space or click that went live and laid the egg does not also hatch it.
  const bool laying = std::exchange(layingPress, false);
  if (!live) return;
  if (hatchTimer.paused) {
    const Cursor* cursor = dish != nullptr ? dish->Objects().cursor : nullptr;
    const bool clicked = cursor != nullptr && cursor->left.pressed;
    if (!laying && (clicked || Key::Hit("", KeyCode::kSpace) > 0)) Hatch();
  } else if (dish != nullptr && LevelFlag(*dish, kEggsWaitFlag)) {
    // A race's eggs wait for its go, however long its countdown takes.
    return;
  } else if (hatchTimer.Update()) {
    Hatch();
  }
}

// The egg breaks even without a creature: if the document is missing or cannot be read, the shell,
// bubble and sound still come, the egg is destroyed and null is returned.
Creature* ItemEgg::Hatch() {
  if (dead || body == nullptr || dish == nullptr) return nullptr;
  // Position and angle are copied first, because Destroy at the end sets the body to null while
  // the caller may still need the creature placed there.
  const Vector2 at = GetPosition();
  const float angle = body->GetAngle();
  Log(std::string(22, ' ') + "'" + creatureName + "' egg is hatching at " + std::to_string(ToIntChecked(at.x)) + ", " +
      std::to_string(ToIntChecked(at.y)) + " ... ");
  Creature* hatched = nullptr;
  if (creatureJson) {
    if (std::unique_ptr<Creature> creature = ReadUntrustedCreature(*dish, *creatureJson)) {
      creature->name = creatureName;
      // The hatchling takes over the egg's id.
      creature->id = id;
      // Its bodies were built in the collision group of the id it was read
      // with; the eggs it lays take this one's, and must not touch it.
      for (Branch* branch : creature->branches) creature->AdoptBranch(branch);
      creature->calories = kHatchlingCalories;
      creature->SetPosition(at, 0.0f);
      // The plain pointer is taken before ownership passes to the dish, since creature is empty
      // after the move.
      hatched = creature.get();
      dish->AddCreature(std::move(creature));
      // The start point is where the egg was first noted, not where it hatches, unless none was
      // noted.
      hatched->startPoint = spawnPoint && !NearOrigin(*spawnPoint) ? *spawnPoint : at;
      hatched->Rescale(kHatchlingScale);
      hatched->growth.growthRate = 0.75f;
      hatched->growth.targetSize = LevelFlag(*dish, "egg_babies") ? 0.5f : 1.0f;
      // Called last, so the handler gets a creature that is already in the dish with its size and
      // growth set.
      if (playerEgg && PlayerHatchedHandler()) PlayerHatchedHandler()(*hatched);
    }
  }
  // The two halves of the shell stay where the egg was and touch nothing.
  for (const char* batch : {"eggpiece1", "eggpiece2"}) {
    DishItem* shell = PlaceFrom(*dish, "game", batch, at);
    if (shell == nullptr || shell->body == nullptr) continue;
    // Just the angle is taken from the egg; the position stays as the tile placed it.
    shell->body->SetTransform(shell->body->GetPosition(), angle);
    for (b2Fixture* f = shell->body->GetFixtureList(); f != nullptr; f = f->GetNext()) f->SetSensor(true);
  }
  dish->Emit("bubble", at, nullptr, 3.0f);
  if (crackSound) PlaySampleInGroup(crackSound, "biology", false, false, 1.0f);
  // Sets dead and clears the body, so a later Update stops early and a second Hatch returns null.
  Destroy();
  return hatched;
}

void ItemEgg::SetGroupIndex(int creatureId) {
  // Box2D's group is 16 bits: ids above 32767 would wrap, so the creature's own mapping is used.
  if (body != nullptr) SetCollisionGroup(body, CollisionGroupFor(creatureId));
}

namespace {
// Lets code that knows only IEggSpawner lay eggs in a room. The document is copied, since the egg
// keeps its own, and these eggs hatch by their timer rather than by a press.
class RoomEggSpawner final : public IEggSpawner {
 public:
  static constexpr SharedSlot kSlot = SharedSlot::kEggSpawner;
  DishItem* Spawn(const Vector2& position, const nlohmann::ordered_json& document, DishEngine& dish) override {
    return ItemEgg::Spawn(dish, position, document, false);
  }
};
}  // namespace

// Hands out a plain pointer; appState stays the owner of the spawner.
void InstallEggSpawner() { TheCreaturePartMakers().eggs = &appState->Owned<RoomEggSpawner>(); }

void ItemNest::Init() {
  tracksContacts = true;
  kind = 0;
  settling = true;
  spawnTimer = NewTimer(RandomWhole(13000.0f, 7000.0f), true);
  settleTimer = NewTimer(100, true);
}

// Works in two phases. While settling, it waits for contact with a static body and then switches
// its own body off; after that it looks after its fae. An update in the first phase returns before
// the second.
void ItemNest::Update(bool live) {
  Item::Update(live);
  if (!live || dead || body == nullptr) return;
  if (settling) {
    std::erase_if(contactListeners, [](const std::unique_ptr<ContactListener>& l) { return l->finished; });
    bool settled = false;
    for (auto& listener : contactListeners) {
      for (const ContactRecord& contact : listener->contacts) {
        const b2Fixture* other = contact.Other(listener->fixture);
        // The settle timer comes last in the test, so it advances just while something static is
        // touched; time spent falling or lying on another loose item does not count.
        if (other != nullptr && other->GetBody()->GetType() == b2_staticBody && settleTimer.Update()) settled = true;
      }
    }
    if (settled) {
      settling = false;
      // The listeners are no longer needed once settled, and they are unregistered before they are
      // freed. A disabled body neither moves nor collides, but its position can still be read,
      // which SpawnFae does.
      for (auto& listener : contactListeners) listener->Unregister();
      contactListeners.clear();
      body->SetEnabled(false);
    }
    return;
  }
  // The nest holds ids rather than pointers, so a fae that is gone from the dish is found missing
  // here and its place becomes free.
  std::erase_if(fae, [this](int faeId) {
    const DishItem* one = dish->FindItemById(faeId);
    return one == nullptr || one->dead;
  });
  // With the nest full, the timer is not updated at all: after a loss the wait goes on from where
  // it stopped.
  if (static_cast<int>(fae.size()) < maxFae && spawnTimer.Update(ScaledFrameMs(dish))) SpawnFae();
}

void ItemNest::SpawnFae() {
  Tileset* ocean = FindTileset("ocean");
  Tile* tile = ocean != nullptr ? ocean->GetTile("fae", -1) : nullptr;
  Room* room = BuiltRoomOf(*dish);
  if (tile == nullptr || room == nullptr) return;
  const int faeId = tile->Spawn(*dish, *room, GetPosition());
  // An id the dish cannot find is not stored, so it takes up no place among the nest's fae.
  if (dish->FindItemById(faeId) != nullptr) {
    fae.push_back(faeId);
  } else {
    Log("ERROR: nest can't find the fae it just tried to spawn!");
  }
}

// bumpTimer is the plankton's own and separate from the "bump" timer in timers, so a tile that
// also lists the bump behaviour gets both kinds of push.
void ItemPlankton::Init() {
  tracksContacts = true;
  kind = 2;
  bumpTimer = CreateNamedTimer(kPlanktonPeriod, "bump");
  bumpTimer.repeat = true;
  bumpTimer.RandomizeRemaining(0);
  if (body != nullptr) {
    body->SetLinearDamping(0.5f);
    body->SetAngularDamping(0.5f);
  }
}

void ItemPlankton::Update(bool live) {
  Item::Update(live);
  if (!live || dead || body == nullptr) return;
  // Fed with the dish's scaled time, so pushes come more often when the dish runs faster.
  if (!bumpTimer.Update(ScaledFrameMs(dish))) return;
  const float mass = body->GetMass();
  const int a = RandomWhole(100.0f, -50.0f);
  const int b = RandomWhole(100.0f, -50.0f);
  // As in Item::Bump, the mass cancels out of the change of speed; the last argument wakes a
  // sleeping body.
  body->ApplyLinearImpulseToCenter(b2Vec2(mass * static_cast<float>(a), mass * static_cast<float>(b)), true);
  bumpTimer.RandomizeRemaining(0);
}
