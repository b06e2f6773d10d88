// A creature's body and brain together in a live dish without a window,
// with the shipped cell, channel and synapse scripts: senses open their
// somas' channels, spikes cross synapses, and motor somas drive muscles and
// jets. Rocks and walls are plain static bodies.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BindingsTestKit.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "body/BodyTestSupport.h"
#include "body/limbs/Branch.h"
#include "body/CellMaker.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/muscles/Muscle.h"
#include "body/organs/Organ.h"
#include "body/organs/OrganJet.h"
#include "brain/cells/Synapse.h"
#include "platform/InputState.h"
#include "support/TestServices.h"

namespace {

class BodyBrainTest : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    keeper = &shared.MakeTimeKeeper(clock);
    keeper->targetRate = 60;
    keeper->Tick();
    dish.Init();
    dish.live = true;
    dish.SetSpeed(1.0f);
  }

  // Frames of 16 ms, each with one fixed step, as the game runs them.
  void Run(int frames, const std::function<void()>& afterEach = {}) {
    for (int i = 0; i < frames; ++i) {
      clock.now += 16;
      keeper->Tick();
      dish.Update();
      if (afterEach) afterEach();
    }
  }

  Creature* MakeCreature() {
    creature = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
    creature->SetPosition({0, 0}, 0);
    return creature;
  }
  // A square branch of the creature, not jointed to it.
  Branch* Limb(const Vector2& at, float half) {
    Polygon piece;
    piece.vertices = MakeSharedVertices({{-half, -half}, {half, -half}, {half, half}, {-half, half}});
    auto branch = BranchPoly::Create(dish.physics->world.get(), at, 0, {piece}, std::nullopt, std::nullopt);
    branch->SetParent(creature->baseBranch, false);
    return creature->AddBranch(std::move(branch));
  }
  // An organ of the creature on the branch; cellId 0 makes its soma, -1 none.
  Organ* AddOrgan(Branch* branch, const std::string& name, int cellId = 0) {
    return static_cast<Organ*>(
        creature->AdoptOrgan(CreateOrganByName(&dish, branch, name, creature->brain.get(), cellId)));
  }
  Muscle* AddMuscle(Branch* branch) {
    return dynamic_cast<Muscle*>(
        creature->AddMuscle(creature->baseBranch->body, branch->body, Vector2(0, 0), Vector2(0, 0)));
  }
  // A cell from the generator of that name (an axon tile of the parent's
  // cell when one is given) on the next empty tile.
  static Biobit* Grow(const std::string& name, Brain& brain, Biobit* parent = nullptr) {
    Biobit* made = GetCellMaker()->MakeCell(name, brain, nullptr, parent);
    if (made == nullptr) return nullptr;
    for (const auto& tile : brain.CurrentGanglion()->Tiles()) {
      if (!tile->IsEmpty()) continue;
      made->PlaceOnTile(tile.get(), true);
      break;
    }
    return made;
  }
  // An axon tile grown from the soma, with an excitatory synapse onto the target.
  void Wire(Biobit* from, Biobit* to) {
    Biobit* axon = Grow("neurite_axon", *creature->brain, from);
    ASSERT_NE(axon, nullptr);
    axon->AddSynapse(to, "excite");
    ASSERT_EQ(axon->Synapses().size(), 1u);
  }
  static float Highest(const Biobit* b) {
    float top = -1e9f;
    for (float v : b->VoltageHistory()) top = std::max(top, v);
    return top;
  }

  struct HandClock : MilliClock {
    int64_t now = 100000;
    int64_t NowMs() const override { return now; }
  };
  HandClock clock;
  TimeKeeper* keeper = nullptr;    // made by shared, gone with it
  std::vector<std::string> order;  // what the probes saw, in order
  DishEngine dish{TestServices::Objects()};
  Creature* creature = nullptr;
};

// Records the step order: a muscle that notes how many substeps its brain
// ran before it, and an organ that notes its updates.
struct ProbeMuscle : ICreatureMuscle {
  ProbeMuscle(std::vector<std::string>& seen, const Biobit* soma) : seen(seen), soma(soma) {}
  void Update() override { seen.push_back("muscle after " + std::to_string(soma->VoltageHistory().size())); }
  int SomaId() const override { return soma->Id(); }
  int UnitCount() const override { return 0; }
  b2Joint* UnitJoint(int) const override { return nullptr; }
  ZelSprite* UnitLineSprite(int) const override { return nullptr; }
  void RemoveUnit(int) override {}
  std::vector<std::string>& seen;
  const Biobit* soma;
};
struct ProbeOrgan : IOrgan {
  explicit ProbeOrgan(std::vector<std::string>& seen) : seen(seen) {}
  void Update() override { seen.push_back("organ"); }
  std::vector<std::string>& seen;
};

