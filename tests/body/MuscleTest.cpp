/*
 * Checks muscles from a single motor unit up to a whole creature: the joint and lines of a new
 * unit, the way a motor neuron's voltage turns into pull, the saved records, and the refusal of
 * faulty input. The first fixture puts two boxes 40 apart in one physics world and joins them at
 * their centres, so most expected numbers follow from that distance. The second adds a map from
 * record body numbers to the same two boxes and sends JSON through the loader, which also marks
 * the joint records that units claim. The live dish and creature tests build worlds of their own
 * instead.
 */
#include <cmath>
#include <map>

#include "RelayTestKit.h"
#include "app/AppTestSupport.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/limbs/JointSprite.h"
#include "body/muscles/Muscle.h"
#include "platform/files/Files.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

class MuscleTest : public RelayTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the boxes are made in the engine's world.
    RelayTest::SetUp();
    a = MakeBox(*engine.world, 0, 0, 1, 1);
    b = MakeBox(*engine.world, 40, 0, 1, 1);
  }
  // Both anchors are zero, so the joint runs from body origin to body origin. The origin argument
  // is the point from which the direction of the new soma is measured.
  std::unique_ptr<Muscle> Make(b2World& world, b2Body* bodyA, b2Body* bodyB, const Vector2& origin = Vector2()) {
    return Muscle::Create(&world, bodyA, bodyB, b2Vec2(0, 0), b2Vec2(0, 0), &brain, origin);
  }
  std::unique_ptr<Muscle> Make() { return Make(*engine.world, a, b); }

  b2Body* a = nullptr;
  b2Body* b = nullptr;
  FakeMilliClock clock;  // for a test's timekeeper
};

TEST_F(MuscleTest, ANewUnitRestsAtATwentiethOfItsLengthAndIsRigidUntilTheFirstUpdate) {
  auto muscle = Make();
  ASSERT_EQ(muscle->units.size(), 1u);
  ASSERT_NE(muscle->cell, nullptr);
  EXPECT_EQ(madeFrom, std::vector<std::string>{"soma_motor"});
  const MotorUnit& unit = *muscle->units[0];
  EXPECT_FLOAT_EQ(unit.dist, 40.0f);
  // Index 0 of hz, len and damp holds the relaxed value and index 1 the contracted one. Only hz
  // differs between the two here, so a contraction changes how stiff the spring is and not how
  // long it wants to be.
  EXPECT_EQ(std::vector<float>(unit.hz, unit.hz + 2), (std::vector<float>{0.05f, 6.0f}));
  EXPECT_EQ(std::vector<float>(unit.len, unit.len + 2), (std::vector<float>{2.0f, 2.0f}));
  EXPECT_EQ(std::vector<float>(unit.damp, unit.damp + 2), (std::vector<float>{0.5f, 0.5f}));
  auto* joint = static_cast<b2DistanceJoint*>(unit.joint);
  ASSERT_EQ(joint->GetType(), e_distanceJoint);
  // 40 / 20 = 2: the joint wants to be far shorter than the present gap, which is what makes the
  // unit pull at all.
  EXPECT_FLOAT_EQ(joint->GetLength(), 2.0f);
  EXPECT_FLOAT_EQ(unit.DampingRatio(), 0.5f);
  // Zero frequency gives zero stiffness, and with the minimum and maximum length both at 2 the
  // joint acts as a rod. The first Update turns it into a spring.
  EXPECT_EQ(unit.Frequency(), 0.0f);
  EXPECT_EQ(joint->GetStiffness(), 0.0f);
  EXPECT_FLOAT_EQ(joint->GetMinLength(), 2.0f);
  EXPECT_FLOAT_EQ(joint->GetMaxLength(), 2.0f);
  EXPECT_FALSE(joint->GetCollideConnected());
  const JointData* data = JointDataOf(joint);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->type, 0);
  EXPECT_EQ(data->anchorB, b2Vec2(0, 0));
  EXPECT_FLOAT_EQ(unit.GetMidpoint().x, 20.0f);

  // Two tapered lines that follow the joint: a darker outer one and its child.
  const JointSprite& outer = *unit.sprite;
  EXPECT_EQ(outer.Kind(), SpriteKind::Line);
  EXPECT_EQ(outer.lineType, 1);
  EXPECT_TRUE(outer.childrenUseParentLayer);
  // The line spans the real gap between the anchors, 40, and not the joint's rest length of 2.
  EXPECT_FLOAT_EQ(outer.end.x, 40.0f);
  EXPECT_NEAR(outer.color.GetR(), 0.42f, 1e-6f);
  EXPECT_EQ(outer.color.GetG(), 0.0f);
  EXPECT_NEAR(outer.color.GetB(), 0.07f, 1e-6f);
  EXPECT_EQ(outer.color.alpha, 1.0f);
  ASSERT_EQ(outer.Children().size(), 1u);
  const auto* inner = dynamic_cast<const JointSprite*>(outer.Children()[0].get());
  ASSERT_NE(inner, nullptr);
  // The inner line holds its own pointer to the joint, so it too must be cleared when the joint
  // dies.
  EXPECT_EQ(inner->joint, unit.joint);
  EXPECT_EQ(inner->Parent(), &outer);
  EXPECT_TRUE(inner->color.Equals(MuscleColor(), true));
}

