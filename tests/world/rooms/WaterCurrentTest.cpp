// Water currents: the sections built from a stored path, the push along
// them, their sensors, sounds and streaks, and their removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/AppTestSupport.h"
#include "app/sound/EnviroSound.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/BodyTestSupport.h"
#include "render/particles/ParticleEmitters.h"
#include "render/particles/ZelParticleManager.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"
#include "world/levels/WorldLog.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomWaterCurrent.h"
#include "world/rooms/WaterCurrent.h"

namespace {

// x, y, width per point.
std::unique_ptr<RoomWaterCurrent> Path(const std::vector<std::array<float, 3>>& points) {
  // Points go straight into the list instead of through AddPoint, so a path can be prepared
  // without a room and with widths of its own.
  auto current = RoomWaterCurrent::New();
  for (const auto& p : points) {
    current->points.push_back(std::make_shared<WaterCurrentPoint>());
    current->points.back()->Set({p[0], p[1]}, p[2]);
  }
  return current;
}

// Members are destroyed in reverse order, so the room goes before the dish, the sounds and the
// particles it points to. Keep shared first and room after the objects it uses.
class WaterCurrentTest : public ::testing::Test {
 protected:
  // The dish needs Init before tests reach into its physics world, and the room gets its dish and
  // services before the dish takes the room.
  void SetUp() override {
    SeedGameRandom(99);
    clock.now = 100000;
    keeper = &shared.MakeTimeKeeper(clock);
    dish.Init();
    room.dish = &dish;
    room.services.particles = &particles;
    room.services.sounds = &sounds;
    dish.SetRoom(&room);
  }
  void TearDown() override { room.Clear(); }
  // A body owned by a branch at (x, y).
  BranchPhysics& Branch(float x, float y) {
    // Held by pointer because the body keeps the branch's address and tests keep references; both
    // must survive the vector growing.
    branches.push_back(std::make_unique<BranchPhysics>());
    branches.back()->body = MakeBox(*dish.physics->world, x, y, 1, 1);
    SetBodyBranch(branches.back()->body, branches.back().get());
    return *branches.back();
  }
  // Moves time on by ms and runs one update. The tick sits between the two so that the time keeper
  // has the new time before the dish updates.
  void Frame(int ms) {
    clock.now += ms;
    Shared().timeKeeper->Tick();
    dish.Update();
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  ZelParticleManager particles;
  EnviroSoundController sounds{TestServices::Objects()};
  DishEngine dish{shared.Objects()};
  Room room;
  std::vector<std::unique_ptr<BranchPhysics>> branches;
};

// At distance d from the line the push is 400 * (1 - d / 40), but at least 60: 20 out gives 200,
// and 40 out would give 0 and is raised to 60. Using the second point's width of 80 would give 300
// at 20 out.
TEST_F(WaterCurrentTest, PushFallsFromTheCentreLineToTheFirstPointsWidth) {
  auto stored = Path({{0, 0, 40}, {200, 0, 80}});  // the wider second point does not count
  auto current = WaterCurrent::New(stored->points);
  ASSERT_EQ(current->sections.size(), 1u);
  WaterCurrentSection& section = *current->sections[0];
  struct Case {
    float x, y, push;
  } cases[] = {
      {100, 0, 400},    // centre line
      {100, 20, 200},   // halfway out
      {100, -20, 200},  // either side
      {100, 40, 60},    // at the width
      {100, 70, 60},    // beyond it
      {-30, 20, 200},   // behind the first point: distance to the whole line
      {260, 0, 400},    // ahead of the second
  };
  // A new branch for each row, since a second push on the same branch is averaged with the first.
  // The row {-30, 20} tells line from segment: it is 20 from the line but about 36 from the
  // nearest end, which would give only about 40, raised to 60.
  for (const Case& c : cases) {
    BranchPhysics& branch = Branch(c.x, c.y);
    section.PushBody(branch.body);
    // The drag force is the push with its sign turned, hence the minus.
    EXPECT_NEAR(branch.dragForce.x, -c.push, 1e-3) << c.x << ", " << c.y;
    EXPECT_NEAR(branch.dragForce.y, 0, 1e-3) << c.x << ", " << c.y;
  }
}

// The first push leaves a drag of (-400, 0). The second section flows along +y and would give (0,
// -400) alone; the mean of the two is (-200, -200), not their sum.
TEST_F(WaterCurrentTest, TwoSectionsOnOneBranchAverageTheirFlow) {
  auto stored = Path({{0, 0, 40}, {100, 0, 40}, {100, 100, 40}});
  auto current = WaterCurrent::New(stored->points);
  ASSERT_EQ(current->sections.size(), 2u);
  // The push has length 400 along the section's direction, whatever the section's own length.
  EXPECT_NEAR(current->sections[1]->push.y, 400, 1e-3);
  BranchPhysics& branch = Branch(100, 0);  // on both centre lines
  // Kept for the last check: a branch receives the current through its drag force, not through a
  // change of its body's speed.
  const b2Vec2 velocity = branch.body->GetLinearVelocity();
  current->sections[0]->PushBody(branch.body);
  EXPECT_NEAR(branch.dragForce.x, -400, 1e-3);
  current->sections[1]->PushBody(branch.body);
  EXPECT_NEAR(branch.dragForce.x, -200, 1e-3);
  EXPECT_NEAR(branch.dragForce.y, -200, 1e-3);
  // The branch itself keeps its velocity.
  EXPECT_EQ(branch.body->GetLinearVelocity(), velocity);
}

// These bodies belong to no branch, so the section applies its push to the body itself.
TEST_F(WaterCurrentTest, DynamicBodiesGetTheForceOthersAreLeftAlone) {
  auto stored = Path({{0, 0, 40}, {0, 200, 40}});
  auto current = WaterCurrent::New(stored->points);
  b2World& world = *dish.physics->world;
  b2Body* loose = MakeBox(world, 0, 100, 1, 1);
  b2Body* rock = MakeBox(world, 0, 100, 1, 1, b2_staticBody);
  // Box2D drops forces on a sleeping body unless the call wakes it, so a current that failed to
  // wake what rests in it would have no effect.
  loose->SetAwake(false);
  current->sections[0]->PushBody(loose);
  current->sections[0]->PushBody(rock);
  EXPECT_TRUE(loose->IsAwake());
  // Force divided by mass, times the step: 400 / 4 / 60 is about 1.67 along +y.
  world.Step(1.0f / 60.0f, 1, 1);
  // 400 along +y for one step on a mass of 4.
  EXPECT_NEAR(loose->GetLinearVelocity().y, 400 / loose->GetMass() / 60.0f, 1e-3);
  EXPECT_NEAR(loose->GetLinearVelocity().x, 0, 1e-3);
  EXPECT_EQ(rock->GetLinearVelocity(), b2Vec2(0, 0));
}

// Building with true gives the sections bodies in the dish's world. They are sensors: they report
// contacts with whatever floats in but do not block it.
TEST_F(WaterCurrentTest, SectionsAreSensorsThatMissOnlyTerrain) {
  auto stored = Path({{0, 0, 30}, {300, 0, 30}, {300, 300, 30}});
  stored->Build(dish, room, true);
  ASSERT_EQ(room.waterCurrents.size(), 1u);
  WaterCurrent& current = *room.waterCurrents[0];
  EXPECT_EQ(stored->builtId, current.id);
  // The id is drawn at random within these bounds, so it is never 0, the value builtId holds while
  // nothing is built.
  EXPECT_GE(current.id, 10000);
  EXPECT_LE(current.id, 99998);
  ASSERT_EQ(current.sections.size(), 2u);
  for (const auto& section : current.sections) {
    ASSERT_NE(section->body, nullptr);
    const b2Fixture* fixture = section->body->GetFixtureList();
    EXPECT_EQ(section->body->GetType(), b2_staticBody);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0005);
    // All category bits but 0x0002 are accepted.
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFD);
    EXPECT_NE(section->listener, nullptr);
    // Hull of the six construction points: a 330 x 60 box with two tips.
    ASSERT_EQ(section->polygon.vertices.size(), 6u);
    // Two numbers for each of the six corners.
    EXPECT_EQ(section->outline.size(), 12u);
  }
  // Equal widths at both ends make the hull symmetric, so its centre lies midway between x = 0 and
  // x = 300.
  EXPECT_NEAR(current.sections[0]->polygon.centre->x, 150, 1e-3);
}

