/*
 * Exercises the physics engine around a Box2D world: collision categories, revolute, weld and rope
 * joints, the spring pass that drives bent joints, destruction of joints and bodies, and the owner
 * tag kept on a body. Most joint tests use the fixture's two boxes, build a joint through the
 * engine, and read the result from the Box2D joint and from its JointData record. Revolute joints
 * with a spring also stand in the engine's springJoints list, which has to lose them when they are
 * destroyed by either route.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <limits>

#include "app/AppTestSupport.h"
#include "body/limbs/JointSprite.h"
#include "body/BodyTestSupport.h"
#include "support/TestServices.h"

namespace {

// Two equal boxes whose origins lie 3 units apart on the x axis. That distance is behind the
// expected anchors and lengths below, such as 1.5 for a midpoint and 3 for a rope.
class PhysicsEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.Init();
    a = MakeBox(*engine.world, 0, 0, 0.5f, 0.5f);
    b = MakeBox(*engine.world, 3, 0, 0.5f, 0.5f);
  }
  PhysicsEngine engine;
  b2Body* a = nullptr;
  b2Body* b = nullptr;
};

TEST(CollisionCategoryTest, NamesGiveTheirBitsInAnyCaseAndUnknownNamesChangeNothing) {
  LogCapture log;
  b2Filter filter;
  EXPECT_EQ(filter.categoryBits, 1);
  PhysicsEngine::AddCategoryBits(filter, "TERRAIN");
  EXPECT_EQ(filter.categoryBits, 1 | 2);
  PhysicsEngine::AddMaskBits(filter, "Currents");
  // A default b2Filter mask has all 16 bits set, so adding one changes nothing.
  EXPECT_EQ(filter.maskBits, 0xFFFF);
  uint16_t mask = filter.maskBits;
  PhysicsEngine::ToggleMaskBits(filter, "terrain");
  // Toggling is an exclusive or: 0xFFFF becomes 0xFFFD, and a second toggle brings it back.
  EXPECT_EQ(filter.maskBits, mask ^ 2);
  PhysicsEngine::ToggleMaskBits(filter, "terrain");
  EXPECT_EQ(filter.maskBits, mask);
  PhysicsEngine::AddMaskBits(filter, "Lava");
  EXPECT_EQ(filter.maskBits, mask);
  // One line in all: the known names were silent, and the unknown one is reported in lower case.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "ERROR : collision category unrecognized : 'lava'");
  EXPECT_EQ(PhysicsEngine::CategoryBit("main"), 1);
  EXPECT_EQ(PhysicsEngine::CategoryBit("currents"), 4);
}

TEST(CollisionCategoryTest, FiltersDecideWhichFixturesTouch) {
  PhysicsEngine engine;
  engine.Init();
  b2Body* terrain = MakeBox(*engine.world, 0, 0, 1, 1, b2_staticBody);
  b2Body* current = MakeBox(*engine.world, 0.5f, 0, 1, 1, b2_dynamicBody, true);
  b2Body* fish = MakeBox(*engine.world, -0.5f, 0, 1, 1);
  b2Body* plain = MakeBox(*engine.world, 0, 0.5f, 1, 1);
  // GetFilterData gives the fixture's own filter as const, so a copy is changed and handed back
  // through SetFilterData, which also makes Box2D filter the contacts anew.
  b2Filter terrainFilter = terrain->GetFixtureList()->GetFilterData();
  PhysicsEngine::AddCategoryBits(terrainFilter, "terrain");
  terrain->GetFixtureList()->SetFilterData(terrainFilter);
  b2Filter currentFilter = current->GetFixtureList()->GetFilterData();
  PhysicsEngine::AddCategoryBits(currentFilter, "currents");
  current->GetFixtureList()->SetFilterData(currentFilter);
  // A branch that meets nothing but currents.
  b2Filter fishFilter = fish->GetFixtureList()->GetFilterData();
  // The default mask accepts everything, so it is emptied first; adding "currents" alone would
  // leave the fish still meeting terrain. Box2D needs both fixtures to accept each other, so one
  // refusal is enough.
  fishFilter.maskBits = 0;
  PhysicsEngine::AddMaskBits(fishFilter, "currents");
  fish->GetFixtureList()->SetFilterData(fishFilter);
  // Box2D finds and updates contacts inside a step, so the list says nothing useful before one has
  // run.
  engine.Step(1.0f / 60.0f);
  bool plainTerrain = false, currentFish = false, fishTerrain = false;
  for (b2Contact* c = engine.world->GetContactList(); c != nullptr; c = c->GetNext()) {
    // A contact exists as soon as the enlarged bounding boxes overlap; only a touching one counts
    // here.
    if (!c->IsTouching()) continue;
    // Box2D may hold the two fixtures in either order, so both are tried.
    auto pair = [&](b2Body* x, b2Body* y) {
      b2Body* p = c->GetFixtureA()->GetBody();
      b2Body* q = c->GetFixtureB()->GetBody();
      return (p == x && q == y) || (p == y && q == x);
    };
    plainTerrain |= pair(plain, terrain);
    currentFish |= pair(current, fish);
    fishTerrain |= pair(fish, terrain);
  }
  EXPECT_TRUE(plainTerrain);
  EXPECT_TRUE(currentFish);
  EXPECT_FALSE(fishTerrain);
}

TEST_F(PhysicsEngineTest, InitMakesAWorldWithoutGravityAndTheStepIterations) {
  EXPECT_EQ(engine.world->GetGravity().x, 0.0f);
  EXPECT_EQ(engine.world->GetGravity().y, 0.0f);
  EXPECT_TRUE(engine.world->GetAllowSleeping());
  EXPECT_TRUE(engine.world->GetWarmStarting());
  EXPECT_EQ(engine.velocityIterations, 12);
  EXPECT_EQ(engine.positionIterations, 3);
}

TEST_F(PhysicsEngineTest, RevoluteJointIsALimitedMotorWithItsSpringRecord) {
  b2RevoluteJoint* joint = engine.CreateRevoluteJoint(a, b, nullptr, 2.0f, 30.0f, 0.0f);
  ASSERT_NE(joint, nullptr);
  // The range is given in degrees to each side: 30 degrees is pi / 6, about 0.5236 radians.
  EXPECT_FLOAT_EQ(joint->GetLowerLimit(), -0.5235988f);
  EXPECT_FLOAT_EQ(joint->GetUpperLimit(), 0.5235988f);
  EXPECT_TRUE(joint->IsLimitEnabled());
  EXPECT_TRUE(joint->IsMotorEnabled());
  // The motor is enabled but has no strength until the spring pass gives it some.
  EXPECT_EQ(joint->GetMaxMotorTorque(), 0.0f);
  EXPECT_FALSE(joint->GetCollideConnected());
  JointData* data = JointDataOf(joint);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->type, 2);
  EXPECT_EQ(data->k, 2.0f);
  EXPECT_EQ(data->damp, 1.0f);  // a damp of 0 becomes 1
  EXPECT_EQ(engine.springJoints.size(), 1u);
  // Anchored at body A's origin, in both local frames.
  EXPECT_NEAR(joint->GetLocalAnchorB().x, -3.0f, 1e-6f);
  EXPECT_EQ(engine.CreateRevoluteJoint(a, a, nullptr, 1, 10, 1), nullptr);
}

TEST_F(PhysicsEngineTest, SpringPassDrivesBentJointsBackTowardsRest) {
  struct Case {
    float k;
    bool enabled;
    float bendOfUpper;  // bend as a share of the upper angle
    float torque;
    float speed;
  };
  // Torque is the size of the bend's share times scale times k, and speed is -100 times the signed
  // share. With scale 1.5 and k 2, half the range gives 0.5 x 3 = 1.5 and -50. The torque has no
  // sign; the speed alone carries the direction back to rest.
  const Case cases[] = {
      {2.0f, true, 1.0f, 2.0f * 1.5f, -100.0f},  // at the limit: scale x k
      {2.0f, true, -1.0f, 2.0f * 1.5f, 100.0f},
      {2.0f, true, 0.5f, 1.5f, -50.0f},
      {2.0f, true, 0.0f, 0.0f, 0.0f},  // at rest
  };
  for (const Case& c : cases) {
    // A new engine for each case hides the fixture's, so no joint or bend is left over from the
    // case before.
    PhysicsEngine engine;
    engine.Init();
    b2Body* p = MakeBox(*engine.world, 0, 0, 0.5f, 0.5f);
    b2Body* q = MakeBox(*engine.world, 1, 0, 0.5f, 0.5f);
    b2RevoluteJoint* joint = engine.CreateRevoluteJoint(p, q, nullptr, c.k, 30.0f, 1.0f);
    JointDataOf(joint)->scale = 1.5f;
    JointDataOf(joint)->enabled = c.enabled;
    // The other body stays at angle 0, so this body's angle is the whole bend of the joint.
    q->SetTransform(q->GetPosition(), joint->GetUpperLimit() * c.bendOfUpper);
    // Put to sleep to show that the pass wakes it, which is expected even for the joint at rest.
    q->SetAwake(false);
    engine.UpdateJointSprings();
    EXPECT_FLOAT_EQ(joint->GetMaxMotorTorque(), c.torque) << c.bendOfUpper;
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), c.speed) << c.bendOfUpper;
    EXPECT_TRUE(q->IsAwake());
  }
}

TEST_F(PhysicsEngineTest, JointsWithoutSpringOrWithoutRangeGetNoTorque) {
  // Four ways to have no spring: k of 0, a disabled record, a range of 0, where a bend has no
  // share of the upper angle, and a limit that is not a number.
  b2RevoluteJoint* noK = engine.CreateRevoluteJoint(a, b, nullptr, 0.0f, 30.0f, 1.0f);
  b2RevoluteJoint* off = engine.CreateRevoluteJoint(a, b, nullptr, 5.0f, 30.0f, 1.0f);
  JointDataOf(off)->enabled = false;
  b2RevoluteJoint* noRange = engine.CreateRevoluteJoint(a, b, nullptr, 5.0f, 0.0f, 1.0f);
  // Capturing starts just before the bad limit, so the line found below can't come from the three
  // joints above.
  LogCapture log;
  b2RevoluteJoint* badLimit =
      engine.CreateRevoluteJoint(a, b, nullptr, 5.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f);
  EXPECT_FALSE(log.lines.empty());
  // Bends the joints by 0.3 radians, so that a spring that did work would show a torque.
  b->SetTransform(b->GetPosition(), 0.3f);
  engine.Step(1.0f / 60.0f);
  for (b2RevoluteJoint* joint : {noK, off, noRange, badLimit}) {
    EXPECT_EQ(joint->GetMaxMotorTorque(), 0.0f);
    EXPECT_EQ(joint->GetMotorSpeed(), 0.0f);
  }
  // A NaN that reached the solver would spread into the body's angle and position.
  EXPECT_TRUE(std::isfinite(b->GetAngle()));
  EXPECT_TRUE(std::isfinite(b->GetPosition().x));
}

TEST_F(PhysicsEngineTest, DestroyedJointLeavesTheSpringListAndASecondDestroyDoesNothing) {
  // Declared as b2Joint* because DestroyJoint clears the caller's own pointer, as the check after
  // the call shows.
  b2Joint* joint = engine.CreateRevoluteJoint(a, b, nullptr, 1.0f, 20.0f, 1.0f);
  b2Joint* copy = joint;
  engine.DestroyJoint(joint);
  EXPECT_EQ(joint, nullptr);
  EXPECT_EQ(engine.world->GetJointCount(), 0);
  engine.DestroyJoint(joint);
  // A step after the destruction shows that nothing in the spring pass still follows the freed
  // joint.
  engine.Step(1.0f / 60.0f);
  EXPECT_TRUE(engine.springJoints.empty());
  (void)copy;
  // Bodies likewise: the reference is cleared, a second call does nothing.
  engine.DestroyBody(b);
  EXPECT_EQ(b, nullptr);
  // A cleared pointer counts as a destroyed body, so callers can ask without a null check.
  EXPECT_TRUE(PhysicsEngine::IsBodyDestroyed(b));
  engine.DestroyBody(b);
  EXPECT_EQ(engine.world->GetBodyCount(), 1);
}

// Notes which joints it was told to forget. The pointers are only counted afterwards, never
// followed, since their joints are gone by then.
struct RecordingOwner : IJointOwner {
  std::vector<b2Joint*> forgotten;
  void ForgetJoint(b2Joint* joint) override { forgotten.push_back(joint); }
};

TEST_F(PhysicsEngineTest, JointsDestroyedWithTheirBodyAreForgottenByEveryOwner) {
  // Neither joint is destroyed by name here: Box2D destroys the joints of a body along with it, so
  // the engine has to pass the news on to whoever holds them.
  b2Joint* spring = engine.CreateRevoluteJoint(a, b, nullptr, 1.0f, 20.0f, 1.0f);
  b2Joint* rope = engine.CreateRopeJoint(a, b, nullptr, 16.0f, 1.0f, 2.0f);
  RecordingOwner owner;
  engine.AddJointOwner(spring, &owner);
  engine.AddJointOwner(rope, &owner);
  // The test does not add the sprite as an owner, yet its joint pointer has to be cleared like
  // theirs.
  JointSprite sprite;
  sprite.SetJoint(rope);
  EXPECT_EQ(sprite.Kind(), 2);
  EXPECT_NEAR(sprite.end.x, 3.0f, 1e-5f);
  engine.DestroyBody(b);
  EXPECT_EQ(owner.forgotten.size(), 2u);
  EXPECT_EQ(sprite.joint, nullptr);
  sprite.Update();  // nothing to follow, nothing read
  engine.Step(1.0f / 60.0f);
  EXPECT_TRUE(engine.springJoints.empty());
}

TEST_F(PhysicsEngineTest, WeldJoinsAtTheMidpointOfTheOrigins) {
  b2WeldJoint* weld = engine.CreateWeldJoint(a, b);
  ASSERT_NE(weld, nullptr);
  // The origins lie at 0 and 3, so the anchor is at 1.5, which is 1.5 - 3 = -1.5 in b's frame.
  EXPECT_NEAR(weld->GetAnchorA().x, 1.5f, 1e-6f);
  EXPECT_NEAR(weld->GetLocalAnchorB().x, -1.5f, 1e-6f);
  // A weld carries a record too, but it has no spring and stays out of the spring list.
  EXPECT_EQ(JointDataOf(weld)->type, 0);
  EXPECT_TRUE(engine.springJoints.empty());
  EXPECT_EQ(engine.CreateWeldJoint(b, b), nullptr);
}

TEST_F(PhysicsEngineTest, RopeOfLengthZeroTakesTheCurrentDistance) {
  Vector2 anchor(0.0f, 0.0f);
  b2DistanceJoint* rigid = engine.CreateRopeJoint(a, b, &anchor, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(rigid, nullptr);
  // Equal minimum and maximum lengths with no stiffness make Box2D hold the distance rigidly. The
  // spring rope below needs its limits far apart, or it could not stretch.
  EXPECT_FLOAT_EQ(rigid->GetLength(), 3.0f);
  EXPECT_FLOAT_EQ(rigid->GetMinLength(), 3.0f);
  EXPECT_FLOAT_EQ(rigid->GetMaxLength(), 3.0f);
  EXPECT_EQ(rigid->GetStiffness(), 0.0f);
  b2DistanceJoint* spring = engine.CreateRopeJoint(a, b, nullptr, 16.0f, 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(spring->GetLength(), 1.0f);
  EXPECT_GT(spring->GetStiffness(), 0.0f);
  EXPECT_GT(spring->GetDamping(), 0.0f);
  EXPECT_LT(spring->GetMinLength(), 1.0f);
  EXPECT_GT(spring->GetMaxLength(), 1000.0f);
  EXPECT_EQ(engine.CreateRopeJoint(a, a, nullptr, 1, 1, 1), nullptr);
}

TEST_F(PhysicsEngineTest, SpringRopePullsTowardsItsRestLengthAndRigidRopeHoldsIt) {
  // The fixture's box can move, so a static one takes its place and both ropes pull against a
  // fixed point. No joint hangs on the old box yet.
  engine.world->DestroyBody(a);
  a = MakeBox(*engine.world, 0, 0, 0.5f, 0.5f, b2_staticBody);
  b2Body* loose = MakeBox(*engine.world, 0, 5, 0.5f, 0.5f);
  engine.CreateRopeJoint(a, b, nullptr, 2.0f, 1.0f, 1.0f);
  engine.CreateRopeJoint(a, loose, nullptr, 0.0f, 0.0f, 0.0f);
  loose->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
  // 240 steps are 4 seconds. At 4 units per second a free body would drift 16 units sideways, so
  // ending 5 units from the centre shows that the rigid rope held, while b came in from 3 to its
  // rest length of 1.
  for (int i = 0; i < 240; ++i) engine.Step(1.0f / 60.0f);
  EXPECT_NEAR(b->GetPosition().Length(), 1.0f, 0.1f);
  EXPECT_NEAR(loose->GetPosition().Length(), 5.0f, 0.05f);
}

TEST_F(PhysicsEngineTest, RopeValuesFromOutsideAreCheckedBeforeTheyReachTheWorld) {
  LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Vector2 badAnchor(nan, 1.0f);
  // Four bad values, one log line each: the anchor, the stiffness, the negative length and the
  // infinite damping. The length falls back to the current distance of 3, and the rope is rigid.
  b2DistanceJoint* rope = engine.CreateRopeJoint(a, b, &badAnchor, nan, -4.0f, INFINITY);
  ASSERT_NE(rope, nullptr);
  EXPECT_FLOAT_EQ(rope->GetLength(), 3.0f);
  EXPECT_EQ(rope->GetStiffness(), 0.0f);
  EXPECT_EQ(log.lines.size(), 4u);
  engine.Step(1.0f / 60.0f);
  EXPECT_TRUE(std::isfinite(b->GetPosition().x));
}

TEST_F(PhysicsEngineTest, SpringRecordsCountEveryJointButListOnlySprings) {
  std::vector<b2Joint*> joints = {engine.CreateWeldJoint(a, b), engine.CreateRevoluteJoint(a, b, nullptr, 2, 10, 3),
                                  engine.CreateWeldJoint(a, b), engine.CreateRevoluteJoint(a, b, nullptr, 0, 10, 1)};
  // The id is the joint's place in the list given, with welds counted, so the first spring gets 1.
  // The revolute joint at place 3 has a k of 0 and is left out like the welds.
  Json::Value records = PhysicsEngine::JointDataToJson(joints);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["id"], 1);
  EXPECT_EQ(records[0]["type"], 2);
  EXPECT_EQ(records[0]["k"], 2.0);
  EXPECT_EQ(records[0]["damp"], 3.0);
}

TEST_F(PhysicsEngineTest, StepClearsForcesAndTheBranchesQueuedForcesAndFlow) {
  DishEngine dish{TestServices::Objects()};
  dish.Init();
  auto creature = std::make_unique<FakeCreature>(5, "f");
  b2Body* body = MakeBox(*dish.physics->world, 0, 0, 0.5f, 0.5f);
  BranchPhysics& branch = creature->AddBranch(body);
  // Without this, drag could slow the body and spoil the exact speeds checked below.
  branch.drag = 0.0f;
  // Moving the unique_ptr does not move the creature itself, so the branch reference stays good.
  dish.AddCreature(std::move(creature));
  branch.QueueForce(Vector2(60.0f, 0.0f));
  // Set by hand only to see the step clear it; the expected speed of 1 on each axis has no share
  // of it.
  branch.dragForce = Vector2(1.0f, 2.0f);
  body->ApplyForceToCenter(b2Vec2(0.0f, 60.0f), true);
  dish.physics->Step(1.0f / 60.0f);
  EXPECT_TRUE(branch.pendingForces.empty());
  EXPECT_TRUE(branch.dragForce.IsZero());
  // Mass 1: each force of 60 gave 1 unit per second in one step.
  EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f, 1e-5f);
  EXPECT_NEAR(body->GetLinearVelocity().y, 1.0f, 1e-5f);
  // A second step with nothing queued leaves the speeds alone, so neither force was applied twice.
  dish.physics->Step(1.0f / 60.0f);
  EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f, 1e-5f);
  EXPECT_NEAR(body->GetLinearVelocity().y, 1.0f, 1e-5f);
}

// The library's step profile is timed with a clock the game replaces by
// one that never runs: steps that take milliseconds (a touch handler that
// waits in each) report none, and the bodies still touch as before.
TEST_F(PhysicsEngineTest, TheWorldsStepReadsNoClockAndStillCollides) {
  struct SlowTouch : b2ContactListener {
    void PreSolve(b2Contact*, const b2Manifold*) override {
      ++solved;
      // Waits at least 3 milliseconds, long enough for a running clock to show in the profile.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
    int solved = 0;
  } slow;
  // Takes the place of the engine's contact manager, which is put back at the end because this
  // listener is a local and the world would keep a pointer to it.
  engine.world->SetContactListener(&slow);
  MakeBox(*engine.world, 0.6f, 0, 0.5f, 0.5f);  // overlaps a
  for (int step = 1; step <= 2; ++step) {
    engine.world->Step(1.0f / 60.0f, 8, 3);
    // One call per step: the new box meets a only, as b stands too far off.
    EXPECT_EQ(slow.solved, step);
    EXPECT_EQ(engine.world->GetProfile().step, 0.0f);
    EXPECT_EQ(engine.world->GetProfile().collide, 0.0f);
  }
  engine.world->SetContactListener(engine.contactManager.get());
}

TEST(BodyTagTest, UserDataNamesItsOwnerKind) {
  PhysicsEngine engine;
  engine.Init();
  b2Body* body = MakeBox(*engine.world, 0, 0, 1, 1);
  BranchPhysics branch;
  DishItem item;
  EXPECT_EQ(BodyKindOf(body), BodyKind::None);
  SetBodyBranch(body, &branch);
  EXPECT_EQ(BodyBranch(body), &branch);
  EXPECT_EQ(BodyItem(body), nullptr);
  // A body has one owner at a time: tagging it with an item replaces the branch, and asking for
  // the other kind gives null.
  SetBodyItem(body, &item);
  EXPECT_EQ(BodyKindOf(body), BodyKind::Item);
  EXPECT_EQ(BodyItem(body), &item);
  EXPECT_EQ(BodyBranch(body), nullptr);
  ClearBodyOwner(body);
  EXPECT_EQ(BodyKindOf(body), BodyKind::None);
  EXPECT_EQ(BodyKindOf(nullptr), BodyKind::None);
}

}  // namespace