TEST_F(MuscleTest, TheMotorNeuronsVoltageSetsContractionLinesAndFrequency) {
  auto muscle = Make();
  MotorUnit& unit = *muscle->units[0];
  unit.sprite->scale = 1.5f;
  struct Case {
    float voltage, contraction, hz;
  };
  // Voltage maps linearly from -65 (relaxed) to 0 (fully contracted) and is clamped outside that
  // range. For -32.5 the contraction is (-32.5 + 65) / 65 = 0.5, and the frequency 0.05 + 0.5 * (6
  // - 0.05) = 3.025.
  for (const Case& c : {Case{-70.0f, 0.0f, 0.05f}, Case{-65.0f, 0.0f, 0.05f}, Case{-32.5f, 0.5f, 3.025f},
                        Case{0.0f, 1.0f, 6.0f}, Case{30.0f, 1.0f, 6.0f}}) {
    muscle->cell->voltage = c.voltage;
    muscle->Update();
    EXPECT_FLOAT_EQ(muscle->contraction, c.contraction) << c.voltage;
    EXPECT_NEAR(unit.Frequency(), c.hz, 1e-5f) << c.voltage;
    EXPECT_NEAR(unit.sprite->thickness, 5.2f + 1.5f * c.contraction, 1e-5f);
    const auto& inner = static_cast<const JointSprite&>(*unit.sprite->Children()[0]);
    EXPECT_NEAR(inner.thickness, 3.12f + 1.25f * c.contraction, 1e-5f);
    // The scale was set on the outer line alone; Update has to carry it over to the child.
    EXPECT_EQ(inner.scale, 1.5f);
    // Contraction moves the colour 85 percent of the way to white at most: at 0.5 red is 0.6 + 0.4
    // * 0.425 = 0.77 and green 0.425.
    EXPECT_NEAR(inner.color.GetR(), 0.6f + 0.4f * c.contraction * 0.85f, 1e-5f);
    EXPECT_NEAR(inner.color.GetG(), c.contraction * 0.85f, 1e-5f);
    // A spring now, never a rigid rod: it can stretch and shorten.
    auto* joint = static_cast<b2DistanceJoint*>(unit.joint);
    EXPECT_GT(joint->GetStiffness(), 0.0f);
    EXPECT_LT(joint->GetMinLength(), 0.01f);
    EXPECT_FLOAT_EQ(joint->GetLength(), 2.0f);
  }
  // Without a soma the muscle relaxes.
  muscle->SetCell(nullptr);
  // The last case left the contraction at 1, so a zero here shows that the missing soma resets it
  // and that the old value is not kept.
  muscle->Update();
  EXPECT_EQ(muscle->contraction, 0.0f);
  EXPECT_NEAR(unit.Frequency(), 0.05f, 1e-6f);
}

