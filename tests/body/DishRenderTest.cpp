/*
 * Renders a dish into a recording graphics backend and checks what was drawn, in which order and
 * where. Stub rooms, sprites and creatures each leave a point whose red value says who drew it,
 * and Drawn() turns the records back into names. The background and the static scenery go into
 * persistent layers that are filled once and again only after ClearLayers(), so tests forget the
 * records between renders to see one frame by itself. The later tests use the real default
 * Creature and recognise its parts by colour, alpha and position. Hooks and caches that outlive a
 * test are reset at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "body/BodyTestSupport.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/Ganglion.h"
#include "platform/files/Files.h"
#include "support/AssetCacheReset.h"
#include "support/StandInLightScripts.h"
#include "support/TestSupport.h"
#include "gui/ZelCanvas.h"
#include "platform/InputState.h"
#include "platform/Random.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/ZelLight.h"
#include "render/particles/ZelParticleManager.h"
#include "support/GfxTestSupport.h"
#include "support/TestServices.h"

namespace {

// Leaves a point in the layer whose red channel names who drew it.
void Mark(DrawLayer* layer, int code) {
  // A failed ASSERT returns from this function, so a missing layer is reported as a failure and
  // never dereferenced.
  ASSERT_NE(layer, nullptr);
  layer->SetColor(static_cast<float>(code) / 100.0f, 0, 0);
  layer->DrawPoint(0, 0);
}

// The last three are bases to which a creature's id is added: creature 2 marks 12, 22 and 32. Ids
// must stay below 10, or one kind would run into the next.
enum Code { kStatic = 1, kRoom = 2, kItem = 3, kBody = 10, kLights = 20, kBrain = 30 };

struct MarkingSprite : ZelSprite {
  MarkingSprite() : ZelSprite(SpriteKind::Poly) {}
  void DrawSelf(DrawLayer& layer) override { Mark(&layer, kItem); }
  void WriteJson(nlohmann::ordered_json&) const override {}
};

struct MarkingRoom : IRoom {
  // Has to be set before the first render, since both drawing methods mark this layer.
  DrawLayer* layer = nullptr;  // where the persistent sprites go
  Vector2 Size() const override { return {20, 12}; }
  void Update() override {}
  void Draw() override { Mark(layer, kRoom); }
  void DrawStatic() override { Mark(layer, kStatic); }
  void EmptyContents() override {}
  int CurrentCount() const override { return 0; }
  IWaterCurrent* CurrentAt(int) override { return nullptr; }
};

// Marks its drawing with its id added to the kind of drawing.
struct MarkingCreature : FakeCreature {
  using FakeCreature::FakeCreature;
  void Draw(DrawLayer* layer) override { Mark(layer, kBody + Id()); }
  void DrawLights(DrawLayer* layer) override { Mark(layer, kLights + Id()); }
  void DrawBrainOverlay(DrawLayer* layer) override { Mark(layer, kBrain + Id()); }
};

class DishRenderTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  StandInLightScripts lightScripts;
  void SetUp() override {
    // A fixed seed gives each test the same run of random numbers.
    GameRandom::SetSeed(8);
    SetLightScripts(&lightScripts);
    Gfx::SetDeviceSize(800, 600);
    canvas.Init();
    canvas.Resize(800, 600);
    background = canvas.AddLayer("bgcolor", -100, true, 1);
    scenery = canvas.AddLayer("scenery", 5, true, 1);
    dish.Init(canvas, particles);
    room.layer = scenery;
    dish.SetRoom(&room);
    uint8_t px[4 * 4 * 4] = {};
    // The light images are a list shared between tests, so it is emptied before the three blank
    // ones go in; otherwise each test would add to those of the one before.
    lightImage().clear();
    for (int i = 0; i < 3; ++i) lightImage().push_back(Image::FromPixels(4, 4, px, 0.5f, 0.5f));
  }

  // What was drawn, in order: marks by who made them, background quads,
  // light frames and debug lines; repeats of one thing count once.
  std::vector<std::string> Drawn() const {
    static const std::map<int, std::string> marks = {
        {kStatic, "static"},       {kRoom, "room"},         {kItem, "item"},
        {kBody + 1, "body 1"},     {kBody + 2, "body 2"},   {kLights + 1, "lights 1"},
        {kLights + 2, "lights 2"}, {kBrain + 1, "brain 1"}, {kBrain + 2, "brain 2"}};
    std::vector<std::string> out;
    for (const DrawRecord& r : rec.backend.Records()) {
      std::string what;
      if (r.op == DrawOp::Points) {
        // Undoes the division in Mark(): 12 was stored as 0.12, and rounding absorbs the float
        // error. A code missing from the table makes at() throw, so an unexpected mark fails the
        // test.
        what = marks.at(static_cast<int>(std::lround(r.r * 100)));
      } else if (r.op == DrawOp::Quads && r.list == background) {
        what = "background";
      } else if (r.op == DrawOp::Image) {
        what = "light";
      } else {
        // Whatever is not a point, a background quad or an image is taken for a debug line, told
        // apart by its blue channel.
        what = r.b == 1 ? "blue line" : "red line";
      }
      // Only neighbouring repeats are merged. Something drawn, interrupted and drawn again appears
      // twice, so a break in the order still shows.
      if (out.empty() || out.back() != what) out.push_back(what);
    }
    return out;
  }

  // Declared before the canvas and the dish, so the recorder is there when they are built and
  // outlives both.
  RecordingScope rec;
  ZelCanvas canvas;
  ZelParticleManager particles;
  DrawLayer* background = nullptr;
  DrawLayer* scenery = nullptr;
  MarkingRoom room;
  DishEngine dish{shared.Objects()};
};

TEST_F(DishRenderTest, DrawsBackgroundRoomItemsCreaturesLightsAndOverlaysInThatOrder) {
  auto item = std::make_unique<DishItem>();
  item->body = MakeBox(*dish.physics->world, 30, 40, 1, 1);
  auto sprite = std::make_unique<MarkingSprite>();
  sprite->layer = canvas.FindLayer("main");
  item->sprites.push_back(std::move(sprite));
  item->lights.push_back(std::make_unique<ZelLight>());
  item->lights.back()->SetDefaults();
  dish.AddItem(std::move(item));
  auto unbodied = std::make_unique<DishItem>();  // draws its sprites, not its lights
  unbodied->lights.push_back(std::make_unique<ZelLight>());
  dish.AddItem(std::move(unbodied));
  for (int id : {1, 2}) dish.AddCreature(std::make_unique<MarkingCreature>(id, "c"));

  DebugForce edge, force;
  edge.Set({0, 0}, {1, 0}, 0);
  force.Set({0, 0}, {0, 1}, 1);
  // The pass without the key has to come first: it fills the persistent layers, which is why only
  // that pass expects the background and the static scenery.
  for (bool held : {false, true}) {
    GameInput().KeyEvent(70, held);  // F shows the debug forces
    // Set in both passes, so that the lines missing from the first are due to the key and not to
    // an empty list.
    dish.physics->debugForces = {edge, force};
    rec.backend.Forget();
    dish.Render();
    std::vector<std::string> expected = {"room",     "item",     "light",   "body 1", "body 2",
                                         "lights 1", "lights 2", "brain 1", "brain 2"};
    // Background and scenery come once, into their persistent layers.
    if (!held) expected.insert(expected.begin(), {"background", "static"});
    if (held) expected.insert(expected.end(), {"blue line", "red line"});
    EXPECT_EQ(Drawn(), expected) << held;
  }
}

TEST_F(DishRenderTest, TheBackgroundIsDrawnOnceUntilTheLayersAreCleared) {
  for (int frame = 0; frame < 3; ++frame) dish.Render();
  int quads = 0;
  for (const DrawRecord& r : rec.backend.Records()) {
    if (r.list != background) continue;
    ++quads;
    // Over the whole screen in untransformed pixels, in the dish's colour.
    ASSERT_EQ(r.vertices.size(), 4u);
    // Vertex 2 is the corner diagonally opposite the origin, so its position gives the full 800 x
    // 600 size and its u of 1 the far side of the texture.
    EXPECT_FLOAT_EQ(r.vertices[2].x, 800);
    EXPECT_FLOAT_EQ(r.vertices[2].y, 600);
    EXPECT_FLOAT_EQ(r.vertices[2].u, 1);
    EXPECT_NEAR(r.r * 255, 22, 1e-3);
    EXPECT_NEAR(r.g * 255, 58, 1e-3);
    EXPECT_NEAR(r.b * 255, 62, 1e-3);
  }
  EXPECT_EQ(quads, 1);
  EXPECT_TRUE(dish.BackgroundBuilt());
  EXPECT_FALSE(background->IsEmpty());

  dish.ClearLayers();
  EXPECT_TRUE(background->IsEmpty());
  EXPECT_TRUE(scenery->IsEmpty());
  EXPECT_FALSE(dish.BackgroundBuilt());
  rec.backend.Forget();
  dish.Render();
  // The static scenery comes back along with the background, so clearing must make the dish fill
  // both layers again, not just the one it colours itself.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"background", "static", "room"}));
}

TEST_F(DishRenderTest, TheInstalledFactoryGivesADishOverACanvasItsEffects) {
  struct CountingEffects : IDishEffects {
    int* emitted;
    explicit CountingEffects(int* e) : emitted(e) {}
    void Emit(const std::string&, const Vector2&, b2Body*, float) override { ++*emitted; }
  };
  // The counter stays outside the effects object because the dish takes ownership of that object.
  int emitted = 0;
  ZelCanvas* seenCanvas = nullptr;
  SetDishPresentationFactory([&](ZelCanvas& c, ZelParticleManager&) {
    seenCanvas = &c;
    DishPresentation made;
    made.effects = std::make_unique<CountingEffects>(&emitted);
    return made;
  });
  DishEngine other{shared.Objects()};
  other.Init(canvas, particles);
  // The factory is needed only during Init, and the effects it made stay with the dish. It has to
  // be removed before the test ends, since it holds a reference to locals and would also be used
  // by dishes set up later.
  SetDishPresentationFactory(nullptr);
  EXPECT_EQ(seenCanvas, &canvas);
  EXPECT_EQ(other.canvas, &canvas);
  other.Emit("gib", {}, nullptr, 1);
  EXPECT_EQ(emitted, 1);
  dish.Emit("gib", {}, nullptr, 1);  // made without a factory: effects that do nothing
  EXPECT_EQ(emitted, 1);
}

TEST_F(DishRenderTest, TheDefaultCreatureShowsAsItsCoreInTheBranchColourUnderItsOverlay) {
  Files::SetDataRoot(SourceDir() + "/data/");
  struct Overlay {
    Vector2 at;
    float angle = 0, scale = 0;
    int draws = 0;
  } overlay;
  // Replacing the overlay drawer keeps the ganglion's own triangles out of the records, so every
  // triangle checked below belongs to the core. It captures locals by reference and is therefore
  // taken out again at the end.
  SetGanglionOverlayDrawer([&](DrawLayer* layer, Ganglion&, const Vector2& at, float angle, float scale) {
    EXPECT_EQ(layer, canvas.FindLayer("main"));
    overlay = {at, angle, scale, overlay.draws + 1};
  });
  dish.SetRoom(nullptr);
  auto* creature = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
  creature->SetPosition({40, 30}, 90);
  creature->size = 0.5f;
  ASSERT_NE(creature->baseBranch, nullptr);
  dish.Render();
  int triangles = 0;
  for (const DrawRecord& r : rec.backend.Records()) {
    if (r.op != DrawOp::Triangles) continue;
    ++triangles;
    EXPECT_FLOAT_EQ(r.r, 0.79f);
    EXPECT_FLOAT_EQ(r.g, 0.75f);
    EXPECT_FLOAT_EQ(r.b, 0.66f);
  }
  EXPECT_GT(triangles, 0);
  EXPECT_EQ(overlay.draws, 1);
  EXPECT_FLOAT_EQ(overlay.at.x, 40);
  // The overlay receives the creature's angle with its sign turned: 90 becomes -90.
  EXPECT_FLOAT_EQ(overlay.angle, -90);
  EXPECT_FLOAT_EQ(overlay.scale, 0.015f);

  creature->captured = true;  // a captured creature shows no brain
  dish.Render();
  // Cleared again so that in the next render only the lack of health can hide the brain. The count
  // of one below then covers both renders.
  creature->captured = false;
  creature->baseBranch->health = 0;  // nor a dead one
  dish.Render();
  EXPECT_EQ(overlay.draws, 1);
  SetGanglionOverlayDrawer(nullptr);
  EmptyAssetCaches();
}

// The heading marker lies ahead of the core the way the core faces, its
// reach following the creature's size; a hidden marker draws nothing.
TEST_F(DishRenderTest, TheHeadingMarkerPointsTheWayTheCoreFacesUntilHidden) {
  Files::SetDataRoot(SourceDir() + "/data/");
  dish.SetRoom(nullptr);
  auto* creature = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
  // The marker is drawn straight into a layer of its own, without rendering the dish, so the
  // records hold nothing but the marker.
  DrawLayer* layer = canvas.AddLayer("edit_main", 50, false, 1);
  const Vector2 at(40, 30);
  // The mean of the marker's vertices, less the creature's position.
  auto markerOffset = [&] {
    rec.backend.Forget();
    creature->DrawMarker(layer);
    Vector2 sum;
    int count = 0;
    for (const DrawRecord& r : rec.backend.Records()) {
      EXPECT_EQ(r.alpha, 0.5f);
      for (const auto& v : r.vertices) {
        sum.x += v.x - at.x;
        sum.y += v.y - at.y;
        ++count;
      }
    }
    // With nothing drawn the result is the zero vector instead of a division by zero, and the
    // check that the reach is above 0 then fails.
    return count == 0 ? Vector2() : Vector2(sum.x / static_cast<float>(count), sum.y / static_cast<float>(count));
  };
  // The cases at size 1 come first because they set reachAtOne. The last has the same angle as the
  // second at half the size, so it must reach half as far.
  const struct { float angle, size; } cases[] = {{0, 1}, {90, 1}, {200, 1}, {90, 0.5f}};
  float reachAtOne = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " degrees at size " << c.size);
    creature->SetPosition(at, c.angle);
    creature->size = c.size;
    const Vector2 offset = markerOffset();
    const float reach = offset.Length();
    ASSERT_GT(reach, 0);
    // The factor is pi / 180. At 90 degrees the offset must point along positive y, since x
    // follows the cosine and y the sine.
    const float radians = c.angle * 0.017453292f;
    EXPECT_NEAR(offset.x / reach, std::cos(radians), 1e-3f);
    EXPECT_NEAR(offset.y / reach, std::sin(radians), 1e-3f);
    if (c.size == 1) reachAtOne = reach;
    EXPECT_NEAR(reach, reachAtOne * c.size, 1e-3f);
  }
  EXPECT_GT(reachAtOne, 16) << "clear of the core's rim";
  creature->markerHidden = true;
  rec.backend.Forget();
  creature->DrawMarker(layer);
  EXPECT_TRUE(rec.backend.Records().empty());
  EmptyAssetCaches();
}

TEST_F(DishRenderTest, ALiveCreatureCarriesItsGanglionInMiniature) {
  Files::SetDataRoot(SourceDir() + "/data/");
  ResetBrainGraphics();
  dish.SetRoom(nullptr);
  auto* creature = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
  creature->SetPosition({40, 30}, 0);
  ASSERT_NE(creature->baseBranch, nullptr);
  // The ganglion's colour is what tells its triangles from the core's in the records.
  const ZelColor colour = creature->brain->CurrentGanglion()->GetColour();
  auto miniature = [&]() {
    std::vector<const DrawRecord*> out;
    for (const DrawRecord& r : rec.backend.Records()) {
      if (r.op == DrawOp::Triangles && r.r == colour.GetR() && r.g == colour.GetG() && r.b == colour.GetB()) {
        // These pointers refer into the backend's own records, so they are good only until the
        // records change; the hexagon is used up before Forget() below.
        out.push_back(&r);
      }
    }
    return out;
  };
  dish.Render();
  // The background hexagon, and no frame or glow around it, centred on the core.
  const auto hexagon = miniature();
  // One triangle for each side of the hexagon.
  ASSERT_EQ(hexagon.size(), 6u);
  EXPECT_TRUE(std::none_of(rec.backend.Records().begin(), rec.backend.Records().end(),
                           [](const DrawRecord& r) { return r.op == DrawOp::Image; }));
  float lo = 1e9f, hi = -1e9f, coreLo = 1e9f, coreHi = -1e9f;
  for (const DrawRecord& r : rec.backend.Records()) {
    if (r.op != DrawOp::Triangles) continue;
    for (const auto& v : r.vertices) {
      // Records are compared by address, so each triangle counts either for the hexagon or for the
      // core, and the horizontal extent of each is gathered apart.
      bool inHexagon = std::find(hexagon.begin(), hexagon.end(), &r) != hexagon.end();
      (inHexagon ? lo : coreLo) = std::min(inHexagon ? lo : coreLo, v.x);
      (inHexagon ? hi : coreHi) = std::max(inHexagon ? hi : coreHi, v.x);
    }
  }
  // The two midpoints may differ by one percent of the core's width, so the tolerance follows the
  // size at which the core is drawn.
  EXPECT_NEAR((lo + hi) / 2, (coreLo + coreHi) / 2, 0.01f * (coreHi - coreLo));

  rec.backend.Forget();
  creature->captured = true;
  dish.Render();
  EXPECT_TRUE(miniature().empty());
  ResetBrainGraphics();
  EmptyAssetCaches();
}

}  // namespace
