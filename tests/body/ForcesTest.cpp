#include <gtest/gtest.h>

#include <cmath>

#include "body/BodyTestSupport.h"
#include "platform/InputState.h"
#include "support/TestServices.h"

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;

// A dish with one creature whose single branch is a 2 x 2 square (mass 4).
class ForcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dish.Init();
    auto owned = std::make_unique<FakeCreature>(7, "square");
    creature = owned.get();
    body = MakeBox(*dish.physics->world, 0, 0, 1, 1);
    branch = &creature->AddBranch(body);
    dish.AddCreature(std::move(owned));
  }

  // The force arrows recorded for each edge (kind 1), scaled back to forces.
  std::vector<b2Vec2> EdgeForces() {
    std::vector<b2Vec2> forces;
    for (const DebugForce& f : dish.physics->debugForces) {
      if (f.kind == 1) forces.push_back(20.0f * (f.end - f.start));
    }
    return forces;
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  DishEngine dish{shared.Objects()};
  FakeCreature* creature = nullptr;
  b2Body* body = nullptr;
  BranchPhysics* branch = nullptr;
};

TEST_F(ForcesTest, SquareTakesDragAndLiftOnItsLeadingEdgesOnly) {
  struct Case {
    b2Vec2 velocity;
    b2Vec2 flow;
    uint32_t mask;
    std::vector<b2Vec2> forces;  // per edge that faces the water, in edge order
  };
  // k = 0.015; F = speed^2 x k x edge length 2.
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      // Straight along +x: the right edge takes 0.3 x F against the motion;
      // the side edges face 0 and take nothing, the trailing edge is skipped.
      {{2, 0}, {0, 0}, 0, {{0, 0}, {-0.036f, 0}, {0, 0}}},
      // At rest in still water: nothing.
      {{0, 0}, {0, 0}, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      // At rest in a flow vector (2, 0): pushed towards -x.
      {{0, 0}, {2, 0}, 0, {{0, 0}, {-0.036f, 0}, {0, 0}}},
      // Diagonal: two leading edges, drag 0.3 x facing x F and lift facing x (t.dir) x F.
      {{s, s},
       {0, 0},
       0,
       {{-0.0045f - 0.0106066f, -0.0045f + 0.0106066f}, {-0.0045f + 0.0106066f, -0.0045f - 0.0106066f}}},
      // Moving -x with edge 3 shielded: no drag on it.
      {{-2, 0}, {0, 0}, 1u << 3, {{0, 0}, {0, 0}}},
  };
  GameInput().KeyEvent(70, true);
  for (const Case& c : cases) {
    dish.physics->debugForces.clear();
    body->SetLinearVelocity(c.velocity);
    branch->shieldedEdges = c.mask;
    dish.physics->ApplyDrag(1.0f, body, c.mask, c.flow, nullptr);
    std::vector<b2Vec2> forces = EdgeForces();
    ASSERT_EQ(forces.size(), c.forces.size()) << c.velocity.x << "," << c.velocity.y;
    for (size_t i = 0; i < forces.size(); ++i) {
      EXPECT_NEAR(forces[i].x, c.forces[i].x, 1e-5f) << i;
      EXPECT_NEAR(forces[i].y, c.forces[i].y, 1e-5f) << i;
    }
  }
}

TEST_F(ForcesTest, ForcePassAppliesDragBuoyancyAndQueuedForcesInTheStep) {
  // Drag on the square moving at 2 along x: -0.036 on a mass of 4.
  body->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
  branch->buoyancy = -1.0f;
  branch->area = 2.0f;  // buoyancy force (0, -6)
  branch->QueueForce(Vector2(0.0f, 2.0f));
  dish.physics->Step(kFrameStep);
  EXPECT_NEAR(body->GetLinearVelocity().x, 2.0f - 0.036f / 4.0f * kFrameStep, 1e-6f);
  EXPECT_NEAR(body->GetLinearVelocity().y, (-6.0f + 2.0f) / 4.0f * kFrameStep, 1e-6f);
  EXPECT_NEAR(body->GetAngularVelocity(), 0.0f, 1e-6f);
}

TEST_F(ForcesTest, BrokenBranchRunsItsOrganAndBuoyancyButTakesNoDrag) {
  CountingOrgan organ;
  branch->organ = &organ;
  branch->health = 0;
  branch->buoyancy = 1.0f;
  branch->area = 4.0f;  // (0, 12) on a mass of 4
  body->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
  dish.physics->Step(kFrameStep);
  EXPECT_EQ(organ.updates, 1);
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 2.0f);
  EXPECT_NEAR(body->GetLinearVelocity().y, 3.0f * kFrameStep, 1e-6f);
}

TEST_F(ForcesTest, NoDragForZeroOrTinyCoefficients) {
  GameInput().KeyEvent(70, true);
  body->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
  dish.physics->ApplyDrag(0.0f, body, 0, b2Vec2(0, 0), nullptr);
  dish.physics->ApplyDrag(0.06f, body, 0, b2Vec2(0, 0), nullptr);  // k = 0.0009
  EXPECT_TRUE(dish.physics->debugForces.empty());
  dish.physics->Step(kFrameStep);
  body->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
  branch->drag = 0.0f;
  dish.physics->Step(kFrameStep);
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 2.0f);
}

TEST_F(ForcesTest, HullTakesTheDragInsteadOfTheFixtures) {
  GameInput().KeyEvent(70, true);
  // A square of edges of length 4, in the order Box2D gives a box.
  branch->hullShape = {{-2.0f, -2.0f}, {2.0f, -2.0f}, {2.0f, 2.0f}, {-2.0f, 2.0f}};
  body->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
  dish.physics->ApplyForces();
  std::vector<b2Vec2> forces = EdgeForces();
  ASSERT_EQ(forces.size(), 3u);
  EXPECT_NEAR(forces[1].x, -0.072f, 1e-6f);
}

TEST_F(ForcesTest, DebugForcesOnlyWhileTheKeyIsHeld) {
  b2Body* ball = MakeCircle(*dish.physics->world, 5, 0, 0.5f);
  ball->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
  body->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
  dish.physics->recordDebugForces = true;
  dish.physics->ApplyDrag(1.0f, body, 0, b2Vec2(0, 0), nullptr);
  dish.physics->ApplyDrag(1.0f, ball, 0, b2Vec2(0, 0), nullptr);
  EXPECT_TRUE(dish.physics->debugForces.empty());
  GameInput().KeyEvent(70, true);
  dish.physics->ApplyDrag(1.0f, ball, 0, b2Vec2(0, 0), nullptr);
  ASSERT_EQ(dish.physics->debugForces.size(), 1u);
  // Circle: speed^2 x k x 2r x 0.01 against the motion, at the centre.
  EXPECT_NEAR(20.0f * (dish.physics->debugForces[0].end.x - 5.0f), -9.0f * 0.015f * 0.01f, 2e-5f);
  dish.physics->recordDebugForces = false;
  dish.physics->ApplyDrag(1.0f, ball, 0, b2Vec2(0, 0), nullptr);
  EXPECT_EQ(dish.physics->debugForces.size(), 1u);
}

}  // namespace
