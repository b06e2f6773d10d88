/*
 * Draws sprites into a recording backend and checks what reached it: vertices, colours, blend
 * modes, images and the layer each draw went to. Drawing a root places it, applies its tint and
 * highlight, and carries its alpha and highlight down to its children. Behaviours run from either
 * Draw or Update, at most once per clock tick, so those tests move a fake clock between runs. The
 * rest covers mesh building, sprites that follow Box2D fixtures, and images shared with the asset
 * cache. Records pile up until Forget is called, so tests that draw repeatedly clear them or index
 * past the earlier ones.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "platform/gfx/Image.h"
#include "render/sprites/CircleSprite.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/ImageSheeted.h"
#include "render/sprites/LineSprite.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpriteBehaviors.h"
#include "render/sprites/SpriteJson.h"
#include "render/sprites/TextSprite.h"
#include "SpriteTestKit.h"
#include "support/AssetCacheReset.h"

namespace {

// The square is two triangles and each triangle is recorded as one draw, so a visible Square adds
// two records. The record counts in these tests rest on that.
std::unique_ptr<PolySprite> Square(float s = 1) {
  auto p = std::make_unique<PolySprite>();
  p->SetTriangles(SquareVerts(s), SquareIndices());
  return p;
}

// The result points into the backend's own records, so use it before calling Forget or drawing
// again.
std::vector<const DrawRecord*> RecordsOf(const RecordingScope& rec, const DrawLayer& layer) {
  std::vector<const DrawRecord*> out;
  for (const auto& r : rec.backend.Records())
    if (r.list == &layer) out.push_back(&r);
  return out;
}

// --- Transform and culling ----------------------------------------------------

TEST(Sprite, TranslateThenRotateThenScaleWithFlipsAndOffset) {
  RecordingScope rec;
  DrawLayer layer;
  auto p = Square();
  p->SetPosition(10, 20);
  // The offset is added to the position and is not itself rotated, scaled or flipped: local (0,0)
  // lands on 10 + 1, 20 + 1.
  p->framing.offset = {1, 1};
  p->rotation = 90;  // local x -> (0, -1), local y -> (1, 0)
  p->scale = 2;
  p->framing.flipX = true;
  p->Draw(&layer);
  const auto& r = rec.backend.Records();
  ASSERT_EQ(r.size(), 2u);
  // Triangle (0,0) (1,0) (1,1): (1,0) -> scale (-2, 0) -> rotate (0, 2) -> + (11, 21).
  EXPECT_NEAR(r[0].vertices[0].x, 11, 1e-4);
  EXPECT_NEAR(r[0].vertices[0].y, 21, 1e-4);
  EXPECT_NEAR(r[0].vertices[1].x, 11, 1e-4);
  EXPECT_NEAR(r[0].vertices[1].y, 23, 1e-4);
  // (1,1): scale (-2, 2) -> rotate (2, 2) -> (13, 23).
  EXPECT_NEAR(r[0].vertices[2].x, 13, 1e-4);
  EXPECT_NEAR(r[0].vertices[2].y, 23, 1e-4);
  EXPECT_FLOAT_EQ(layer.Matrix().tx, 0);  // popped
}

TEST(Sprite, LineIgnoresScaleAndFlipExceptForThickness) {
  RecordingScope rec;
  DrawLayer layer;
  auto line = LineSprite::New({0, 0}, {10, 0}, 3);
  line->scale = 2;
  line->framing.flipX = true;
  line->Draw(&layer);
  const auto& r = rec.backend.Records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0].vertices[0].x, 0, 1e-4);
  EXPECT_NEAR(std::fabs(r[0].vertices[0].y), 3, 1e-4);  // half of 3 * 2
  // The far end stays at 10, where scaling would give 20 and the flip a negative x.
  EXPECT_NEAR(r[0].vertices[2].x, 10, 1e-4);
}

TEST(Sprite, CullingMarginAndWhatAlwaysDraws) {
  RecordingScope rec;
  FakeScreen screen;
  DrawLayer layer;
  layer.canvas = &screen;
  struct Case {
    float x;
    bool screenSpace, always;
    bool drawn;
  };
  // The cases bracket the margin around the 800 wide screen: 150 past either edge still draws, 250
  // past does not. The last two repeat the culled position with each of the flags that turn
  // culling off.
  for (Case c : {Case{-150, false, false, true}, Case{950, false, false, true}, Case{-250, false, false, false},
                 Case{-250, true, false, true}, Case{-250, false, true, true}}) {
    rec.backend.Forget();
    layer.screenSpace = c.screenSpace;
    auto p = Square(10);
    p->x = c.x;
    // Halfway down the 600 high screen, so that x alone decides.
    p->y = 300;
    p->alwaysDraw = c.always;
    p->AddChild(Square(1));
    p->Draw(&layer);
    EXPECT_EQ(rec.backend.Records().size(), c.drawn ? 4u : 0u) << c.x;  // the child goes with its root
  }
}

// --- Children, layers, alpha, tint -----------------------------------------------

TEST(Sprite, ChildInItsOwnLayerIsPlacedAtTheParent) {
  RecordingScope rec;
  DrawLayer parentLayer, childLayer;
  auto parent = Square();
  parent->SetPosition(100, 50);
  ZelSprite* child = parent->AddChild(Square());
  child->layer = &childLayer;
  child->SetPosition(1, 0);
  parent->Draw(&parentLayer);
  auto drawn = RecordsOf(rec, childLayer);
  ASSERT_EQ(drawn.size(), 2u);
  // The parent's placement is carried over to the child's layer, which has a matrix of its own:
  // 100 + 1 across and 50 + 0 down.
  EXPECT_NEAR(drawn[0]->vertices[0].x, 101, 1e-4);
  EXPECT_NEAR(drawn[0]->vertices[0].y, 50, 1e-4);
  EXPECT_FLOAT_EQ(childLayer.Matrix().tx, 0);  // the child's layer got its matrix back
  EXPECT_EQ(child->Parent(), parent.get());

  // With childrenUseParentLayer the child draws into (and takes) the parent's layer.
  rec.backend.Forget();
  parent->childrenUseParentLayer = true;
  parent->Draw(&parentLayer);
  EXPECT_EQ(RecordsOf(rec, childLayer).size(), 0u);
  EXPECT_EQ(RecordsOf(rec, parentLayer).size(), 4u);
  // The child's layer pointer itself is overwritten, so code that clears the flag later must also
  // set the child's layer again.
  EXPECT_EQ(child->layer, &parentLayer);
}

TEST(Sprite, DescendantsTakeTheParentsAlphaAndHighlight) {
  RecordingScope rec;
  DrawLayer layer;
  auto parent = Square();
  ZelSprite* child = parent->AddChild(Square());
  ZelSprite* grandchild = child->AddChild(Square());
  child->color.alpha = 1;
  grandchild->color.alpha = 0.2f;
  // Alpha is copied down the tree, not multiplied: the grandchild's 0.2 becomes 0.5, not 0.1. The
  // copy is stored in the descendants' own colour, so values set on them do not outlast a draw of
  // the parent.
  parent->color.alpha = 0.5f;
  parent->Highlight();
  parent->Draw(&layer);
  for (const auto& r : rec.backend.Records()) EXPECT_FLOAT_EQ(r.alpha, 0.5f);
  EXPECT_FLOAT_EQ(grandchild->color.alpha, 0.5f);
  EXPECT_FALSE(grandchild->IsHighlighted());  // drawn highlighted, then cleared
  EXPECT_TRUE(static_cast<PolySprite*>(grandchild)->wasHighlighted);

  rec.backend.Forget();
  // The zero must still reach the grandchild, so an invisible parent may not cut the walk through
  // its children short.
  parent->color.alpha = 0;  // nobody draws, but the tree is still visited
  parent->Draw(&layer);
  EXPECT_TRUE(rec.backend.Records().empty());
  EXPECT_FLOAT_EQ(grandchild->color.alpha, 0);
}

TEST(Sprite, TintMixesByItsAlphaAndHighlightBrightens) {
  RecordingScope rec;
  DrawLayer layer;
  auto p = Square();
  p->color = ZelColor(1, 0, 0, 0.8f);
  // The tint's alpha is the mixing weight: red is 1 * 0.75 + 0 * 0.25 = 0.75 and blue is 0 * 0.75
  // + 1 * 0.25 = 0.25. The drawn alpha stays the sprite's own 0.8.
  p->tint = ZelColor(0, 0, 1, 0.25f);
  p->Draw(&layer);
  p->Highlight();
  p->tint.alpha = 0;
  p->color = ZelColor(0.9f, 0.5f, 0, 1);
  p->Draw(&layer);
  p->Draw(&layer);  // the highlight lasts one draw
  const auto& r = rec.backend.Records();
  // Two records for each of the three draws, so indices 0, 2 and 4 are the first triangle of each.
  ASSERT_EQ(r.size(), 6u);
  EXPECT_FLOAT_EQ(r[0].r, 0.75f);
  EXPECT_FLOAT_EQ(r[0].b, 0.25f);
  EXPECT_FLOAT_EQ(r[0].alpha, 0.8f);
  // The highlight adds 0.2 to each channel and stops at 1: 0.9 becomes 1, 0.5 becomes 0.7 and 0
  // becomes 0.2.
  EXPECT_FLOAT_EQ(r[2].r, 1);
  EXPECT_FLOAT_EQ(r[2].g, 0.7f);
  EXPECT_FLOAT_EQ(r[2].b, 0.2f);
  EXPECT_FLOAT_EQ(r[4].g, 0.5f);
}

TEST(Sprite, BlendModeIsSetWhileTheSpriteDrawsOnly) {
  RecordingScope rec;
  DrawLayer layer;
  auto p = Square();
  p->blendMode = SpriteBlend::Additive;
  p->Draw(&layer);
  EXPECT_EQ(rec.backend.Records()[0].blend, BlendMode::Additive);
  // The layer must get its former mode back, or whatever is drawn into it next would be additive
  // too.
  EXPECT_EQ(layer.GetBlendMode(), BlendMode::Alpha);
}

// --- Behaviour runner -----------------------------------------------------------

TEST(SpriteBehaviorRun, OncePerClockTickWithPhaseFromFrameTime) {
  TestServices shared;
  SpriteClockScope clock{shared};
  SeedGameRandom();
  RecordingScope rec;
  DrawLayer a, b;
  auto p = Square();
  // The sprite owns the behaviour after this call; the returned pointer is only for reaching it
  // while it stays attached.
  SpriteBehavior* spin = p->AddBehavior(SpriteBehaviorFromName("spinleft"));
  spin->speed = 2;
  // The starting phase is read, not assumed, so the check below depends only on the step added by
  // one run: 2 * 40 * 0.01 = 0.8.
  const float phase0 = spin->phase;
  clock.Advance(40);
  p->Draw(&a);
  p->Draw(&b);  // same tick: no second run
  p->Update();
  // Two draws and an update in one tick turn the sprite by a single step of 2. The next tick
  // brings it to 4.
  EXPECT_FLOAT_EQ(p->rotation, 2);
  // phase += speed * frameMs * 0.01 * frameScale
  EXPECT_NEAR(spin->phase, std::fmod(phase0 + 2 * 40 * 0.01f, 360.0f), 1e-4);
  EXPECT_NEAR(spin->wave, std::sin(spin->phase * 0.017453292f), 1e-5);
  EXPECT_EQ(spin->lastTime, clock.Now());
  clock.Advance(40);
  p->Update();
  EXPECT_FLOAT_EQ(p->rotation, 4);
}

TEST(SpriteBehaviorRun, FinishedBehaviourHandsOverToItsFollowUpsInTheSameRun) {
  TestServices shared;
  SpriteClockScope clock{shared};
  SeedGameRandom();
  auto p = Square();
  auto grow = SpriteBehaviorFromName("scale");
  grow->params["speed"] = 1;  // reaches its target at once
  grow->params["target"] = 2;
  auto tint = SpriteBehaviorFromName("tint");
  tint->params["alpha"] = 0.7f;
  // Follow-ups belong to the behaviour they wait on and have no part in the sprite's list until it
  // finishes. They then take its place in the order they were added.
  grow->followUps.push_back(std::move(tint));
  grow->followUps.push_back(SpriteBehaviorFromName("spinright"));
  p->AddBehavior(std::move(grow));
  clock.Advance(33);
  p->Update();
  EXPECT_FLOAT_EQ(p->scale, 2);
  ASSERT_EQ(p->Behaviors().size(), 2u);
  EXPECT_EQ(p->Behaviors()[0]->name, "tint");
  EXPECT_EQ(p->Behaviors()[0]->sprite, p.get());
  // Attaching resets this param, so the 0.7 given beforehand is lost. Set such values after the
  // behaviour is attached.
  EXPECT_FLOAT_EQ(p->Behaviors()[0]->Param("alpha"), 0);  // OnAttach ran
  EXPECT_FLOAT_EQ(p->tint.alpha, 0);                      // but not the run itself
  EXPECT_FLOAT_EQ(p->rotation, 0);
  // The follow-ups were attached during the previous run, so it takes another tick before they
  // change the sprite.
  clock.Advance(33);
  p->Update();
  EXPECT_GT(p->tint.alpha, 0);
  EXPECT_LT(p->rotation, 0);
}

TEST(SpriteBehaviorRun, AttachSetsTheKindReferenceAndRemoveByName) {
  SeedGameRandom();
  auto c = CircleSprite::New({0, 0}, 2);
  SpriteBehavior* b = c->AddBehavior(SpriteBehaviorFromName("heartbeat"));
  // Attaching fills in the pointer for the sprite's own kind and leaves the others checked here
  // null, so a behaviour must test the pointer before using it.
  EXPECT_EQ(b->circle, c.get());
  EXPECT_EQ(b->poly, nullptr);
  // A value set after attaching lasts until the next attach: reattaching takes the 5 back to 0.2.
  b->params["beatsize"] = 5;
  c->ReattachBehavior(b);
  EXPECT_FLOAT_EQ(b->Param("beatsize"), 0.2f);  // OnAttach runs again
  c->AddBehavior(SpriteBehaviorFromName("ephemeral"));
  c->RemoveBehaviorsNamed("heartbeat");
  ASSERT_EQ(c->Behaviors().size(), 1u);
  EXPECT_EQ(c->Behaviors()[0]->name, "ephemeral");
  EXPECT_EQ(c->SelfAndChildren().size(), 1u);
}

// --- Kinds ----------------------------------------------------------------------

TEST(PolySpriteMesh, ScaleAtSetTimeAndCheckedIndices) {
  PolySprite p;
  // The scale in force when the mesh is set is multiplied into the stored vertices, so it has to
  // be set first. A corner at 1 is stored as 2.
  p.scale = 2;
  // A triangle pointing past the vertices is dropped, as are a partial triangle and an odd coordinate.
  p.SetTriangles({0, 0, 1, 0, 1, 1, 0, 1, 7}, {0, 1, 2, 0, 2, 9, 2, 3, 0, 1, 2});
  EXPECT_EQ(p.baseVerts, (std::vector<float>{0, 0, 2, 0, 2, 2, 0, 2}));
  // Of the eleven indices, 0,1,2 and 2,3,0 stay. 0,2,9 goes because there are only four vertices,
  // and the trailing 1,2 is no whole triangle.
  EXPECT_EQ(p.indices, (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(p.triangleCount, 2);
  EXPECT_FLOAT_EQ(p.centerX, 1);
  EXPECT_FLOAT_EQ(p.size.y, 2);
  // A poly child's bounds merge in its own coordinates.
  auto child = std::make_unique<PolySprite>();
  child->SetTriangles({-4, 0, 0, 6, 1, 1}, {0, 1, 2});
  child->x = 100;
  p.AddChild(std::move(child));
  // The child's x of 100 plays no part: its own -4 becomes the minimum, not 96. Together with the
  // parent's 0..2 that makes a width of 2 - (-4) = 6.
  p.ComputeBounds();
  EXPECT_FLOAT_EQ(p.minX, -4);
  EXPECT_FLOAT_EQ(p.maxY, 6);
  EXPECT_FLOAT_EQ(p.size.x, 6);
}

TEST(PolySpriteMesh, PolygonOutlineIsTriangulated) {
  PolySprite p;
  p.SetPolygonFromVectors({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  // An outline of n corners splits into n - 2 triangles, so four corners give two.
  EXPECT_EQ(p.triangleCount, 2);
  EXPECT_FLOAT_EQ(p.size.x, 4);
}

TEST(CircleAndLineDrawing, ShapesByParameters) {
  RecordingScope rec;
  DrawLayer layer;
  auto disc = CircleSprite::New({0, 0}, 3);
  disc->Draw(&layer);
  ASSERT_EQ(rec.backend.Records().size(), 1u);
  EXPECT_EQ(rec.backend.Records()[0].op, DrawOp::Oval);
  EXPECT_FLOAT_EQ(rec.backend.Records()[0].rect[0], -3);

  rec.backend.Forget();
  // Nothing is drawn at radius 0, but the highlight must still be used up, or it would show on a
  // later draw when the disc has a size again.
  disc->radius = 0;
  disc->Highlight();
  disc->Draw(&layer);
  EXPECT_TRUE(rec.backend.Records().empty());
  EXPECT_FALSE(disc->IsHighlighted());

  rec.backend.Forget();
  disc->radius = 3;
  disc->SetArc(1, 6, 0);  // one-pixel ring: six line segments
  disc->Draw(&layer);
  EXPECT_EQ(rec.backend.Records().size(), 6u);
  for (const auto& r : rec.backend.Records()) EXPECT_EQ(r.op, DrawOp::Lines);

  struct Case {
    float thick;
    int type;
    size_t records;
    DrawOp op;
  };
  // Zero thickness gives one plain line whatever the type. With a thickness the type decides: 2
  // draws nothing, 1 draws a quad of two triangles.
  for (Case c : {Case{0, 2, 1, DrawOp::Lines}, Case{0, 0, 1, DrawOp::Lines}, Case{2, 2, 0, DrawOp::Lines},
                 Case{2, 1, 2, DrawOp::Triangles}}) {
    rec.backend.Forget();
    auto line = LineSprite::New({0, 0}, {5, 5}, c.thick);
    line->lineType = c.type;
    line->Draw(&layer);
    ASSERT_EQ(rec.backend.Records().size(), c.records) << c.thick << " " << c.type;
    // The case without records has no first record to look at, so its op value is unused.
    if (c.records) {
      EXPECT_EQ(rec.backend.Records()[0].op, c.op);
    }
  }
}

TEST(CircleAndLineDrawing, HighlightedLineWithChildrenIsWhiteAndWider) {
  RecordingScope rec;
  DrawLayer layer;
  auto line = LineSprite::New({0, 0}, {10, 0}, 2);
  line->color = ZelColor(0, 0, 1, 0.5f);
  ZelSprite* child = line->AddChild(Square());
  child->color = ZelColor(0.5f, 0.5f, 0.5f);
  line->Highlight();
  line->Draw(&layer);
  const auto& r = rec.backend.Records();
  // The line's quad comes first and the child's two triangles follow, so r[0] is the line and r[2]
  // the child. The line turns white but keeps its alpha of 0.5, while the child only brightens,
  // from 0.5 to 0.7.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_FLOAT_EQ(r[0].r, 1);
  EXPECT_FLOAT_EQ(r[0].b, 1);
  EXPECT_FLOAT_EQ(r[0].alpha, 0.5f);
  EXPECT_NEAR(std::fabs(r[0].vertices[0].y), 2, 1e-4);  // (2 + 2) / 2
  EXPECT_NEAR(r[2].r, 0.7f, 1e-6);                      // the child drew highlighted in the same frame
  EXPECT_FALSE(child->IsHighlighted());
  EXPECT_FALSE(line->IsHighlighted());
}

// A body with three fixtures added in the order square, circle, box.
struct PhysicsBody {
  // The world owns the body and its fixtures, so the pointers below are good only while this
  // struct lives. Declare sprites after it, so that they are destroyed first.
  b2World world{b2Vec2(0, 0)};
  b2Body* body = nullptr;
  b2Fixture* square = nullptr;
  b2Fixture* circle = nullptr;
  b2Fixture* box = nullptr;
  PhysicsBody() {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(3, 4);
    def.angle = b2_pi / 2;
    body = world.CreateBody(&def);
    b2PolygonShape sq;
    // SetAsBox takes half the width and height, so this square is 2 across, the size the sprite
    // reports. Box2D copies the shape into the fixture, so the local one may go out of scope.
    sq.SetAsBox(1, 1);
    square = body->CreateFixture(&sq, 1);
    b2CircleShape c;
    c.m_radius = 0.75f;
    circle = body->CreateFixture(&c, 1);
    b2PolygonShape bx;
    bx.SetAsBox(2, 0.5f);
    box = body->CreateFixture(&bx, 1);
  }
};

TEST(FixtureSprites, FollowTheBodyWithTheNegatedAngleAndCountFromTheHead) {
  PhysicsBody pb;
  EXPECT_EQ(FixtureIndex(pb.box), 0);  // newest first
  EXPECT_EQ(FixtureIndex(pb.circle), 1);
  EXPECT_EQ(FixtureIndex(pb.square), 2);
  EXPECT_EQ(FixtureAt(pb.body, 1), pb.circle);
  EXPECT_EQ(FixtureAt(pb.body, 3), nullptr);

  FixturePolySprite poly;
  poly.SetFixture(pb.square);
  // The body's quarter turn of pi / 2 shows as -90 degrees, since sprite and body count angles in
  // opposite directions.
  EXPECT_NEAR(poly.rotation, -90, 1e-3);
  EXPECT_FLOAT_EQ(poly.x, 3);
  EXPECT_FLOAT_EQ(poly.y, 4);
  EXPECT_EQ(poly.triangleCount, 2);
  EXPECT_FLOAT_EQ(poly.size.x, 2);
  // The mesh is taken once; the body's moves are followed every update.
  pb.body->SetTransform(b2Vec2(5, 6), -b2_pi / 4);
  poly.Update();
  EXPECT_NEAR(poly.rotation, 45, 1e-3);
  EXPECT_FLOAT_EQ(poly.x, 5);
  EXPECT_FLOAT_EQ(poly.size.x, 2);

  FixtureCircleSprite circle;
  // The body has already moved, so the circle picks up y = 6 when it is bound, without an Update.
  circle.SetFixture(pb.circle);
  EXPECT_FLOAT_EQ(circle.radius, 0.75f);
  EXPECT_FLOAT_EQ(circle.y, 6);
  EXPECT_TRUE(circle.FixtureBound());
}

TEST(FixtureSprites, WrongShapeIsReportedAndLeftUnbound) {
  PhysicsBody pb;
  testing::internal::CaptureStdout();
  FixturePolySprite poly;
  poly.SetFixture(pb.circle);
  FixtureCircleSprite circle;
  circle.SetFixture(pb.box);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Gave incorrect fixture type to fixturepolysprite"), std::string::npos);
  EXPECT_NE(out.find("Gave incorrect fixture type to fixturecirclesprite"), std::string::npos);
  EXPECT_EQ(poly.fixture, nullptr);
  EXPECT_EQ(poly.triangleCount, 0);
  EXPECT_EQ(circle.circleShape, nullptr);
  // The radius stays at the default 1; nothing is taken from a fixture of the wrong shape.
  EXPECT_FLOAT_EQ(circle.radius, 1);
}

// --- Graphic and text -------------------------------------------------------------

TEST(GraphicSpriteLoad, PngOfTheSameNameThroughTheImageCache) {
  RecordingScope rec;
  std::vector<uint8_t> px(4 * 3 * 4, 255);
  std::shared_ptr<Image> picture = Image::FromPixels(4, 3, px.data(), 0.5f, 0.5f);
  StoreImageAsset("gfx/items/egg.png", picture);  // as a packed piece of that name
  // The extension is replaced before the lookup, so asking for the svg finds the png stored above.
  auto g = GraphicSprite::New("gfx/items/egg.svg", false);
  EXPECT_EQ(g->graphicPath, "gfx/items/egg.png");
  EXPECT_FLOAT_EQ(g->size.x, 4);
  DrawLayer layer;
  g->Draw(&layer);
  ASSERT_EQ(rec.backend.Records().size(), 1u);
  EXPECT_EQ(rec.backend.Records()[0].image, picture.get());

  testing::internal::CaptureStdout();
  auto missing = GraphicSprite::New("gfx/none", false);
  auto empty = GraphicSprite::New("", false);
  const std::string out = testing::internal::GetCapturedStdout();
  // The stored piece was found without a load; a missing file is the cache's
  // failure first; the empty path never reaches the cache.
  EXPECT_EQ(out, "| loading gfx : 'gfx/none.png'\n|   >>> FAILURE!\nFAILED to LOAD SPRITE GRAPHIC 'gfx/none.png'\n");
  rec.backend.Forget();
  missing->Draw(&layer);
  EXPECT_TRUE(rec.backend.Records().empty());

  // Clearing the cache does not take the image from the sprite that shows it.
  EmptyAssetCaches();
  // With the cache emptied and this reference dropped, the sprite's own shared pointer is what
  // keeps the image alive. The check below compares with that one because picture is now null.
  picture.reset();
  g->Draw(&layer);
  ASSERT_EQ(rec.backend.Records().size(), 1u);
  EXPECT_EQ(rec.backend.Records()[0].image, g->image.get());
}

TEST(ImageSheetedPiece, ShowsTheSheetFromTheGivenCornerForEvenCoordinates) {
  RecordingScope rec;
  std::vector<uint8_t> px(64 * 32 * 4, 255);
  auto sheet = Image::FromPixels(64, 32, px.data(), 0.5f, 0.5f);
  ImageSheeted piece;
  piece.Init(*sheet, 10, 7, 8, 4);
  // Init stores half of each coordinate in whole numbers: 10 / 2 = 5 and 7 / 2 = 3.
  EXPECT_FLOAT_EQ(piece.sheetX, 5);
  EXPECT_FLOAT_EQ(piece.sheetY, 3);
  EXPECT_EQ(piece.TextureX(), 10);
  EXPECT_EQ(piece.TextureY(), 6);  // an odd coordinate lands one pixel up
  EXPECT_EQ(piece.Width(), 8);
  EXPECT_FLOAT_EQ(piece.HandleX(), 0);
  EXPECT_EQ(piece.GetTexture(), sheet->GetTexture());
  piece.SetRect(0, 0, 2, 2);
  // A rect at 0 still shows from 5, so sheetX is added to the rect's x. That fits the values after
  // Init: 5 + 5 = 10 across, and 3 + 3 = 6 down for the odd 7.
  EXPECT_EQ(piece.TextureX(), 5);
  EXPECT_EQ(piece.Height(), 2);
}

TEST(TextSpriteJson, CentredOnlyWrittenWhenFalse) {
  auto t = TextSprite::New("hi", "");
  EXPECT_FALSE(t->ToJson().contains("centered"));
  // True is the default and is left out, so a document without the key stands for a centred text.
  t->centered = false;
  EXPECT_EQ(t->ToJson()["centered"], false);
  EXPECT_EQ(t->ToJson()["txt"], "hi");
}

}  // namespace
