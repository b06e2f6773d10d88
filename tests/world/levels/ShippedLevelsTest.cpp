// The shipped levels played headless: each loads its room, puts the
// player's creature at the start and plays 900 live frames without an
// error; the tutorial sees its creature drift off, the sandbox its reef
// stamp and its hatched egg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "body/Creature.h"
#include "body/limbs/Branch.h"
#include "body/physics/PhysicsEngine.h"
#include "bindings/CreatureDocument.h"
#include "brain/cells/Synapse.h"
#include "brain/HexTile.h"
#include "brain/Ganglion.h"
#include "brain/Brain.h"
#include "platform/KeyCodes.h"
#include "platform/files/Files.h"
#include "gui/ZelCanvas.h"
#include "app/files/ScriptFiles.h"
#include "app/time/PulseTimers.h"
#include "world/items/ItemTypes.h"
#include "world/map/LevelDot.h"
#include "world/races/Countdown.h"
#include "world/editor/MapLayer.h"
#include "world/levels/PlayFixture.h"
#include "world/levels/RecordingWorkshop.h"
#include "support/CreatureSamples.h"
#include "support/StandInWorkshop.h"

namespace {

class ShippedLevelsTest : public playtest::PlayTest {
 protected:
  static nlohmann::ordered_json ReadCreature(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::ordered_json::parse(text.str());
  }
  static nlohmann::ordered_json CreatureFixture(const std::string& name) {
    return ReadCreature(SourceDir() + "/tests/fixtures/creatures/" + name);
  }
  // A creature file of the shipped data.
  static nlohmann::ordered_json ShippedJson(const std::string& path) {
    return ReadCreature(SourceDir() + "/data/" + path);
  }
  void SetUp() override {
    PlayTest::SetUp();
    // The whole shipped data; the temporary roots come back afterwards.
    Files::SetDataRoot(SourceDir() + "/data/");
    EmptyAssetCaches();
    // The shared pulses run as from the game's start, so the rooms sway
    // with their wave as they do live.
    shared.State().pulses.Create();
  }
  // Every shipped level's script, relative to data/levels, in order.
  static std::vector<std::string> ShippedLevelScripts() {
    namespace fs = std::filesystem;
    std::vector<std::string> levels;
    for (const auto& entry : fs::recursive_directory_iterator(SourceDir() + "/data/levels")) {
      if (entry.path().filename() == "level.mc")
        levels.push_back(fs::relative(entry.path(), SourceDir() + "/data/levels").generic_string());
    }
    std::sort(levels.begin(), levels.end());
    return levels;
  }
  // Loads the shipped level as the application's NewGame does.
  void PlayShipped(const std::string& name) {
    PlayScript(name);
    LoadRest();
  }
  // First Dive's steps each done by its own action (a fin, a muscle made in
  // the muscles category, the brain view, a wired pacemaker), so its goal
  // counts; the workshop records the category and mode.
  void DoFirstDivesStepsByHand(RecordingWorkshop*& workshop) {
    ASSERT_TRUE(window->AdoptPlayerCreature(CreatureFixture("fin_alone.json")));
    Tick();
    workshop->category = "muscles";
    Creature& creature = *window->Player();
    creature.AddMuscle(creature.branches[1]->body, creature.branches[2]->body, Vector2(2, 0), Vector2(-2, 0));
    Tick();
    workshop->mode = 0;
    Tick();
    ASSERT_TRUE(window->AdoptPlayerCreature(CreatureFixture("fin_pacemaker.json")));
    Tick();
  }
  // Each game window from here on gets a recording workshop; the reference
  // follows the newest.
  RecordingWorkshop*& RecordWorkshop() {
    SetGameWorkshopMaker([this](GameWindow&) {
      auto made = std::make_unique<RecordingWorkshop>();
      recordingWorkshop = made.get();
      return made;
    });
    return recordingWorkshop;
  }
  // Takes out up to `most` synapses onto the neurons named `post`, the
  // last first (as undoing the latest wires does); returns how many.
  static int DropWires(nlohmann::ordered_json& creature, const std::string& post, int most) {
    std::set<int64_t> targets;
    for (const auto& biobit : creature[4]) {
      if (biobit.value("name", "") == post) targets.insert(biobit["id"].get<int64_t>());
    }
    int dropped = 0;
    for (size_t b = creature[4].size(); b-- > 0 && dropped < most;) {
      nlohmann::ordered_json& biobit = creature[4][b];
      if (!biobit.contains("syns")) continue;
      nlohmann::ordered_json& synapses = biobit["syns"];
      for (size_t i = synapses.size(); i-- > 0 && dropped < most;) {
        if (targets.count(synapses[i]["post"].get<int64_t>()) == 0) continue;
        synapses.erase(i);
        ++dropped;
      }
    }
    return dropped;
  }
  // A limb on the core and the branch on its tip, turned about the core's
  // centre to the angle (degrees; 0 straight ahead, below the line above 0).
  static void TurnLimb(nlohmann::ordered_json& creature, int limb, float degrees) {
    for (auto& branch : creature[2]) {
      const int index = branch["branch"].get<int>();
      if (index != limb && branch["parent"].get<int>() != limb) continue;
      const float radius = std::hypot(branch["px"].get<float>(), branch["py"].get<float>());
      const float radians = degrees * 0.017453292f;
      branch["px"] = radius * std::cos(radians);
      branch["py"] = radius * std::sin(radians);
      const float angle = std::fmod(degrees + 360.0f, 360.0f);
      branch["pa"] = angle;
      branch["angle"] = angle;
      if (index != limb) branch["pa0"] = angle;
    }
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const std::string& line : logLines) {
      if (line.find("ERROR") != std::string::npos) errors.push_back(line);
    }
    return errors;
  }
  RecordingWorkshop* recordingWorkshop = nullptr;
};