TEST_F(BodyBrainTest, EachStepRunsThreeSubstepsThenMusclesThenOrgans) {
  MakeCreature();
  Branch* limb = Limb({20, 0}, 3);
  Biobit* soma = Grow("soma_default", *creature->brain);
  creature->AdoptMuscle(std::make_unique<ProbeMuscle>(order, soma));
  ProbeOrgan probe(order);
  limb->organ = &probe;
  Run(4);
  limb->organ = nullptr;
  // The frame update empties the history; each step adds one voltage per
  // substep; the organs run in the creature's step and again in the force pass.
  const std::vector<std::string> once = {"muscle after 3", "organ", "organ"};
  ASSERT_GE(order.size(), 9u);
  ASSERT_EQ(order.size() % 3, 0u);
  for (size_t i = 0; i < order.size(); i += 3) {
    EXPECT_EQ(std::vector<std::string>(order.begin() + i, order.begin() + i + 3), once) << "step " << i / 3;
  }
}

TEST_F(BodyBrainTest, ATouchedOrganMakesItsMuscleContractAndTheBrainKeyFreezesIt) {
  MakeCreature();
  Branch* finger = Limb({0, 30}, 3);
  Branch* arm = Limb({30, 0}, 3);
  Organ* touch = AddOrgan(finger, "touch");
  Muscle* muscle = AddMuscle(arm);
  ASSERT_NE(touch->cell, nullptr);
  ASSERT_NE(muscle, nullptr);
  ASSERT_NE(muscle->cell, nullptr);
  ASSERT_FALSE(muscle->units.empty());
  Wire(touch->cell, muscle->cell);
  Run(30);  // settle untouched
  const float restFrequency = muscle->units[0]->Frequency();
  EXPECT_LT(muscle->contraction, 0.1f);

  MakeBox(*dish.physics->world, 0, 30, 2, 2, b2_staticBody);  // a rock pressing the finger
  float touchTop = -1e9f, motorTop = -1e9f, contraction = 0, frequency = 0;
  Run(120, [&] {
    touchTop = std::max(touchTop, Highest(touch->cell));
    motorTop = std::max(motorTop, Highest(muscle->cell));
    contraction = std::max(contraction, muscle->contraction);
    frequency = std::max(frequency, muscle->units[0]->Frequency());
  });
  EXPECT_GT(touchTop, 0.0f) << "the touch soma spikes";
  EXPECT_GT(motorTop, 0.0f) << "the synapse carries it to the motor soma";
  EXPECT_GT(contraction, 0.3f);
  EXPECT_GT(frequency, restFrequency);

  // Held "2": the cells freeze where they are, the muscle keeps its state.
  GameInput().KeyEvent(Creature::kBrainPauseKey, true);
  Run(1);
  const float frozenVoltage = muscle->cell->voltage;
  const float frozenContraction = muscle->contraction;
  Run(20, [&] {
    EXPECT_TRUE(muscle->cell->VoltageHistory().empty());
    EXPECT_EQ(muscle->cell->voltage, frozenVoltage);
    EXPECT_EQ(muscle->contraction, frozenContraction);
  });
  EXPECT_EQ(ErrorLines(), 0);
}

