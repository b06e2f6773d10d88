// Eggs, nests and plankton: hatching by timer and by the player's key, the
// hatchling, shells, sound and bubbles; nests settling and keeping their
// fae; plankton pushes; creature names and files; placed creatures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/AppTestSupport.h"
#include "app/FakeSoundChannels.h"
#include "app/Key.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "body/CreatureParts.h"
#include "body/limbs/Branch.h"
#include "body/dish/DishEngine.h"
#include "platform/InputState.h"
#include "support/AssetCacheReset.h"
#include "support/FlagGame.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"
#include "world/CreatureFiles.h"
#include "world/items/ItemTypes.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/TilesetScriptInterface.h"
#include "world/rooms/WorldCanvas.h"
#include "world/levels/WorldLog.h"

namespace {

// Builds a square drawing of the given side, with its outline in a group labelled "game".
// Square(4) gives width and height 4 and a path through (0,0), (4,0), (4,4) and (0,4) before
// closing.
std::string Square(int size) {
  const std::string s = std::to_string(size);
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width=")" +
         s + "\" height=\"" + s + R"("><g inkscape:label="game"><path d="M 0 0 L )" + s + " 0 L " + s + " " + s +
         " L 0 " + s + R"( Z" fill="#c0c0a0"/></g></svg>)";
}

// What the dish was asked to show.
struct RecordingEffects : IDishEffects {
  // The body argument is dropped on purpose: a recorded entry is compared by name and amount after
  // the hatching body may already be gone.
  void Emit(const std::string& name, const Vector2& position, b2Body*, float amount) override {
    emitted.push_back({name, position, amount});
  }
  struct Emitted {
    std::string name;
    Vector2 position;
    float amount;
  };
  std::vector<Emitted> emitted;
};

struct FollowingCamera : IDishCamera {
  // Replaces the whole list, so it holds one body at most and a test can compare it with a
  // one-element vector.
  void FollowOnly(b2Body* body) override { followed = {body}; }
  const std::vector<b2Body*>& FollowTargets() const override { return followed; }
  std::vector<b2Body*> followed;
};

// A small creature's document.

class EggsTest : public ::testing::Test {
 protected:
  // Declared first because the dish below is built from shared.Objects(). Members are destroyed in
  // reverse order, so this one also outlasts the dish and the room.
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    // A fixed seed makes the random choices, such as an egg's hatching time, repeat from run to
    // run.
    SeedGameRandom(77);
    EmptyAssetCaches();
    ClearTilesets();
    ClearSoundCache();
    ClearSoundGroups();
    CreateSoundGroups();
    // The handle is kept so that a test can recognise the crack among the playing channels.
    crack = sound.AddFile("sfx/environmental/egg_crack.ogg");
    Key::Create();
    // The shipped scripts, limbs and tilesets, and a test tileset "ocean"
    // with a nest and its fae.
    for (const char* folder : {"cells", "channels", "synapses", "lights", "limbs", "tilesets"})
      std::filesystem::copy(SourceDir() + "/data/" + folder, roots.Data() + folder,
                            std::filesystem::copy_options::recursive);
    // Rewrites the copied list with one more script at its end. It has to follow the copying
    // above, which would otherwise meet a file already in place.
    roots.WriteData("tilesets/scripts.txt", ReadFile(SourceDir() + "/data/tilesets/scripts.txt") + "ocean.mc\n");
    // Registers two batches, a nest whose class is 'faenest' and the fae. The two drawings it adds
    // are the ones written just below.
    roots.WriteData("tilesets/ocean.mc", R"(var tileset = registertileset();
initialize = func() {
  tileset.newTileBatch('nest');
  tileset.body = 'dynamic';
  tileset.class = 'faenest';
  tileset.add('nest.svg');
  tileset.newTileBatch('fae');
  tileset.body = 'dynamic';
  tileset.add('fae.svg');
};
)");
    roots.WriteData("tilesets/ocean/nest.svg", Square(12));
    roots.WriteData("tilesets/ocean/fae.svg", Square(4));
    // The bindings and then the tileset scripts go in after the files above are on disc, since the
    // scripts refer to them.
    InstallScriptBindings();
    InstallTilesetScripts();
    clock.now = 100000;
    keeper = &shared.MakeTimeKeeper(clock);
    auto fx = std::make_unique<RecordingEffects>();
    // Plain pointers are taken before the owners are moved into the dish, so the tests can still
    // read what was recorded. The dish owns both objects from Init on.
    effects = fx.get();
    auto cam = std::make_unique<FollowingCamera>();
    camera = cam.get();
    dish.Init(std::move(fx), std::move(cam));
    dish.live = true;
    services.canvas = &canvas;
    description = RoomGenerator::Generate({16, 10});
    room = BuildRoom(*description, dish, true, services);
  }
  // The room is let go first, while the dish, the canvas and the description it was built from
  // still exist.
  void TearDown() override { room.reset(); }
  // One frame of ms: the clock, the items and (live) a physics step.
  void Frame(int ms) {
    // The order matters: the clock moves, the time keeper picks up the new time, the items act on
    // it, and the physics comes last. With the dish not live, time and items still advance but no
    // body moves. The step is in seconds, so 100 ms becomes 0.1.
    clock.now += ms;
    Shared().timeKeeper->Tick();
    dish.UpdateItems();
    if (dish.live) dish.physics->Step(ms / 1000.0f);
  }
  Vector2 Middle() const { return Vector2(400, 250); }

  TempRoots roots;
  FakeSoundChannels sound;
  uint32_t crack = 0;
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  WorldCanvas canvas;
  RoomServices services;
  RecordingEffects* effects = nullptr;
  FollowingCamera* camera = nullptr;
  DishEngine dish{shared.Objects()};
  std::unique_ptr<RoomGenerator> description;
  std::unique_ptr<Room> room;
};