TEST_F(ShippedLevelsTest, BothLevelsPlayNineHundredLiveFrames) {
  for (const char* name :
       {"tutorials/full/level.mc", "tutorials/steer/level.mc", "tutorials/light/level.mc", "tutorials/eat/level.mc",
        "tutorials/grab/level.mc", "sandbox/level.mc", "shallows/currents/level.mc", "shallows/nursery/level.mc"}) {
    SCOPED_TRACE(name);
    logLines.clear();
    PlayShipped(name);
    ASSERT_TRUE(window->loaded);
    ASSERT_NE(window->room, nullptr);
    Creature* player = window->Player();
    ASSERT_NE(player, nullptr);
    const Vector2 start = window->room->GetMarker("start");
    EXPECT_EQ(TheLevel().StartPosition().ToString(true), start.ToString(true));
    EXPECT_EQ(player->GetPosition().ToString(true), start.ToString(true));
    window->SetLive(true);
    Tick(900);
    EXPECT_TRUE(window->live);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// Every shipped creature, and the level's own example, placed at the start
// of every shipped level stands in open water: a start too near the rock
// shows the creature half inside it until it goes live and is shoved out.
TEST_F(ShippedLevelsTest, EveryStartLeavesRoomForEveryShippedCreature) {
  namespace fs = std::filesystem;
  const std::vector<std::string> levels = ShippedLevelScripts();
  ASSERT_GE(levels.size(), 10u);
  std::vector<fs::path> creatures;
  for (const auto& entry : fs::directory_iterator(SourceDir() + "/data/creatures")) creatures.push_back(entry.path());
  std::sort(creatures.begin(), creatures.end());
  ASSERT_FALSE(creatures.empty());
  const uint16_t terrain = PhysicsEngine::CategoryBit("terrain");
  ASSERT_NE(terrain, 0);
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    PlayShipped(level);
    ASSERT_TRUE(window->loaded);
    std::vector<fs::path> designs = creatures;
    const fs::path example = fs::path(SourceDir() + "/data/levels/" + level).parent_path() / "example.json";
    if (fs::exists(example)) designs.push_back(example);
    for (const fs::path& design : designs) {
      SCOPED_TRACE(design.filename().string());
      ASSERT_TRUE(window->AdoptPlayerCreature(ReadCreature(design.string())));
      int touching = 0;
      for (b2Body* body : window->Player()->CollectBodies()) {
        for (b2Fixture* part = body->GetFixtureList(); part != nullptr; part = part->GetNext()) {
          for (b2Body* rock = window->dish->physics->world->GetBodyList(); rock != nullptr; rock = rock->GetNext()) {
            if (rock->GetType() != b2_staticBody) continue;
            for (b2Fixture* piece = rock->GetFixtureList(); piece != nullptr; piece = piece->GetNext()) {
              const bool isRock = (piece->GetFilterData().categoryBits & terrain) != 0;
              if (isRock &&
                  b2TestOverlap(part->GetShape(), 0, piece->GetShape(), 0, body->GetTransform(), rock->GetTransform()))
                ++touching;
            }
          }
        }
      }
      EXPECT_EQ(touching, 0) << "parts in rock at the start " << TheLevel().StartPosition().ToString(true);
    }
  }
}

// Every shipped creature and every level's example, loaded, wires as a
// player's connect tool does: each synapse leaves the tile next to the one
// it ends on (the brain view draws it as a half line towards that tile),
// and no two neurons' somas share a tile.
TEST_F(ShippedLevelsTest, EveryShippedWireJoinsNeighbouringTiles) {
  namespace fs = std::filesystem;
  std::vector<fs::path> designs;
  for (const auto& entry : fs::directory_iterator(SourceDir() + "/data/creatures")) designs.push_back(entry.path());
  for (const auto& entry : fs::recursive_directory_iterator(SourceDir() + "/data/levels")) {
    if (entry.path().filename() == "example.json") designs.push_back(entry.path());
  }
  std::sort(designs.begin(), designs.end());
  ASSERT_GE(designs.size(), 18u);
  PlayShipped("sandbox/level.mc");
  int wires = 0;
  for (const fs::path& design : designs) {
    SCOPED_TRACE(fs::relative(design, SourceDir() + "/data").string());
    ASSERT_TRUE(window->AdoptPlayerCreature(ReadCreature(design.string())));
    std::set<const HexTile*> somaTiles;
    for (const auto& biobit : window->Player()->brain->Biobits()) {
      if (biobit->IsDeleted()) continue;
      ASSERT_NE(biobit->Tile(), nullptr) << biobit->name;
      if (biobit->IsSoma()) {
        EXPECT_TRUE(somaTiles.insert(biobit->Tile()).second) << "two somas on one tile";
      }
      for (const auto& synapse : biobit->Synapses()) {
        ASSERT_NE(synapse->post->Tile(), nullptr);
        EXPECT_EQ(biobit->Tile()->ganglion, synapse->post->Tile()->ganglion);
        EXPECT_EQ(Ganglion::HexDistance(biobit->Tile()->coordinate, synapse->post->Tile()->coordinate), 1)
            << biobit->name << " onto " << synapse->post->name;
        ++wires;
      }
    }
  }
  EXPECT_GT(wires, 0);
}

// In the workshop of every shipped level, at the smallest usual window, the
// creature stands in view: a goal beacon within reach of the start pulls
// the editing camera towards it and can leave the creature off the screen
// while the player builds it.
TEST_F(ShippedLevelsTest, EveryLevelShowsItsCreatureWhileEditing) {
  for (const std::string& level : ShippedLevelScripts()) {
    SCOPED_TRACE(level);
    PlayShipped(level);
    ASSERT_TRUE(window->loaded);
    ZelCanvas* zel = window->Zel();
    ASSERT_NE(zel, nullptr);
    zel->Resize(1024, 768);
    const DrawLayer* main = zel->FindLayer("main");
    ASSERT_NE(main, nullptr);
    MoveMouse(512, 384);                        // the look toward the mouse left out
    for (int frame = 0; frame < 90; ++frame) {  // the camera settles
      Tick();
      zel->BeginFrame();
      window->Render();
    }
    Creature* player = window->Player();
    ASSERT_NE(player, nullptr);
    const b2Vec2 core = player->GetBody()->GetPosition();
    const Vec2f at = zel->LayerToScreen({core.x, core.y}, *main);
    EXPECT_TRUE(at.x >= 20 && at.x <= 1004 && at.y >= 20 && at.y <= 748) << "the core at " << at.x << ", " << at.y;
  }
}

TEST_F(ShippedLevelsTest, TheTutorialCreatureDriftsAwayFromTheStart) {
  PlayShipped("tutorials/full/level.mc");
  EXPECT_EQ(TheLevel().variables["stage"], "waiting");
  window->SetLive(true);
  Tick(900);
  EXPECT_EQ(TheLevel().variables["stage"], "drifting");
}

// Each step waits for its own action: the fin's own muscles do not pass
// the muscle step, nor does a muscle made outside the Muscles category.
TEST_F(ShippedLevelsTest, TheTutorialLeadsStepByStepToItsGoalAndOpensTheRace) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  PlayShipped("tutorials/full/level.mc");
  const TutorialPointer& pointer = TheLevel().tutorialPointer;
  // What the step shows: its objective and where the pointer is.
  auto shows = [&](const char* objective, const char* at) {
    Tick();
    EXPECT_EQ(workshop->objective, objective);
    EXPECT_TRUE(pointer.shown);
    EXPECT_EQ(pointer.position.ToString(true), at);
  };
  auto adopt = [&](const nlohmann::ordered_json& document) { ASSERT_TRUE(window->AdoptPlayerCreature(document)); };
  const char* const kMuscleStep = "Make a muscle: swipe across the red diamonds of the fin";
  shows("Add a fin to your creature", "510, 605");
  workshop->category = "basic";
  adopt(CreatureFixture("fin_alone.json"));
  shows(kMuscleStep, "520, 615");
  workshop->category = "muscles";
  shows(kMuscleStep, "520, 615");
  Creature& creature = *window->Player();
  auto addMuscle = [&] {
    creature.AddMuscle(creature.branches[1]->body, creature.branches[2]->body, Vector2(2, 0), Vector2(-2, 0));
  };
  workshop->category = "basic";
  addMuscle();
  shows(kMuscleStep, "520, 615");
  workshop->category = "muscles";
  addMuscle();
  shows("Open the brain view", "530, 625");
  workshop->mode = 0;
  // Outside the brain editor's paint tool the pointer shows the brain's buttons.
  shows("Paint a pacemaker neuron in the brain", "530, 625");
  nlohmann::ordered_json unwired = CreatureFixture("fin_pacemaker.json");
  for (auto& biobit : unwired[4]) biobit.erase("syns");
  adopt(unwired);
  Tick();
  EXPECT_EQ(workshop->objective, "Drag from the pacemaker to a motor neuron");
  adopt(CreatureFixture("fin_pacemaker.json"));
  shows("Go live", "540, 635");
  EXPECT_EQ(TheLevel().variables["step"], "live");

  window->SetLive(true);
  Tick();
  EXPECT_FALSE(pointer.shown);
  EXPECT_EQ(workshop->objective.substr(workshop->objective.size() - 2), " m");
  // Carried to the goal.
  window->Player()->SetPosition(window->room->GetMarker("goal"), 0.0f);
  Tick();
  EXPECT_TRUE(TheLevel().IsComplete());
  EXPECT_EQ(TheLevel().raceEnd.message, "You reached the goal!");
  EXPECT_EQ(workshop->objective, "");
  EXPECT_EQ(TheLevel().dot->unlockOnWin, (std::vector<std::string>{"Steering", "Drift Race"}));
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Going live before the steps are done only drifts: the goal does not
// count, and back in the editor the step that was on comes back.
TEST_F(ShippedLevelsTest, TheTutorialGoalWantsEveryStepDone) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  PlayShipped("tutorials/full/level.mc");
  ASSERT_TRUE(window->AdoptPlayerCreature(CreatureFixture("fin_alone.json")));
  Tick();
  EXPECT_EQ(TheLevel().variables["step"], "muscle");
  window->SetLive(true);
  Tick();
  window->Player()->SetPosition(window->room->GetMarker("goal"), 0.0f);
  Tick(5);
  EXPECT_FALSE(TheLevel().IsComplete());
  EXPECT_EQ(workshop->objective, "Only drifting: go back to editing and finish the steps");
  window->SetLive(false);
  Tick();
  EXPECT_EQ(TheLevel().variables["step"], "muscle");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Undone work takes the first tutorial's steps back to the step that makes
// it: no step speaks of a fin, a pacemaker or a wire the creature has not
// got. A fin undone and put back asks for its muscle again.
TEST_F(ShippedLevelsTest, TheFirstTutorialsStepsGoBackWithUndoneWork) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  PlayShipped("tutorials/full/level.mc");
  const nlohmann::ordered_json alone = CreatureFixture("fin_alone.json");
  const nlohmann::ordered_json finned = CreatureFixture("fin_pacemaker.json");
  nlohmann::ordered_json unwired = finned;
  for (auto& biobit : unwired[4]) biobit.erase("syns");
  nlohmann::ordered_json core = alone;
  core[2] = nlohmann::ordered_json::array({core[2][0]});  // the core branch alone
  for (size_t section : {0, 1, 3, 4}) core[section] = nlohmann::ordered_json::array();
  ASSERT_NO_FATAL_FAILURE(DoFirstDivesStepsByHand(workshop));
  ASSERT_EQ(TheLevel().variables["step"], "live");
  const struct {
    const nlohmann::ordered_json* creature;
    const char* step;
    const char* objective;
  } adopted[] = {
      {&unwired, "connect", "Drag from the pacemaker to a motor neuron"},
      {&finned, "live", "Go live"},
      {&alone, "pacemaker", "Paint a pacemaker neuron in the brain"},
      {&finned, "live", "Go live"},
      {&core, "limb", "Add a fin to your creature"},
      {&finned, "muscle", "Make a muscle: swipe across the red diamonds of the fin"},
  };
  for (const auto& row : adopted) {
    SCOPED_TRACE(row.step);
    ASSERT_TRUE(window->AdoptPlayerCreature(*row.creature));
    Tick();
    EXPECT_EQ(TheLevel().variables["step"], row.step);
    EXPECT_EQ(workshop->objective, row.objective);
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The complete bar of the tutorial: "< back" goes back to editing (the bar
// gone, the live step shown again, the win kept); "next >" leaves.
TEST_F(ShippedLevelsTest, TheTutorialsBarGoesBackToEditingOrOnToTheMap) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  for (const char* button : {"level_complete_back", "level_complete_next"}) {
    SCOPED_TRACE(button);
    logLines.clear();
    PlayShipped("tutorials/full/level.mc");
    Level& level = TheLevel();
    EXPECT_EQ(level.dot->info.nextLevel, "Drift Race");
    ASSERT_NO_FATAL_FAILURE(DoFirstDivesStepsByHand(workshop));
    ASSERT_EQ(level.variables["step"], "live");
    window->SetLive(true);
    window->Player()->SetPosition(window->room->GetMarker("goal"), 0.0f);
    Tick();
    ASSERT_TRUE(level.IsComplete());
    level.RunScriptEvent(Level::kEvent, button);
    Tick();
    if (std::string(button) == "level_complete_back") {
      EXPECT_FALSE(window->live);
      EXPECT_FALSE(level.IsComplete());
      EXPECT_TRUE(level.Won());
      EXPECT_FALSE(window->ending);
      EXPECT_EQ(workshop->objective, "Go live");
    } else {
      EXPECT_TRUE(window->ending);
      EXPECT_EQ(Logged("leaving the level"), 1);
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

TEST_F(ShippedLevelsTest, TheSandboxHasItsReefAndHatchesItsEgg) {
  PlayShipped("sandbox/level.mc");
  int plankton = 0, eggs = 0;
  for (const auto& item : window->dish->items) {
    plankton += dynamic_cast<ItemPlankton*>(item.get()) != nullptr ? 1 : 0;
    eggs += dynamic_cast<ItemEgg*>(item.get()) != nullptr ? 1 : 0;
  }
  EXPECT_GT(plankton, 0);  // the reef stamp's
  EXPECT_EQ(eggs, 1);
  window->SetLive(true);
  Tick(900);
  int hatchlings = 0;
  for (const auto& creature : window->dish->creatures) hatchlings += creature.get() != window->Player() ? 1 : 0;
  EXPECT_EQ(hatchlings, 1);
  for (const auto& item : window->dish->items) EXPECT_EQ(dynamic_cast<ItemEgg*>(item.get()), nullptr);
}

// The Shallows on the world map: locked until "Hold Fast" is won, so its
// first level starts open and is reached only through it; each level opens
// the next, and the Back dot zooms out.
TEST_F(ShippedLevelsTest, TheShallowsSubmapOpensItsLevelsInTurn) {
  MapLayer world(shared.Objects());
  world.SetImage("map_world.png");
  world.levels = ListScriptFiles("levels", ".mc");
  for (int step = 0; !world.loaded && step < 1000; ++step) world.UpdateLoading();
  const LevelDot* shallows = nullptr;
  for (const LevelDot* dot : world.dots) shallows = dot->info.name == "The Shallows" ? dot : shallows;
  ASSERT_NE(shallows, nullptr);
  EXPECT_FALSE(shallows->unlocked);
  ASSERT_NE(shallows->submap, nullptr);
  struct Expected {
    std::string name;
    bool unlocked;
    bool zoomsOut;
    std::vector<std::string> opens;
  };
  const std::vector<Expected> expected = {
      {"Crosscurrent", true, false, {"Nursery"}}, {"Nursery", false, false, {}}, {"Back", true, true, {}}};
  ASSERT_EQ(shallows->submap->dots.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const LevelDot& dot = *shallows->submap->dots[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(dot.info.name, expected[i].name);
    EXPECT_EQ(dot.unlocked, expected[i].unlocked);
    EXPECT_EQ(dot.info.zoomsOut, expected[i].zoomsOut);
    EXPECT_EQ(dot.unlockOnWin, expected[i].opens);
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The crosscurrent's objective names the task while editing and the
// distance live; a creature pinned under the current is told it was swept
// down; the beacon completes the level.
TEST_F(ShippedLevelsTest, TheCrosscurrentSaysSweptAndCompletesAtTheBeacon) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  PlayShipped("shallows/currents/level.mc");
  ASSERT_TRUE(window->AdoptPlayerCreature(ShippedJson("levels/shallows/currents/example.json")));
  Tick();
  EXPECT_EQ(workshop->objective.rfind("Cross the current", 0), 0u) << workshop->objective;
  window->SetLive(true);
  Tick();
  EXPECT_EQ(workshop->objective.substr(workshop->objective.size() - 2), " m") << workshop->objective;
  window->Player()->SetPosition(Vector2(1000, 800), 0.0f);
  Tick();
  EXPECT_NE(workshop->objective.find("Swept"), std::string::npos) << workshop->objective;
  EXPECT_FALSE(TheLevel().IsComplete());
  window->Player()->SetPosition(window->room->GetMarker("goal"), 0.0f);
  Tick();
  EXPECT_TRUE(TheLevel().IsComplete());
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The nursery lays only in the nest: a creature strong enough lays no egg
// away from it; in the nest it lays one and the level is won. The rule
// holds on after the win, while the creature swims on under the bar.
TEST_F(ShippedLevelsTest, TheNurseryCountsOnlyAnEggLaidInTheNest) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  PlayShipped("shallows/nursery/level.mc");
  ASSERT_TRUE(window->AdoptPlayerCreature(ShippedJson("levels/shallows/nursery/example.json")));
  Tick();
  EXPECT_EQ(workshop->objective.rfind("Eat to 150 calories", 0), 0u) << workshop->objective;
  window->SetLive(true);
  Tick();
  Creature* player = window->Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->calories, 100.0f);  // every swim starts alike
  EXPECT_EQ(workshop->objective, "50.0 calories remaining");
  player->calories = 200.0f;
  Tick(30);
  EXPECT_EQ(Logged("laying egg"), 0);
  // Strong enough: said once, then the way left to the nest, shown as the
  // other levels show their distances.
  EXPECT_EQ(Logged("Show: Strong enough: swim into the nest to lay your egg"), 1);
  const Vector2 nest = window->room->GetMarker("nest");
  const Vector2 at = player->GetCenter();
  ASSERT_EQ(workshop->objective.substr(workshop->objective.size() - 2), " m") << workshop->objective;
  EXPECT_NEAR(std::stof(workshop->objective), std::hypot(at.x - nest.x, at.y - nest.y) / 25.0f, 1.0f)
      << workshop->objective;
  EXPECT_FALSE(TheLevel().IsComplete());
  player->SetPosition(window->room->GetMarker("nest"), 0.0f);
  Tick(30);
  EXPECT_EQ(Logged("laying egg"), 1);
  EXPECT_TRUE(TheLevel().IsComplete());

  player->SetPosition(window->room->GetMarker("start"), 0.0f);
  player->calories = 200.0f;
  Tick(30);
  EXPECT_EQ(Logged("laying egg"), 1);
  player->SetPosition(window->room->GetMarker("nest"), 0.0f);
  Tick(30);
  EXPECT_EQ(Logged("laying egg"), 2);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Laying is switched on for every creature while the player is in the nest,
// and hatchlings of earlier swims stay in the lagoon: an egg another
// creature lays, in the nest beside a player still too weak to lay or far
// off just after a replay, is no win; the player's own egg still is.
TEST_F(ShippedLevelsTest, TheNurseryWinsOnlyOnThePlayersOwnEgg) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  PlayShipped("shallows/nursery/level.mc");
  Level& level = TheLevel();
  const nlohmann::ordered_json example = ShippedJson("levels/shallows/nursery/example.json");
  ASSERT_TRUE(window->AdoptPlayerCreature(example));
  Tick();
  window->SetLive(true);
  Tick();
  Creature* player = window->Player();
  ASSERT_NE(player, nullptr);
  std::unique_ptr<Creature> made = CreatureDocument::FromJson(example, *window->dish);
  ASSERT_NE(made, nullptr);
  Creature* hatchling = made.get();
  hatchling->name = "mystery";
  window->dish->AddCreature(std::move(made));
  const Vector2 nest = window->room->GetMarker("nest");
  const Vector2 start = window->room->GetMarker("start");

  // The player in the nest with its 100 calories; the hatchling lays.
  player->SetPosition(nest, 0.0f);
  hatchling->SetPosition(start, 0.0f);
  hatchling->calories = 200.0f;
  Tick(30);
  EXPECT_EQ(Logged("Creature 'mystery' laying egg"), 1);
  EXPECT_FALSE(level.IsComplete());
  EXPECT_EQ(workshop->objective, "50.0 calories remaining");

  // The player's own egg wins.
  player->calories = 200.0f;
  Tick(30);
  ASSERT_TRUE(level.IsComplete());

  // "replay?" clicked once the bar is up: the click comes within the
  // level's update, and the hatchling, strong again, must not lay the next
  // swim's win before the player is back in the nest.
  clock.now += 3000;
  Tick(30);  // shown and faded in
  ASSERT_TRUE(level.raceEnd.shown);
  ZelGuiShape* replay = ButtonReading(level.guiList, "replay?");
  ASSERT_NE(replay, nullptr);
  hatchling->calories = 200.0f;
  ClickOn(replay);
  Tick(29);
  EXPECT_EQ(Logged("Level script event: 'level_complete_next'"), 1);
  ASSERT_TRUE(window->live);
  EXPECT_FALSE(level.IsComplete());
  EXPECT_EQ(Logged("level complete: Your egg is safe in the nest!"), 1);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The nursery leads on to no level, so its bar's button reads "replay?": it
// plays again from the start, with the swim's 100 calories, and a second egg
// in the nest wins again; it does not leave for the map.
TEST_F(ShippedLevelsTest, TheNurserysReplayPlaysAgainInsteadOfLeaving) {
  RecordWorkshop();
  PlayShipped("shallows/nursery/level.mc");
  Level& level = TheLevel();
  EXPECT_TRUE(level.dot->info.nextLevel.empty());
  ASSERT_TRUE(window->AdoptPlayerCreature(ShippedJson("levels/shallows/nursery/example.json")));
  Tick();
  for (int swim = 1; swim <= 2; ++swim) {
    SCOPED_TRACE(swim);
    if (swim == 1) window->SetLive(true);
    Tick();
    ASSERT_TRUE(window->live);
    ASSERT_FALSE(level.IsComplete());
    Creature* player = window->Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->calories, 100.0f);
    player->calories = 200.0f;
    player->SetPosition(window->room->GetMarker("nest"), 0.0f);
    Tick(30);
    ASSERT_TRUE(level.IsComplete());
    level.RunScriptEvent(Level::kEvent, "level_complete_next");
    Tick();
    EXPECT_FALSE(window->ending);
    EXPECT_EQ(Logged("leaving the level"), 0);
  }
  EXPECT_EQ(Logged("level complete: Your egg is safe in the nest!"), 2);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// While editing, the nursery's pointer shows the mouths only until the
// creature has one, and again for a creature without one.
TEST_F(ShippedLevelsTest, TheNurseryPointerLeavesTheMouthsOnceOneIsPlaced) {
  RecordWorkshop();
  PlayShipped("shallows/nursery/level.mc");
  const TutorialPointer& pointer = TheLevel().tutorialPointer;
  const nlohmann::ordered_json example = ShippedJson("levels/shallows/nursery/example.json");
  for (bool mouth : {false, true, false}) {
    SCOPED_TRACE(mouth);
    if (mouth) {
      ASSERT_TRUE(window->AdoptPlayerCreature(example));
    } else {
      window->SpawnPlayerCreature();
    }
    Tick();
    EXPECT_EQ(pointer.shown, !mouth);
  }
}

// The nursery's nest sinks onto the lagoon floor below its beacon, comes to
// rest there and releases fae of the ocean tileset, which swim as plankton.
TEST_F(ShippedLevelsTest, TheNurseryNestSettlesOnRockAndReleasesOceanFae) {
  PlayShipped("shallows/nursery/level.mc");
  ItemNest* nest = nullptr;
  for (auto& item : window->dish->items) {
    if (auto* found = dynamic_cast<ItemNest*>(item.get())) nest = found;
  }
  ASSERT_NE(nest, nullptr);
  window->SetLive(true);
  for (int i = 0; i < 1200 && nest->settling; ++i) Tick();
  ASSERT_FALSE(nest->settling);
  EXPECT_FALSE(nest->body->IsEnabled());
  const Vector2 beacon = window->room->GetMarker("nest");
  const Vector2 at = nest->GetPosition();
  EXPECT_GT(at.y, beacon.y);  // it sank
  EXPECT_LT(Vector2::DistanceBetween(at, beacon), 150.0f);
  Tick(2700);  // 45 s: at least two spawns of the 7 to 20 s timer
  ASSERT_GE(nest->fae.size(), 2u);
  for (int id : nest->fae) {
    auto* fae = dynamic_cast<ItemPlankton*>(window->dish->FindItemById(id));
    ASSERT_NE(fae, nullptr);
    EXPECT_EQ(fae->name, "fae");
    EXPECT_EQ(fae->kind, 2);
    EXPECT_FALSE(fae->sprites.empty());
  }
  EXPECT_EQ(Logged("nest can't find the fae"), 0);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The tutorial's bare core dies as it goes live (no limb left); the camera
// keeps what is left of it in view instead of gliding off to the room's
// origin, where a dead creature's centre falls.
TEST_F(ShippedLevelsTest, TheCameraStaysOnTheTutorialCreatureLive) {
  PlayShipped("tutorials/full/level.mc");
  ZelCanvas* zel = window->Zel();
  ASSERT_NE(zel, nullptr);
  zel->Resize(1024, 768);
  const DrawLayer* main = zel->FindLayer("main");
  ASSERT_NE(main, nullptr);
  Creature* player = window->Player();
  ASSERT_NE(player, nullptr);
  b2Body* core = player->GetBody();
  // Editing first: the camera glides onto the creature at this screen size.
  for (int frame = -60; frame < 240; ++frame) {
    if (frame == 0) window->SetLive(true);
    Tick();
    zel->BeginFrame();  // the layers' views follow the camera
    window->Render();
    if (frame < -30) continue;
    const Vec2f at = zel->LayerToScreen({core->GetPosition().x, core->GetPosition().y}, *main);
    ASSERT_TRUE(at.x >= 0 && at.x <= zel->screenSize.x && at.y >= 0 && at.y <= zel->screenSize.y)
        << "update " << frame << ": the core shows at " << at.x << ", " << at.y;
  }
}

// The steering and seeing tutorials: the first step shows its objective
// and pointer, and one jet does not pass it; the goal does not count for a
// creature without what the level teaches (a key neuron, an eye wired to a
// jet); the level's example, loaded whole, waits only for the brain view
// before the live step, then wins and unlocks the next tutorial. Steering
// goes live in the body view, which shows the course the brain view hides.
TEST_F(ShippedLevelsTest, TheSteeringAndSeeingTutorialsWantWhatTheyTeach) {
  struct Case {
    const char* folder;
    const char* first;
    const char* goal;
    const char* notYet;
    const char* live;
    const char* won;
    const char* next;
    int liveMode;  // of the workshop once live from the brain view
  };
  const Case cases[] = {
      {"tutorials/steer", "Add two jets side by side at the back, both pointing back", "goal",
       "No key neuron wired to a jet: go back to editing and finish the steps",
       "Go live, then tap the arrow keys to steer over the wall", "You steered over the wall!", "Into the Light", 1},
      {"tutorials/light", "Add two jets at the back: one above, one below", "light",
       "No eye wired to a jet: go back to editing and finish the steps",
       "Go live: the eyes turn your creature toward the light", "You swam into the light!", "Grazing", 0},
  };
  RecordingWorkshop*& workshop = RecordWorkshop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    logLines.clear();
    const std::string folder = c.folder;
    PlayShipped(folder + "/level.mc");
    Level& level = TheLevel();
    Tick();
    EXPECT_EQ(workshop->objective, c.first);
    EXPECT_TRUE(level.tutorialPointer.shown);
    // One jet and one eye, each two branches, are not the two jets asked for.
    ASSERT_TRUE(window->AdoptPlayerCreature(CreatureFixture("limb_creature.json")));
    Tick();
    EXPECT_EQ(level.variables["step"], "jets");
    // A fin alone, carried to the goal, does not win.
    ASSERT_TRUE(window->AdoptPlayerCreature(CreatureFixture("fin_alone.json")));
    Tick();
    window->SetLive(true);
    window->Player()->SetPosition(window->room->GetMarker(c.goal), 0.0f);
    Tick(5);
    EXPECT_FALSE(level.IsComplete());
    EXPECT_EQ(workshop->objective, c.notYet);
    window->SetLive(false);
    Tick();
    ASSERT_TRUE(window->AdoptPlayerCreature(ReadCreature(SourceDir() + "/data/levels/" + folder + "/example.json")));
    Tick();
    EXPECT_EQ(level.variables["step"], "brain");
    workshop->mode = 0;
    Tick();
    EXPECT_EQ(workshop->objective, c.live);
    window->SetLive(true);
    Tick();
    EXPECT_EQ(workshop->mode, c.liveMode);
    window->Player()->SetPosition(window->room->GetMarker(c.goal), 0.0f);
    Tick();
    EXPECT_TRUE(level.IsComplete());
    EXPECT_EQ(level.raceEnd.message, c.won);
    EXPECT_EQ(level.dot->unlockOnWin, std::vector<std::string>{c.next});
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// Steering's goal counts inside its inner ring (100 units), as it is drawn:
// a tapped creature crossing the ring short of the light's glow had swum
// there yet did not win. Outside the ring it does not count.
TEST_F(ShippedLevelsTest, TheSteeringGoalCountsInsideItsInnerRing) {
  RecordWorkshop();
  const struct {
    float dx, dy;
    bool wins;
  } cases[] = {{0, -90, true}, {0, 92, true}, {-40, 60, true}, {0, 115, false}, {-110, 0, false}, {140, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    PlayShipped("tutorials/steer/level.mc");
    Level& level = TheLevel();
    ASSERT_TRUE(window->AdoptPlayerCreature(ReadCreature(SourceDir() + "/data/levels/tutorials/steer/example.json")));
    Tick();
    recordingWorkshop->mode = 0;
    Tick();
    ASSERT_EQ(level.variables["step"], "live");
    window->SetLive(true);
    Tick();
    const Vector2 goal = window->room->GetMarker("goal");
    window->Player()->SetPosition(Vector2(goal.x + c.dx, goal.y + c.dy), 0.0f);
    Tick();
    EXPECT_EQ(level.IsComplete(), c.wins);
  }
}

// Steering's second key neuron passes its step only once it is set to
// Right: the next step names the Right key neuron. The example with both
// keys left on Left stops there; as shipped (one Left, one Right) it goes on.
TEST_F(ShippedLevelsTest, TheSteeringTutorialWaitsForTheRightKey) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  PlayShipped("tutorials/steer/level.mc");
  const nlohmann::ordered_json example = ShippedJson("levels/tutorials/steer/example.json");
  nlohmann::ordered_json bothLeft = example;
  int keys = 0;
  for (auto& biobit : bothLeft[4]) {
    if (biobit.value("name", "") != "arrow key") continue;
    biobit["ops"][0]["cur"] = 0;
    ++keys;
  }
  ASSERT_EQ(keys, 2);
  workshop->mode = 0;
  ASSERT_TRUE(window->AdoptPlayerCreature(bothLeft));
  Tick();
  EXPECT_EQ(TheLevel().variables["step"], "second");
  EXPECT_EQ(workshop->objective, "Paint another key neuron and set its key option to Right");
  // Both painted: the pointer leaves the palette for a key neuron, whose
  // options a click shows (the stand-in workshop puts a neuron at id, 7).
  const TutorialPointer& pointer = TheLevel().tutorialPointer;
  EXPECT_TRUE(pointer.shown);
  std::vector<std::string> keyNeurons;
  for (const auto& biobit : window->Player()->brain->Biobits()) {
    if (biobit->IsSoma() && biobit->name == "arrow key") keyNeurons.push_back(std::to_string(biobit->Id()) + ", 7");
  }
  const std::string at = pointer.position.ToString(true);
  EXPECT_NE(std::find(keyNeurons.begin(), keyNeurons.end(), at), keyNeurons.end()) << at;
  ASSERT_TRUE(window->AdoptPlayerCreature(example));
  Tick();
  EXPECT_EQ(TheLevel().variables["step"], "live");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The seeing tutorial's wiring steps count only wires from the eyes: its
// example with the eyes' wires moved to the jets' own neurons (as a
// creature brought from the steering tutorial has its keys wired to the
// jets) stops at the first of them, and live it is told that no eye is
// wired.
TEST_F(ShippedLevelsTest, TheSeeingTutorialWantsItsWiresFromTheEyes) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  PlayShipped("tutorials/light/level.mc");
  nlohmann::ordered_json unseeing = ShippedJson("levels/tutorials/light/example.json");
  std::vector<nlohmann::ordered_json*> eyes, jets;
  for (auto& biobit : unseeing[4]) {
    if (biobit.value("name", "") == "eye") eyes.push_back(&biobit);
    if (biobit.value("name", "") == "jet") jets.push_back(&biobit);
  }
  ASSERT_EQ(eyes.size(), 2u);
  ASSERT_EQ(jets.size(), 2u);
  // An eye's wires leave the tips of its axon: every tile of its cell.
  for (size_t i = 0; i < eyes.size(); ++i) {
    for (auto& biobit : unseeing[4]) {
      if (biobit["cid"] != (*eyes[i])["cid"] || !biobit.contains("syns")) continue;
      for (auto& synapse : biobit["syns"]) {
        synapse["pre"] = (*jets[i])["id"];
        (*jets[i])["syns"].push_back(synapse);
      }
      biobit.erase("syns");
    }
  }
  workshop->mode = 0;
  ASSERT_TRUE(window->AdoptPlayerCreature(unseeing));
  Tick();
  EXPECT_EQ(TheLevel().variables["step"], "cross");
  window->SetLive(true);
  Tick();
  EXPECT_EQ(workshop->objective, "No eye wired to a jet: go back to editing and finish the steps");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The wiring steps of the steering and seeing tutorials name a jet's
// neuron: their examples with the wires onto the jets' neurons taken out
// (those onto the muscles' motor neurons left) stop at the first of them.
TEST_F(ShippedLevelsTest, TheTutorialWiringStepsWantTheJetsNeurons) {
  const struct {
    const char* folder;
    const char* step;
  } cases[] = {{"tutorials/steer", "connect"}, {"tutorials/light", "cross"}};
  RecordingWorkshop*& workshop = RecordWorkshop();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = c.folder;
    PlayShipped(folder + "/level.mc");
    nlohmann::ordered_json example = ShippedJson("levels/" + folder + "/example.json");
    ASSERT_EQ(DropWires(example, "jet", 9), 2);
    workshop->mode = 0;
    ASSERT_TRUE(window->AdoptPlayerCreature(example));
    Tick();
    EXPECT_EQ(TheLevel().variables["step"], c.step);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// The wiring steps name the jets (and the eyes) upper and lower, as the
// creature swims, and say how to tell their neurons apart; the seeing
// tutorial's second step names the eye not yet wired across, which is the
// eye its pointer rings. Each example has its jet wires taken out: all of
// them, the last, or the first.
TEST_F(ShippedLevelsTest, TheWiringStepsNameTheSidesAndHowToTellTheNeuronsApart) {
  enum class Drop { kAll, kLast, kFirst };
  const struct {
    const char* folder;
    Drop drop;
    const char* objective;
    const char* ringedEye;  // "upper" or "lower": the eye the pointer is on; "" not checked
  } cases[] = {
      {"tutorials/steer", Drop::kAll,
       "Drag from the Left key neuron to the lower jet's neuron (point at a jet neuron to light up its jet)", ""},
      {"tutorials/steer", Drop::kLast,
       "Drag from the Right key neuron to the upper jet's neuron (point at a jet neuron to light up its jet)", ""},
      {"tutorials/light", Drop::kAll,
       "Drag from the upper eye's neuron to the lower jet's, or the lower eye's to the upper jet's (point at a "
       "neuron to light up its eye or jet)",
       ""},
      {"tutorials/light", Drop::kLast,
       "Drag from the lower eye's neuron to the upper jet's neuron (point at a neuron to light up its eye or jet)",
       "lower"},
      {"tutorials/light", Drop::kFirst,
       "Drag from the upper eye's neuron to the lower jet's neuron (point at a neuron to light up its eye or jet)",
       "upper"},
  };
  RecordingWorkshop*& workshop = RecordWorkshop();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.objective);
    const std::string folder = c.folder;
    PlayShipped(folder + "/level.mc");
    nlohmann::ordered_json example = ShippedJson("levels/" + folder + "/example.json");
    // The wires onto the jets' neurons, in the document's order.
    std::set<int64_t> jets;
    for (const auto& biobit : example[4]) {
      if (biobit.value("name", "") == "jet") jets.insert(biobit["id"].get<int64_t>());
    }
    std::vector<std::pair<size_t, size_t>> wires;
    for (size_t b = 0; b < example[4].size(); ++b) {
      if (!example[4][b].contains("syns")) continue;
      for (size_t i = 0; i < example[4][b]["syns"].size(); ++i) {
        if (jets.count(example[4][b]["syns"][i]["post"].get<int64_t>()) > 0) wires.emplace_back(b, i);
      }
    }
    ASSERT_EQ(wires.size(), 2u);
    // A neuron whose wire is taken out loses its axon too, as one the
    // player has not wired yet has none.
    std::set<int64_t> unwired;
    if (c.drop != Drop::kFirst) unwired.insert(example[4][wires[1].first]["cid"].get<int64_t>());
    if (c.drop != Drop::kLast) unwired.insert(example[4][wires[0].first]["cid"].get<int64_t>());
    std::set<int64_t> axons;
    for (size_t b = example[4].size(); b-- > 0;) {
      const nlohmann::ordered_json& biobit = example[4][b];
      if (biobit.contains("name") || unwired.count(biobit["cid"].get<int64_t>()) == 0) continue;
      axons.insert(biobit["id"].get<int64_t>());
      example[4].erase(b);
    }
    ASSERT_FALSE(axons.empty());
    for (auto& biobit : example[4]) {
      if (!biobit.contains("cxns")) continue;
      auto& links = biobit["cxns"];
      for (size_t i = links.size(); i-- > 0;) {
        if (axons.count(links[i].get<int64_t>()) > 0) links.erase(i);
      }
    }
    workshop->mode = 0;
    ASSERT_TRUE(window->AdoptPlayerCreature(example));
    Tick();
    EXPECT_EQ(workshop->objective, c.objective);
    const TutorialPointer& pointer = TheLevel().tutorialPointer;
    EXPECT_TRUE(pointer.shown);
    if (*c.ringedEye == '\0') continue;
    // The eye whose organ sits above or below the core, the creature facing
    // right as it is built (screen y grows downward).
    const Creature& creature = *window->Player();
    std::string ringed;
    for (const Branch* branch : creature.branches) {
      if (branch->organ == nullptr || branch->organ->SomaId() <= 0) continue;
      const Biobit* soma = creature.brain->FindBiobit(branch->organ->SomaId());
      if (soma == nullptr || soma->name != "eye") continue;
      if (pointer.position.ToString(true) != std::to_string(soma->Id()) + ", 7") continue;
      ringed = branch->GetPosition().y < creature.baseBranch->GetPosition().y ? "upper" : "lower";
    }
    EXPECT_EQ(ringed, c.ringedEye);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// Each wiring step wants the wire it names: the second from the other
// neuron (the Right key, the other eye), the first onto the jet on the side
// it names. Each example with its second jet wire moved to the first neuron
// (the Left key, or one eye, wired to both jets) stops at the second step;
// with its first jet wire moved onto the other jet, the steering one stops
// at the first, the seeing one (its other eye wired across) at the second.
TEST_F(ShippedLevelsTest, TheWiringStepsWantTheirKeyOrEyeAndTheirJet) {
  const struct {
    const char* folder;
    const char* sender;
    bool otherJet;  // else the second wire from the first neuron
    const char* step;
  } cases[] = {
      {"tutorials/steer", "arrow key", false, "other"},
      {"tutorials/light", "eye", false, "other"},
      {"tutorials/steer", "arrow key", true, "connect"},
      {"tutorials/light", "eye", true, "other"},
  };
  RecordingWorkshop*& workshop = RecordWorkshop();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.otherJet ? " other jet" : " same neuron"));
    const std::string folder = c.folder;
    PlayShipped(folder + "/level.mc");
    nlohmann::ordered_json example = ShippedJson("levels/" + folder + "/example.json");
    std::vector<int64_t> jets;
    std::vector<nlohmann::ordered_json*> senders;
    for (auto& biobit : example[4]) {
      if (biobit.value("name", "") == "jet") jets.push_back(biobit["id"].get<int64_t>());
      if (biobit.value("name", "") == c.sender) senders.push_back(&biobit);
    }
    ASSERT_EQ(jets.size(), 2u);
    ASSERT_EQ(senders.size(), 2u);
    const auto isJet = [&](const nlohmann::ordered_json& synapse) {
      return std::count(jets.begin(), jets.end(), synapse["post"].get<int64_t>()) > 0;
    };
    // A neuron's wires leave the tips of its axon: every tile of its cell.
    const auto tilesOf = [&](const nlohmann::ordered_json& soma) {
      std::vector<nlohmann::ordered_json*> tiles;
      for (auto& biobit : example[4]) {
        if (biobit["cid"] == soma["cid"] && biobit.contains("syns")) tiles.push_back(&biobit);
      }
      return tiles;
    };
    int moved = 0;
    if (c.otherJet) {
      for (nlohmann::ordered_json* tile : tilesOf(*senders[0])) {
        for (auto& synapse : (*tile)["syns"]) {
          if (!isJet(synapse)) continue;
          synapse["post"] = synapse["post"].get<int64_t>() == jets[0] ? jets[1] : jets[0];
          ++moved;
        }
      }
    } else {
      for (nlohmann::ordered_json* tile : tilesOf(*senders[1])) {
        nlohmann::ordered_json& second = (*tile)["syns"];
        for (size_t i = second.size(); i-- > 0;) {
          if (!isJet(second[i])) continue;
          second[i]["pre"] = (*senders[0])["id"];
          (*senders[0])["syns"].push_back(second[i]);
          second.erase(i);
          ++moved;
        }
      }
    }
    ASSERT_EQ(moved, 1);
    workshop->mode = 0;
    ASSERT_TRUE(window->AdoptPlayerCreature(example));
    Tick();
    EXPECT_EQ(TheLevel().variables["step"], c.step);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// Undone work takes the steering and seeing tutorials' steps back: their
// examples pass every step; with the latest wire onto a jet's neuron undone
// the step is that wire's again, and it passes once the wire is back.
TEST_F(ShippedLevelsTest, TheTutorialStepsGoBackWithUndoneWork) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  for (const char* folder : {"tutorials/steer", "tutorials/light"}) {
    SCOPED_TRACE(folder);
    PlayShipped(std::string(folder) + "/level.mc");
    workshop->mode = 0;
    const nlohmann::ordered_json example = ShippedJson(std::string("levels/") + folder + "/example.json");
    nlohmann::ordered_json undone = example;
    ASSERT_EQ(DropWires(undone, "jet", 1), 1);
    const struct {
      const nlohmann::ordered_json* creature;
      const char* step;
    } adopted[] = {{&example, "live"}, {&undone, "other"}, {&example, "live"}};
    for (const auto& row : adopted) {
      ASSERT_TRUE(window->AdoptPlayerCreature(*row.creature));
      Tick();
      EXPECT_EQ(TheLevel().variables["step"], row.step);
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// Steering's jets step passes only jets close together at the back, and
// those are the ones a tap steers by: the example with its jets turned
// that far off straight back, one 0.1 s tap of each key from the start
// turns it the other way by some tens of degrees. Jets spread wider kick it
// round by a right angle at a tap, or straight above and below only shove
// it sideways; the step holds them back and says so.
TEST_F(ShippedLevelsTest, TheSteeringJetsStepPassesTheJetsThatATapSteers) {
  const struct {
    float spread;  // degrees off straight back, each side
    bool passes;
  } cases[] = {{10, true}, {25, true}, {45, false}, {90, false}};
  const auto spreadOut = [](nlohmann::ordered_json creature, float spread) {
    for (auto& branch : creature[2]) {
      if (branch["branch"] == 0) continue;
      const float px = branch["px"].get<float>(), py = branch["py"].get<float>();
      const float angle = py > 0 ? 180.0f - spread : 180.0f + spread;
      const float reach = std::hypot(px, py), radians = angle * 3.14159265f / 180.0f;
      branch["px"] = reach * std::cos(radians);
      branch["py"] = reach * std::sin(radians);
      branch["pa"] = branch["angle"] = angle;
      if (branch["parent"] != 0) branch["pa0"] = angle;
    }
    return creature;
  };
  RecordingWorkshop*& workshop = RecordWorkshop();
  const nlohmann::ordered_json example = ShippedJson("levels/tutorials/steer/example.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spread);
    const nlohmann::ordered_json spread = spreadOut(example, c.spread);
    float turn[2] = {0, 0};
    for (int key : {KeyCode::kLeft, KeyCode::kRight}) {
      PlayShipped("tutorials/steer/level.mc");
      ASSERT_TRUE(window->AdoptPlayerCreature(spread));
      workshop->mode = 0;
      Tick();
      EXPECT_EQ(TheLevel().variables["step"], c.passes ? "live" : "jets");
      if (!c.passes) {
        EXPECT_EQ(workshop->objective, "Set the jets side by side: one just above, one just below");
        EXPECT_FALSE(TheLevel().tutorialPointer.shown) << "a ring on the palette asks for a third jet";
      }
      window->SetLive(true);
      Press(key);
      Tick(6);
      Release(key);
      float& most = turn[key == KeyCode::kLeft ? 0 : 1];
      for (int t = 0; t < 120; ++t) {
        Tick();
        const float degrees = window->Player()->GetBody()->GetAngle() * 180.0f / 3.14159265f;
        if (std::fabs(degrees) > std::fabs(most)) most = degrees;
      }
    }
    const bool steers = turn[0] < -10 && turn[0] > -75 && turn[1] > 10 && turn[1] < 75;
    EXPECT_EQ(steers, c.passes) << "Left turns it by " << turn[0] << ", Right by " << turn[1];
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
  // A jet straight behind the core is neither the upper nor the lower one
  // the wiring steps name.
  nlohmann::ordered_json onTheLine = spreadOut(example, 25);
  for (auto& branch : onTheLine[2]) {
    if (branch["branch"] == 0 || branch["py"].get<float>() > 0) continue;
    branch["px"] = -std::hypot(branch["px"].get<float>(), branch["py"].get<float>());
    branch["py"] = 0.0f;
    branch["pa"] = branch["angle"] = 180.0f;
    if (branch["parent"] != 0) branch["pa0"] = 180.0f;
  }
  PlayShipped("tutorials/steer/level.mc");
  ASSERT_TRUE(window->AdoptPlayerCreature(onTheLine));
  workshop->mode = 0;
  Tick();
  EXPECT_EQ(TheLevel().variables["step"], "jets");
}

// The seeing tutorial's jets and eyes steps want one of each on either side
// of the line, as its wiring steps name them, and eyes turned out from the
// nose by 20 to 60 degrees: nearer straight ahead an eye barely reaches the
// lamp, which lies some 40 degrees off the start's heading, and never fires
// (the creature sits still); further round it looks away. Each is told
// what to change.
TEST_F(ShippedLevelsTest, TheSeeingTutorialWantsJetsOnEitherSideAndEyesTurnedOut) {
  const struct {
    float upperJet, lowerJet, upperEye, lowerEye;  // degrees off straight ahead
    const char* step;
    const char* objective;  // "" for the live step's
  } rows[] = {
      {200, 160, -30, 30, "live", ""},
      {200, 160, -20, 60, "live", ""},
      {170, 160, -30, 30, "jets", "Set the jets on either side: one above, one below"},
      {200, 160, -10, 10, "eyes", "Turn the eyes out: drag them round the front, one up, one down"},
      {200, 160, -30, 15, "eyes", "Turn the eyes out: drag them round the front, one up, one down"},
      {200, 160, 25, 45, "eyes", "Turn the eyes out: drag them round the front, one up, one down"},
      {200, 160, -80, 80, "eyes", "Bring the eyes round to the front: one above, one below"},
  };
  RecordingWorkshop*& workshop = RecordWorkshop();
  const nlohmann::ordered_json example = ShippedJson("levels/tutorials/light/example.json");
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "jets " << row.upperJet << ", " << row.lowerJet << ", eyes " << row.upperEye
                                    << ", " << row.lowerEye);
    nlohmann::ordered_json creature = example;
    TurnLimb(creature, 4, row.upperJet);
    TurnLimb(creature, 3, row.lowerJet);
    TurnLimb(creature, 1, row.upperEye);
    TurnLimb(creature, 2, row.lowerEye);
    PlayShipped("tutorials/light/level.mc");
    workshop->mode = 0;
    ASSERT_TRUE(window->AdoptPlayerCreature(creature));
    Tick();
    EXPECT_EQ(TheLevel().variables["step"], row.step);
    if (*row.objective != '\0') {
      EXPECT_EQ(workshop->objective, row.objective);
      // Both of each are there: a ring on the palette would ask for a third.
      EXPECT_FALSE(TheLevel().tutorialPointer.shown);
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// Live, a steering creature whose key neurons have no wire is told that
// they are not wired, not that it has none.
TEST_F(ShippedLevelsTest, TheSteeringTutorialSaysItsKeysAreNotWired) {
  RecordingWorkshop*& workshop = RecordWorkshop();
  PlayShipped("tutorials/steer/level.mc");
  nlohmann::ordered_json unwired = ShippedJson("levels/tutorials/steer/example.json");
  ASSERT_EQ(DropWires(unwired, "jet", 9) + DropWires(unwired, "motor", 9), 6);
  ASSERT_TRUE(window->AdoptPlayerCreature(unwired));
  Tick();
  window->SetLive(true);
  Tick();
  EXPECT_EQ(workshop->objective, "No key neuron wired to a jet: go back to editing and finish the steps");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace

namespace {

// A shipped room file whose size was spoilt to none: one ERROR line says so
// and the level plays on, instead of a line for every cell that cannot be
// drawn or made solid (or for its start, which no room holds).
TEST_F(ShippedLevelsTest, ARoomWithoutAreaSaysSoOnce) {
  std::ifstream in(SourceDir() + "/data/levels/races/sprint/room.json");
  std::stringstream text;
  text << in.rdbuf();
  const struct {
    int wid, het;
    const char* error;
  } rows[] = {{0, 12, "of 0 x 12 cells has no area; its cells are left out"},
              {-5, 12, "of -5 x 12 cells has no area; its cells are left out"},
              {24, 0, "of 24 x 0 cells has no area; its cells are left out"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error);
    nlohmann::ordered_json room = nlohmann::ordered_json::parse(text.str());
    room[0]["wid"] = row.wid;
    room[0]["het"] = row.het;
    roots.WriteUser("levels/spoilt/room.json", room.dump());
    roots.WriteUser("levels/spoilt/level.mc",
                    playtest::LevelText("level.load_room(\"room\"); level.set_start(\"lane0\");"));
    testing::internal::CaptureStdout();
    PlayScript("spoilt/level.mc");
    LoadRest();
    window->SetLive(true);
    Tick(60);
    const std::string printed = testing::internal::GetCapturedStdout();
    std::vector<std::string> errors;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
      if (line.find("ERROR") != std::string::npos) errors.push_back(line);
    // The line names the player's file, so they know which one to mend.
    EXPECT_EQ(errors,
              std::vector<std::string>{"| ERROR: room '" + roots.User() + "levels/spoilt/room.json' " + row.error});
    EXPECT_TRUE(window->loaded && window->live);
  }
}

// The races against shipped creatures: going live lays the player's
// creature as an egg in its lane and the rivals' eggs in theirs; after the
// countdown all hatch, and the player wins only by crossing the line
// first. A bare core loses to the rivals, and the rivals do get there.
class ShippedRaceTest : public ShippedLevelsTest {
 protected:
  struct Race {
    const char* level;
    int rivals;
  };
  static constexpr Race kRaces[] = {{"races/drift/level.mc", 3}, {"races/sprint/level.mc", 2}};

  static nlohmann::ordered_json Example(const std::string& level) {
    std::ifstream in(SourceDir() + "/data/levels/" + level.substr(0, level.rfind('/')) + "/example.json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::ordered_json::parse(text.str());
  }
  int Eggs() const {
    int eggs = 0;
    for (const auto& item : window->dish->items) eggs += dynamic_cast<ItemEgg*>(item.get()) != nullptr && !item->dead;
    return eggs;
  }
  // Creatures in the dish that are not the player's.
  int Rivals() const {
    int rivals = 0;
    for (const auto& creature : window->dish->creatures) {
      rivals += creature.get() != window->Player() && !creature->IsDestroyed() ? 1 : 0;
    }
    return rivals;
  }
  // Live, through the countdown to the go.
  void GoLiveAndHatch(const Race& race) {
    window->SetLive(true);
    EXPECT_EQ(window->Player(), nullptr);  // an egg in its lane
    EXPECT_EQ(Eggs(), race.rivals + 1);
    ASSERT_TRUE(TheLevel().GetCountdown() && TheLevel().GetCountdown()->Running());
    for (int ticks = 0; TheLevel().variables["stage"] == "countdown" && ticks < 400; ++ticks) Tick();
    ASSERT_EQ(TheLevel().variables["stage"], "racing");
    EXPECT_NE(window->Player(), nullptr);
    EXPECT_EQ(Rivals(), race.rivals);
  }
  void RunToTheEnd() {
    for (int ticks = 0; !TheLevel().IsComplete() && ticks < 4200; ++ticks) Tick();
    ASSERT_TRUE(TheLevel().IsComplete());
  }
};

TEST_F(ShippedRaceTest, TheExampleCrossesFirstAndWins) {
  for (const Race& race : kRaces) {
    SCOPED_TRACE(race.level);
    logLines.clear();
    PlayShipped(race.level);
    // The pattern book would hide the countdown.
    EXPECT_FALSE(dynamic_cast<StandInWorkshop&>(*window->workshop).patternBookShown);
    ASSERT_TRUE(window->AdoptPlayerCreature(Example(race.level)));
    GoLiveAndHatch(race);
    RunToTheEnd();
    EXPECT_TRUE(TheLevel().Won());
    EXPECT_EQ(TheLevel().raceEnd.message, "You won the race!");
    ASSERT_FALSE(TheLevel().raceEnd.times.empty());
    EXPECT_EQ(TheLevel().raceEnd.times.front().first, "You");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// The bare core only floats: every rival crosses the line, the race is
// lost and its bar names the winner; no unlock is earned.
TEST_F(ShippedRaceTest, ABareCoreLosesToRivalsThatAllFinish) {
  // In still water: the room's wave holds the sculler's fins back (36 to
  // 53 s in the drift, or not in within the minute, by where the sway
  // stands on going live), which is for the rival to mend, not this race.
  shared.State().pulses = PulseTimers();
  for (const Race& race : kRaces) {
    SCOPED_TRACE(race.level);
    logLines.clear();
    PlayShipped(race.level);
    ASSERT_NE(window->Player(), nullptr);
    ASSERT_EQ(window->Player()->BranchCount(), 1);
    GoLiveAndHatch(race);
    RunToTheEnd();
    EXPECT_FALSE(TheLevel().Won());
    const auto& times = TheLevel().raceEnd.times;
    ASSERT_EQ(times.size(), static_cast<size_t>(race.rivals));
    EXPECT_EQ(TheLevel().raceEnd.message, "The " + times.front().first + " won the race");
    for (const auto& [name, ms] : times) EXPECT_LT(ms, 40000.0f) << name;
    EXPECT_EQ(Logged("level lost: "), 1);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// Back to editing mid-race clears the rivals and brings back the design;
// the bar's "replay?" after a loss races again, "next >" after the drift
// race's win leaves for the map.
TEST_F(ShippedRaceTest, BackToEditingClearsTheRaceAndTheBarRacesAgainOrLeaves) {
  const Race& drift = kRaces[0];
  PlayShipped(drift.level);
  const nlohmann::ordered_json example = Example(drift.level);
  ASSERT_TRUE(window->AdoptPlayerCreature(example));
  const int branches = window->Player()->BranchCount();
  GoLiveAndHatch(drift);
  Tick(30);
  window->SetLive(false);
  Tick();
  EXPECT_EQ(Rivals(), 0);
  EXPECT_EQ(Eggs(), 0);
  ASSERT_NE(window->Player(), nullptr);
  EXPECT_EQ(window->Player()->BranchCount(), branches);
  EXPECT_EQ(TheLevel().variables["stage"], "ready");

  // A loss, then "replay?": the player's egg and the rivals' again.
  ASSERT_TRUE(window->AdoptPlayerCreature(CreatureFixture("fin_alone.json")));
  GoLiveAndHatch(drift);
  RunToTheEnd();
  ASSERT_FALSE(TheLevel().Won());
  TheLevel().RunScriptEvent(Level::kEvent, "level_complete_next");
  Tick();
  EXPECT_FALSE(TheLevel().IsComplete());
  EXPECT_TRUE(window->live);
  EXPECT_EQ(TheLevel().variables["stage"], "countdown");
  EXPECT_EQ(Eggs(), drift.rivals + 1);
  EXPECT_EQ(Rivals(), 0);

  // The example wins it; "next >" leaves.
  window->SetLive(false);
  ASSERT_TRUE(window->AdoptPlayerCreature(example));
  GoLiveAndHatch(drift);
  RunToTheEnd();
  ASSERT_TRUE(TheLevel().Won());
  window->MarkDesignKept();  // saved: leaving asks nothing
  TheLevel().RunScriptEvent(Level::kEvent, "level_complete_next");
  Tick();
  EXPECT_TRUE(window->ending);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A race left once a rival was in leaves no time behind: the next race's
// table holds only its own finishers.
TEST_F(ShippedRaceTest, ARaceLeftMidwayLeavesNoTimesForTheNext) {
  for (const Race& race : kRaces) {
    SCOPED_TRACE(race.level);
    PlayShipped(race.level);
    ASSERT_TRUE(window->AdoptPlayerCreature(CreatureFixture("fin_alone.json")));
    GoLiveAndHatch(race);
    const auto& times = TheLevel().raceEnd.times;
    for (int ticks = 0; times.empty() && ticks < 4200; ++ticks) Tick();
    ASSERT_FALSE(times.empty());
    ASSERT_FALSE(TheLevel().IsComplete());
    window->SetLive(false);
    ASSERT_TRUE(window->AdoptPlayerCreature(Example(race.level)));
    GoLiveAndHatch(race);
    RunToTheEnd();
    ASSERT_TRUE(TheLevel().Won());
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times.front().first, "You");
  }
}

// The race goes on the update after the countdown shows its "go", however
// long or short the frames (a loaded machine, a fast one): the countdown
// counts updates, not frame time. The rivals' eggs wait for it even when
// the countdown outlasts their own hatching time.
TEST_F(ShippedRaceTest, TheRaceGoesOnTheCountdownsGoAtAnyFrameTime) {
  const Race& sprint = kRaces[1];
  for (int frameMs : {5, 16, 120}) {
    SCOPED_TRACE(frameMs);
    PlayShipped(sprint.level);
    ASSERT_TRUE(window->AdoptPlayerCreature(Example(sprint.level)));
    window->SetLive(true);
    const Countdown& countdown = *TheLevel().GetCountdown();
    int shownGo = -1;
    int went = -1;
    bool hatchedEarly = false;
    for (int n = 0; n < 400 && went < 0; ++n) {
      clock.now += frameMs - 16;  // Tick moves it 16 ms
      Tick();
      if (TheLevel().variables["stage"] == "racing") {
        went = n;
      } else {
        hatchedEarly = hatchedEarly || Rivals() > 0 || Eggs() != sprint.rivals + 1;
      }
      if (shownGo < 0 && countdown.index == 3) shownGo = n;
    }
    ASSERT_GT(shownGo, 0);
    EXPECT_EQ(went, shownGo + 1);
    EXPECT_FALSE(hatchedEarly);
    EXPECT_EQ(Rivals(), sprint.rivals);
    EXPECT_NE(window->Player(), nullptr);
  }
}

// Hatching the player's egg before the go (a click) is a false start; Space
// is the play key and simply goes back to editing. Either way the race and
// its countdown are cleared and the design comes back.
TEST_F(ShippedRaceTest, AClickBeforeTheGoIsAFalseStartAndSpaceGoesBackToEditing) {
  const struct {
    int code;
    int falseStarts;
  } cases[] = {{1, 1}, {KeyCode::kSpace, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    logLines.clear();
    PlayShipped(kRaces[1].level);
    ASSERT_TRUE(window->AdoptPlayerCreature(Example(kRaces[1].level)));
    const int branches = window->Player()->BranchCount();
    window->SetLive(true);
    Tick(10);
    Press(c.code);
    Release(c.code);
    Tick(2);
    EXPECT_FALSE(window->live);
    EXPECT_EQ(Logged("Show: False start!"), c.falseStarts);
    EXPECT_EQ(TheLevel().variables["stage"], "ready");
    // Its countdown goes with the race, not on over the workshop.
    EXPECT_FALSE(TheLevel().GetCountdown()->Running());
    Tick();
    EXPECT_EQ(Eggs(), 0);
    EXPECT_EQ(Rivals(), 0);
    ASSERT_NE(window->Player(), nullptr);
    EXPECT_EQ(window->Player()->BranchCount(), branches);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

// The race frames every racer and zooms out; back in the editor the view
// comes back to the editing distance and stays there.
TEST_F(ShippedRaceTest, BackToEditingAfterARaceZoomsBackIn) {
  const Race& sprint = kRaces[1];
  PlayShipped(sprint.level);
  ZelCanvas* zel = window->Zel();
  ASSERT_NE(zel, nullptr);
  zel->Resize(1024, 768);
  const float editing = zel->zoom;
  ASSERT_TRUE(window->AdoptPlayerCreature(Example(sprint.level)));
  GoLiveAndHatch(sprint);
  Tick(300);
  ASSERT_GT(zel->zoom, editing + 4.0f);  // zoomed out
  window->SetLive(false);
  for (int update = 0; update < 120; ++update) {
    Tick();
    ASSERT_NEAR(zel->zoom, editing, 0.01f) << "update " << update;
  }
}

// The seeing tutorial's lamp, seen from the start by a creature built as
// its steps say: its example with the eyes turned to other angles at the
// front (20 to 60 degrees out, as its eyes step asks), one pair lopsided as
// a player places them, fires an eye and swims into the light within 20
// seconds, in still water and with the room's wave starting at any point of
// its sway (as going live in play finds it). Two small rocks alone held an
// eye turned 18 degrees just below firing: the creature never moved, or
// the wave turned it away.
TEST_F(ShippedLevelsTest, TheSeeingTutorialsLampFiresEyesAngledAnyWayAtTheFront) {
  struct Case {
    float above, below;  // the eyes' angles, the one below toward the lamp
    float sway;          // where the wave stands on going live; below 0 still water
  };
  const Case cases[] = {{-20, 20, -1}, {-30, 30, -1},  {-50, 50, -1},   {-60, 60, -1},   {-33, 18, -1},
                        {-33, 18, 0},  {-33, 18, 0.5}, {-20, 20, 0.75}, {-50, 50, 0.25}, {-60, 60, 0.5}};
  PulseTimers& pulses = shared.State().pulses;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "eyes at " << c.above << " and " << c.below << ", wave at " << c.sway);
    logLines.clear();
    pulses = PulseTimers();
    if (c.sway >= 0) pulses.Create();
    PlayShipped("tutorials/light/level.mc");
    nlohmann::ordered_json creature = ShippedJson("levels/tutorials/light/example.json");
    TurnLimb(creature, 1, c.above);
    TurnLimb(creature, 2, c.below);
    ASSERT_TRUE(window->AdoptPlayerCreature(creature));
    Tick();
    if (c.sway >= 0) pulses.pulseTimerMedium->SetProgress(1.0f - c.sway);
    window->SetLive(true);
    int updates = 0;
    while (!TheLevel().IsComplete() && updates < 1200) {
      Tick();
      ++updates;
    }
    EXPECT_TRUE(TheLevel().IsComplete()) << "not in the light after " << updates << " updates";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
  }
}

}  // namespace