// The shipped eye soma fires on the one sensory channel an eye opens even
// with nothing in view; this one needs most of its four weak channels (one
// alone only creeps toward firing, so both phases are kept short).
TEST_F(BodyBrainTest, AnEyeFacingAWallDrivesAJet) {
  File("channels/t_eye_sense.mc",
       "channel.sensory = 1;\n"
       "channel.set_conductance(ion_na, 1.0);\n"
       "channel.start_closed();\n"
       "channel.if_timer('sense', 20);\n"
       "channel.close();\n");
  File("cells/t_eye.mc",
       "var cell = registercell();\n"
       "initialize = func() {\n"
       "  cell.name = 't_eye';\n"
       "  cell.type = soma;\n"
       "  cell.capacitance = 1;\n"
       "  cell.resistance = 10;\n"
       "  cell.starting_voltage = -70;\n"
       "  cell.add_channel('t_eye_sense');\n"
       "  cell.add_channel('t_eye_sense');\n"
       "  cell.add_channel('t_eye_sense');\n"
       "  cell.add_channel('t_eye_sense');\n"
       "  cell.add_channel('leak');\n"
       "  cell.add_channel('na');\n"
       "  cell.add_channel('k');\n"
       "};\n");
  MakeCreature();
  Branch* eyeBranch = Limb({20, 0}, 3);
  Branch* jetBranch = Limb({-20, 0}, 3);
  Organ* eye = AddOrgan(eyeBranch, "sight", -1);
  eye->somaScript = "t_eye.mc";
  eye->CreateCell(90);
  auto* jet = dynamic_cast<OrganJet*>(AddOrgan(jetBranch, "jet"));
  ASSERT_NE(jet, nullptr);
  ASSERT_NE(eye->cell, nullptr);
  ASSERT_NE(jet->cell, nullptr);
  Wire(eye->cell, jet->cell);
  Run(45);
  EXPECT_EQ(jet->throttle, 0.0f) << "nothing in view, nothing pushes";

  MakeBox(*dish.physics->world, 70, 0, 5, 60, b2_staticBody);  // the wall the eye looks at
  float throttle = 0;
  Run(45, [&] { throttle = std::max(throttle, jet->throttle); });
  EXPECT_GT(throttle, 0.05f);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(BodyBrainTest, RelaysFollowGhostReplacementAndLetGoOfDestroyedSomas) {
  MakeCreature();
  Muscle* muscle = AddMuscle(Limb({30, 0}, 3));
  ASSERT_NE(muscle, nullptr);
  Biobit* soma = muscle->cell;
  ASSERT_NE(soma, nullptr);
  Brain& brain = *creature->brain;
  Biobit* ghost = Grow("soma_default", brain);
  ghost->GetCell()->ghost = true;
  ghost->ReplaceGhostWith(soma);
  EXPECT_EQ(muscle->cell, ghost);
  EXPECT_EQ(ghost->GetRelay(), muscle);
  Run(5);  // the replaced soma is freed; the muscle reads its new one
  EXPECT_TRUE(muscle->SomaVoltage().has_value());

  ghost->Destroy();
  Run(1);
  EXPECT_EQ(muscle->cell, nullptr);
  EXPECT_FALSE(muscle->SomaVoltage().has_value());
  Run(10);  // stepping on without a soma reads nothing freed
  EXPECT_EQ(muscle->SomaId(), 0);
}

// The post channel of a synapse whose pre tile mirrors the first axon tile
// runs twice per substep, the second time without the transmitter: one that
// closes on "transmitter absent" never conducts unless the axon is simulated.
TEST_F(BodyBrainTest, ACloseOnAbsenceChannelNeverConductsBehindAMirroredAxon) {
  File("channels/t_pin_post.mc",
       "channel.set_conductance(ion_na, 40);\n"
       "channel.start_closed();\n"
       "channel.if_transmitter(glutamate);\n"
       "channel.open();\n"
       "channel.not();\n"
       "channel.if_transmitter(glutamate);\n"
       "channel.close();\n");
  File("synapses/t_pin.mc",
       "var synapse = registersynapse();\n"
       "initialize = func() {\n"
       "  synapse.name = 'Pin';\n"
       "  synapse.set_channel_pre('excite_pre');\n"
       "  synapse.set_channel_post('t_pin_post');\n"
       "};\n");
  float top[2] = {0, 0};  // the target's highest voltage behind a mirrored, a simulated axon
  for (bool simulated : {false, true}) {
    Brain own;
    own.Init();
    Biobit* soma = Grow("soma_default", own);
    Biobit* tip = soma;
    for (int i = 0; i < 4; ++i) tip = Grow(simulated ? "neurite_axon_simulated" : "neurite_axon", own, tip);
    soma->GetCell()->simulateAxons = simulated;
    Biobit* target = Grow("soma_default", own);  // its cell updates after the axon's
    tip->AddSynapse(target, "t_pin");
    ASSERT_EQ(tip->Synapses().size(), 1u);
    ASSERT_NE(tip->Synapses()[0]->postChannel, nullptr);
    soma->stimulation = 100000;
    top[simulated] = -1e9f;
    for (int step = 0; step < 120; ++step) {
      own.Update();
      own.Simulate(1.0f / 60.0f);
      top[simulated] = std::max(top[simulated], Highest(target));
    }
    EXPECT_EQ(tip->IsMirrored(), !simulated);
  }
  EXPECT_LT(top[0], -60.0f) << "closed again in the same substep, it never lets sodium in";
  EXPECT_GT(top[1], -40.0f) << "a simulated axon tile passes the transmitter on";
  EXPECT_EQ(ErrorLines(), 0);
}

// The player steers through key neurons: a key neuron wired to a motor soma
// pulls its muscle while its key is held, never for another key, and lets
// go once the key is released.
TEST_F(BodyBrainTest, AKeyNeuronPullsItsMuscleOnlyWhileItsKeyIsHeld) {
  struct Case {
    const char* cell;
    int key;
    int otherKey;
  };
  const Case cases[] = {{"soma_key", 37, 39}, {"soma_key_trigger", 69, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    GameInput().Clear();
    MakeCreature();
    Muscle* muscle = AddMuscle(Limb({30, 0}, 3));
    ASSERT_NE(muscle, nullptr);
    ASSERT_NE(muscle->cell, nullptr);
    Biobit* key = Grow(c.cell, *creature->brain);
    ASSERT_NE(key, nullptr);
    Wire(key, muscle->cell);
    auto phase = [&](int frames, float& top, float& pull) {
      top = -1e9f;
      pull = 0.0f;
      Run(frames, [&] {
        top = std::max(top, Highest(muscle->cell));
        pull = std::max(pull, muscle->contraction);
        GameInput().EndUpdate();  // as each game update ends
      });
    };
    float top = 0, pull = 0;
    phase(60, top, pull);
    EXPECT_LT(top, -50.0f) << "no key, no spike";
    EXPECT_LT(pull, 0.1f);

    GameInput().KeyEvent(c.otherKey, true);
    phase(60, top, pull);
    EXPECT_LT(top, -50.0f) << "another key leaves it quiet";
    EXPECT_LT(pull, 0.1f);
    GameInput().KeyEvent(c.otherKey, false);

    GameInput().KeyEvent(c.key, true);
    phase(120, top, pull);
    EXPECT_GT(top, 0.0f) << "the motor soma fires while the key is held";
    EXPECT_GT(pull, 0.3f) << "and the muscle pulls";
    float lastHalf = 0;
    phase(60, top, lastHalf);
    EXPECT_GT(top, 0.0f) << "it keeps firing for as long as the key is held";

    GameInput().KeyEvent(c.key, false);
    phase(60, top, pull);  // the last spikes die away
    phase(120, top, pull);
    EXPECT_LT(top, -50.0f) << "released, the cells return to rest";
    EXPECT_LT(muscle->contraction, 0.1f) << "and the muscle lets go";
    dish.RemoveCreature(creature);
  }
  EXPECT_EQ(ErrorLines(), 0);
}

// A tap fires a key neuron once however quick it is: one let go within the
// update it went down in, or held for an update or two, shorter than the
// cell's way to its first spike. A press held longer still fires as long as
// it is held and stops once it is let go.
TEST_F(BodyBrainTest, EveryPressOfAKeyFiresItsNeuron) {
  const struct {
    int held;  // updates; 0 let go before the update ends
    int spikes;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {30, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    GameInput().Clear();
    MakeCreature();
    Biobit* key = Grow("soma_key", *creature->brain);
    ASSERT_NE(key, nullptr);
    const auto endUpdate = [] { GameInput().EndUpdate(); };
    Run(30, endUpdate);
    key->ClearVoltageHistory();
    int spikes = 0;
    bool up = false;
    float last = -1e9f;
    GameInput().KeyEvent(37, true);
    if (c.held == 0) GameInput().KeyEvent(37, false);
    for (int update = 0; update < 120; ++update) {
      Run(1, endUpdate);
      if (update + 1 == c.held) GameInput().KeyEvent(37, false);
      for (float v : key->VoltageHistory()) {
        if (v > 0.0f && !up) ++spikes;
        up = v > 0.0f || (up && v > -30.0f);
        last = v;
      }
      key->ClearVoltageHistory();
    }
    EXPECT_EQ(spikes, c.spikes);
    EXPECT_LT(last, -50.0f) << "let go, the cell rests";
    dish.RemoveCreature(creature);
  }
  EXPECT_EQ(ErrorLines(), 0);
}

}  // namespace