TEST_F(EggsTest, AnEggHatchesByItsTimerIntoASmallCreatureAndTwoShells) {
  WorldLog log;
  ItemEgg* egg = ItemEgg::FromJsonText(dish, Middle(), BaseCreatureText(), false);
  ASSERT_NE(egg, nullptr);
  // Read now because the hatchling must turn up later with this same id.
  const int id = egg->id;
  EXPECT_EQ(egg->kind, 4);
  EXPECT_FLOAT_EQ(egg->calories, 56);
  EXPECT_GE(egg->hatchTimer.duration, 7000);
  EXPECT_LE(egg->hatchTimer.duration, 11999);
  EXPECT_FALSE(egg->contactListeners.empty());
  const int duration = egg->hatchTimer.duration;
  int elapsed = 0;
  // Stops one frame short of hatching. For a duration of 7000 it ends at 6900 and the next frame
  // lands exactly on 7000; for 7050 it ends at 7000 and the next frame passes it at 7100.
  while (elapsed + 100 < duration) {
    Frame(100);
    elapsed += 100;
  }
  ASSERT_TRUE(dish.creatures.empty());
  // Set just before the last frame, which shows that the name is read at hatching and not when the
  // egg is made.
  egg->creatureName = "pip";
  Frame(100);
  ASSERT_EQ(dish.creatures.size(), 1u);
  auto* hatchling = static_cast<Creature*>(dish.creatures[0].get());
  EXPECT_EQ(hatchling->id, id);
  EXPECT_EQ(hatchling->name, "pip");
  EXPECT_FLOAT_EQ(hatchling->calories, 70);
  EXPECT_NEAR(hatchling->size, 0.02f, 1e-6);
  EXPECT_FLOAT_EQ(hatchling->growth.growthRate, 0.75f);
  EXPECT_FLOAT_EQ(hatchling->growth.targetSize, 1.0f);
  EXPECT_EQ(log.Count("'pip' egg is hatching at "), 1);
  EXPECT_TRUE(egg->dead);
  EXPECT_EQ(egg->body, nullptr);
  // Two shells that touch nothing; the bubble and the crack.
  int shells = 0;
  // The list holds other kinds of item and dead ones too, so the shells are picked out by type,
  // state and name. In Box2D a sensor fixture reports overlaps but pushes nothing.
  for (auto& item : dish.items) {
    auto* shell = dynamic_cast<Item*>(item.get());
    if (shell == nullptr || shell->dead || (shell->name != "eggpiece1" && shell->name != "eggpiece2")) continue;
    ++shells;
    for (b2Fixture* f = shell->body->GetFixtureList(); f; f = f->GetNext()) EXPECT_TRUE(f->IsSensor());
  }
  EXPECT_EQ(shells, 2);
  ASSERT_EQ(effects->emitted.size(), 1u);
  EXPECT_EQ(effects->emitted[0].name, "bubble");
  EXPECT_FLOAT_EQ(effects->emitted[0].amount, 3.0f);
  int crackChannel = -1;
  // A channel counts if it holds the crack sample and was really started. With no such channel the
  // value stays -1 and fails the lower bound.
  for (const auto& [channel, state] : sound.channels)
    if (state.sample == crack && state.starts > 0) crackChannel = channel;
  EXPECT_GE(crackChannel, 6);
  EXPECT_LE(crackChannel, 11);  // "biology"
}

