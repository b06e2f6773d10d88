#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "body/dish/DishItem.h"
#include "body/organs/OrganSight.h"
#include "body/organs/OrganTouch.h"
#include "body/OrganTestKit.h"
#include "render/sprites/PolySprite.h"

namespace {

class SightTest : public OrganTest {
 protected:
  // An eye at the origin looking along +x, on a parent branch.
  OrganSight* MakeEye(const char* sees, float arc = -1.0f, const char* touchy = nullptr, float y = 0.0f) {
    Biobit* soma = Soma(15);
    if (sees != nullptr) AddVariant(soma, "sees", sees);
    if (touchy != nullptr) AddVariant(soma, "touchy", touchy);
    if (arc >= 0.0f) AddSlider(soma, "arc", arc);
    eyeSoma = soma;
    Branch* body = AddBranch(-3, y);
    Branch* eye = AddBranch(0, y, 0.5f);
    eye->SetParent(body, false);
    return Make<OrganSight>("sight", eye, soma);
  }
  DishItem* AddItem(int kind, float x, float y, float hx, float hy) {
    auto item = std::make_unique<DishItem>();
    item->kind = kind;
    item->body = MakeBox(World(), x, y, hx, hy, b2_staticBody);
    SetBodyItem(item->body, item.get());
    return dish.AddItem(std::move(item));
  }
  Biobit* eyeSoma = nullptr;
  // Acts once; each ray's fraction must be what a plain world cast along it
  // finds. Returns the rays that hit.
  int ActLikePlainCasts(OrganSight* eye, const std::string& when) {
    eye->Act();
    const b2Vec2 p = eye->FirstBranch()->body->GetPosition();
    int hits = 0;
    for (size_t i = 0; i < eye->rayFractions.size(); ++i) {
      EyeRayCastCallback plain;
      plain.creature = eye->FirstBranch()->creature;
      World().RayCast(&plain, p, eye->RayEnd(i));
      EXPECT_EQ(eye->rayFractions[i], plain.hitFixture != nullptr ? plain.fraction : 1.0f) << when << ", ray " << i;
      hits += plain.hitFixture != nullptr ? 1 : 0;
    }
    return hits;
  }
};

TEST_F(SightTest, SeesWhatItsOptionAllows) {
  enum Target { kOtherBranch, kOwnBranch, kSensor, kWall, kPlant, kRock, kPlankton, kMeat, kEgg, kMetal, kBareState };
  struct Case {
    const char* sees;
    std::vector<bool> seen;  // per target, in enum order
  };
  const Case cases[] = {
      {"all", {true, false, false, true, true, true, true, true, true, true, true}},
      {"rock", {false, false, false, true, true, false, false, false, false, true, false}},
      {"biology", {true, false, false, false, false, true, true, true, true, false, true}},
  };
  BranchPhysics bare;  // a body's physical state with no branch around it: living, no one's
  float y = 0.0f;
  for (const Case& c : cases) {
    for (int target = kOtherBranch; target <= kBareState; ++target, y += 1000.0f) {
      OrganSight* eye = MakeEye(c.sees, -1.0f, nullptr, y);
      if (target == kOtherBranch) {
        Branch* seen = AddBranch(50, y, 40.0f, &other);
        seen->health = 0;  // dead branches are seen too
      } else if (target == kOwnBranch) {
        AddBranch(50, y, 40.0f, &own);
      } else if (target == kSensor) {
        MakeBox(World(), 50, y, 40, 40, b2_staticBody, true);
      } else if (target == kWall) {
        MakeBox(World(), 50, y, 40, 40, b2_staticBody);
      } else if (target == kBareState) {
        SetBodyBranch(MakeBox(World(), 50, y, 40, 40, b2_staticBody), &bare);
      } else {
        AddItem(target - kPlant, 50, y, 40, 40);
      }
      eye->Act();
      EXPECT_EQ(eye->level > 0.0f, c.seen[static_cast<size_t>(target)]) << c.sees << " target " << target;
    }
  }
}

TEST_F(SightTest, LevelWeighsHitsByNearnessAndDecaysWhenNothingIsInView) {
  OrganSight* eye = MakeEye("all", 0.0f);                         // every ray straight ahead
  b2Body* wall = MakeBox(World(), 85, 0, 10, 10, b2_staticBody);  // face at 75: fraction 0.5
  eye->Act();
  EXPECT_FLOAT_EQ(eye->rayFractions[7], 0.5f);
  EXPECT_FLOAT_EQ(eye->level, 1.0f);
  EXPECT_EQ(OpenSensory(eyeSoma), 15);
  dish.physics->DestroyBody(wall);
  eye->level = 0.9f;
  CloseAll(eyeSoma);
  eye->Act();
  EXPECT_NEAR(eye->level, 0.06f, 1e-6f);
  EXPECT_EQ(OpenSensory(eyeSoma), 1) << "the first channel opens whatever the level";

  OrganSight* low = MakeEye("all", 90.0f, "low", 200.0f);
  MakeBox(World(), 107, 200, 2, 1, b2_staticBody);  // face at 105 on the middle ray only
  low->Act();
  EXPECT_NEAR(low->level, 0.02f, 1e-5f);
  for (int i = 0; i < 15; ++i) EXPECT_NEAR(low->rayOffsets[static_cast<size_t>(i)], -42.0f + 6.0f * i, 1e-4f);
}

TEST_F(SightTest, EachRayEndsWhereAPlainCastThroughTheWorldEnds) {
  // Targets only one ray reaches, at the fan's edges and the end of its
  // range, behind the eye's own body or just out of reach; the eye skips the
  // casts when nothing it may see is near, and must never skip a hit.
  struct Case {
    float degrees, distance, half;  // a small wall's centre from the eye, its half size
    bool ownBodyAhead;              // a large branch of its own creature in front
  };
  const Case cases[] = {
      {28.0f, 149.5f, 0.3f, false}, {-28.0f, 149.5f, 0.3f, false}, {0.0f, 149.9f, 0.2f, false},
      {28.0f, 150.6f, 0.3f, false}, {-4.0f, 149.0f, 0.5f, true},   {28.0f, 40.0f, 0.5f, true},
  };
  float y = 0.0f;
  for (const Case& c : cases) {
    y += 1000.0f;
    OrganSight* eye = MakeEye("all", -1.0f, nullptr, y);
    if (c.ownBodyAhead) AddBranch(20, y, 15.0f, &own);
    const float theta = c.degrees * 0.017453292f;
    MakeBox(World(), c.distance * std::cos(theta), y + c.distance * std::sin(theta), c.half, c.half, b2_staticBody);
    const bool anyHit = ActLikePlainCasts(eye, std::to_string(c.degrees) + " degrees") > 0;
    EXPECT_EQ(anyHit, c.distance - c.half < 150.0f) << c.degrees << " degrees at " << c.distance;
  }
}

TEST_F(SightTest, RaysSkipNoShapeTheyCouldHit) {
  // Shapes placed where a ray's quick tests could wrongly pass them by: on
  // the edge of a ray's line, a hair inside and outside it, tied at one
  // fraction, around the eye itself, behind a nearer shape that is sorted
  // after them, at the end of the range, and rays too short to point
  // anywhere. Each ray must end where a plain cast through the world ends.
  struct Shape {
    float degrees, distance;  // where a corner or the centre lies from the eye
    float dx, dy;             // the centre from that point
    float hx, hy;
  };
  struct Case {
    const char* name;
    float range;  // times the eye's reach, 0 for none set
    std::vector<Shape> shapes;
  };
  const float kRay = 4.0f;  // degrees between rays of the default fan
  const Case cases[] = {
      {"a face along the middle ray", 0.0f, {{0.0f, 60.0f, 0.0f, 2.0f, 2.0f, 2.0f}}},
      {"a corner on a slanted ray", 0.0f, {{2 * kRay, 80.0f, 1.5f, -1.5f, 1.5f, 1.5f}}},
      {"a corner a hair off a slanted ray",
       0.0f,
       {{2 * kRay, 80.0f, 1.5f + 1e-3f, -1.5f - 1e-3f, 1.5f, 1.5f},
        {-3 * kRay, 70.0f, -1.0f - 1e-3f, 1.0f, 1.0f, 1.0f}}},
      {"a corner a hair into a slanted ray", 0.0f, {{-3 * kRay, 70.0f, -1.0f + 1e-3f, 1.0f, 1.0f, 1.0f}}},
      {"between two rays", 0.0f, {{kRay * 0.5f, 100.0f, 0.0f, 0.0f, 0.2f, 0.2f}}},
      {"two faces tied on a ray",
       0.0f,
       {{0.0f, 50.0f, 4.0f, -3.0f, 4.0f, 3.0f}, {0.0f, 50.0f, 4.0f, 3.0f, 4.0f, 3.0f}}},
      {"around the eye", 0.0f, {{0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 5.0f}}},
      {"half over the eye", 0.0f, {{0.0f, 0.0f, 3.0f, 0.0f, 3.0f, 40.0f}}},
      {"a near small shape before a far wide one",
       0.0f,
       {{0.0f, 40.0f, 0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 120.0f, 0.0f, 0.0f, 30.0f, 60.0f}}},
      {"faces at the end of the range",
       0.0f,
       {{0.0f, 149.5f, 2.0f, 0.0f, 2.0f, 2.0f}, {7 * kRay, 149.5f, 1.0f, 0.0f, 1.0f, 1.0f}}},
      {"rays shorter than the library's epsilon", 1e-10f, {{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f}}},
      {"short rays from inside a shape", 1e-3f, {{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f}}},
  };
  float y = 0.0f;
  int seen = 0;
  for (const Case& c : cases) {
    y += 1000.0f;
    OrganSight* eye = MakeEye("all", -1.0f, nullptr, y);
    if (c.range > 0.0f) AddSlider(eyeSoma, "range", c.range);
    for (const Shape& shape : c.shapes) {
      const float theta = shape.degrees * 0.017453292f;
      const float x = shape.distance * std::cos(theta) + shape.dx;
      const float at = y + shape.distance * std::sin(theta) + shape.dy;
      MakeBox(World(), x, at, shape.hx, shape.hy, b2_staticBody);
    }
    seen += ActLikePlainCasts(eye, c.name) > 0 ? 1 : 0;
  }
  EXPECT_GE(seen, 5) << "most cases put a shape in some ray's way";
}

TEST_F(SightTest, EachLookSpreadsItsRaysOverTheArcItsOptionHoldsThen) {
  OrganSight* eye = MakeEye("all", 60.0f);
  auto& arc = dynamic_cast<ChoiceSlider&>(*eyeSoma->Options().back());
  const float theta = 40.0f * 0.017453292f;  // only a fan wider than 80 degrees reaches it
  MakeBox(World(), 100.0f * std::cos(theta), 100.0f * std::sin(theta), 5, 5, b2_staticBody);
  for (float degrees : {60.0f, 120.0f, 60.0f}) {
    arc.value = degrees;
    const int hits = ActLikePlainCasts(eye, std::to_string(degrees) + " degree arc");
    EXPECT_EQ(hits > 0, degrees > 80.0f) << degrees;
  }
}

TEST_F(SightTest, RaysThroughAClutteredFanEndWhereAPlainCastEnds) {
  // Many shapes in the fan, overlapping along the rays: each ray must stop at
  // the nearest whatever order the shapes come in, through shapes of several
  // children too, and with more near shapes than the eye keeps at hand.
  struct Case {
    int boxes;
    bool circle, chain;
  };
  const Case cases[] = {{3, false, false}, {8, true, true}, {40, true, false}, {90, false, false}, {300, true, true}};
  float y = 0.0f;
  for (const Case& c : cases) {
    y += 1000.0f;
    OrganSight* eye = MakeEye("all", -1.0f, nullptr, y);
    AddBranch(15, y + 4, 3.0f, &own);
    for (int k = 0; k < c.boxes; ++k) {
      const float theta = (-30.0f + 60.0f * static_cast<float>((k * 7) % c.boxes) / c.boxes) * 0.017453292f;
      const float distance = 20.0f + static_cast<float>((k * 37) % 125);
      MakeBox(World(), distance * std::cos(theta), y + distance * std::sin(theta), 1.0f + (k % 4), 6.0f, b2_staticBody);
    }
    b2BodyDef def;
    def.position.Set(0.0f, y);
    b2Body* shapes = World().CreateBody(&def);
    if (c.circle) {
      b2CircleShape circle;
      circle.m_p.Set(60.0f, 10.0f);
      circle.m_radius = 6.0f;
      shapes->CreateFixture(&circle, 0.0f);
    }
    if (c.chain) {
      const b2Vec2 zigzag[] = {{90, -60}, {70, -20}, {95, 0}, {72, 25}, {88, 60}};
      b2ChainShape chain;
      chain.CreateChain(zigzag, 5, zigzag[0], zigzag[4]);
      shapes->CreateFixture(&chain, 0.0f);
    }
    EXPECT_GT(ActLikePlainCasts(eye, std::to_string(c.boxes) + " boxes"), 8);
  }
}

TEST_F(SightTest, ChangesBetweenTwoLooksWithoutAStepAreSeen) {
  // The eye keeps what the broad phase found for its box while the tree
  // stands: a body made, moved, destroyed or made a sensor between two
  // looks from the same place must show in the second.
  OrganSight* eye = MakeEye("all");
  const auto looksLikeAPlainCast = [&](const char* when) { return ActLikePlainCasts(eye, when); };
  EXPECT_EQ(looksLikeAPlainCast("nothing near"), 0);
  EXPECT_EQ(looksLikeAPlainCast("nothing near, again"), 0);
  b2Body* wall = MakeBox(World(), 80, 0, 5, 20, b2_staticBody);
  EXPECT_GT(looksLikeAPlainCast("a wall made"), 0);
  wall->SetTransform(b2Vec2(80, 400), 0.0f);
  EXPECT_EQ(looksLikeAPlainCast("the wall moved away"), 0);
  wall->SetTransform(b2Vec2(60, 0), 0.0f);
  EXPECT_GT(looksLikeAPlainCast("the wall moved back"), 0);
  wall->GetFixtureList()->SetSensor(true);
  EXPECT_EQ(looksLikeAPlainCast("the wall a sensor"), 0);
  wall->GetFixtureList()->SetSensor(false);
  EXPECT_GT(looksLikeAPlainCast("the wall solid again"), 0);
  dish.physics->DestroyBody(wall);
  EXPECT_EQ(looksLikeAPlainCast("the wall destroyed"), 0);
  MakeBox(World(), 100, 10, 5, 5, b2_staticBody);
  EXPECT_GT(looksLikeAPlainCast("another made where it stood"), 0);
  // The eye keeps its fan's ends while it stands where it looked from.
  b2Body* eyeBody = eye->FirstBranch()->body;
  const b2Vec2 from = eyeBody->GetPosition();
  eyeBody->SetTransform(from, b2_pi);
  EXPECT_EQ(looksLikeAPlainCast("the eye turned away"), 0);
  eyeBody->SetTransform(from, 0.0f);
  EXPECT_GT(looksLikeAPlainCast("the eye turned back"), 0);
  eyeBody->SetTransform(from + b2Vec2(0.0f, 300.0f), 0.0f);
  EXPECT_EQ(looksLikeAPlainCast("the eye moved away"), 0);
}

TEST_F(SightTest, OptionsEditedOrSwappedBetweenLooksAreRead) {
  // The eye keeps the options it found: an option added, relabelled or
  // dropped, or another soma, must show in the next look.
  OrganSight* eye = MakeEye("all");
  MakeBox(World(), 60, 0, 10, 80, b2_staticBody);
  const auto sees = [&] {
    eye->level = 0.0f;
    eye->Act();
    return eye->level > 0.0f;
  };
  const auto rangeSlider = [&] { return dynamic_cast<ChoiceSlider*>(eyeSoma->Options().back().get()); };
  const auto channels = eyeSoma->Channels();
  EXPECT_TRUE(sees());
  AddSlider(eyeSoma, "range", 0.0f);
  EXPECT_FALSE(sees()) << "an empty range added";
  rangeSlider()->Setup("reach", -1000.0f, 0.0f, 1000.0f, 0.0f);
  EXPECT_TRUE(sees()) << "the range relabelled";
  rangeSlider()->Setup("RANGE", -1000.0f, 0.0f, 1000.0f, 0.0f);
  EXPECT_FALSE(sees()) << "labelled back, in other letters";
  eyeSoma->RestoreOptionsAndChannels({}, channels);
  EXPECT_TRUE(sees()) << "every option dropped";
  Biobit* blind = Soma(15);
  AddSlider(blind, "range", 0.0f);
  eye->SetCell(blind);
  EXPECT_FALSE(sees()) << "another soma";
}

TEST_F(SightTest, NoRayIsCastForAnEmptyOrBrokenRange) {
  for (float range : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    OrganSight* eye = MakeEye("all");
    AddSlider(eyeSoma, "range", 1.0f);
    dynamic_cast<ChoiceSlider&>(*eyeSoma->Options().back()).value = range;
    MakeBox(World(), 10, 0, 5, 5, b2_staticBody);
    eye->Act();
    EXPECT_EQ(eye->level, 0.0f) << range;
  }
  OrganSight* wide = MakeEye("all", 1e9f, nullptr, 500.0f);
  wide->Act();
  dynamic_cast<ChoiceSlider&>(*eyeSoma->Options().back()).value = std::numeric_limits<float>::quiet_NaN();
  wide->level = 0.3f;
  wide->Act();
  EXPECT_FLOAT_EQ(wide->level, 0.02f) << "an arc that is no number casts nothing";
}

TEST_F(SightTest, ConeIsTriangulatedOnceAndHiddenWithADeadEye) {
  OrganSight* eye = MakeEye("all");
  MakeBox(World(), 60, 0, 10, 80, b2_staticBody);
  eye->Act();
  eye->Draw(nullptr);
  ASSERT_TRUE(eye->coneBuilt);
  std::vector<int32_t> fan = eye->cone->indices;
  EXPECT_EQ(eye->cone->triangleCount, 14);
  EXPECT_NEAR(eye->cone->verts[14], 50.0f, 0.5f) << "the middle ray ends at the wall";
  EXPECT_FLOAT_EQ(eye->cone->verts[30], 0.0f) << "the apex is the eye";
  EXPECT_GT(eye->cone->color.GetR(), 0.5f) << "the cone turns towards the colour of seeing";
  eye->branches[0]->body->SetTransform(b2Vec2(0, 5), 0);
  eye->Draw(nullptr);
  EXPECT_EQ(eye->cone->indices, fan);
  EXPECT_FLOAT_EQ(eye->cone->verts[31], 5.0f) << "later frames only move the vertices";
  eye->branches[0]->Parent()->health = 0;
  eye->Draw(nullptr);
  EXPECT_EQ(eye->cone->color.alpha, 0.0f);
}

TEST_F(OrganTest, TouchCountsDownAfterTheContactAndGlows) {
  Biobit* soma = Soma(2);
  Branch* branch = AddBranch(0, 0);
  auto* touch = Make<OrganTouch>("touch", branch, soma);
  ASSERT_GE(touch->sprites.size(), 3u);
  b2Body* wall = MakeBox(World(), 1.5f, 0, 1, 1, b2_staticBody);
  LiveStep();
  Advance(16);
  touch->Update();
  EXPECT_EQ(touch->touchCounter, 1) << "set to 2 by the touch, counted down by Act";
  EXPECT_EQ(OpenSensory(soma), 2);
  touch->Draw(nullptr);
  EXPECT_EQ(touch->sprites[0]->color.alpha, 0.0f) << "the first two sprites keep their alpha";
  EXPECT_GT(touch->sprites[2]->color.alpha, 0.0f) << "from the third on they fade in";
  EXPECT_EQ(touch->sprites[2]->GetPosition().x, branch->GetPosition().x);

  dish.physics->DestroyBody(wall);
  dish.physics->Step(DishEngine::StepSeconds());
  std::vector<bool> stimulated;
  for (int i = 0; i < 3; ++i) {
    CloseAll(soma);
    touch->Update();
    stimulated.push_back(OpenSensory(soma) > 0);
  }
  EXPECT_EQ(stimulated, (std::vector<bool>{true, false, false})) << "one more update after the contact";
  EXPECT_EQ(touch->touchCounter, 0);
  branch->health = 0;
  touch->Draw(nullptr);
  EXPECT_EQ(touch->sprites[0]->color.alpha, 0.0f);
}

// Fully lit, every shown shape of the glow is solid touched colour, so the
// drawing must be open: rings and rays around the limb, not a disc over it.
TEST_F(OrganTest, TouchGlowLeavesTheLimbInSight) {
  auto* touch = Make<OrganTouch>("touch", AddBranch(0, 0), Soma(1));
  touch->touchCounter = 2;
  for (int frame = 0; frame < 120; ++frame) touch->UpdateGraphics(nullptr);

  std::vector<const PolySprite*> shown;
  float reach = 0;
  for (const auto& sprite : touch->sprites) {
    const auto* poly = dynamic_cast<const PolySprite*>(sprite.get());
    ASSERT_NE(poly, nullptr);
    if (poly->color.alpha < 0.99f) continue;
    shown.push_back(poly);
    for (size_t i = 0; i + 1 < poly->verts.size(); i += 2) {
      reach = std::max(reach, std::hypot(poly->verts[i], poly->verts[i + 1]));
    }
  }
  ASSERT_FALSE(shown.empty()) << "a touch lights the glow";
  ASSERT_GT(reach, 0.0f);

  // Sample the glow's own circle: how much of it the shown shapes paint over.
  auto inside = [](const PolySprite& poly, float x, float y) {
    for (int t = 0; t < poly.triangleCount; ++t) {
      float px[3], py[3], c[3];
      for (int k = 0; k < 3; ++k) {
        px[k] = poly.verts[2 * static_cast<size_t>(poly.indices[3 * t + k])];
        py[k] = poly.verts[2 * static_cast<size_t>(poly.indices[3 * t + k]) + 1];
      }
      for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        c[k] = (px[n] - px[k]) * (y - py[k]) - (py[n] - py[k]) * (x - px[k]);
      }
      if ((c[0] >= 0 && c[1] >= 0 && c[2] >= 0) || (c[0] <= 0 && c[1] <= 0 && c[2] <= 0)) return true;
    }
    return false;
  };
  int samples = 0, painted = 0;
  constexpr int kSteps = 60;
  for (int i = -kSteps; i <= kSteps; ++i) {
    for (int j = -kSteps; j <= kSteps; ++j) {
      const float x = reach * static_cast<float>(i) / kSteps, y = reach * static_cast<float>(j) / kSteps;
      if (std::hypot(x, y) > reach) continue;
      ++samples;
      painted += std::any_of(shown.begin(), shown.end(), [&](const PolySprite* p) { return inside(*p, x, y); });
    }
  }
  EXPECT_LT(static_cast<float>(painted) / static_cast<float>(samples), 0.4f)
      << painted << " of " << samples << " points of the glow's circle are painted solid";
}

}  // namespace