// Goes the whole way from sensor contact to push, where the tests above call PushBody directly.
// The second box sits 300 from the line and shows that a body which does not touch the sensor is
// left alone.
TEST_F(WaterCurrentTest, TheDishPushesWhatFloatsInALiveCurrent) {
  auto stored = Path({{0, 0, 40}, {400, 0, 40}});
  stored->Build(dish, room, true);
  b2Body* loose = MakeBox(*dish.physics->world, 100, 0, 2, 2);
  b2Body* outside = MakeBox(*dish.physics->world, 100, 300, 2, 2);
  dish.live = true;
  // About a third of a second in all, leaving time for the contact to be found and the push to
  // build up speed.
  for (int i = 0; i < 20; ++i) Frame(17);
  EXPECT_GT(loose->GetLinearVelocity().x, 1.0f);
  EXPECT_NEAR(outside->GetLinearVelocity().x, 0, 1e-4);
}

// A section needs two points. A single point still yields a listed current with an id, so the
// stored path counts as built, but no body, sound or emitter is made.
TEST_F(WaterCurrentTest, OnePointCurrentHasAnIdAndNothingElse) {
  auto stored = Path({{50, 50, 24}});
  stored->Build(dish, room, true);
  ASSERT_EQ(room.waterCurrents.size(), 1u);
  const WaterCurrent& current = *room.waterCurrents[0];
  EXPECT_GT(current.id, 0);
  EXPECT_EQ(stored->builtId, current.id);
  EXPECT_TRUE(current.sections.empty());
  EXPECT_TRUE(current.points.empty());
  EXPECT_TRUE(sounds.sounds.empty());
  EXPECT_TRUE(particles.emitters.empty());
  EXPECT_EQ(dish.physics->world->GetBodyCount(), 0);
}