TEST_F(EggsTest, ThePlayersEggWaitsForSpaceWhileLive) {
  ItemEgg* egg = ItemEgg::FromJsonText(dish, Middle(), BaseCreatureText(), true);
  ASSERT_NE(egg, nullptr);
  EXPECT_TRUE(egg->playerEgg);
  EXPECT_TRUE(egg->hatchTimer.paused);
  EXPECT_EQ(camera->followed, std::vector<b2Body*>{egg->body});
  Creature* adopted = nullptr;
  // The handler holds a reference to a local variable and is static to ItemEgg, so it is taken out
  // again at the end of the test.
  ItemEgg::SetPlayerHatchedHandler([&](Creature& c) { adopted = &c; });
  // 150 frames of 100 ms make 15000 ms, beyond the longest timer of 11999 ms, so a timer that was
  // running would have hatched the egg by now.
  for (int i = 0; i < 150; ++i) Frame(100);  // well past any timer
  EXPECT_TRUE(dish.creatures.empty());
  dish.live = false;
  // Code 32 is Space. Pressed while the dish is not live, it must leave the egg alone.
  GameInput().KeyEvent(32, true);
  Frame(100);
  EXPECT_TRUE(dish.creatures.empty());
  // Forgets the held key, so that the press after going live is a new one and not the old one
  // continuing.
  GameInput().Clear();
  dish.live = true;
  GameInput().KeyEvent(32, true);
  Frame(100);
  ASSERT_EQ(dish.creatures.size(), 1u);
  EXPECT_EQ(adopted, dish.creatures[0].get());
  ItemEgg::SetPlayerHatchedHandler(nullptr);
}

TEST_F(EggsTest, EggTextAndDocumentsThatMakeNothing) {
  struct Row {
    const char* text;
    const char* line;
  } rows[] = {
      {"", "ERROR: Cannot create egg with an empty json!"},
      {"{\"name\": \"x\"}", "must be a JSON array"},
      {"[1, 2", "must be a JSON array"},
  };
  for (const Row& row : rows) {
    WorldLog log;
    EXPECT_EQ(ItemEgg::FromJsonText(dish, Middle(), row.text, false), nullptr) << row.text;
    EXPECT_EQ(log.Count(row.line), 1) << row.text;
  }
  EXPECT_TRUE(dish.items.empty());
  WorldLog log;
  // A document the reader turns down: the egg cracks and leaves no creature.
  ItemEgg* egg = ItemEgg::FromJsonText(dish, Middle(), "[]", false);
  // "[]" is a proper JSON array, so the egg is made; the document is turned down only when Hatch
  // tries to build from it.
  ASSERT_NE(egg, nullptr);
  EXPECT_EQ(egg->Hatch(), nullptr);
  EXPECT_TRUE(egg->dead);
  EXPECT_TRUE(dish.creatures.empty());
  EXPECT_EQ(log.Count("ERROR: the creature document made no creature"), 1);
}

