// Items: kinds, the factory, drag and buoyancy, and the two behaviours.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/BodyTestSupport.h"
#include "render/sprites/CircleSprite.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"
#include "world/items/Item.h"

namespace {

// Checks items in a real dish whose time is a fake clock, so hours of play can be run without
// waiting. Each test makes a box body, wraps it in an item through the factory and hands it to the
// dish. Physics tests then call PhysicsStep and step the world to see the force's effect, while
// behaviour tests alternate Tick and Update, because timers advance with the keeper's time. The
// random seed is fixed before each test.
class ItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SeedGameRandom(21);
    clock.now = 100000;
    keeper = &shared.MakeTimeKeeper(clock);
    dish.Init();
  }
  // The box is given by half sizes, so 2 and 1 make a body 4 wide and 2 high.
  Item& Make(float x, float y, const std::string& itemClass = "") {
    b2Body* body = MakeBox(*dish.physics->world, x, y, 2, 1);
    return static_cast<Item&>(*dish.AddItem(CreateItem(body, dish, itemClass)));
  }
  // The clock must move before the keeper ticks, or the tick would see no time pass.
  void Tick(int ms) {
    clock.now += ms;
    Shared().timeKeeper->Tick();
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  // Declared after shared, so it is destroyed first, while the objects it was built on still
  // exist.
  DishEngine dish{shared.Objects()};
};

TEST(ItemKinds, NamesAndLookups) {
  EXPECT_EQ(ItemKindName(3), "Meat");
  EXPECT_EQ(ItemKindName(0), "Plant");
  EXPECT_EQ(ItemKindName(6), "Stuff");
  EXPECT_EQ(ItemKindName(-1), "Stuff");
  EXPECT_EQ(ItemKindByName("Metal"), 5);
  // Lookup is case-sensitive, and an unknown name gives 0 (Plant), while an unknown number is
  // named Stuff.
  EXPECT_EQ(ItemKindByName("metal"), 0);
  EXPECT_EQ(ItemKindByName(""), 0);
}

TEST_F(ItemTest, FactoryBindsTheBodyAndDrawsAnId) {
  Item& item = Make(10, 10, "Egg");  // class names are exact: a plain item
  EXPECT_NE(dynamic_cast<ItemGeneric*>(&item), nullptr);
  EXPECT_EQ(BodyItem(item.body), &item);
  EXPECT_FLOAT_EQ(item.area, 8.0f);  // 4 x 2 at density 1
  EXPECT_GE(item.id, 10000);
  EXPECT_LE(item.id, 99998);
  EXPECT_EQ(item.dish, &dish);
  // The box spans x 8 to 12 and y 9 to 11, so x = 13 lies outside.
  EXPECT_TRUE(item.ContainsPoint({11.5f, 10.5f}));
  EXPECT_FALSE(item.ContainsPoint({13, 10}));
  EXPECT_TRUE(item.GetPosition().EqualsXY(10, 10));
}

TEST_F(ItemTest, DragOnlyWhenFastAndAwake) {
  struct Case {
    float speed;
    bool asleep;
    bool slowed;
  } cases[] = {{1.0f, false, false}, {0.5f, false, false}, {30.0f, false, true}, {30.0f, true, false}};
  for (const Case& c : cases) {
    Item& item = Make(0, 0);
    item.body->SetLinearVelocity(b2Vec2(c.speed, 0));
    if (c.asleep) item.body->SetAwake(false);
    item.PhysicsStep();
    // Read before the world steps: had PhysicsStep woken the body, the row would fall through to
    // the speed check and fail, since Box2D zeroes a body's velocity when it is put to sleep.
    const bool wasAsleep = !item.body->IsAwake();
    dish.physics->world->Step(1.0f / 60.0f, 1, 1);
    if (wasAsleep) {
      EXPECT_FALSE(item.body->IsAwake()) << c.speed;
      continue;
    }
    EXPECT_EQ(item.body->GetLinearVelocity().x < c.speed - 1e-4f, c.slowed) << c.speed;
    // Clears the origin, where the next row places its own box.
    dish.RemoveItem(&item);
  }
}

TEST_F(ItemTest, BuoyancyPushesAlongYAtAnySpeed) {
  Item& item = Make(0, 0);
  item.bouyancy = 2.0f;
  item.PhysicsStep();
  dish.physics->world->Step(0.5f, 1, 1);
  // Force area x bouyancy = 16 on a mass of 8 for half a second: y grows (sinks).
  EXPECT_NEAR(item.body->GetLinearVelocity().y, 1.0f, 1e-4);
  Item& sleeper = Make(50, 0);
  sleeper.bouyancy = 2.0f;
  sleeper.body->SetAwake(false);
  sleeper.PhysicsStep();
  EXPECT_FALSE(sleeper.body->IsAwake());
}

TEST_F(ItemTest, DecomposeFadesToNothingAsTheBodyGoes) {
  Item& item = Make(0, 0);
  item.behaviors = {"decompose", " bump"};
  item.sprites.push_back(std::make_unique<CircleSprite>());
  float lastAlpha = 1.0f;
  int frames = 0;
  // The cap is 32 seconds of game time, so an item that never dies fails the assertion below
  // instead of hanging.
  while (!item.dead && frames < 2000) {
    Tick(16);
    item.Update(true);
    EXPECT_LE(item.sprites[0]->color.alpha, lastAlpha);
    lastAlpha = item.sprites[0]->color.alpha;
    if (!item.dead) {
      EXPECT_GT(lastAlpha, 0.0f);
    }
    ++frames;
  }
  ASSERT_TRUE(item.dead);
  EXPECT_EQ(item.body, nullptr);
  EXPECT_EQ(lastAlpha, 0.0f);
  // Between 10 and 19 whole seconds.
  EXPECT_GE(frames * 16, 10000);
  EXPECT_LT(frames * 16, 20000 + 16);
  item.Destroy();
  EXPECT_TRUE(item.dead);
  // Not live: no behaviours run.
  Item& paused = Make(0, 0);
  paused.behaviors = {"decompose"};
  Tick(16);
  paused.Update(false);
  EXPECT_TRUE(paused.timers.empty());
}

TEST_F(ItemTest, BumpKicksEveryFiveSeconds) {
  Item& item = Make(0, 0);
  item.behaviors = {"bump"};
  Tick(16);
  item.Update(true);
  ASSERT_EQ(item.timers.size(), 1u);
  EXPECT_LT(item.timers[0]->remaining, 5000);
  bool kicked = false;
  // 400 frames of 16 ms are 6.4 seconds, enough for one five-second period.
  for (int i = 0; i < 400 && !kicked; ++i) {
    Tick(16);
    item.Update(true);
    kicked = item.body->GetLinearVelocity().LengthSquared() > 0.0f;
  }
  EXPECT_TRUE(kicked);
  const b2Vec2 v = item.body->GetLinearVelocity();
  EXPECT_EQ(v.x, std::floor(v.x));  // whole multiples of the mass, per unit mass
  EXPECT_GE(v.x, -16);
  EXPECT_LE(v.y, 15);
}

}  // namespace
