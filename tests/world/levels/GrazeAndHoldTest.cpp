// The two tutorial steps after the first dive, played headless with the
// shipped data: Grazing (eat three plankton in one dive) and Hold Fast
// (grip the floor against the current before the light and hold still for
// ten seconds). Each asks for what the creature still lacks, and only a
// creature built for the idea wins.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "bindings/BiobitGenerator.h"
#include "body/Creature.h"
#include "body/limbs/Branch.h"
#include "body/limbs/Limb.h"
#include "brain/Brain.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "world/items/ItemTypes.h"
#include "world/map/LevelDot.h"
#include "world/levels/PlayFixture.h"
#include "world/levels/RecordingWorkshop.h"

namespace {

constexpr const char* kGrazing = "tutorials/eat/level.mc";
constexpr const char* kHoldFast = "tutorials/grab/level.mc";
// Saved in the game: the core with a mouth and a pacemaker wired to the
// jaw's motor neuron, which chews but does not swim.
constexpr const char* kMouthPaced = "../tests/fixtures/creatures/mouth_paced.json";
// Saved in the game: the core with a mouth and a jet, the jet's neuron
// driven by an Up arrow key neuron and no pacemaker: the player swims it.
constexpr const char* kMouthKeyed = "../tests/fixtures/creatures/mouth_keyed.json";

class GrazeAndHoldTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    Files::SetDataRoot(SourceDir() + "/data/");
    EmptyAssetCaches();
    SetGameWorkshopMaker([this](GameWindow&) {
      auto made = std::make_unique<RecordingWorkshop>();
      workshop = made.get();
      return made;
    });
  }
  void PlayShipped(const std::string& name) {
    PlayScript(name);
    LoadRest();
  }
  // What a test takes out of a shipped creature: nothing, every synapse
  // (its limbs are there, nothing drives them), its pacemakers too, or
  // every synapse but those onto a jet; or, once adopted, its pacemakers
  // painted over as arrow key neurons, their wires kept (RepaintKeyed).
  enum Cut { kWhole, kUnwired, kNoPacemaker, kJetOnly, kKeyed };
  static nlohmann::ordered_json Shipped(const std::string& path, Cut cut = kWhole) {
    std::ifstream in(SourceDir() + "/data/" + path);
    std::stringstream text;
    text << in.rdbuf();
    auto document = nlohmann::ordered_json::parse(text.str());
    auto& biobits = document[4];
    if (cut == kJetOnly) {
      std::set<int> jets;
      for (const auto& biobit : biobits) {
        if (biobit.value("name", "") == "jet") jets.insert(biobit.value("id", 0));
      }
      for (auto& biobit : biobits) {
        if (!biobit.contains("syns")) continue;
        auto& syns = biobit["syns"];
        for (size_t i = syns.size(); i-- > 0;) {
          if (jets.count(syns[i].value("post", 0)) == 0) syns.erase(i);
        }
      }
    } else if (cut != kWhole && cut != kKeyed) {
      for (auto& biobit : biobits) biobit.erase("syns");
    }
    if (cut == kNoPacemaker) {
      for (size_t i = biobits.size(); i-- > 0;) {
        if (biobits[i].value("name", "") == "pacemaker") biobits.erase(i);
      }
    }
    return document;
  }
  void Adopt(const nlohmann::ordered_json& document) { ASSERT_TRUE(window->AdoptPlayerCreature(document)); }
  // The player paints the arrow key cell over each pacemaker soma.
  void RepaintKeyed() {
    BiobitGenerator* key = FindCellGenerator("soma_key");
    ASSERT_NE(key, nullptr);
    for (const auto& biobit : window->Player()->brain->Biobits()) {
      if (biobit->IsSoma() && biobit->name == "pacemaker") key->ApplyScript(*biobit);
    }
  }
  int ErrorLines() const { return Logged("ERROR"); }
  // Whether the neuron's muscle pulls on the mouth: a jaw that only chews.
  static bool DrivesMouth(const Creature& creature, int soma) {
    std::set<const b2Body*> mouth;
    for (const Branch* branch : creature.branches) {
      if (branch->limb != nullptr && branch->limb->name == "Mouth") mouth.insert(branch->body);
    }
    for (const ICreatureMuscle* muscle : creature.muscles) {
      if (muscle->SomaId() != soma) continue;
      for (int unit = 0; unit < muscle->UnitCount(); ++unit) {
        b2Joint* joint = muscle->UnitJoint(unit);
        if (joint != nullptr && (mouth.count(joint->GetBodyA()) > 0 || mouth.count(joint->GetBodyB()) > 0)) return true;
      }
    }
    return false;
  }
  // Plankton as a mouth takes it: the item is destroyed, and the dish drops
  // it at its next item update.
  void EatPlankton(int n) {
    for (const auto& item : window->dish->items) {
      if (n > 0 && dynamic_cast<ItemPlankton*>(item.get()) != nullptr && !item->dead) {
        item->Destroy();
        --n;
      }
    }
    ASSERT_EQ(n, 0) << "too little plankton";
  }
  RecordingWorkshop* workshop = nullptr;
};