TEST_F(WaterCurrentTest, StreaksAimAtTheNextPointAndLiveByTheDistance) {
  auto stored = Path({{0, 0, 20}, {0, 100, 20}, {100, 100, 20}});
  // Replays the draws in the order Build makes them: one for the id, then two for the first
  // streak. Another draw in between would break the life ranges expected below.
  SeedGameRandom(5);
  GameRandom::Next();  // the current's id
  const float r1 = GameRandom::Next(), r2 = GameRandom::Next();
  // Back to the same seed, so that Build sees the numbers just read.
  SeedGameRandom(5);
  stored->Build(dish, room, true);
  const WaterCurrent& current = *room.waterCurrents[0];
  ASSERT_EQ(current.points.size(), 3u);
  ASSERT_NE(current.points[0]->emitter, nullptr);
  ASSERT_NE(current.points[1]->emitter, nullptr);
  EXPECT_EQ(current.points[2]->emitter, nullptr);  // the last point has no next one
  EXPECT_EQ(particles.emitters.size(), 2u);
  const EmitterSpeedworm& first = *current.points[0]->emitter;
  // The points are 100 apart, for which the base life is 750. The lower bound falls between 712.5
  // and 750 and the upper between 750 and 787.5, so the range cannot turn inside out.
  EXPECT_NEAR(first.variations.lifeRange.x, 750 * (0.95f + 0.05f * r1), 1e-2);
  EXPECT_NEAR(first.variations.lifeRange.y, 750 * (1.0f + 0.05f * r2), 1e-2);
  // The next point lies straight along +y, so the speed of 4 is all in y. The second emitter,
  // checked last, heads along +x instead.
  EXPECT_NEAR(first.variations.velocityRangeX.x, 0, 1e-4);
  EXPECT_NEAR(first.variations.velocityRangeY.x, 4, 1e-4);
  EXPECT_NEAR(first.variations.positionRangeX.y, 16, 1e-4);
  EXPECT_EQ(first.lifetime, -1);
  EXPECT_EQ(first.interval, 250);
  EXPECT_NEAR(current.points[1]->emitter->variations.velocityRangeX.x, 4, 1e-4);
}