// A room's or a level's creatures and eggs, from a file or from text, each
// held to the one cap on creature texts before anything parses them.
TEST_F(EggsTest, PlacedCreatureTextsAreHeldToTheCapBeforeParsing) {
  const std::string valid = BaseCreatureText();
  const struct {
    const char* what;
    std::string text;
    const char* line;  // printed once; "" for none
  } texts[] = {
      // Still a creature document, only too large.
      {"too large", valid + std::string(CreatureDocument::kMaxTextBytes, ' '),
       "bytes, more than the 4194304 a creature may have"},
      {"truncated", valid.substr(0, valid.size() / 2), ""},
      {"valid", valid, ""},
  };
  // Makes a placing function for creatures or for eggs. The inner function copies the flag because
  // it is called after this one has returned. Each call overwrites the same file, and a nonzero id
  // counts as placed.
  auto fromFile = [&](bool egg) {
    return [this, egg](const std::string& text) {
      roots.WriteUser("creatures/odd.json", text);
      return PlaceCreatureFile(dish, "odd", Middle(), egg) != 0;
    };
  };
  const struct {
    const char* what;
    std::function<bool(const std::string&)> place;
  } paths[] = {
      {"a creature file", fromFile(false)},
      {"an egg file", fromFile(true)},
      {"a level's creature text",
       [this](const std::string& text) {
         std::unique_ptr<Creature> made = ReadUntrustedCreatureText(dish, text, "the level's creature");
         // Noted before the move, since the pointer is empty once the dish has taken the creature.
         const bool built = made != nullptr;
         if (made) dish.AddCreature(std::move(made));
         return built;
       }},
      {"an egg's text", [this](const std::string& text) { return ItemEgg::FromJsonText(dish, Middle(), text, false); }},
  };
  for (const auto& path : paths) {
    for (const auto& t : texts) {
      SCOPED_TRACE(std::string(path.what) + ", " + t.what);
      WorldLog log;
      const bool made = path.place(t.text);
      // Only the unchanged text may build anything. The oversized one differs from it just by
      // trailing spaces, which JSON allows, so its size alone is the reason for refusing it.
      EXPECT_EQ(made, t.text == valid);
      if (*t.line != '\0') {
        EXPECT_EQ(log.Count(t.line), 1);
      }
    }
  }
}

TEST_F(EggsTest, AnEggKeepsOutOfItsParentsWay) {
  ItemEgg* egg = ItemEgg::FromJsonText(dish, Middle(), BaseCreatureText(), false);
  ASSERT_NE(egg, nullptr);
  // 40000 does not fit the 16-bit group index of a Box2D filter, so the id has to be mapped. The
  // mapped group must be negative, because Box2D keeps fixtures sharing a negative group apart.
  egg->SetGroupIndex(40000);
  for (b2Fixture* f = egg->body->GetFixtureList(); f; f = f->GetNext()) {
    EXPECT_EQ(f->GetFilterData().groupIndex, CollisionGroupFor(40000));
    EXPECT_LT(f->GetFilterData().groupIndex, 0);
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
  }
  // Creatures lay theirs through the installed spawner.
  InstallEggSpawner();
  DishItem* laid =
      TheCreaturePartMakers().eggs->Spawn(Middle(), nlohmann::ordered_json::parse(BaseCreatureText()), dish);
  // Taken out before the checks, because a failing ASSERT returns at once and would leave the
  // spawner installed.
  TheCreaturePartMakers().eggs = nullptr;
  ASSERT_NE(dynamic_cast<ItemEgg*>(laid), nullptr);
  EXPECT_FALSE(static_cast<ItemEgg*>(laid)->playerEgg);
}

// A hatchling takes its egg's id; the eggs it lays then must not collide
// with any of its bodies, as the physics' own filter decides.
TEST_F(EggsTest, AHatchlingNeverCollidesWithTheEggsItLays) {
  ItemEgg* egg = ItemEgg::FromJsonText(dish, Middle(), BaseCreatureText(), false);
  ASSERT_NE(egg, nullptr);
  Creature* hatchling = egg->Hatch();
  ASSERT_NE(hatchling, nullptr);
  ASSERT_EQ(hatchling->id, egg->id);

  // The game and its level are locals, lent to the shared state for one update and withdrawn
  // before any check can return early. The level carries the "egg_laying" flag.
  RunningGame game;
  auto level = std::make_unique<FlagLevel>();
  level->flags = {"egg_laying"};
  game.level = std::move(level);
  shared.SetGameWindow(&game);
  InstallEggSpawner();
  // Well above the 70 a hatchling starts with, so that a single update is enough to lay an egg.
  hatchling->calories = 200.0f;
  const size_t itemsBefore = dish.items.size();
  hatchling->UpdateFrame();
  TheCreaturePartMakers().eggs = nullptr;
  shared.SetGameWindow(nullptr);
  ASSERT_EQ(dish.items.size(), itemsBefore + 1) << "one egg laid";
  auto* laid = dynamic_cast<ItemEgg*>(dish.items.back().get());
  ASSERT_NE(laid, nullptr);
  ASSERT_NE(laid->body, nullptr);

  // Box2D's default filter: fixtures in the same nonzero group collide if it is positive and not
  // if it is negative; otherwise their category and mask bits decide.
  b2ContactFilter filter;
  int pairs = 0;
  for (Branch* branch : hatchling->branches) {
    for (b2Fixture* mine = branch->body->GetFixtureList(); mine; mine = mine->GetNext()) {
      for (b2Fixture* shell = laid->body->GetFixtureList(); shell; shell = shell->GetNext()) {
        ++pairs;
        EXPECT_FALSE(filter.ShouldCollide(mine, shell));
      }
    }
  }
  // Guards against an empty pass: with no fixtures on either side the loops would check nothing.
  EXPECT_GT(pairs, 0);
}

