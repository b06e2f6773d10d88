#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/AppTestSupport.h"
#include "body/BodyTestSupport.h"
#include "support/TestServices.h"

namespace {

struct PlainRoom : IRoom {
  Vector2 size{40.0f, 30.0f};  // 2000 x 1500 pixels
  Vector2 Size() const override { return size; }
  void Update() override {}
  void Draw() override {}
  void DrawStatic() override {}
  void EmptyContents() override {}
  int CurrentCount() const override { return 0; }
  IWaterCurrent* CurrentAt(int) override { return nullptr; }
};

class DishPlacementTest : public ::testing::Test {
 protected:
  TestServices shared;
  PlainRoom room;
  DishEngine dish{shared.Objects()};
  std::vector<FakeCreature*> added;

  void SetUp() override {
    dish.Init();
    dish.SetRoom(&room);
    dish.live = true;
  }

  // A creature of `pieces` boxes 20 x 8 pixels, each 12 pixels right of the
  // last, in a collision group of its own (its pieces overlap and do not
  // touch each other), placed with its first piece at (x, y).
  FakeCreature* Add(float x, float y, int pieces) {
    const int id = static_cast<int>(added.size()) + 1;
    auto owned = std::make_unique<FakeCreature>(id, "crowd");
    owned->engine = dish.physics.get();
    for (int p = 0; p < pieces; ++p) {
      b2Body* body = MakeBox(*dish.physics->world, x + 12.0f * static_cast<float>(p), y, 10.0f, 4.0f);
      b2Filter filter = body->GetFixtureList()->GetFilterData();
      filter.groupIndex = static_cast<int16_t>(-id);
      body->GetFixtureList()->SetFilterData(filter);
      owned->AddBranch(body);
    }
    added.push_back(static_cast<FakeCreature*>(dish.AddCreature(std::move(owned))));
    return added.back();
  }

  // Pairs of pieces of different creatures that overlap.
  int OverlappingPairs() const {
    int pairs = 0;
    for (size_t a = 0; a < added.size(); ++a) {
      for (size_t b = a + 1; b < added.size(); ++b) {
        for (const auto& pa : added[a]->branches) {
          for (const auto& pb : added[b]->branches) {
            const b2Fixture* fa = pa->body->GetFixtureList();
            const b2Fixture* fb = pb->body->GetFixtureList();
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, pa->body->GetTransform(),
                              pb->body->GetTransform())) {
              ++pairs;
            }
          }
        }
      }
    }
    return pairs;
  }
};

TEST_F(DishPlacementTest, ACrowdAddedAtOnePointIsSpreadClearAndAStepKeepsFewContacts) {
  struct Case {
    int creatures;
    int pieces;
  };
  const Case cases[] = {{2, 1}, {40, 6}, {10, 64}};
  for (const Case& c : cases) {
    dish.Clear();
    dish.KeepCreaturesInRoom();
    added.clear();
    for (int i = 0; i < c.creatures; ++i) Add(1000.0f, 750.0f, c.pieces);
    EXPECT_EQ(OverlappingPairs(), 0) << c.creatures << " x " << c.pieces;
    for (FakeCreature* creature : added) {
      const Vector2 at = creature->GetPosition();
      EXPECT_TRUE(at.x >= 0.0f && at.x <= 2000.0f && at.y >= 0.0f && at.y <= 1500.0f)
          << c.creatures << " x " << c.pieces << ": " << at.ToString(false);
    }
    // Overlapping, each piece would touch every other creature's: here a
    // step keeps at most a few contacts a piece.
    for (int step = 0; step < 3; ++step) dish.physics->Step(DishEngine::StepSeconds());
    EXPECT_LE(dish.physics->world->GetContactCount(), 2 * c.creatures * c.pieces) << c.creatures << " x " << c.pieces;
  }
}

TEST_F(DishPlacementTest, ACreaturePutWhereThereIsRoomStaysExactlyThere) {
  struct Case {
    const char* what;
    Vector2 at;
  };
  // The first creature's pieces run from (490, 496) to (582, 504).
  const Case cases[] = {
      {"far off", {1500.0f, 1200.0f}},
      {"just below", {500.0f, 509.0f}},
      {"past its end", {593.0f, 500.0f}},
      {"above, a pixel apart", {530.0f, 487.0f}},
  };
  Add(500.0f, 500.0f, 7);
  for (const Case& c : cases) {
    FakeCreature* creature = Add(c.at.x, c.at.y, 3);
    EXPECT_EQ(creature->GetPosition().x, c.at.x) << c.what;
    EXPECT_EQ(creature->GetPosition().y, c.at.y) << c.what;
    dish.RemoveCreature(creature);
    added.pop_back();
  }
  EXPECT_EQ(added[0]->GetPosition().x, 500.0f);
  EXPECT_EQ(added[0]->GetPosition().y, 500.0f);
}

TEST_F(DishPlacementTest, ACreaturePutOverAnotherMovesWholeToANearSpot) {
  Add(500.0f, 500.0f, 3);
  FakeCreature* second = Add(510.0f, 500.0f, 3);
  EXPECT_EQ(OverlappingPairs(), 0);
  // Its pieces keep their places on it.
  const b2Vec2 first = second->branches[0]->body->GetPosition();
  EXPECT_FLOAT_EQ(second->branches[2]->body->GetPosition().x - first.x, 24.0f);
  EXPECT_FLOAT_EQ(second->branches[2]->body->GetPosition().y, first.y);
  // Near: within a few of its own lengths of where it was put.
  EXPECT_LT((first - b2Vec2(510.0f, 500.0f)).Length(), 100.0f);
}

}  // namespace