TEST_F(MuscleTest, TheMotorNeuronLiesInTheDirectionOfTheMusclesMidpoint) {
  struct Case {
    Vector2 offset;
    float degrees;
  };
  // A base away from zero shows that the origin is subtracted. For the first offset the midpoint
  // is (5, 27), which seen from (0, 0) would lie at about 10.5 degrees and not at 0.
  const Vector2 base(5.0f, -3.0f);
  // Angles start at the positive y axis and grow towards positive x, as atan2(x, y) gives them.
  for (const Case& c : {Case{{0.0f, 30.0f}, 0.0f}, Case{{30.0f, 0.0f}, 90.0f}, Case{{0.0f, -30.0f}, 180.0f}}) {
    // Each case gets an empty brain, so no soma of an earlier case occupies the tile that is
    // expected.
    Brain fresh;
    fresh.Init();
    // Two bodies whose origins' midpoint lies at base + offset.
    b2Body* left = MakeBox(*engine.world, base.x + c.offset.x - 2, base.y + c.offset.y, 1, 1);
    b2Body* right = MakeBox(*engine.world, base.x + c.offset.x + 2, base.y + c.offset.y, 1, 1);
    auto muscle = Muscle::Create(engine.world.get(), left, right, b2Vec2(0, 0), b2Vec2(0, 0), &fresh, base);
    ASSERT_NE(muscle->cell, nullptr);
    HexTile* placed = muscle->cell->Tile();
    ASSERT_NE(placed, nullptr);
    // The soma must leave its tile before the search is repeated, or the search would find that
    // tile taken and answer with another one.
    muscle->cell->RemoveFromTile();
    EXPECT_EQ(placed, fresh.CurrentGanglion()->FindFreeTileNear(c.degrees, muscle->cell)) << c.degrees;
    // The muscle goes first, since it still points at the soma that the next call destroys.
    muscle.reset();
    fresh.DestroyAllBiobits();
    fresh.Update();
  }
}

TEST_F(MuscleTest, AJointThatDiesLeavesTheUnitAndItsLinesSafe) {
  auto muscle = Make();
  MotorUnit& unit = *muscle->units[0];
  muscle->cell->voltage = 0.0f;
  muscle->Update();
  // Box2D destroys the joints of a body along with it. The unit and both lines each keep a pointer
  // to that joint, and all three have to be null afterwards.
  engine.DestroyBody(b);
  EXPECT_EQ(unit.joint, nullptr);
  EXPECT_EQ(unit.sprite->joint, nullptr);
  EXPECT_EQ(static_cast<JointSprite&>(*unit.sprite->Children()[0]).joint, nullptr);
  // Neither call may reach for the dead joint; the muscle still has its soma and would otherwise
  // set the frequency on it.
  muscle->Update();
  unit.sprite->Update();
  // With no joint to ask, the midpoint comes from the stored line ends: (0 + 40) / 2 = 20.
  EXPECT_FLOAT_EQ(unit.GetMidpoint().x, 20.0f);  // the lines keep their last ends
}

TEST_F(MuscleTest, UnitsAreRefusedBetweenMissingOrSharedBodiesOrBadAnchors) {
  const float inf = INFINITY;
  EXPECT_EQ(MotorUnit::Create(a, a, b2Vec2(0, 0), b2Vec2(1, 0), engine.world.get()), nullptr);
  EXPECT_EQ(MotorUnit::Create(a, nullptr, b2Vec2(0, 0), b2Vec2(1, 0), engine.world.get()), nullptr);
  EXPECT_EQ(MotorUnit::Create(a, b, b2Vec2(inf, 0), b2Vec2(1, 0), engine.world.get()), nullptr);
  // Each of the three refusals above logs this line once: one body used twice, a null body and an
  // infinite anchor.
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "ERROR: could not make a motor unit"), 3);
  auto muscle = Make();
  // A refused unit must leave the muscle as it was, without an empty entry in its list.
  EXPECT_EQ(muscle->AddMotorUnit(b, b, b2Vec2(0, 0), b2Vec2(0, 0)), nullptr);
  EXPECT_EQ(muscle->units.size(), 1u);
  EXPECT_NE(muscle->AddMotorUnit(a, b, b2Vec2(0.5f, 0), b2Vec2(-0.5f, 0)), nullptr);
  EXPECT_EQ(muscle->units.size(), 2u);
}

