/*
 * Checks how contact listeners follow Box2D touches from one engine step to the next. The fixture
 * registers one listener on box A and one on distant box C, and the dish has its own that sees
 * every touch. Tests move or destroy B, step the engine, then read contacts, touching and
 * positions. Lists are read only after a step, since that is when they are brought up to date.
 */
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"
#include "body/BodyTestSupport.h"
#include "support/TestServices.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A static 2 x 2 box A at the origin, a dynamic box B held overlapping its
// right edge, and a static box C far away.
class ContactTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dish.Init();
    engine = dish.physics.get();
    a = MakeBox(*engine->world, 0, 0, 1, 1, b2_staticBody);
    b = MakeBox(*engine->world, 1.5f, 0, 0.5f, 0.5f);
    c = MakeBox(*engine->world, 100, 0, 1, 1, b2_staticBody);
    onA.Register(engine, a->GetFixtureList());
    onC.Register(engine, c->GetFixtureList());
  }
  // One step with B held at (x, 0).
  void StepWithBAt(float x) {
    // DestroyBody sets the pointer it is given to null, so a test can destroy B and go on stepping
    // with this helper.
    if (b != nullptr) Hold(b, x, 0.0f);
    engine->Step(kStep);
  }

  DishEngine dish{TestServices::Objects()};
  PhysicsEngine* engine = nullptr;
  b2Body* a = nullptr;
  b2Body* b = nullptr;
  b2Body* c = nullptr;
  // Declared after dish, so both listeners are destroyed while the engine still exists. The last
  // test covers the opposite order.
  ContactListener onA;
  ContactListener onC;
};

TEST_F(ContactTrackingTest, TouchIsSeenFromItsBeginWhileItLastsAndNotAfterItsEnd) {
  ContactListener& all = *dish.contactListener;
  StepWithBAt(1.5f);
  ASSERT_EQ(onA.contacts.size(), 1u);
  ASSERT_EQ(onA.touching.size(), 1u);
  EXPECT_EQ(onA.touching[0].Other(a->GetFixtureList()), b->GetFixtureList());
  EXPECT_TRUE(onC.contacts.empty());
  EXPECT_EQ(all.touching.size(), 1u);
  // A copy to compare with: a lasting touch must keep the same record through later steps and must
  // not be added twice.
  ContactRecord first = onA.touching[0];
  for (int i = 0; i < 3; ++i) {
    StepWithBAt(1.5f);
    ASSERT_EQ(onA.touching.size(), 1u);
    EXPECT_EQ(onA.touching[0], first);
    EXPECT_EQ(onA.contacts.size(), 1u);
  }
  StepWithBAt(10.0f);
  EXPECT_TRUE(onA.contacts.empty());
  EXPECT_TRUE(onA.touching.empty());
  EXPECT_TRUE(all.touching.empty());
  EXPECT_EQ(all.positions.Size(), 0u);
  // Touching again is a new touch.
  StepWithBAt(1.5f);
  ASSERT_EQ(onA.touching.size(), 1u);
  // The fixtures are the same pair as before, yet the record differs, so a record stands for one
  // touch and not for a pair of fixtures.
  EXPECT_FALSE(onA.touching[0] == first);
}

TEST_F(ContactTrackingTest, PositionsAreKeptForTouchingContactsOnlyWhenTracked) {
  ContactListener& all = *dish.contactListener;
  StepWithBAt(1.5f);
  ASSERT_EQ(all.touching.size(), 1u);
  std::optional<Vector2> where = all.GetContactPosition(all.touching[0]);
  ASSERT_TRUE(where.has_value());
  // B's left side at 1.5 - 0.5 = 1 meets A's right side at 1, so the contact point has to lie near
  // x = 1.
  EXPECT_GT(where->x, 0.9f);
  EXPECT_LT(where->x, 1.1f);
  LogCapture log;
  // onA does not track positions, so asking it gives no value and logs an error, although the
  // touch itself is known.
  EXPECT_FALSE(onA.GetContactPosition(onA.touching[0]).has_value());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "ERROR : tried to find position of contact without tracking it.");
  // A sensor touch has no manifold point: it touches but gets no position.
  StepWithBAt(10.0f);
  b2Body* sensor = MakeBox(*engine->world, 0, 0, 3, 3, b2_staticBody, true);
  StepWithBAt(1.5f);
  EXPECT_EQ(all.touching.size(), 2u);
  EXPECT_EQ(all.positions.Size(), 1u);
  (void)sensor;
}