// Editing, the objective and the pointer follow what the creature lacks,
// in either direction.
TEST_F(GrazeAndHoldTest, EachStepAsksForWhatTheCreatureStillLacks) {
  struct Row {
    const char* level;
    const char* creature;
    Cut cut;
    int mode;  // of the workshop: 0 brain, 1 body
    const char* objective;
    const char* pointer;  // "" where the pointer is hidden
  };
  const char* const kGrazer = "levels/tutorials/eat/example.json";
  const char* const kClinger = "levels/tutorials/grab/example.json";
  const Row rows[] = {
      {kGrazing, "creatures/sculler.json", kWhole, 1, "Add a mouth to your creature", "510, 605"},
      {kGrazing, kMouthPaced, kWhole, 1, "Make it swim: add a jet at the back", "510, 605"},
      {kGrazing, kGrazer, kNoPacemaker, 1, "Make it swim: paint a pacemaker neuron in the brain", "530, 625"},
      {kGrazing, kGrazer, kUnwired, 1, "Drag from the pacemaker to the jet's neuron", "530, 625"},
      {kGrazing, kGrazer, kUnwired, 0, "Drag from the pacemaker to the jet's neuron", "circuit jet"},
      {kGrazing, "creatures/gulper.json", kUnwired, 0, "Drag from the pacemaker to a motor neuron, not the mouth's",
       "circuit motor"},
      {kGrazing, kGrazer, kJetOnly, 1, "Go live and eat 3 plankton", "540, 635"},
      {kGrazing, "creatures/browser.json", kWhole, 1, "Go live and eat 3 plankton", "540, 635"},
      {kGrazing, kMouthKeyed, kWhole, 1, "Go live and eat 3 plankton", "540, 635"},
      {kGrazing, kMouthKeyed, kUnwired, 1, "Make it swim: paint a pacemaker neuron in the brain", "530, 625"},
      {kGrazing, "creatures/drifter.json", kWhole, 1, "Add a mouth to your creature", "510, 605"},
      {kHoldFast, "creatures/gulper.json", kWhole, 1, "Add a sucker to your creature", "510, 605"},
      {kHoldFast, kClinger, kNoPacemaker, 1, "Paint a pacemaker neuron in the brain", "530, 625"},
      {kHoldFast, kClinger, kUnwired, 1, "Drag from the pacemaker to the sucker's neuron", "530, 625"},
      {kHoldFast, kClinger, kUnwired, 0, "Drag from the pacemaker to the sucker's neuron", "circuit sucker"},
      {kHoldFast, kClinger, kWhole, 1, "Go live and grip the rock before the light", "540, 635"},
      {kHoldFast, kClinger, kKeyed, 1, "Go live and grip the rock before the light", "540, 635"},
      {kHoldFast, "creatures/drifter.json", kWhole, 1, "Add a sucker to your creature", "510, 605"},
  };
  for (const char* level : {kGrazing, kHoldFast}) {
    SCOPED_TRACE(level);
    logLines.clear();
    PlayShipped(level);
    for (const Row& row : rows) {
      if (std::string(row.level) != level) continue;
      SCOPED_TRACE(std::string(row.creature) + " cut " + std::to_string(row.cut) + " mode " + std::to_string(row.mode));
      workshop->mode = row.mode;
      Adopt(Shipped(row.creature, row.cut));
      if (row.cut == kKeyed) RepaintKeyed();
      Tick();
      EXPECT_EQ(workshop->objective, row.objective);
      EXPECT_TRUE(TheLevel().tutorialPointer.shown);
      const std::string pointer = row.pointer;
      if (pointer.rfind("circuit ", 0) == 0) {
        // At the neuron to connect to: its biobit's id is the stand-in x.
        const float x = TheLevel().tutorialPointer.position.x;
        const Biobit* target = window->Player()->brain->FindBiobit(static_cast<int>(x));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->name, pointer.substr(8));
        EXPECT_FALSE(DrivesMouth(*window->Player(), target->Id())) << "the pointer is at the jaw's motor neuron";
      } else {
        EXPECT_EQ(TheLevel().tutorialPointer.position.ToString(true), row.pointer);
      }
    }
    EXPECT_EQ(ErrorLines(), 0);
  }
}