TEST_F(EggsTest, ANestSettlesOnRockAndKeepsSixFae) {
  dish.physics->world->SetGravity(b2Vec2(0, 300));
  Tile* tile = FindTileset("ocean")->GetTile("nest", 0);
  auto* nest = dynamic_cast<ItemNest*>(dish.FindItemById(tile->Spawn(dish, *room, Middle())));
  ASSERT_NE(nest, nullptr);
  // Allows up to 300 frames of 20 ms, six seconds, and ends as soon as the nest has settled.
  for (int i = 0; i < 300 && nest->settling; ++i) Frame(20);
  ASSERT_FALSE(nest->settling);
  // A disabled body takes no part in Box2D's simulation, so the settled nest stays where it is.
  EXPECT_FALSE(nest->body->IsEnabled());
  // 200 seconds in one-second frames, to show that the number of fae stops at six.
  for (int i = 0; i < 200; ++i) Frame(1000);
  EXPECT_EQ(nest->fae.size(), 6u);
  dish.FindItemById(nest->fae[0])->Destroy();
  for (int i = 0; i < 25; ++i) Frame(1000);
  EXPECT_EQ(nest->fae.size(), 6u);
}

TEST_F(EggsTest, PlanktonIsPushedOnlyWhileTheDishRuns) {
  roots.WriteData("tilesets/ocean/plankton.svg", Square(4));
  Tileset set;
  set.name = "ocean";
  Tile* tile = set.AddTile("plankton", "plankton.svg", {{"body", "dynamic"}, {"class", "plankton"}});
  for (float speed : {0.0f, 1.0f}) {
    auto* plankton = dynamic_cast<ItemPlankton*>(dish.FindItemById(tile->Spawn(dish, *room, Middle())));
    ASSERT_NE(plankton, nullptr);
    EXPECT_EQ(plankton->kind, 0);  // the tile's material decides; none given
    EXPECT_FLOAT_EQ(plankton->body->GetLinearDamping(), 0.5f);
    dish.SetSpeed(speed);
    float fastest = 0;
    // Eleven seconds of frames. The peak speed is kept because damping slows the plankton again
    // after a push, so its speed at the end could mislead.
    for (int i = 0; i < 110; ++i) {
      Frame(100);
      fastest = std::max(fastest, plankton->body->GetLinearVelocity().Length());
    }
    if (speed == 0) {
      EXPECT_EQ(fastest, 0.0f);
    } else {
      EXPECT_GT(fastest, 0.0f);
    }
    plankton->Destroy();
  }
}

// Names the game makes (typed, sent to the server) keep to lower case; a
// file on disc may also have capitals and "_". A file the rule takes is
// read from the player's folder; any other is refused with an ERROR line,
// even when a file of that name is there.
TEST(CreatureNames, TheRuleForNamesThatBecomePaths) {
  TempRoots roots;
  EmptyAssetCaches();
  WorldLog log;
  struct Row {
    std::string name;
    bool ok;
    bool file;
  } rows[] = {{"swimmer", true, true},
              {"big-fish.2", true, true},
              {"a", true, true},
              {"x0.y1", true, true},
              {"", false, false},
              {".hidden", false, false},
              {"end.", false, false},
              {"a..b", false, false},
              {"Swimmer", false, true},
              {"a/b", false, false},
              {"a_b", false, true},
              {"a b", false, false},
              {"My Fish", false, false},
              {"fish!", false, false},
              {"caf\xc3\xa9", false, false},
              {"tab\tfish", false, false},
              {std::string(64, 'A'), false, true},
              {std::string(65, 'a'), false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsCreatureName(row.name), row.ok);
    EXPECT_EQ(IsCreatureFileName(row.name), row.file);
    // An empty name has no file to write, and one with a slash would point into a subfolder.
    if (row.name.empty() || row.name.find('/') != std::string::npos) continue;
    // Each file contains its own name, so a read that returned another file's text would show.
    roots.WriteUser("creatures/" + row.name + ".json", "[\"" + row.name + "\"]");
    EXPECT_EQ(ReadCreatureFile(row.name), row.file ? "[\"" + row.name + "\"]" : "");
  }
  // 64 characters is the longest name accepted; the table's last row shows 65 refused.
  EXPECT_TRUE(IsCreatureName(std::string(64, 'a')));
  // This name went through both rules and one read, yet one line is expected: the read reports a
  // refusal, the rules themselves are silent.
  EXPECT_EQ(log.Count("ERROR: refused creature name 'My Fish'"), 1);
  EmptyAssetCaches();
}