TEST_F(ContactTrackingTest, RegistrationIsOnceAndListenersOnEveryFixtureLeaveByThemselves) {
  ContactManager& manager = *engine->contactManager;
  size_t before = manager.listeners.size();
  // Registering again with the same engine and fixture must not add a second entry, or each touch
  // would be handled twice.
  onA.Register(engine, a->GetFixtureList());
  EXPECT_EQ(manager.listeners.size(), before);
  ContactListener passing;
  // A null fixture listens to all of them. This listener is dropped during the next step, so it
  // ends finished, without contacts, and off the manager's list.
  passing.Register(engine, nullptr);
  EXPECT_EQ(manager.listeners.size(), before + 1);
  StepWithBAt(1.5f);
  EXPECT_TRUE(passing.finished);
  EXPECT_TRUE(passing.contacts.empty());
  EXPECT_EQ(manager.listeners.size(), before);
  onC.Unregister();
  EXPECT_TRUE(onC.finished);
  EXPECT_EQ(manager.listeners.size(), before - 1);
}

TEST_F(ContactTrackingTest, BodyDestroyedBetweenStepsEndsItsTouchesWithoutBeingRead) {
  StepWithBAt(1.5f);
  ASSERT_EQ(onA.touching.size(), 1u);
  ContactRecord old = onA.touching[0];
  engine->DestroyBody(b);
  // The record stops being live at once, while the listener's lists are emptied by the next step.
  // IsLive is what tells a stale record apart in between.
  EXPECT_FALSE(engine->contactManager->IsLive(old));
  StepWithBAt(0);
  EXPECT_TRUE(onA.contacts.empty());
  EXPECT_TRUE(onA.touching.empty());
  // A new body in the same place makes one new touch, whatever address it reuses.
  b = MakeBox(*engine->world, 1.5f, 0, 0.5f, 0.5f);
  StepWithBAt(1.5f);
  ASSERT_EQ(onA.contacts.size(), 1u);
  EXPECT_EQ(onA.contacts[0].Other(a->GetFixtureList()), b->GetFixtureList());
}

TEST_F(ContactTrackingTest, BodyDestroyedByAnOrganDuringTheForcePassIsSafe) {
  auto owned = std::make_unique<FakeCreature>(3, "eater");
  FakeCreature* eater = owned.get();
  CountingOrgan mouth;
  // At x = 50 this branch is clear of A, B and C, so it adds no touches of its own.
  BranchPhysics& branch = eater->AddBranch(MakeBox(*engine->world, 50, 0, 0.5f, 0.5f));
  branch.organ = &mouth;
  dish.AddCreature(std::move(owned));
  StepWithBAt(1.5f);
  ASSERT_EQ(onA.touching.size(), 1u);
  // Set only once the touch exists, so B vanishes in the middle of a step with records already
  // held for it. B being null afterwards shows that the callback ran.
  mouth.onUpdate = [&] { engine->DestroyBody(b); };
  engine->Step(kStep);
  EXPECT_EQ(b, nullptr);
  EXPECT_TRUE(onA.contacts.empty());
  EXPECT_TRUE(onA.touching.empty());
  EXPECT_TRUE(dish.contactListener->touching.empty());
  EXPECT_EQ(dish.contactListener->positions.Size(), 0u);
}

TEST_F(ContactTrackingTest, ListenerWhoseFixtureDiesWithItsBodyUnregisters) {
  ContactListener onB;
  onB.Register(engine, b->GetFixtureList());
  StepWithBAt(1.5f);
  ASSERT_EQ(onB.touching.size(), 1u);
  engine->DestroyBody(b);
  // The fixture pointer is cleared as the body is destroyed, so it never points at freed memory;
  // leaving the manager waits for the next step.
  EXPECT_EQ(onB.fixture, nullptr);
  engine->Step(kStep);
  EXPECT_TRUE(onB.finished);
  EXPECT_TRUE(onB.touching.empty());
}

TEST(ContactLifetimeTest, ListenersAndEnginesMayDieInEitherOrder) {
  auto engine = std::make_unique<PhysicsEngine>();
  engine->Init();
  auto early = std::make_unique<ContactListener>();
  early->Register(engine.get(), nullptr);
  ContactListener late;
  late.Register(engine.get(), nullptr);
  // A listener that dies first takes itself off the manager's list, leaving only late.
  early.reset();
  EXPECT_EQ(engine->contactManager->listeners.size(), 1u);
  engine.reset();
  // When the engine dies first, the listener loses its manager, and Unregister then just marks it
  // finished.
  EXPECT_EQ(late.Manager(), nullptr);
  late.Unregister();
  EXPECT_TRUE(late.finished);
}

}  // namespace