// Removal works at two speeds: bodies and emitters go at once, while sounds and the current itself
// are flagged for their owners to drop later.
TEST_F(WaterCurrentTest, OneSoundPerSectionWithdrawnWithTheCurrent) {
  auto stored = Path({{0, 0, 30}, {200, 0, 30}, {200, 200, 30}});
  stored->Build(dish, room, true);
  ASSERT_EQ(sounds.sounds.size(), 2u);
  EXPECT_EQ(sounds.sounds[0]->range, 450);
  EXPECT_TRUE(sounds.sounds[0]->position.EqualsXY(room.waterCurrents[0]->sections[0]->polygon.centre->x,
                                                  room.waterCurrents[0]->sections[0]->polygon.centre->y));
  stored->Remove(dish, room);
  for (const auto& sound : sounds.sounds) EXPECT_TRUE(sound->removed);
  // Back to 0, the mark of a path that is not built.
  EXPECT_EQ(stored->builtId, 0);
  EXPECT_EQ(dish.physics->world->GetBodyCount(), 0);
  EXPECT_TRUE(particles.emitters.empty());
  // Still listed, flagged, until the room's next update.
  ASSERT_EQ(room.waterCurrents.size(), 1u);
  EXPECT_TRUE(room.waterCurrents[0]->destroyed);
  // The room's update is what drops flagged currents from its list.
  room.Update();
  EXPECT_TRUE(room.waterCurrents.empty());
}

// Once a current has bodies its shape is fixed. A second Build and a late AddPoint are both logged
// and leave the existing current as it was, with the same id and number of sections.
TEST_F(WaterCurrentTest, RebuildAndRecomputeAreRefused) {
  WorldLog log;
  auto stored = Path({{0, 0, 30}, {200, 0, 30}});
  stored->Build(dish, room, true);
  const int id = stored->builtId;
  stored->Build(dish, room, true);
  EXPECT_EQ(log.Count("ERROR: RoomWaterCurrent is trying to re-build its streams before deleting the old one!"), 1);
  EXPECT_EQ(room.waterCurrents.size(), 1u);
  EXPECT_EQ(stored->builtId, id);
  // A third point would make a second section; the count below stays at 1.
  stored->AddPoint({300, 100}, room);
  EXPECT_EQ(log.Count("ERROR: Should not re-calculate polygons after creating b2bodies!"), 1);
  EXPECT_EQ(room.waterCurrents[0]->sections.size(), 1u);
}

TEST_F(WaterCurrentTest, EditorCurrentsFollowTheirPoints) {
  auto stored = RoomWaterCurrent::New();
  // With false the current is made without bodies, so its sections can still be recomputed as
  // points come and go. It starts from an empty path and gains its first section with the second
  // point.
  stored->Build(dish, room, false);
  stored->AddPoint({0, 0}, room);
  WaterCurrentPoint* second = stored->AddPoint({100, 0}, room);
  WaterCurrent& current = *room.waterCurrents[0];
  ASSERT_EQ(current.sections.size(), 1u);
  EXPECT_EQ(current.sections[0]->body, nullptr);
  // The width a point gets when none is given.
  EXPECT_FLOAT_EQ(second->width, 24);
  // The section reads the stored point itself.
  second->position.SetXY(0, 100);
  BranchPhysics& branch = Branch(0, 50);
  current.sections[0]->PushBody(branch.body);
  // The moved line runs from (0, 0) to (0, 100) straight through the branch, hence the full 400;
  // the old line was 50 away and would give 60. The direction is still the old +x, because the
  // push was computed when the section was made.
  EXPECT_NEAR(branch.dragForce.x, -400, 1e-3);
  // Down to one point: the old section stays until the current is rebuilt.
  stored->RemovePoint(second, room);
  EXPECT_EQ(current.sections.size(), 1u);
  EXPECT_EQ(dish.physics->world->GetBodyCount(), 1);  // the branch alone
}

// With width 0 at both ends all six construction points fall on one line, and Box2D cannot make a
// polygon without area. The section stays in the list without a body, so code that walks the
// sections must expect a null one.
TEST_F(WaterCurrentTest, AThinSectionGetsNoSensor) {
  WorldLog log;
  auto stored = Path({{0, 0, 0}, {200, 0, 0}, {200, 200, 30}});
  stored->Build(dish, room, true);
  const WaterCurrent& current = *room.waterCurrents[0];
  ASSERT_EQ(current.sections.size(), 2u);
  EXPECT_EQ(current.sections[0]->body, nullptr);
  // The three points at the narrow end collapse into one, which with the wide end's two sides and
  // tip still leaves a kite.
  EXPECT_NE(current.sections[1]->body, nullptr);  // one width 0 still makes an area
  EXPECT_EQ(log.Count("too thin for a sensor"), 1);
  // A stored width of 0 is kept, not replaced by the default of 24.
  EXPECT_FLOAT_EQ(stored->points[0]->width, 0);
}

