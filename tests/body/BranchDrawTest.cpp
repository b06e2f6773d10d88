/*
 * Checks what a branch hands to the draw layer: sprite colours, lights, organ calls, and the depth
 * and muscle marks that drawing relies on. Branches are built in the dish's physics world, brought
 * up to date with UpdateFrame, then drawn while a recording backend keeps each draw for
 * inspection. The paint depends on a shared pulse timer, so the tests that check painted colours
 * set it before they draw. Forget must come just before the draw under test, or older records
 * would be counted with it.
 */
#include <gtest/gtest.h>

#include "body/limbs/Branch.h"
#include "body/dish/DishEngine.h"
#include "platform/Random.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/sprites/PolySprite.h"
#include "render/ZelLight.h"
#include "support/GfxTestSupport.h"
#include "support/TestServices.h"

namespace {

// The corners run counter-clockwise, and cx shifts the piece along x: Square(1) spans -1 to 1 and
// Square(1, 3) spans 2 to 4, so the two stay apart as separate fixtures.
Polygon Square(float half, float cx = 0.0f) {
  Polygon piece;
  piece.vertices = MakeSharedVertices({{cx - half, -half}, {cx + half, -half}, {cx + half, half}, {cx - half, half}});
  return piece;
}

// An organ that only counts the draws it was asked for.
struct DrawnOrgan : IOrgan {
  void Update() override {}
  void Draw(DrawLayer* layer) override {
    ++draws;
    lastLayer = layer;
  }
  int draws = 0;
  DrawLayer* lastLayer = nullptr;
};

class BranchDrawTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    GameRandom::SetSeed(5);
    dish.Init();
    shared.State().pulses.pulseTimerMedium = std::make_unique<Timer>(NewTimer(12000, true));
    uint8_t px[4 * 4 * 4] = {};
    // The image list is shared state, so it is emptied first and holds exactly three frames, one
    // per colour channel, however many tests have run.
    lightImage().clear();
    for (int i = 0; i < 3; ++i) lightImage().push_back(Image::FromPixels(4, 4, px, 0.5f, 0.5f));
  }

  std::unique_ptr<BranchPoly> Make(std::vector<Polygon> pieces, Vector2 at = {}, float angle = 0.0f) {
    return BranchPoly::Create(dish.physics->world.get(), at, angle, std::move(pieces), std::nullopt, std::nullopt);
  }
  // The pulse that turns the paint, this many ms into its 12 s period.
  void PulseAt(int32_t ms) { shared.State().pulses.pulseTimerMedium->remaining = 12000 - ms; }
  // The pointers refer to records held by the backend, so they must be read before the next
  // Forget.
  std::vector<const DrawRecord*> Drawn(DrawOp op) const {
    std::vector<const DrawRecord*> out;
    for (const DrawRecord& r : rec.backend.Records()) {
      if (r.op == op) out.push_back(&r);
    }
    return out;
  }

  RecordingScope rec;
  // Built from shared.Objects(), so shared has to be declared above it; destruction runs in
  // reverse and takes the dish down first.
  DishEngine dish{shared.Objects()};
  DrawLayer layer;
};