// Live, three plankton gone in the dive win Grazing only for a creature
// that has a mouth and swims; plankton gone before the dive do not count.
TEST_F(GrazeAndHoldTest, GrazingWantsAMouthAndASwimmer) {
  struct Row {
    const char* creature;
    Cut cut;
    bool wins;
    const char* objective;  // after two plankton
  };
  const Row rows[] = {
      {"levels/tutorials/eat/example.json", kWhole, true, "Eat 1 more plankton"},
      {"creatures/browser.json", kWhole, true, "Eat 1 more plankton"},
      {"levels/tutorials/eat/example.json", kJetOnly, true, "Eat 1 more plankton"},
      {"creatures/sculler.json", kWhole, false, "No mouth, no meal: go back to editing and add one"},
      {"levels/tutorials/eat/example.json", kUnwired, false, "Only drifting: go back to editing and make it swim"},
      {kMouthPaced, kWhole, false, "Only drifting: go back to editing and make it swim"},
      {kMouthKeyed, kWhole, true, "Eat 1 more plankton"},
      {kMouthKeyed, kUnwired, false, "Only drifting: go back to editing and make it swim"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.creature) + " cut " + std::to_string(row.cut));
    logLines.clear();
    PlayShipped(kGrazing);
    Adopt(Shipped(row.creature, row.cut));
    EatPlankton(2);  // before the dive
    Tick(2);
    window->SetLive(true);
    Tick();
    EatPlankton(2);
    Tick(2);
    EXPECT_FALSE(TheLevel().IsComplete());
    EXPECT_EQ(workshop->objective, row.objective);
    EatPlankton(1);
    Tick(2);
    EXPECT_EQ(TheLevel().IsComplete(), row.wins);
    if (row.wins) {
      EXPECT_EQ(TheLevel().raceEnd.message, "Well fed!");
    }
    EXPECT_EQ(ErrorLines(), 0);
  }
}

// Live, Hold Fast counts ten seconds in which a creature with a sucker
// stays put before the light: moved, the count starts again; carried past
// the light, it stops; without a sucker, or with one nothing drives, it
// never counts.
TEST_F(GrazeAndHoldTest, HoldFastCountsTenStillSecondsBeforeTheLight) {
  // A sucker nothing drives only lies on the rock: a small body in a hollow
  // of the floor would sit out the current with it and never grip.
  struct Row {
    const char* creature;
    Cut cut;
    bool wins;
    const char* pastTheLight;  // the objective
  };
  const Row rows[] = {
      {"levels/tutorials/grab/example.json", kWhole, true, "Swept past the light: go back to editing and try again"},
      {"levels/tutorials/grab/example.json", kUnwired, false, "Nothing grips: go back to editing and wire the sucker"},
      {"creatures/sculler.json", kWhole, false, "Nothing to hold with: go back to editing and add a sucker"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.creature) + (row.cut == kUnwired ? " unwired" : ""));
    logLines.clear();
    PlayShipped(kHoldFast);
    Adopt(Shipped(row.creature, row.cut));
    window->SetLive(true);
    const Vector2 start = window->room->GetMarker("start");
    const Vector2 light = window->room->GetMarker("light");
    auto holdAt = [&](Vector2 at, int ticks) {
      for (int i = 0; i < ticks && !TheLevel().IsComplete(); ++i) {
        window->Player()->SetPosition(at, 0.0f);
        Tick();
      }
    };
    holdAt(Vector2(light.x + 100, light.y), 2);
    EXPECT_EQ(workshop->objective, row.pastTheLight);
    holdAt(start, 500);  // 8 s
    EXPECT_FALSE(TheLevel().IsComplete());
    const Vector2 above(start.x, start.y - 60);
    holdAt(above, 500);
    EXPECT_FALSE(TheLevel().IsComplete()) << "the count started again";
    holdAt(above, 200);
    EXPECT_EQ(TheLevel().IsComplete(), row.wins);
    if (row.wins) {
      EXPECT_EQ(TheLevel().raceEnd.message, "You held fast!");
    }
    EXPECT_EQ(ErrorLines(), 0);
  }
}