// The dish's Clear destroys the bodies at once but only flags the currents; the next frame's
// update takes them off the room's list.
TEST_F(WaterCurrentTest, ClearingTheDishDestroysTheRoomsCurrents) {
  auto stored = Path({{0, 0, 30}, {200, 0, 30}});
  stored->Build(dish, room, true);
  dish.Clear();
  EXPECT_TRUE(room.waterCurrents[0]->destroyed);
  EXPECT_EQ(dish.physics->world->GetBodyCount(), 0);
  Frame(17);
  EXPECT_TRUE(room.waterCurrents.empty());
}

// Rebuilds the six construction points independently and compares them with the polygon, for paths
// that are vertical, slanted or very short.
TEST_F(WaterCurrentTest, ASectionIsTheHullOfItsSixPointsWithoutAFailedCut) {
  const std::vector<std::vector<std::array<float, 3>>> paths = {
      {{300, 200, 420}, {300, 700, 380}, {300, 1150, 320}, {300, 1400, 220}},  // down a tall room
      {{0, 0, 40}, {150, 90, 25}},                                             // slanted, narrowing
      {{0, 0, 100}, {5, 0, 10}},  // the far end's sides fall inside the near end's
  };
  for (const auto& path : paths) {
    auto stored = Path(path);
    // Errors from cutting the shape are printed to standard output, so it is captured around the
    // construction alone.
    testing::internal::CaptureStdout();
    auto current = WaterCurrent::New(stored->points);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("ERROR"), std::string::npos) << printed;
    ASSERT_EQ(current->sections.size(), path.size() - 1);
    for (size_t s = 0; s + 1 < path.size(); ++s) {
      const Vector2 p(path[s][0], path[s][1]), q(path[s + 1][0], path[s + 1][1]);
      const float wp = path[s][2], wq = path[s + 1][2];
      const float theta = std::atan2(q.y - p.y, q.x - p.x);
      // The point at distance w from c, turned from the section's direction by the given angle.
      auto at = [&](const Vector2& c, float w, float turn) {
        return Vector2(c.x + w * std::cos(theta + turn), c.y + w * std::sin(theta + turn));
      };
      const float quarter = 3.14159265f / 2;
      // The two sides and back tip of the near end, then the two sides and front tip of the far
      // end. For {0, 0, 30} to {300, 0, 30} these are (0, -30), (-30, 0), (0, 30), (300, -30),
      // (330, 0) and (300, 30).
      const std::vector<Vector2> six = {at(p, wp, -quarter), at(p, wp, 2 * quarter), at(p, wp, quarter),
                                        at(q, wq, -quarter), at(q, wq, 0),           at(q, wq, quarter)};
      // The hull: a convex polygon whose corners are among the six and that
      // holds all six.
      const Polygon& polygon = current->sections[s]->polygon;
      // Fewer than six corners is valid. In the third path the far sides (5, -10) and (5, 10) lie
      // inside the hull, which leaves four.
      ASSERT_GE(polygon.vertices.size(), 3u);
      const size_t n = polygon.vertices.size();
      for (const SharedVector2& corner : polygon.vertices) {
        const bool known = std::any_of(six.begin(), six.end(), [&](const Vector2& v) {
          return std::fabs(v.x - corner->x) < 0.01f && std::fabs(v.y - corner->y) < 0.01f;
        });
        EXPECT_TRUE(known) << corner->x << ", " << corner->y;
      }
      // A point is inside a convex polygon when it lies on the same side of every edge, which
      // shows as cross products of one sign.
      for (const Vector2& v : six) {
        float sign = 0;
        for (size_t i = 0; i < n; ++i) {
          const Vector2& a = *polygon.vertices[i];
          const Vector2& b = *polygon.vertices[(i + 1) % n];
          const float cross = (b.x - a.x) * (v.y - a.y) - (b.y - a.y) * (v.x - a.x);
          if (std::fabs(cross) < 0.5f) continue;  // on the side's line
          // The first clear result sets the sign, so the test does not depend on which way round
          // the corners are listed.
          if (sign == 0) sign = cross;
          EXPECT_GT(sign * cross, 0) << "outside the section: " << v.x << ", " << v.y;
        }
      }
    }
  }
}

}  // namespace