// A dish stepping two loose branches that one muscle joins.
TEST_F(MuscleTest, AContractingMusclePullsTwoBranchesTogetherInALiveDish) {
  // The frame loop below ticks this timekeeper, which reads the fake clock, so the run does not
  // depend on real time.
  shared.MakeTimeKeeper(clock);
  auto run = [&](float voltage) {
    DishEngine dish{TestServices::Objects()};
    dish.Init();
    dish.live = true;
    auto owned = std::make_unique<FakeCreature>(101, "puller");
    // The reference is taken before the creature is moved into the dish and stays usable, since
    // the move hands over the pointer and not the object.
    FakeCreature& creature = *owned;
    creature.engine = dish.physics.get();
    creature.AddBranch(MakeBox(*dish.physics->world, 0, 0, 1, 1));
    creature.AddBranch(MakeBox(*dish.physics->world, 40, 0, 1, 1));
    b2Body* left = creature.branches[0]->body;
    b2Body* right = creature.branches[1]->body;
    auto muscle = Make(*dish.physics->world, left, right);
    muscle->cell->voltage = voltage;
    // The muscle is captured by reference and updated on each step of the creature. It therefore
    // has to outlive the creature's stepping, which the Clear at the end of the run makes sure of.
    creature.onStep = [&] { muscle->Update(); };
    dish.AddCreature(std::move(owned));
    // 120 frames of 16 ms make 1.92 seconds of dish time.
    for (int frame = 0; frame < 120; ++frame) {
      clock.now += 16;
      Shared().timeKeeper->Tick();
      dish.Update();
    }
    // Guards the gap check: a dish that hardly stepped would leave the relaxed gap near 40 and
    // seem to pass.
    EXPECT_GE(creature.steps, 100);
    // The gap is read before the Clear, because the bodies may go with the creature.
    const float gap = (right->GetPosition() - left->GetPosition()).Length();
    dish.Clear();
    return gap;
  };
  // -70 gives contraction 0 and a spring of 0.05 Hz, which barely closes the gap of 40 in the time
  // given; 0 gives the full 6 Hz.
  const float relaxed = run(-70.0f);
  const float contracted = run(0.0f);
  EXPECT_GT(relaxed, 30.0f);
  EXPECT_LT(contracted, 10.0f);
}

// Section [3] against branches numbered by their records' "body".
class MuscleRecordTest : public MuscleTest {
 protected:
  void SetUp() override {
    MuscleTest::SetUp();
    // The numbers are neither consecutive nor zero-based, so a loader that took them for positions
    // would fail. The map copies the pointers, so the boxes must exist by now.
    bodies = {{4, a}, {7, b}};
  }
  // Wraps the units in a single muscle record. The joint records are passed by reference without
  // const because loading writes a "muscle" mark into those that a unit claims.
  std::vector<std::unique_ptr<Muscle>> Load(const std::string& units, nlohmann::ordered_json& joints) {
    return Muscle::FromJson(nlohmann::ordered_json::parse(R"([{"cell": 0, "units": )" + units + "}]"), joints, bodies,
                            engine.world.get(), &brain);
  }
  std::map<int, b2Body*> bodies;
};

TEST_F(MuscleRecordTest, MusclesAreWrittenWithTheirSomaAndUnitKeysInOrder) {
  auto first = Make();
  auto second = Muscle::Create(engine.world.get(), b, a, b2Vec2(0, 1), b2Vec2(0, -1), &brain, Vector2());
  second->units[0]->hz[1] = 4.5f;
  // A unit's id is the position of its joint in this list, so the first muscle gets 2 and the
  // second 1. The null entry only shifts the positions.
  const std::vector<b2Joint*> joints = {nullptr, second->units[0]->joint, first->units[0]->joint};
  const nlohmann::ordered_json section = Muscle::ToJson({first.get(), second.get()}, joints);
  ASSERT_EQ(section.size(), 2u);
  // The values are floats widened to double, which is why 0.05 appears with its rounding error.
  EXPECT_EQ(section[0].dump(), R"({"cell":)" + std::to_string(first->cell->Id()) +
                                   R"(,"units":[{"dist":40.0,"hz0":0.05000000074505806,"len0":2.0,"damp0":0.5,)"
                                   R"("hz1":6.0,"len1":2.0,"damp1":0.5,"id":2}]})");
  EXPECT_EQ(section[1]["units"][0]["hz1"], 4.5);
  EXPECT_EQ(section[1]["units"][0]["id"], 1);

  // A unit whose joint is not in the list loses its id; a muscle without soma its "cell".
  logs.clear();
  first->SetCell(nullptr);
  // The empty joint list makes the lookup of the unit's joint fail; the unit is still written,
  // with one logged error.
  const nlohmann::ordered_json lost = Muscle::ToJson({first.get()}, {});
  EXPECT_EQ(lost.dump(), R"([{"units":[{"dist":40.0,"hz0":0.05000000074505806,"len0":2.0,"damp0":0.5,)"
                         R"("hz1":6.0,"len1":2.0,"damp1":0.5}]}])");
  EXPECT_EQ(logs, std::vector<std::string>{"ERROR: could not find muscle joint to save!"});
}