// Live at 1024 x 768, a creature that grips the floor soon after the start
// stays on the screen: the camera frames a beacon within its reach (550)
// halfway with the creature and does not zoom out, so a light just inside
// that reach of where the creature grips leaves it off the screen for the
// whole hold.
TEST_F(GrazeAndHoldTest, HoldFastKeepsAGrippingCreatureInView) {
  PlayShipped(kHoldFast);
  ZelCanvas* zel = window->Zel();
  ASSERT_NE(zel, nullptr);
  zel->Resize(1024, 768);
  const DrawLayer* main = zel->FindLayer("main");
  ASSERT_NE(main, nullptr);
  Adopt(Shipped("levels/tutorials/grab/example.json"));
  MoveMouse(512, 384);  // the look toward the mouse left out
  window->SetLive(true);
  const Vector2 start = window->room->GetMarker("start");
  for (float x = start.x; x <= start.x + 150; x += 25) {
    SCOPED_TRACE("gripping at x " + std::to_string(x));
    for (int frame = 0; frame < 240; ++frame) {  // the camera eases to the live zoom and the framing
      window->Player()->SetPosition(Vector2(x, start.y), 0.0f);
      Tick();
      zel->BeginFrame();
      window->Render();
    }
    const b2Vec2 core = window->Player()->GetBody()->GetPosition();
    const Vec2f at = zel->LayerToScreen({core.x, core.y}, *main);
    EXPECT_TRUE(at.x >= 0 && at.x <= 1024 && at.y >= 0 && at.y <= 768) << "the core at " << at.x << ", " << at.y;
  }
  EXPECT_FALSE(TheLevel().IsComplete());  // moved on every step: never still
}

// Played for real: each level's example wins it, and the same body with
// nothing driving its limbs loses (it never swims to the plankton; the
// current tears it off the rock).
TEST_F(GrazeAndHoldTest, TheExamplesWinAndTheirUnwiredBodiesLose) {
  struct Row {
    const char* level;
    bool unwired;
  };
  for (const Row& row : {Row{kGrazing, false}, Row{kGrazing, true}, Row{kHoldFast, false}, Row{kHoldFast, true}}) {
    SCOPED_TRACE(std::string(row.level) + (row.unwired ? " unwired" : ""));
    logLines.clear();
    PlayShipped(row.level);
    const std::string folder = std::string(row.level).substr(0, std::string(row.level).rfind('/'));
    Adopt(Shipped("levels/" + folder + "/example.json", row.unwired ? kUnwired : kWhole));
    Tick();
    window->SetLive(true);
    for (int i = 0; i < 1000 && !TheLevel().IsComplete(); ++i) Tick();  // 16 s
    EXPECT_EQ(TheLevel().IsComplete(), !row.unwired);
    EXPECT_EQ(ErrorLines(), 0);
  }
}

// The chain: each opens the next, and the complete bar's "next >" leaves
// for the map while "< back" returns to editing.
TEST_F(GrazeAndHoldTest, TheBarLeavesOrGoesBackAndTheChainGoesOn) {
  struct Row {
    const char* level;
    const char* next;
  };
  for (const Row& row : {Row{kGrazing, "Hold Fast"}, Row{kHoldFast, "The Shallows"}}) {
    for (const char* button : {"level_complete_back", "level_complete_next"}) {
      SCOPED_TRACE(std::string(row.level) + " " + button);
      logLines.clear();
      PlayShipped(row.level);
      Level& level = TheLevel();
      EXPECT_EQ(level.dot->info.nextLevel, row.next);
      EXPECT_TRUE(level.dot->info.startLocked);
      window->SetLive(true);
      level.Complete("");
      level.RunScriptEvent(Level::kEvent, button);
      Tick();
      const bool back = std::string(button) == "level_complete_back";
      if (back) {
        EXPECT_FALSE(window->live);
      }
      EXPECT_EQ(window->ending, !back);
      EXPECT_EQ(ErrorLines(), 0);
    }
  }
}

}  // namespace