TEST_F(BranchDrawTest, WhiteSpritesAreDrawnInTheBodyPaintOfTheirDepthAndTimeOnly) {
  // The paint starts from (0.6, 0.2, 0.6), hue 300 deg; each depth adds 18
  // deg, the 12 s pulse takes a full turn away.
  struct Case {
    ZelColor own;
    int depth;
    int32_t pulseMs;
    float r, g, b;
  };
  // Only the hue turns; the largest channel stays 0.6 and the smallest 0.2. In the first case 300
  // + 36 - 90 = 246 deg, 6 deg past blue, so red is 0.2 + 0.4 * 6 / 60 = 0.24.
  const Case cases[] = {
      {ZelColor(1, 1, 1), 2, 3000, 0.24f, 0.2f, 0.6f},   // hue 0.8333 + 0.1 - 0.25 = 0.6833
      {ZelColor(1, 1, 1), 0, 0, 0.6f, 0.2f, 0.6f},       // the paint itself
      {ZelColor(1, 1, 1), 0, 3000, 0.2f, 0.4f, 0.6f},    // 0.5833
      {ZelColor(1, 1, 1), 0, 10800, 0.6f, 0.2f, 0.36f},  // -0.0667 wraps to 0.9333
      {ZelColor(1, 1, 0.999f), 2, 3000, 1, 1, 0.999f},   // not white: its own colour
      {ZelColor(0.79f, 0.75f, 0.66f), 1, 3000, 0.79f, 0.75f, 0.66f},
  };
  for (const Case& c : cases) {
    // The branch hangs c.depth steps below a root.
    std::vector<std::unique_ptr<BranchPoly>> above;
    for (int i = 0; i < c.depth; ++i) {
      above.push_back(Make({Square(1)}));
      if (i > 0) above[i]->SetParent(above[i - 1].get(), false);
    }
    auto branch = Make({Square(1)});
    if (!above.empty()) branch->SetParent(above.back().get(), false);
    // Ancestors are updated from the root down and the branch last, so that each parent's depth is
    // current when its child is updated.
    for (auto& b : above) b->UpdateFrame();
    branch->UpdateFrame();
    ASSERT_EQ(branch->Depth(), c.depth);
    branch->FixtureSprites()[0]->color = c.own;
    // Half alpha shows that the paint replaces red, green and blue but lets the sprite's own alpha
    // through.
    branch->FixtureSprites()[0]->color.alpha = 0.5f;
    PulseAt(c.pulseMs);
    rec.backend.Forget();
    branch->Draw(&layer);
    const auto drawn = Drawn(DrawOp::Triangles);
    // Without a triangle the loop below would check nothing and still pass.
    ASSERT_FALSE(drawn.empty());
    for (const DrawRecord* triangle : drawn) {
      EXPECT_NEAR(triangle->r, c.r, 1e-4) << c.depth << " " << c.pulseMs;
      EXPECT_NEAR(triangle->g, c.g, 1e-4) << c.depth << " " << c.pulseMs;
      EXPECT_NEAR(triangle->b, c.b, 1e-4) << c.depth << " " << c.pulseMs;
      EXPECT_FLOAT_EQ(triangle->alpha, 0.5f);
    }
    // Nothing keeps the paint between frames.
    EXPECT_TRUE(branch->FixtureSprites()[0]->color.Equals(c.own, false));
    EXPECT_FLOAT_EQ(branch->FixtureSprites()[0]->color.alpha, 0.5f);
  }
}

TEST_F(BranchDrawTest, AnInvisibleBranchDrawsOnlyItsOrgan) {
  DrawnOrgan organ;
  for (bool invisible : {false, true}) {
    auto branch = Make({Square(1), Square(1, 3)});
    branch->organ = &organ;
    branch->invisible = invisible;
    rec.backend.Forget();
    branch->Draw(&layer);
    EXPECT_EQ(Drawn(DrawOp::Triangles).empty(), invisible);
    EXPECT_EQ(organ.lastLayer, &layer);
  }
  // lastLayer is still set from the visible pass, so it is this count that proves the invisible
  // branch called its organ too.
  EXPECT_EQ(organ.draws, 2);
}

