/*
 * Checks the trip from sprite to JSON and back: key order and rounding on writing, defaults,
 * clamping and skipping on reading, and the lookup of a physics fixture by its place in the body's
 * list. The tests build sprites in code or parse literal documents, then compare the dumped text
 * or the fields of the rebuilt sprites. Behaviours are read in two stages: their names are stored
 * first, and a separate call attaches them.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <set>

#include "render/sprites/CircleSprite.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/LineSprite.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/sprites/SpriteJson.h"
#include "render/sprites/TextSprite.h"
#include "SpriteTestKit.h"
#include "support/AssetCacheReset.h"

namespace {

using OJson = nlohmann::ordered_json;

TEST(SpriteJsonWrite, KeysInOrderWithFourDecimalsHalfAwayFromZero) {
  SeedGameRandom();
  PolySprite p;
  p.SetTriangles({0.12345f, -0.00004f, 0.00005f, 1, 2, 3}, {0, 1, 2});
  p.color = ZelColor(0.5f, 0.25f, 1, 0.99996f);
  p.layerName = "static";
  p.x = -1.23456f;
  p.rotation = 45;
  p.scale = 2;
  p.AddBehavior(SpriteBehaviorFromName("spinleft"));
  p.AddChild(LineSprite::New({1, 2}, {3, 4}, 0.5f));
  const OJson j = p.ToJson();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"r", "g", "b", "a", "layer", "x", "y", "rot", "scale", "type", "verts",
                                            "indices", "behav", "cld"}));
  EXPECT_EQ(j["a"].dump(), "1.0");  // below 1 before rounding
  EXPECT_EQ(j["verts"].dump(), "[0.1235,0.0,0.0001,1.0,2.0,3.0]");
  EXPECT_EQ(j["x"].dump(), "-1.2346");
  // The sprite's scale is 2, yet 1 is written and the vertices above are unscaled, so a scale set
  // after the mesh is not in the document.
  EXPECT_EQ(j["scale"], 1);
  EXPECT_EQ(j["behav"], OJson::array({"spinleft"}));
  EXPECT_EQ(j["cld"][0]["type"], SpriteKind::Line);
  EXPECT_EQ(j["cld"][0]["thick"].dump(), "0.5");
  // Exactly 1 leaves the key out, which the reader's default alpha of 1 makes up for.
  p.color.alpha = 1;
  EXPECT_FALSE(p.ToJson().contains("a"));
  DrawLayer drawn;
  drawn.name = "main";
  // An attached layer wins over layerName, which still says static.
  p.layer = &drawn;
  EXPECT_EQ(p.ToJson()["layer"], "main");
}

TEST(SpriteJsonRead, RoundTripOfEveryKind) {
  SeedGameRandom();
  std::vector<std::unique_ptr<ZelSprite>> list;
  auto poly = std::make_unique<PolySprite>();
  poly->SetTriangles(SquareVerts(2), SquareIndices());
  poly->color = ZelColor(0.1f, 0.2f, 0.3f, 0.4f);
  poly->SetPosition(5.5f, -6.25f);
  poly->rotation = 30;
  poly->AddChild(CircleSprite::New({1, 1}, 2.5f));
  list.push_back(std::move(poly));
  auto line = LineSprite::New({1, 2}, {3, 4}, 1.5f);
  line->lineType = 1;
  list.push_back(std::move(line));
  list.push_back(TextSprite::New("hello", ""));
  // Values are rounded as they are written, so reading this text and writing it again must give
  // the same characters.
  const std::string text = SpritesToJson(list).dump();

  auto back = SpritesFromJson(OJson::parse(text));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(SpritesToJson(back).dump(), text);
  auto* p = dynamic_cast<PolySprite*>(back[0].get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->triangleCount, 2);
  EXPECT_FLOAT_EQ(p->color.alpha, 0.4f);
  ASSERT_EQ(p->Children().size(), 1u);
  EXPECT_EQ(p->Children()[0]->Parent(), p);
  auto* l = dynamic_cast<LineSprite*>(back[1].get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->lineType, 1);
  EXPECT_FLOAT_EQ(l->size.x, 2);
  // The plain JSON flavour reads the same.
  EXPECT_EQ(SpritesToJson(SpritesFromJson(nlohmann::json::parse(text))).dump(), text);
}

TEST(SpriteJsonRead, DefaultsAndEdgeCases) {
  SeedGameRandom();
  auto bare = SpriteFromJson(OJson::parse(R"({"scale":2})"));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->Kind(), SpriteKind::Poly);
  EXPECT_FLOAT_EQ(bare->scale, 2);
  EXPECT_FLOAT_EQ(bare->color.rgb.x, 0);  // black, alpha 1
  EXPECT_FLOAT_EQ(bare->color.alpha, 1);
  EXPECT_EQ(static_cast<PolySprite*>(bare.get())->triangleCount, 0);

  // Colour channels are held to 0..1, so 1.5 becomes 1 and -1 becomes 0, but alpha keeps its 2.5.
  auto clamped = SpriteFromJson(OJson::parse(R"({"r":1.5,"g":-1,"a":2.5})"));
  EXPECT_FLOAT_EQ(clamped->color.rgb.x, 1);
  EXPECT_FLOAT_EQ(clamped->color.rgb.y, 0);
  EXPECT_FLOAT_EQ(clamped->color.alpha, 2.5f);

  // "children" wins over "cld".
  auto both = SpriteFromJson(OJson::parse(R"({"children":[{"type":1}],"cld":[{},{}]})"));
  ASSERT_EQ(both->Children().size(), 1u);
  EXPECT_EQ(both->Children()[0]->Kind(), SpriteKind::Circle);

  // Elements that are no sprite are skipped.
  auto list = SpritesFromJson(OJson::parse(R"([{"type":7}, 3, "x", {"type":2}, null])"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Kind(), SpriteKind::Line);
  EXPECT_TRUE(SpritesFromJson(OJson::parse(R"({"type":1})")).empty());
  EXPECT_EQ(LoadSpriteGroup(OJson::array()), nullptr);

  // Three elements give a root with two children, not a root with three.
  auto group = LoadSpriteGroup(OJson::parse(R"([{"x":1},{"type":1},{"type":2}])"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Children().size(), 2u);
}

TEST(SpriteJsonRead, CommaLayerPicksOneAtRandom) {
  SeedGameRandom(99);
  std::set<std::string> seen;
  // With an even choice, 40 draws miss one of the two names about once in 2^39 runs, and the fixed
  // seed makes the result repeatable.
  for (int i = 0; i < 40; ++i)
    seen.insert(SpriteFromJson(OJson::parse(R"({"layer":"static,static_front"})"))->layerName);
  EXPECT_EQ(seen, (std::set<std::string>{"static", "static_front"}));
}

TEST(SpriteJsonRead, BehaviourNamesAttachLaterAndUnknownOnesAreSkipped) {
  SeedGameRandom();
  SpriteLogCapture log;
  auto s = SpriteFromJson(OJson::parse(R"({"behav":["bubble","bubbel","spinleft"]})"));
  EXPECT_EQ(s->BehaviorNames().size(), 3u);
  EXPECT_TRUE(s->Behaviors().empty());
  LoadBehaviorsFromJson(*s);
  // Three names were stored, but the unknown "bubbel" attaches nothing and logs nothing, so
  // spinleft moves up to index 1.
  ASSERT_EQ(s->Behaviors().size(), 2u);
  EXPECT_EQ(s->Behaviors()[1]->name, "spinleft");
  EXPECT_TRUE(log.lines.empty());
}

TEST(SpriteJsonWrite, NullSpritesAreReportedAndSkipped) {
  PolySprite a, b;
  a.x = 1;
  b.x = 2;
  testing::internal::CaptureStdout();
  const OJson j = SpritesToJson(std::vector<const ZelSprite*>{&a, nullptr, &b});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR : trying to save null sprite\n");
  ASSERT_EQ(j.size(), 2u);
  // The null leaves no gap in the array, so b is at index 1.
  EXPECT_EQ(j[1]["x"], 2.0);
}

TEST(SpriteJsonFixtures, FixidFollowsTheListFromItsHeadInARealWorld) {
  b2World world(b2Vec2(0, 10));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  box.SetAsBox(1, 1);
  // Box2D puts each new fixture at the head of the body's list, so the first one made ends up with
  // the highest index: first is 2, round is 1, last is 0. Stepping the world moves the body but
  // does not reorder that list.
  b2Fixture* first = body->CreateFixture(&box, 1);
  b2CircleShape c;
  c.m_radius = 0.5f;
  b2Fixture* round = body->CreateFixture(&c, 1);
  box.SetAsBox(3, 0.25f);
  b2Fixture* last = body->CreateFixture(&box, 1);
  for (int i = 0; i < 5; ++i) world.Step(1.0f / 60, 8, 3);

  FixturePolySprite p1, p2;
  p1.SetFixture(first);
  p2.SetFixture(last);
  FixtureCircleSprite cs;
  cs.SetFixture(round);
  const OJson j1 = p1.ToJson(), j2 = p2.ToJson(), jc = cs.ToJson();
  EXPECT_EQ(j1["fixid"], 2);
  EXPECT_EQ(j2["fixid"], 0);
  EXPECT_EQ(jc["fixid"], 1);
  // A fixture poly leaves its mesh out, since the reader can take it from the fixture again. It
  // therefore needs the same body, with its fixtures in the same order.
  EXPECT_FALSE(j1.contains("verts"));
  EXPECT_FALSE(j1.contains("indices"));
  EXPECT_EQ(jc["rad"], 0.5);

  for (auto [json, fixture] : {std::pair{j1, first}, std::pair{j2, last}}) {
    auto back = SpriteFromJson(json, body);
    auto* fp = dynamic_cast<FixturePolySprite*>(back.get());
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp->fixture, fixture);
  }
  auto circleBack = SpriteFromJson(jc, body);
  auto* fc = dynamic_cast<FixtureCircleSprite*>(circleBack.get());
  ASSERT_NE(fc, nullptr);
  EXPECT_EQ(fc->fixture, round);
  // Without the body, or past the end of the list, the JSON geometry is used.
  EXPECT_EQ(dynamic_cast<FixturePolySprite*>(SpriteFromJson(j1).get()), nullptr);
  auto past = SpriteFromJson(OJson::parse(R"({"fixid":3,"verts":[0,0,1,0,0,1],"indices":[0,1,2]})"), body);
  EXPECT_EQ(dynamic_cast<FixturePolySprite*>(past.get()), nullptr);
  EXPECT_EQ(static_cast<PolySprite*>(past.get())->triangleCount, 1);
}

TEST(SpriteJsonRead, GraphicAndFontNamesFromDocumentsStayUnderData) {
  // A cached graphic is found without a load and so without a log line, which would upset the list
  // of loads checked below.
  EmptyAssetCaches();
  SpriteLogCapture log;
  testing::internal::CaptureStdout();
  auto ok = SpriteFromJson(OJson::parse(R"({"type":3,"gfx":"gfx/items/egg.png"})"));
  for (const char* bad : {"../secret.png", "/etc/passwd", "gfx/../../x.png", "kestrel://internal/a.png", "gfx//a.png",
                          ".hidden.png", "gfx\\a.png"}) {
    auto g = SpriteFromJson(OJson{{"type", 3}, {"gfx", bad}});
    // A refused name is treated as empty, and the empty name still gets its extension, which
    // leaves ".png".
    EXPECT_EQ(static_cast<GraphicSprite*>(g.get())->graphicPath, ".png") << bad;
  }
  auto font = SpriteFromJson(OJson::parse(R"({"type":4,"fnt":"../../fonts/x","txt":"a"})"));
  testing::internal::GetCapturedStdout();
  // Picks out the load attempts alone, to show that a refused name stops before the loader and
  // does not merely fail there.
  std::vector<std::string> asked;
  for (const auto& line : log.lines) {
    if (line.rfind("loading gfx : ", 0) == 0) asked.push_back(line);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"loading gfx : 'gfx/items/egg.png'"}));
  EXPECT_EQ(static_cast<TextSprite*>(font.get())->fontName, "");
  EXPECT_TRUE(log.Has("ERROR: refused unsafe file name '../secret.png'"));
  EXPECT_TRUE(log.Has("ERROR: refused unsafe file name '../../fonts/x'"));
  log.lines.clear();
  // A graphic without a path must survive writing and reading again without being reported,
  // although a name such as ".hidden.png" is refused for its leading dot. The log was cleared just
  // before, so only these two reads count.
  auto pathless = SpriteFromJson(SpriteFromJson(OJson{{"type", 3}})->ToJson());
  EXPECT_EQ(static_cast<GraphicSprite*>(pathless.get())->graphicPath, ".png");
  EXPECT_TRUE(log.lines.empty());
  EmptyAssetCaches();
}

}  // namespace