TEST(CreatureNames, ThePlayersFileComesFirst) {
  TempRoots roots;
  EmptyAssetCaches();
  roots.WriteData("creatures/both.json", "[\"game\"]");
  roots.WriteUser("creatures/both.json", "[\"own\"]");
  roots.WriteData("creatures/shipped.json", "[\"game\"]");
  WorldLog log;
  EXPECT_EQ(ReadCreatureFile("both"), "[\"own\"]");
  EXPECT_EQ(ReadCreatureFile("shipped"), "[\"game\"]");
  EXPECT_EQ(ReadCreatureFile("none"), "");
  // The path would lead to a file that exists, so the empty result comes from refusing the name
  // and not from a missing file.
  EXPECT_EQ(ReadCreatureFile("../creatures/both"), "");
  EXPECT_EQ(log.Count("ERROR: refused creature name '../creatures/both'"), 1);
  EmptyAssetCaches();
}

TEST_F(EggsTest, PlacedCreaturesAndEggsAreBuiltOnceAndRemoved) {
  WorldLog log;
  roots.WriteData("creatures/swimmer.json", BaseCreatureText());
  description->creatures.push_back(RoomCreature::Create("swimmer", {300, 200}, false));
  description->creatures.push_back(RoomCreature::Create("swimmer", {500, 200}, true));
  description->creatures.push_back(RoomCreature::Create("nobody", {500, 200}, false));
  description->creatures.push_back(RoomCreature::Create("Bad Name", {500, 200}, false));
  BuildCreatures(*description, dish);
  RoomCreature& swimmer = *description->creatures[0];
  RoomCreature& egg = *description->creatures[1];
  ASSERT_EQ(dish.creatures.size(), 1u);
  EXPECT_EQ(swimmer.builtId, dish.creatures[0]->Id());
  EXPECT_LT(Vector2::DistanceBetween(dish.creatures[0]->GetPosition(), {300, 200}), 1.0f);
  ASSERT_NE(dynamic_cast<ItemEgg*>(dish.FindItemById(egg.builtId)), nullptr);
  // 0 means nothing was built. "nobody" is a proper name without a file, while "Bad Name" breaks
  // the rule for names.
  EXPECT_EQ(description->creatures[2]->builtId, 0);
  EXPECT_EQ(description->creatures[3]->builtId, 0);
  EXPECT_EQ(log.Count("ERROR: refused creature name 'Bad Name'"), 1);

  // Both still hold the id of what they built, so a second Build reports an error and adds
  // nothing: two lines, one for each.
  swimmer.Build(dish);
  egg.Build(dish);
  EXPECT_EQ(log.Count("ERROR: RoomCreature is trying to re-build its creature before deleting the old one!"), 2);
  EXPECT_EQ(dish.creatures.size(), 1u);

  // Copied first because Remove sets builtId back to 0, and the dead egg is looked up by its id
  // afterwards.
  const int eggId = egg.builtId;
  swimmer.Remove(dish);
  egg.Remove(dish);
  // Removal marks the creature as destroyed; it is still in the dish's list here, as no update has
  // run since.
  EXPECT_TRUE(dish.creatures[0]->IsDestroyed());
  EXPECT_TRUE(dish.FindItemById(eggId)->dead);
  EXPECT_EQ(swimmer.builtId, 0);
}

}  // namespace