TEST_F(BranchDrawTest, LightsArePaintedWhenWhiteAndDropOutInTheFrameTheyExpire) {
  auto branch = Make({Square(1)}, {10, 20});
  auto white = std::make_shared<ZelLight>();
  white->SetDefaults();
  auto red = std::make_shared<ZelLight>();
  red->SetDefaults();
  // Without green and blue the light is no longer white, so it must keep its own red when drawn.
  red->params["g"] = 0;
  red->params["b"] = 0;
  auto expiring = std::make_shared<ZelLight>();
  expiring->SetDefaults();
  branch->lights = {white, red, expiring};
  expiring->Expire();
  branch->UpdateFrame();
  // The expired light goes in the same update, and the others keep their order, which the draw
  // checks below rely on.
  ASSERT_EQ(branch->lights.size(), 2u);
  EXPECT_EQ(branch->lights[0], white);
  EXPECT_EQ(branch->lights[1], red);

  // The light paint (1, 0, 1) at depth 0 and 3 s in: hue 210 deg, (0, 0.5, 1).
  PulseAt(3000);
  rec.backend.Forget();
  branch->DrawLights(&layer);
  const auto drawn = Drawn(DrawOp::Image);
  ASSERT_EQ(drawn.size(), 12u);  // two passes of three channel frames per light
  const float expected[2][3] = {{0, 0.5f, 1}, {1, 0, 0}};
  for (size_t i = 0; i < 12; ++i) {
    // i / 6 picks the light and i % 3 the channel, each drawn at a third of its value: green of
    // the painted white light is 0.5 / 3, about 0.167.
    EXPECT_NEAR(drawn[i]->alpha, expected[i / 6][i % 3] / 3, 1e-4) << i;
    EXPECT_NEAR(drawn[i]->matrix.tx, 10, 1e-3);
  }
  EXPECT_TRUE(white->colour->Equals(ZelColor(1, 1, 1), false));
  EXPECT_TRUE(red->colour->Equals(ZelColor(1, 0, 0), false));
}

TEST_F(BranchDrawTest, FrameUpdateRefreshesDepthAndMuscleMarks) {
  std::vector<std::unique_ptr<BranchPoly>> chain;
  for (int i = 0; i < 4; ++i) {
    chain.push_back(Make({Square(1)}, {3.0f * static_cast<float>(i), 0}));
    if (i > 0) chain[i]->SetParent(chain[i - 1].get(), false);
  }
  // A stale depth: the root hung below another branch for a frame.
  auto former = Make({Square(1)}, {-3, 0});
  chain[0]->SetParent(former.get(), false);
  former->UpdateFrame();
  chain[0]->UpdateFrame();
  ASSERT_EQ(chain[0]->Depth(), 1);
  chain[0]->SetParent(nullptr, false);
  // Detaching alone is not relied on to correct the depth; updating from the root down must bring
  // 1 back to 0 and number the rest 1 to 3.
  for (auto& b : chain) b->UpdateFrame();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(chain[i]->Depth(), i);

  auto marked = Make({Square(1)}, {10, 10}, 90);
  marked->AddMuscleMark(std::make_shared<Vector2>(1, 0));
  // The body is moved behind the branch's back, so UpdateFrame has to work the mark out again.
  // Turned by 90 deg, the local (1, 0) becomes (0, 1), which from (20, 10) gives (20, 11).
  marked->body->SetTransform(b2Vec2(20, 10), marked->body->GetAngle());
  marked->UpdateFrame();
  EXPECT_NEAR(marked->MuscleMarks()[0].world.x, 20, 1e-4);
  EXPECT_NEAR(marked->MuscleMarks()[0].world.y, 11, 1e-4);
}

TEST_F(BranchDrawTest, CollectSpritesTakesFixturesThenDecorationsWithDirectChildren) {
  auto branch = Make({Square(1), Square(1, 3)});
  auto decor = std::make_unique<PolySprite>();
  ZelSprite* child = decor->AddChild(std::make_unique<PolySprite>());
  child->AddChild(std::make_unique<PolySprite>());  // a grandchild: left out
  // Taken before the move below, which hands the sprite to the branch and leaves decor empty.
  ZelSprite* decorRaw = decor.get();
  branch->decorSprites.push_back(std::move(decor));
  const std::vector<ZelSprite*> expected = {branch->FixtureSprites()[0].get(), branch->FixtureSprites()[1].get(),
                                            decorRaw, child};
  EXPECT_EQ(branch->CollectSprites(), expected);
}

}  // namespace
