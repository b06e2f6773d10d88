// The shipped sense, voice and body limbs at work: each attached to a default
// creature that lives in a dish, stimulated the way play stimulates it.
#include <algorithm>
#include <cmath>
#include <functional>

#include "BindingsTestKit.h"
#include "app/AppTestSupport.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "bindings/LimbGenerator.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/Limb.h"
#include "body/muscles/Muscle.h"
#include "body/organs/Organ.h"
#include "body/organs/OrganLarynx.h"
#include "body/physics/PhysicsEngine.h"
#include "brain/Bundle.h"
#include "support/TestServices.h"

namespace {

class ShippedSenseLimbs : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    clock.now = 100000;
    keeper = &shared.MakeTimeKeeper(clock);
    dish.Init();
    registry.folder = "limbs";
    registry.LoadAll();
    CreateSoundGroups();
  }
  void TearDown() override {
    ClearSoundGroups();
    BindingsTest::TearDown();
  }

  // A default creature in the dish with the named limb on its right side, live.
  Creature* Live(const std::string& name) {
    std::unique_ptr<Creature> owned = Creature::CreateDefault(&dish);
    LimbGenerator* generator = registry.Find(name);
    if (generator == nullptr) return nullptr;
    std::unique_ptr<Limb> made = generator->MakeLimb(dish, -1, 1.0f);
    if (!made) return nullptr;
    made->SetPosition(Vector2(40.0f, 0.0f), 0.0f);
    if (!made->AttachToCreature(*owned, owned->baseBranch)) return nullptr;
    limb = owned->AdoptLimb(std::move(made));
    owned->SetPosition(Vector2(), 0.0f);
    creature = owned.get();
    dish.AddCreature(std::move(owned));
    dish.live = true;
    return creature;
  }
  // The branch of the limb that carries an organ (none when none does).
  Organ* LimbOrgan() const {
    for (Branch* b : limb->branches) {
      if (auto* organ = dynamic_cast<Organ*>(b->organ)) return organ;
    }
    return nullptr;
  }
  // Frames of play; the highest voltage each watched biobit reached.
  std::vector<float> Play(int frames, const std::vector<Biobit*>& watched) {
    std::vector<float> highest(watched.size(), -1e9f);
    for (int f = 0; f < frames; ++f) {
      clock.now += 16;
      keeper->Tick();
      dish.Update();
      if (creature != nullptr) creature->UpdateFrame();
      for (size_t i = 0; i < watched.size(); ++i) {
        highest[i] = std::max(highest[i], watched[i]->voltage);
        for (float v : watched[i]->VoltageHistory()) highest[i] = std::max(highest[i], v);
      }
    }
    return highest;
  }

 public:  // the stimuli of the cases table
  // A fixed box with no owner, centred at p; gone with the creature.
  b2Body* Rock(const b2Vec2& p, float half) {
    b2BodyDef def;
    def.position = p;
    b2Body* body = dish.physics->world->CreateBody(&def);
    rocks.push_back(body);
    b2PolygonShape shape;
    shape.SetAsBox(half, half);
    body->CreateFixture(&shape, 1.0f);
    return body;
  }
  void TurnBy(float degrees) { creature->SetPosition(creature->GetPosition(), creature->GetAngle() + degrees); }

 protected:
  // Whether the call sound is on a channel of the creatures' group.
  static bool CallPlayed(const std::string& path) {
    SoundRef call = LoadSoundAsset(path);
    for (const auto& [channel, sound] : FindSoundGroup("biology")->channelSounds) {
      if (sound && sound == call) return true;
    }
    return false;
  }

  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  DishEngine dish{TestServices::Objects()};
  GeneratorManager registry;
  Creature* creature = nullptr;
  Limb* limb = nullptr;
  std::vector<b2Body*> rocks;
};