TEST_F(MuscleRecordTest, UnitsAreMadeFromTheJointRecordsTheyClaim) {
  auto joints = nlohmann::ordered_json::parse(R"([
    {"id": 0, "A": 4, "B": 7, "1x": 0.5, "1y": 0, "2x": 0, "2y": 0.5},
    {"id": 3, "A": 4, "B": 9, "1x": 0.5, "1y": 0, "2x": 0, "2y": 0.5},
    {"id": 3, "A": 7, "B": 4, "1x": 0.25, "1y": 0, "2x": 0, "2y": 0.25},
    {"id": 5, "A": 4, "B": 7, "1x": 0.25, "1y": 0, "2x": 0, "2y": 0.25}])");
  auto muscles =
      Load(R"([{"dist": 12.5, "hz0": 1, "len0": 3, "damp0": 0.25, "hz1": 2, "len1": 4, "damp1": 0.75, "id": 3},
                          {"id": 0}])",
           joints);
  ASSERT_EQ(muscles.size(), 1u);
  const Muscle& muscle = *muscles[0];
  // The record names soma 0, which this brain does not have, and the muscle loads without one.
  EXPECT_EQ(muscle.cell, nullptr);
  EXPECT_EQ(muscle.world, engine.world.get());
  ASSERT_EQ(muscle.units.size(), 2u);
  // Both records of id 3 are claimed; the last decides bodies and anchors.
  const MotorUnit& unit = *muscle.units[0];
  // The last record with id 3 has A = 7 and B = 4, so the bodies come out as b and a. The earlier
  // one names body 9, which is not in the map, and must not spoil the unit.
  EXPECT_EQ(unit.joint->GetBodyA(), b);
  EXPECT_EQ(unit.joint->GetBodyB(), a);
  EXPECT_EQ(JointDataOf(unit.joint)->anchorA, b2Vec2(0.25f, 0));
  // The saved dist is kept as read although the anchors lie about 40.25 apart; it has no say in
  // the joint's length, checked below.
  EXPECT_FLOAT_EQ(unit.dist, 12.5f);
  EXPECT_EQ(std::vector<float>(unit.hz, unit.hz + 2), (std::vector<float>{1, 2}));
  EXPECT_EQ(std::vector<float>(unit.len, unit.len + 2), (std::vector<float>{3, 4}));
  EXPECT_EQ(std::vector<float>(unit.damp, unit.damp + 2), (std::vector<float>{0.25f, 0.75f}));
  // The joint keeps the length a new unit gets: a twentieth of the anchors' distance.
  const float span = (b->GetWorldPoint(b2Vec2(0.25f, 0)) - a->GetWorldPoint(b2Vec2(0, 0.25f))).Length();
  EXPECT_NEAR(static_cast<b2DistanceJoint*>(unit.joint)->GetLength(), span / 20.0f, 1e-5f);
  // Missing keys: dist from the anchors, the rest 0.
  EXPECT_NEAR(muscle.units[1]->dist, (b->GetWorldPoint(b2Vec2(0, 0.5f)) - a->GetWorldPoint(b2Vec2(0.5f, 0))).Length(),
              1e-4f);
  EXPECT_EQ(muscle.units[1]->hz[1], 0.0f);
  // Records 1 and 2 share id 3 and both carry the mark, even though only the later one shaped the
  // joint. Record 3 has id 5, which no unit names, and stays unmarked.
  for (int i : {0, 1, 2}) EXPECT_EQ(joints[i].value("muscle", false), true) << i;
  EXPECT_FALSE(joints[3].contains("muscle"));
}

