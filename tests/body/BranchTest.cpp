/*
 * Checks branches: bodies in a dish's Box2D world built from polygon pieces, with a sprite for
 * each fixture, hull edges and parent links. Make builds each one through BranchPoly::Create in
 * the fixture's dish, while a log mirror gathers lines so that a test can count errors or read the
 * last message. The expected numbers follow from simple boxes given by half extents. They cover
 * angles, mass, outline queries, edge shielding, tree walks, decay, destruction and the effects a
 * branch sends to its dish.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Log.h"
#include "body/BodyTestSupport.h"
#include "body/limbs/Branch.h"
#include "platform/Random.h"
#include "render/sprites/PolySprite.h"
#include "support/BoxPolygon.h"
#include "support/TestServices.h"

namespace {

class BranchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dish.Init();
    // The mirror captures this, so it must not outlive the fixture.
    SetLogMirror([this](const std::string& m) { logLines.push_back(m); });
  }
  // Cleared before the members go: logLines is destroyed ahead of dish, and a line logged while
  // the dish shuts down would otherwise be pushed into a dead vector.
  void TearDown() override { SetLogMirror(nullptr); }

  // The angle is in degrees. The last nullopt leaves the colour at its default, which the sprite
  // checks below rely on.
  std::unique_ptr<BranchPoly> Make(std::vector<Polygon> pieces, Vector2 at = {}, float angle = 0.0f) {
    return BranchPoly::Create(dish.physics->world.get(), at, angle, std::move(pieces), std::nullopt, std::nullopt);
  }
  // Counts lines, not occurrences, and over the whole test so far, so a test with several bad
  // inputs expects the running total.
  int Errors() const {
    int n = 0;
    for (const auto& line : logLines) n += line.find("ERROR") != std::string::npos;
    return n;
  }

  // Owns the world the branches live in. As a member it outlasts the branches a test body holds in
  // local variables.
  DishEngine dish{TestServices::Objects()};
  std::vector<std::string> logLines;
};

TEST_F(BranchTest, AnglesComeBackInRangeAndNonFiniteOnesNeverReachTheBody) {
  struct Case {
    float set;
    float degrees;
    float radians;
  };
  // Degrees wrap into one turn, and the body gets the wrapped angle in radians: 725 - 720 = 5
  // degrees, which is 0.0872665, and -90 + 360 = 270 degrees.
  const Case cases[] = {
      {-90.0f, 270.0f, 4.712389f}, {450.0f, 90.0f, 1.5707964f}, {725.0f, 5.0f, 0.0872665f}, {0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    auto branch = Make({BoxPolygon(1, 1)}, {}, c.set);
    EXPECT_NEAR(branch->body->GetAngle(), c.radians, 1e-4f) << c.set;
    EXPECT_NEAR(branch->GetAngleDegrees(), c.degrees, 1e-3f) << c.set;
  }
  auto branch = Make({BoxPolygon(1, 1)}, {3, 4}, 30.0f);
  for (float bad : {std::numeric_limits<float>::infinity(), std::nanf(""), 1e30f}) {
    branch->SetAngleDegrees(bad);
    EXPECT_TRUE(std::isfinite(branch->body->GetAngle()));
  }
  branch->SetPosition({std::numeric_limits<float>::infinity(), 0});
  EXPECT_FLOAT_EQ(branch->GetPosition().x, 3.0f);
  EXPECT_EQ(Errors(), 3);  // inf, nan and the position; 1e30 is brought into range
}

TEST_F(BranchTest, PiecesBecomeFixturesAndSpritesInOrder) {
  auto branch = Make({BoxPolygon(1, 1), BoxPolygon(0.5f, 2, 3, 0)});
  // Box2D puts new fixtures at the head of its list, so a plain walk would meet the pieces in
  // reverse and the index match with the sprites below would fail.
  std::vector<b2Fixture*> fixtures = FixturesInOrder(branch->body);
  ASSERT_EQ(fixtures.size(), 2u);
  ASSERT_EQ(branch->FixtureSprites().size(), 2u);
  // The second piece's fixture sits to the right.
  b2AABB box;
  fixtures[1]->GetShape()->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
  // The box has half width 0.5 around x = 3, so its left side is at 2.5. The tolerance takes in
  // the polygon radius that Box2D adds to the bounds.
  EXPECT_NEAR(box.lowerBound.x, 2.5f, 0.02f);
  for (size_t i = 0; i < 2; ++i) {
    auto* sprite = dynamic_cast<FixturePolySprite*>(branch->FixtureSprites()[i].get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->fixture, fixtures[i]);
    EXPECT_FLOAT_EQ(sprite->color.GetR(), 0.79f);
    EXPECT_FLOAT_EQ(sprite->color.GetB(), 0.66f);
  }
  EXPECT_TRUE(branch->IsAlive());
  EXPECT_EQ(branch->health, 5);
  EXPECT_FLOAT_EQ(branch->drag, 1.0f);
  EXPECT_EQ(BodyBranch(branch->body), branch.get());
  // Bounds span both pieces: x from -1 to 3.5 gives 4.5, y from -2 to 2 gives 4.
  EXPECT_FLOAT_EQ(branch->GetBounds().x, 4.5f);
  EXPECT_FLOAT_EQ(branch->GetBounds().y, 4.0f);
}

TEST_F(BranchTest, PiecesBox2DCannotHoldAreDroppedWithAnError) {
  Polygon line;
  // Three points on one line enclose no area, so they make no polygon.
  line.vertices = MakeSharedVertices({{0, 0}, {1, 0}, {2, 0}});
  Polygon nine;
  // Nine corners about 40 degrees apart, one more than Box2D's default limit of eight vertices per
  // polygon.
  for (int i = 0; i < 9; ++i)
    nine.vertices.push_back(std::make_shared<Vector2>(std::cos(i * 0.698f), std::sin(i * 0.698f)));
  // A speck far from the origin: its own inertia drowns in float rounding.
  Polygon speck = BoxPolygon(0.01f, 0.01f, 3000.0f, -2000.0f);
  auto branch = Make({line, BoxPolygon(1, 1), nine, speck});
  EXPECT_EQ(FixturesInOrder(branch->body).size(), 1u);
  // The line, the nine-gon and the speck are counted as unheld, and the one good box still gives a
  // working body.
  EXPECT_EQ(branch->unheldPieces, 3);
  EXPECT_EQ(Errors(), 1) << "one line for the branch";
  // A branch made only of specks, or of no pieces at all, still comes back as an object but is not
  // alive, so callers have to ask IsAlive rather than test the pointer.
  auto specks = Make({speck, BoxPolygon(0.02f, 0.01f, 3000.3f, -2000.0f)});
  EXPECT_FALSE(specks->IsAlive());
  auto empty = Make({});
  EXPECT_FALSE(empty->IsAlive());
}

TEST_F(BranchTest, AreaIsTheMassAtDensityOne) {
  // The box is 2 x 1, so its mass would be 0.1 or 6 at these densities, while area has to stay 2
  // for both.
  for (float density : {0.05f, 3.0f}) {
    auto branch = std::make_unique<BranchPoly>();
    // The creation steps are run by hand so that the material is already set when the body is
    // built.
    branch->SetMaterial({density, 0.2f, 0.6f});
    branch->pieces = {BoxPolygon(1, 0.5f)};
    branch->CreateBody(dish.physics->world.get());
    branch->FinishCreate();
    EXPECT_NEAR(branch->area, 2.0f, 1e-5f);
  }
}

TEST_F(BranchTest, AMaterialSetOnABuiltBodyReachesEveryFixtureAndTheMass) {
  auto branch = Make({BoxPolygon(1, 1), BoxPolygon(0.5f, 0.5f)});
  const float before = branch->body->GetMass();
  branch->SetMaterial({0.5f, 0.7f, 0.1f});
  for (b2Fixture* f = branch->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    EXPECT_FLOAT_EQ(f->GetDensity(), 0.5f);
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.7f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.1f);
  }
  // The factor of 10 is the default density of 0.05 rising to 0.5. Box2D does not recompute a
  // body's mass when a fixture's density changes, so this fails if the mass data is not reset as
  // well.
  EXPECT_NEAR(branch->body->GetMass(), before * 10.0f, 1e-4f * before);
}

TEST_F(BranchTest, GeometryQueries) {
  auto square = Make({BoxPolygon(1, 1)});
  auto nearest = square->NearestOutlinePoint({5, 0}, std::nullopt, 0.0f);
  ASSERT_TRUE(nearest);
  EXPECT_NEAR(nearest->x, 1.0f, 1e-5f);
  EXPECT_NEAR(nearest->y, 0.0f, 1e-5f);
  // Exactly 0 means the body's angle; anything else replaces it.
  square->SetAngleDegrees(45.0f);
  nearest = square->NearestOutlinePoint({5, 0}, std::nullopt, 0.0f);
  // Turned by 45 degrees, the square points a corner at the query point, and that corner lies
  // sqrt(2) from the centre.
  EXPECT_NEAR(nearest->x, std::sqrt(2.0f), 1e-4f);
  // The square is asked about as if it stood at (10, 0), so its left side is at x = 9. The angle
  // is 0.001 because 0 would bring back the body's 45 degrees and give about 8.59.
  nearest = square->NearestOutlinePoint({5, 0}, Vector2(10, 0), 0.001f);
  EXPECT_NEAR(nearest->x, 9.0f, 1e-3f);

  b2Body* turned = MakeBox(*dish.physics->world, 10, 10, 1, 1);
  turned->SetTransform(turned->GetPosition(), 1.5707964f);
  // A quarter turn takes the local point (1, 0) to (0, 1), and the body's position then makes it
  // (10, 11).
  Vector2 p = BodyPointToWorld(turned, {1, 0});
  EXPECT_NEAR(p.x, 10.0f, 1e-5f);
  EXPECT_NEAR(p.y, 11.0f, 1e-5f);

  EXPECT_TRUE(square->TestPoint({0.5f, 0.5f}));
  EXPECT_FALSE(square->TestPoint({3, 0}));
  // With the body gone the query answers false and logs, even for a point that was inside.
  square->Destroy();
  EXPECT_FALSE(square->TestPoint({0, 0}));
  EXPECT_EQ(logLines.back(), "ERROR: NULL BODY");
}

TEST_F(BranchTest, BodiesTouchWithinTheirSkins) {
  b2World& world = *dish.physics->world;
  b2Body* a = MakeBox(world, 0, 0, 1, 1);
  struct Case {
    float x;
    bool touch;
  };
  // Both boxes have half width 1, so the gap is x - 2. Each polygon has a skin of
  // b2_polygonRadius, so a gap of 1.5 radii is still inside the two skins together, while 0.1 is
  // not.
  const Case cases[] = {{2.0f, true}, {2.1f, false}, {2.0f + 1.5f * b2_polygonRadius, true}};
  for (const Case& c : cases) {
    b2Body* b = MakeBox(world, c.x, 0, 1, 1);
    EXPECT_EQ(BodiesTouch(a, b), c.touch) << c.x;
    world.DestroyBody(b);
  }
}

TEST_F(BranchTest, NeighboursShieldTheHullEdgesTheyCover) {
  // Parent: a 4 x 4 square whose hull edge 3 (from vertex 3 to 0) is x = -2.
  auto parent = Make({BoxPolygon(2, 2)});
  parent->SetHull(std::make_shared<Polygon>(BoxPolygon(2, 2)));
  auto child = Make({BoxPolygon(1, 1)}, {-2.5f, 0});
  child->SetHull(std::make_shared<Polygon>(BoxPolygon(1, 1)));
  auto far = Make({BoxPolygon(1, 1)}, {20, 0});
  far->SetHull(std::make_shared<Polygon>(BoxPolygon(1, 1)));

  // The child spans x from -3.5 to -1.5, so it covers the middle of the parent's edge at x = -2,
  // and its own right edge at x = -1.5 lies in the parent. Each mask has one bit per edge index.
  child->SetParent(parent.get(), true);
  EXPECT_EQ(parent->shieldedEdges, 1u << 3);
  EXPECT_EQ(child->shieldedEdges, 1u << 1);  // its edge x = +1 lies inside the parent
  EXPECT_NEAR(child->ParentOffset()->x, -2.5f, 1e-5f);

  far->SetParent(parent.get(), true);
  // Being a child is not enough: at x = 20 nothing overlaps, so no edge is shielded.
  EXPECT_EQ(far->shieldedEdges, 0u);

  // Detaching clears both offsets and takes the branch off the parent's list, leaving the other
  // child there.
  far->SetParent(nullptr, true);
  EXPECT_FALSE(far->ParentOffset());
  EXPECT_EQ(far->AngleOffset(), 0.0f);
  EXPECT_EQ(parent->Children(), std::vector<Branch*>{child.get()});
}

TEST_F(BranchTest, OnlyTheFirst32HullEdgesCanBeShielded) {
  // A 40-gon; a neighbour covers the midpoints of edges 31 (vertex 31 to 0
  // when only 32 are looked at) and 39, which must stay unshielded.
  auto ring = Make({BoxPolygon(5, 5)});
  auto hull = std::make_shared<Polygon>();
  for (int i = 0; i < 40; ++i) {
    float a = i * 6.2831855f / 40.0f;
    hull->vertices.push_back(std::make_shared<Vector2>(5.0f * std::cos(a), 5.0f * std::sin(a)));
  }
  ring->SetHull(hull);
  ASSERT_EQ(ring->hullShape.size(), 40u);
  const b2Vec2& v31 = ring->hullShape[31];
  const b2Vec2& v0 = ring->hullShape[0];
  // Vertex 31 is at 279 degrees, so this chord cuts through the ring and its middle is near (2.89,
  // -2.47). The midpoints of the real edges lie almost 5 from the centre, outside the small cover,
  // so bit 31 can come only from the closing chord.
  b2Vec2 mid = 0.5f * (v31 + v0);
  auto cover = Make({BoxPolygon(0.3f, 0.3f)}, {mid.x, mid.y});
  ring->AddChild(cover.get(), false);
  ring->UpdateHullDrag();
  EXPECT_EQ(ring->shieldedEdges, 1u << 31);
  // Shifting a 32-bit value by 32 or by -1 is undefined in C++, so indices outside 0 to 31 must
  // leave the mask alone.
  ring->SetShieldedEdge(32);
  ring->SetShieldedEdge(-1);
  EXPECT_EQ(ring->shieldedEdges, 1u << 31);
}

TEST_F(BranchTest, TreeWalks) {
  // core -> a -> b(limb root) -> c ; core -> d
  auto core = Make({BoxPolygon(1, 1)});
  auto a = Make({BoxPolygon(1, 1)}, {5, 0});
  auto b = Make({BoxPolygon(1, 1)}, {10, 0});
  auto c = Make({BoxPolygon(1, 1)}, {15, 0});
  auto d = Make({BoxPolygon(1, 1)}, {0, 5});
  a->limbRoot = true;
  b->limbRoot = true;
  a->SetParent(core.get(), false);
  b->SetParent(a.get(), false);
  c->SetParent(b.get(), false);
  d->SetParent(core.get(), false);
  std::vector<Branch*> all{c.get(), b.get(), d.get(), a.get(), core.get()};
  // The second argument adds the starting branch itself. With the third one true the walk stops at
  // limb roots, so b is left out, and c behind it is never reached.
  EXPECT_EQ(a->CollectDescendants(all, false, true), std::vector<Branch*>{});
  EXPECT_EQ(a->CollectDescendants(all, true, false), (std::vector<Branch*>{a.get(), b.get(), c.get()}));
  // The limb of c begins at the nearest limb root above it, b, and does not go on up to a.
  EXPECT_EQ(c->CollectLimb(all), (std::vector<Branch*>{b.get(), c.get()}));
  EXPECT_EQ(c->GetRoot(), core.get());

  auto ordered = OrderBranchesByDepth(all).ToStack();
  // Parents come before their children. The siblings d and a keep the order they had in the input.
  EXPECT_EQ(ordered, (std::vector<Branch*>{core.get(), d.get(), a.get(), b.get(), c.get()}));
  core->SetParent(c.get(), false);  // a cycle: no origin
  EXPECT_TRUE(OrderBranchesByDepth(all).ToStack().empty());
  EXPECT_EQ(logLines.back(), "ERROR: Could not find origin treepart!");
}

TEST_F(BranchTest, StateChanges) {
  auto branch = Make({BoxPolygon(1, 1)});
  // The same red, green and blue count as no change, so the call returns false and the new alpha
  // is not taken either.
  EXPECT_FALSE(branch->SetColor(ZelColor(0.79f, 0.75f, 0.66f, 0.2f)));
  EXPECT_FLOAT_EQ(branch->colour.alpha, 1.0f);
  EXPECT_TRUE(branch->SetColor(ZelColor(1, 0, 0, 0.5f)));
  EXPECT_FLOAT_EQ(branch->FixtureSprites()[0]->color.alpha, 0.5f);

  // The first hit takes health from 5 to -2147483642. The second would overflow, so health has to
  // stop at the smallest int.
  branch->TakeDamage(std::numeric_limits<int>::max());
  branch->TakeDamage(std::numeric_limits<int>::max());
  EXPECT_EQ(branch->health, std::numeric_limits<int>::min());
  EXPECT_FALSE(branch->IsAlive());

  GameRandom::SetSeed(99);
  branch->StartDecompose();
  ASSERT_TRUE(branch->DecomposeTimer());
  // The seed makes the run repeatable, but the bounds are the rule: the delay is at least 17500
  // and below 35000.
  EXPECT_GE(branch->DecomposeTimer()->remaining, 17500);
  EXPECT_LT(branch->DecomposeTimer()->remaining, 35000);
  EXPECT_EQ(branch->DecomposeTimer()->name, "decompose");
  EXPECT_FLOAT_EQ(branch->body->GetLinearDamping(), 0.01f);

  int bodies = dish.physics->world->GetBodyCount();
  branch->Destroy();
  // A second Destroy must do nothing; the body count may drop by one only.
  branch->Destroy();
  EXPECT_EQ(dish.physics->world->GetBodyCount(), bodies - 1);
  EXPECT_TRUE(branch->destroyed && branch->IsKilled() && branch->IsDecomposing());
  EXPECT_TRUE(branch->FixtureSprites().empty());
}

TEST_F(BranchTest, GibsGoToTheBranchesOwnDish) {
  // Stands in for the dish's effects and keeps the names it is given, in order.
  struct Recorder : IDishEffects {
    std::vector<std::string> names;
    void Emit(const std::string& name, const Vector2&, b2Body*, float) override { names.push_back(name); }
  };
  DishEngine other{TestServices::Objects()};
  auto effects = std::make_unique<Recorder>();
  // The dish takes ownership of the recorder, so a bare pointer is kept to read it afterwards. It
  // stays valid as long as other does.
  Recorder* recorder = effects.get();
  other.Init(std::move(effects));
  auto branch = BranchPoly::Create(other.physics->world.get(), {}, 0, {BoxPolygon(1, 1)}, std::nullopt, std::nullopt);
  branch->dish = &other;
  branch->Gib(1.0f);
  EXPECT_EQ(recorder->names, std::vector<std::string>{"gib"});
}

}  // namespace