// Sight, touch and orientation: quiet before, their cells firing once the
// stimulus is there.
TEST_F(ShippedSenseLimbs, SensesRaiseTheirCellsVoltageWhenStimulated) {
  struct Case {
    const char* limb;
    const char* organ;
    std::function<void(ShippedSenseLimbs&, Organ&)> stimulus;
  };
  const Case cases[] = {
      {"eye", "sight",
       [](ShippedSenseLimbs& t, Organ& eye) {
         // A rock in front of the eye, well inside its range.
         const b2Body* body = eye.FirstBranch()->body;
         t.Rock(body->GetWorldPoint(b2Vec2(45.0f, 0.0f)), 20.0f);
       }},
      {"feeler", "touch",
       [](ShippedSenseLimbs& t, Organ& feeler) { t.Rock(feeler.FirstBranch()->body->GetPosition(), 3.0f); }},
      {"whisker", "touchsensor",
       [](ShippedSenseLimbs& t, Organ& whisker) { t.Rock(whisker.FirstBranch()->body->GetPosition(), 3.0f); }},
      {"balance", "orientation", [](ShippedSenseLimbs& t, Organ&) { t.TurnBy(60.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limb);
    ASSERT_NE(Live(c.limb), nullptr);
    Organ* organ = LimbOrgan();
    ASSERT_NE(organ, nullptr);
    EXPECT_EQ(organ->type, c.organ);
    ASSERT_NE(organ->cell, nullptr);
    // The orientation organ's cells are the members of its soma's bundle.
    std::vector<Biobit*> cells{organ->cell};
    if (organ->cell->GetBundle() != nullptr) {
      cells.assign(organ->cell->GetBundle()->members.begin() + 1, organ->cell->GetBundle()->members.end());
    }
    ASSERT_FALSE(cells.empty());
    const std::vector<float> before = Play(60, cells);
    c.stimulus(*this, *organ);
    const std::vector<float> after = Play(120, cells);
    bool rose = false;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (before[i] < -40.0f && after[i] > 0.0f) rose = true;
    }
    EXPECT_TRUE(rose) << "first cell " << before[0] << " mV before, " << after[0] << " mV after";
    for (b2Body* rock : rocks) dish.physics->world->DestroyBody(rock);
    rocks.clear();
    creature->Destroy();
    creature = nullptr;
    Play(1, {});  // the dish lets it go
  }
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(ShippedSenseLimbs, TheWhiskerFeelsWithoutPushing) {
  ASSERT_NE(Live("whisker"), nullptr);
  for (b2Fixture* f = LimbOrgan()->FirstBranch()->body->GetFixtureList(); f; f = f->GetNext()) {
    EXPECT_TRUE(f->IsSensor());
  }
  ASSERT_NE(Live("feeler"), nullptr);
  for (b2Fixture* f = LimbOrgan()->FirstBranch()->body->GetFixtureList(); f; f = f->GetNext()) {
    EXPECT_FALSE(f->IsSensor());
  }
}

TEST_F(ShippedSenseLimbs, TheLarynxCallsWhenItsNeuronFires) {
  ASSERT_NE(Live("larynx"), nullptr);
  auto* larynx = dynamic_cast<OrganLarynx*>(LimbOrgan());
  ASSERT_NE(larynx, nullptr);
  ASSERT_NE(larynx->cell, nullptr);
  EXPECT_EQ(larynx->call, "sfx/creatures/call_1.wav");
  Play(60, {larynx->cell});
  EXPECT_FALSE(CallPlayed(larynx->call));  // a resting neuron keeps quiet
  larynx->cell->stimulation = 1000;
  const float highest = Play(60, {larynx->cell})[0];
  ASSERT_GT(highest, 0.0f);
  EXPECT_TRUE(CallPlayed(larynx->call));
  EXPECT_EQ(ErrorLines(), 0);
}

// The plain limbs attach with their muscles, and firing a muscle moves the limb.
TEST_F(ShippedSenseLimbs, BodyLimbsCarryTheirMusclesAndMove) {
  struct Case {
    const char* limb;
    size_t branches;
    size_t muscles;
    int units;  // of each muscle
  };
  const Case cases[] = {{"tail", 4, 2, 2}, {"ribbon", 2, 2, 1}, {"segment", 2, 2, 1}, {"paddle", 2, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limb);
    ASSERT_NE(Live(c.limb), nullptr);
    EXPECT_EQ(limb->branches.size(), c.branches);
    ASSERT_EQ(creature->muscles.size(), c.muscles);
    for (ICreatureMuscle* m : creature->muscles) EXPECT_EQ(m->UnitCount(), c.units);
    Branch* tip = limb->branches.back();
    Play(60, {});
    const b2Vec2 rest = creature->baseBranch->body->GetLocalPoint(tip->body->GetPosition());
    auto* first = dynamic_cast<Muscle*>(creature->muscles.front());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->cell, nullptr);
    first->cell->stimulation = 1000;
    Play(120, {});
    const b2Vec2 moved = creature->baseBranch->body->GetLocalPoint(tip->body->GetPosition());
    EXPECT_GT((moved - rest).Length(), 2.0f) << "tip at " << rest.x << "," << rest.y;
    creature->Destroy();
    creature = nullptr;
    Play(1, {});  // the dish lets it go
  }
  EXPECT_EQ(ErrorLines(), 0);
}

}  // namespace