TEST_F(MuscleRecordTest, FaultyUnitsAreDroppedAndTheRestLoads) {
  // Record 0 is the good one. Record 1 has a zero anchor on A, record 2 an anchor far out of
  // range, and record 3 the same body on both sides.
  auto joints = nlohmann::ordered_json::parse(R"([
    {"id": 0, "A": 4, "B": 7, "1x": 0.5, "1y": 0, "2x": 0, "2y": 0.5},
    {"id": 1, "A": 4, "B": 7, "1x": 0, "1y": 0, "2x": 0, "2y": 0.5},
    {"id": 2, "A": 4, "B": 7, "1x": 1e9, "1y": 0, "2x": 0, "2y": 0.5},
    {"id": 3, "A": 4, "B": 4, "1x": 0.5, "1y": 0, "2x": 0, "2y": 0.5}])");
  struct Case {
    const char* unit;
    const char* message;
  };
  // A zero anchor counts as missing, and the message prints both anchors: id 1 shows 0.0,0.5 for
  // the second, while id 8 matches no record and shows zeros throughout. 1e300 is a valid double
  // but does not fit a float.
  const Case cases[] = {
      {R"({"hz0": 1})", "ERROR: a motor unit record without id; skipped"},
      {R"({"id": "0"})", "ERROR: a motor unit record without id; skipped"},
      {R"(5)", "ERROR: a motor unit record without id; skipped"},
      {R"({"id": 1})", "ERROR: NULL VALUE for loading a muscle 0.0,0.0       0.0,0.5"},
      {R"({"id": 8})", "ERROR: NULL VALUE for loading a muscle 0.0,0.0       0.0,0.0"},
      {R"({"id": 0, "hz1": -1})", "ERROR: a motor unit record holds a bad number; skipped"},
      {R"({"id": 0, "len0": 1e300})", "ERROR: a motor unit record holds a bad number; skipped"},
      {R"({"id": 0, "damp1": "x"})", "ERROR: a motor unit record holds a bad number; skipped"},
      {R"({"id": 2})", "ERROR: a motor unit record holds a bad number; skipped"},
      {R"({"id": 3})", "ERROR: could not make a motor unit"},
  };
  for (const Case& c : cases) {
    logs.clear();
    // A good unit follows each faulty one, so exactly one unit proves both that the fault was
    // dropped and that loading went on. Record 0 can be claimed again in every case although it is
    // already marked.
    auto muscles = Load(std::string("[") + c.unit + R"(, {"id": 0}])", joints);
    ASSERT_EQ(muscles.size(), 1u) << c.unit;
    EXPECT_EQ(muscles[0]->units.size(), 1u) << c.unit;
    EXPECT_TRUE(Logged(c.message)) << c.unit;
  }
  // Entries that are not objects are skipped; a muscle without units still loads.
  auto muscles = Muscle::FromJson(nlohmann::ordered_json::parse(R"([3, {"units": 4}])"), joints, bodies,
                                  engine.world.get(), &brain);
  // The number 3 is no muscle record and vanishes; the object with a "units" that is no array
  // still yields a muscle, with no units.
  ASSERT_EQ(muscles.size(), 1u);
  EXPECT_TRUE(muscles[0]->units.empty());
}

// A shared document's units all claiming one record, or all faulty: the
// physics gets a bounded number of joints and the log a few lines.
TEST_F(MuscleRecordTest, AHostileSectionMakesBoundedUnitsAndFewLines) {
  auto joints = nlohmann::ordered_json::parse(R"([
    {"id": 0, "A": 4, "B": 7, "1x": 0.5, "1y": 0, "2x": 0, "2y": 0.5},
    {"id": 3, "A": 4, "B": 4, "1x": 0.5, "1y": 0, "2x": 0, "2y": 0.5}])");
  struct Case {
    const char* unit;
    size_t units;      // made in all
    std::string last;  // the last line
  };
  // 400 muscles of 200 units make 80000 in all. In the faulty cases 8 of them are logged one by
  // one and the other 79992 in a single closing line, which stays within the limit of 10 lines.
  const Case cases[] = {
      {R"({"id": 0})", 4096, "ERROR: more than 4096 motor units in all; the rest are dropped"},
      {R"({})", 0, "ERROR: 79992 more faulty muscle records were dropped"},
      {R"({"id": 0, "hz0": -1})", 0, "ERROR: 79992 more faulty muscle records were dropped"},
      {R"({"id": 3})", 0, "ERROR: 79992 more faulty muscle records were dropped"},
  };
  for (const Case& c : cases) {
    nlohmann::ordered_json unit = nlohmann::ordered_json::parse(c.unit);
    nlohmann::ordered_json muscle = {{"units", nlohmann::ordered_json::array()}};
    for (int i = 0; i < 200; ++i) muscle["units"].push_back(unit);
    // Parentheses matter here: they build an array of 400 copies, while braces would build a list
    // of the number and the muscle.
    const nlohmann::ordered_json section(400, muscle);
    logs.clear();
    auto muscles = Muscle::FromJson(section, joints, bodies, engine.world.get(), &brain);
    size_t made = 0;
    for (const auto& m : muscles) made += m->units.size();
    // The limit counts across the whole section; no single muscle has more than 200 units, so a
    // limit per muscle would never reach 4096.
    EXPECT_EQ(made, c.units) << c.unit;
    EXPECT_LE(logs.size(), 10u) << c.unit;
    ASSERT_FALSE(logs.empty()) << c.unit;
    EXPECT_EQ(logs.back(), c.last) << c.unit;
  }
}

