/*
 * Checks the sight index against Box2D's own broad phase tree: for the same box both have to give
 * the same fixtures. Query returns true when the index answered and false when it leaves the box
 * to the tree, so a refusal is no error by itself. A seeded crowd of bodies is queried, stepped,
 * changed and queried again, and the last test covers the boxes and worlds the index declines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "body/BodyTestSupport.h"
#include "body/physics/SightIndex.h"

namespace {

// The tree's own answer: each overlapping leaf's fixture.
struct TreeLeaves {
  const b2BroadPhase* broadPhase = nullptr;
  std::vector<b2Fixture*> found;
  // Called once for each overlapping leaf. A chain has a leaf for each of its segments, so one
  // fixture may be found several times, and the repeats are kept for the comparison.
  bool QueryCallback(int32 proxyId) {
    found.push_back(static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId))->fixture);
    return true;
  }
};

std::vector<b2Fixture*> TreeAnswer(const b2World& world, const b2AABB& box) {
  TreeLeaves leaves;
  leaves.broadPhase = &world.GetContactManager().m_broadPhase;
  leaves.broadPhase->Query(&leaves, box);
  // Sorted by address because the tree and the index may visit in different orders.
  std::sort(leaves.found.begin(), leaves.found.end());
  return leaves.found;
}

// Takes the lower corner and the size, not the centre; a negative size gives swapped corners.
b2AABB Box(float x, float y, float w, float h) {
  b2AABB box;
  box.lowerBound = b2Vec2(x, y);
  box.upperBound = b2Vec2(x + w, y + h);
  return box;
}

class SightIndexTest : public ::testing::Test {
 protected:
  // A crowd of small bodies over a few hundred units, with the shapes the
  // index must handle apart: a floor wider than its cells, a chain of many
  // children, bodies far from the origin and beyond the cells' numbers.
  void SetUp() override {
    std::uniform_real_distribution<float> place(-400.0f, 400.0f);
    std::uniform_real_distribution<float> size(0.5f, 20.0f);
    for (int i = 0; i < 150; ++i) {
      // C++ leaves the order in which arguments are evaluated open, so the same seed may give
      // another crowd with another compiler.
      b2Body* body = MakeBox(world, place(random), place(random), size(random), size(random));
      body->SetLinearVelocity(b2Vec2(place(random) * 0.5f, place(random) * 0.5f));
      bodies.push_back(body);
    }
    MakeBox(world, 0, -500, 2000, 10, b2_staticBody);
    b2BodyDef def;
    b2Body* rocks = world.CreateBody(&def);
    std::vector<b2Vec2> zigzag;
    // 40 points 15 units apart, from x = -300 to 285, jumping between y = 450 and 480: one fixture
    // with 39 segments.
    for (int i = 0; i < 40; ++i) zigzag.emplace_back(-300.0f + 15.0f * i, 450.0f + (i % 2 == 0 ? 0.0f : 30.0f));
    b2ChainShape chain;
    chain.CreateChain(zigzag.data(), static_cast<int32>(zigzag.size()), zigzag.front(), zigzag.back());
    rocks->CreateFixture(&chain, 0.0f);
    MakeBox(world, -1e7f, 3e6f, 5, 5);
    MakeBox(world, 4e10f, -4e10f, 5, 5, b2_staticBody);
  }

  // Queries random boxes until the index answers, then checks each answer
  // against the tree's; returns how many it answered.
  int CompareRandomBoxes(int count, const char* when) {
    std::uniform_real_distribution<float> place(-600.0f, 600.0f);
    std::uniform_real_distribution<float> size(0.0f, 300.0f);
    int answered = 0;
    for (int i = 0; i < count; ++i) {
      b2AABB box = Box(place(random), place(random), size(random), size(random));
      // Each tenth box looks at the body far from the origin, which the random boxes can't reach.
      if (i % 10 == 0) box = Box(-1e7f - 20.0f, 3e6f - 20.0f, 100.0f, 100.0f);
      std::vector<b2Fixture*> seen;
      if (!index.Query(world, box, [&seen](b2Fixture* fixture) {
            seen.push_back(fixture);
            return true;
          })) {
        // Refusals are fine only before the first answer, while the index has not yet made its
        // cells.
        EXPECT_EQ(answered, 0) << when << ": once made, the cells answer every box that fits them";
        continue;
      }
      ++answered;
      std::sort(seen.begin(), seen.end());
      EXPECT_EQ(seen, TreeAnswer(world, box)) << when << ", box " << i;
    }
    return answered;
  }

  std::mt19937 random{7};
  b2World world{b2Vec2(0.0f, 0.0f)};
  std::vector<b2Body*> bodies;
  // Declared after the world, so it is destroyed before the world it looks into.
  SightIndex index;
};

TEST_F(SightIndexTest, FindsWhatTheTreeFindsAsTheWorldChanges) {
  EXPECT_GT(CompareRandomBoxes(200, "first"), 100);
  for (int step = 0; step < 3; ++step) {
    world.Step(1.0f / 60.0f, 8, 3);
    EXPECT_GT(CompareRandomBoxes(100, "after a step"), 50);
  }
  // Bodies gone and made, and one moved, between two looks without a step.
  for (int i = 0; i < 20; ++i) world.DestroyBody(bodies[static_cast<size_t>(i)]);
  // Drops the pointers to the destroyed bodies, so that the list names only living ones.
  bodies.erase(bodies.begin(), bodies.begin() + 20);
  for (int i = 0; i < 10; ++i) MakeBox(world, 30.0f * i - 150.0f, 20.0f, 8, 8);
  bodies.back()->SetTransform(b2Vec2(-50, -60), 1.0f);
  // No step has run since the changes, so the index has to notice them by itself.
  EXPECT_GT(CompareRandomBoxes(100, "after changes"), 50);
}

TEST_F(SightIndexTest, LeavesToTheTreeWhatItCannotAnswerWell) {
  const auto answers = [&](const b2AABB& box) { return index.Query(world, box, [](b2Fixture*) { return true; }); };
  EXPECT_FALSE(answers(Box(0, 0, 10, 10))) << "one look does not pay for the cells of a big tree";
  // Asks the same box until the index has made its cells; the refusals below then come from the
  // boxes themselves.
  while (!answers(Box(0, 0, 10, 10))) {
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(answers(Box(nan, 0, 10, 10)));
  EXPECT_FALSE(answers(Box(0, 0, inf, 10)));
  EXPECT_FALSE(answers(Box(0, 0, 2000, 2000))) << "a box over too many cells";
  EXPECT_FALSE(answers(Box(3e10f, 0, 10, 10))) << "beyond the cells' numbers";
  EXPECT_FALSE(answers(Box(10, 10, -5, -5))) << "a box whose corners are swapped";

  int visits = 0;
  // The visitor answers true, true, then false, so it is called 3 times. Ending early still counts
  // as answered.
  EXPECT_TRUE(index.Query(world, Box(-200, -200, 300, 300), [&visits](b2Fixture*) { return ++visits < 3; }));
  EXPECT_EQ(visits, 3) << "a visit that answers false ends the query";

  // A world of few leaves keeps its shallow tree.
  b2World small(b2Vec2(0.0f, 0.0f));
  for (int i = 0; i < 10; ++i) MakeBox(small, 20.0f * i, 0, 5, 5);
  SightIndex fresh;
  // Even 100 looks do not bring the index to make cells for ten bodies.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(fresh.Query(small, Box(0, 0, 50, 50), [](b2Fixture*) { return true; }));
}

}  // namespace