TEST_F(MuscleRecordTest, ASavedMuscleLoadsAndSavesToTheSameRecord) {
  auto made = Muscle::Create(engine.world.get(), a, b, b2Vec2(0.5f, 0.25f), b2Vec2(-0.5f, 0.75f), &brain, Vector2());
  // A value other than the default of 0.05 shows that the number is read back and not just set
  // anew.
  made->units[0]->hz[0] = 0.125f;
  const std::vector<b2Joint*> joints = {made->units[0]->joint};
  const nlohmann::ordered_json saved = Muscle::ToJson({made.get()}, joints);
  // The muscle record holds no bodies or anchors; they come from this joint record, which repeats
  // the values the muscle was made with.
  auto records =
      nlohmann::ordered_json::parse(R"([{"id": 0, "A": 4, "B": 7, "1x": 0.5, "1y": 0.25, "2x": -0.5, "2y": 0.75}])");
  auto loaded = Muscle::FromJson(saved, records, bodies, engine.world.get(), &brain);
  ASSERT_EQ(loaded.size(), 1u);
  // The saved soma id leads back to the very same soma, as both muscles use one brain.
  EXPECT_EQ(loaded[0]->cell, made->cell);
  ASSERT_EQ(loaded[0]->units.size(), 1u);
  // The loaded joint stands at position 0 of its list just as the first one did, so the ids agree
  // and the texts can be compared whole.
  EXPECT_EQ(Muscle::ToJson({loaded[0].get()}, {loaded[0]->units[0]->joint}).dump(), saved.dump());
}

TEST_F(MuscleTest, TheCreatureMakesTheGamesMusclesAndNoneThatCannotPull) {
  Files::SetDataRoot(SourceDir() + "/data/");
  DishEngine dish{TestServices::Objects()};
  dish.Init();
  std::unique_ptr<Creature> creature = Creature::CreateDefault(&dish);
  ASSERT_TRUE(creature->IsAlive());
  b2Body* core = creature->baseBranch->body;
  b2Body* loose = MakeBox(*dish.physics->world, 0, 30, 1, 1);
  auto* muscle = dynamic_cast<Muscle*>(creature->AddMuscle(core, loose, {0, 1}, {0, -1}));
  ASSERT_NE(muscle, nullptr);
  ASSERT_EQ(muscle->UnitCount(), 1);
  EXPECT_EQ(muscle->brain, creature->brain.get());
  EXPECT_EQ(muscle->UnitLineSprite(0), muscle->units[0]->sprite.get());
  EXPECT_EQ(JointDataOf(muscle->UnitJoint(0))->anchorA, b2Vec2(0, 1));
  // Counted before the refused call: a muscle that cannot pull must not leave a motor neuron
  // behind in the brain.
  const size_t biobits = creature->brain->Biobits().size();
  EXPECT_EQ(creature->AddMuscle(core, core, {0, 1}, {0, -1}), nullptr);
  EXPECT_EQ(creature->brain->Biobits().size(), biobits);
  EXPECT_EQ(creature->muscles.size(), 1u);
  // Removing the only unit takes the whole muscle out of the creature, so the muscle pointer must
  // not be used after this.
  creature->RemoveMotorUnit(muscle, 0);
  EXPECT_TRUE(creature->muscles.empty());
  creature->Destroy();
}
