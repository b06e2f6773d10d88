/*
 * Checks a canvas made of named layers: how they are ordered, how points convert between layer and
 * screen, what a frame clears and what rendering puts out. The fixture gives the tests an 800 by
 * 600 canvas, with log messages collected in a list and draw calls recorded by a fake backend. A
 * typical test changes zoom, scale or camera fields, calls UpdateProjection so that the views take
 * them in, and then reads a matrix, a converted point or the recorded vertices. The rendering
 * tests fill layers after BeginFrame, forget the records made so far, and look only at what
 * RenderLayers sends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Log.h"
#include "gui/Fonts.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/gfx/Image.h"
#include "render/FontTable.h"
#include "render/ShaderEffect.h"
#include "support/GfxTestSupport.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

namespace {

class ZelCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gfx::SetDeviceSize(800, 600);
    // The mirror goes in before Init, because InitMakesMainAndHud expects the canvas's greeting to
    // be the first line collected.
    SetLogMirror([this](const std::string& m) { lines.push_back(m); });
    canvas.Init();
    canvas.Resize(800, 600);
  }
  // Declared first and so destroyed last: the log mirror writes here through the captured this
  // pointer, and the members below are torn down before the list goes.
  std::vector<std::string> lines;
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  RecordingScope rec;
  ZelCanvas canvas;
};

TEST_F(ZelCanvasTest, InitMakesMainAndHud) {
  EXPECT_EQ(lines.front(), "NEW ZELCANVAS");
  const auto& order = canvas.LayerOrder();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0]->name, "main");
  EXPECT_EQ(order[0]->priority, 0);
  EXPECT_FALSE(order[0]->screenSpace);
  EXPECT_EQ(order[1]->name, "hud");
  EXPECT_EQ(order[1]->priority, 50);
  EXPECT_TRUE(order[1]->screenSpace);
  EXPECT_EQ(order[1]->canvas, &canvas);
  EXPECT_FLOAT_EQ(canvas.screenSize.x, 800);
}

TEST_F(ZelCanvasTest, LayersOrderByPriorityThenInsertion) {
  DrawLayer* main = canvas.FindLayer("main");
  // Adding a name that exists hands back the old layer and ignores the new settings: main keeps
  // priority 0 and stays non-persistent although 7 and true are passed.
  DrawLayer* again = canvas.AddLayer("main", 7, true, 3);
  EXPECT_EQ(again, main);
  EXPECT_EQ(main->priority, 0);
  EXPECT_FALSE(main->persistent);
  canvas.AddLayer("bgcolor", -100, true, 1);
  canvas.AddLayer("static", 1, true, 20);
  canvas.AddLayer("also_one", 1, false, 1);
  std::vector<std::string> names;
  for (DrawLayer* l : canvas.LayerOrder()) names.push_back(l->name);
  // static and also_one share priority 1, so the order in which they were added decides between
  // them.
  EXPECT_EQ(names, (std::vector<std::string>{"bgcolor", "main", "static", "also_one", "hud"}));
  EXPECT_EQ(canvas.FindLayer("nope"), nullptr);
}

TEST_F(ZelCanvasTest, WorldLayerViewAndConversions) {
  DrawLayer* main = canvas.FindLayer("main");
  main->scale = 20;
  canvas.UpdateProjection();
  // Zoom 1 + layer zoom 1: one world unit is 20 / 2 = 10 pixels around the centre.
  Vec2f origin = canvas.LayerToScreen({0, 0}, *main);
  EXPECT_FLOAT_EQ(origin.x, 400);
  EXPECT_FLOAT_EQ(origin.y, 300);
  Vec2f unit = canvas.LayerToScreen({1, 1}, *main);
  EXPECT_FLOAT_EQ(unit.x, 410);
  EXPECT_FLOAT_EQ(unit.y, 310);
  // The inverse of the conversion above: (410 - 400) / 10 = 1 and (310 - 300) / 10 = 1.
  Vec2f back = canvas.ScreenToLayer({410, 310}, main);
  EXPECT_FLOAT_EQ(back.x, 1);
  EXPECT_FLOAT_EQ(back.y, 1);
  EXPECT_FLOAT_EQ(canvas.GetLayerScale(*main, 0), 10);
  EXPECT_FLOAT_EQ(canvas.GetTotalZoom(*main), 2);

  // The camera follows a target on "main": the target lands on the centre.
  canvas.SetCameraOnLayer({3, -2}, "main");
  // With the camera at rest (3, -2) would land on (430, 280), so the view has to shift by -30 and
  // +20 pixels to bring it to the centre.
  canvas.UpdateProjection();
  Vec2f centred = canvas.LayerToScreen({3, -2}, *main);
  EXPECT_NEAR(centred.x, 400, 1e-3);
  EXPECT_NEAR(centred.y, 300, 1e-3);

  // Drawing records vertices through the layer's view.
  main->DrawPoint(3, -2);
  EXPECT_NEAR(rec.backend.Records().back().vertices[0].x, 400, 1e-3);
}

TEST_F(ZelCanvasTest, ZeroZoomSumsAreReplaced) {
  DrawLayer* main = canvas.FindLayer("main");
  main->scale = 20;
  canvas.zoom = -1;
  main->zoom = 1;  // sum exactly 0
  canvas.camera = {1, 0};
  canvas.UpdateProjection();
  EXPECT_FLOAT_EQ(main->Matrix().ix, 20 / 0.01f);
  EXPECT_FLOAT_EQ(main->Matrix().tx, 400 + 1 / 0.01f);
}

TEST_F(ZelCanvasTest, HudIsScreenSpace) {
  DrawLayer* hud = canvas.FindLayer("hud");
  canvas.offset = {5, 7};
  canvas.UpdateProjection();
  // The canvas offset moves screen-space layers too, so converting back takes it off: 100 - 5 = 95
  // and 50 - 7 = 43.
  Vec2f p = canvas.ScreenToLayer({100, 50}, hud);
  EXPECT_FLOAT_EQ(p.x, 95);
  EXPECT_FLOAT_EQ(p.y, 43);
  hud->zoom = 2;
  hud->scale = 4;
  hud->position = {10, 0};
  canvas.UpdateProjection();
  // Only the layer's own zoom divides here: 4 / 2 = 2. With the canvas zoom of 1 added, as on a
  // world layer, it would be 4 / 3.
  EXPECT_FLOAT_EQ(hud->Matrix().ix, 2);
  EXPECT_FLOAT_EQ(hud->Matrix().tx, 10);
}

// A point exactly on the border, at 0 or 800, counts as off screen. The margin is given in layer
// units and grows with the layer's scale, just as the point's distance does.
TEST_F(ZelCanvasTest, IsOnScreenIsStrictAndScalesTheMargin) {
  DrawLayer* hud = canvas.FindLayer("hud");
  EXPECT_FALSE(canvas.IsOnScreen(*hud, {0, 10}, 0));
  EXPECT_FALSE(canvas.IsOnScreen(*hud, {800, 10}, 0));
  EXPECT_TRUE(canvas.IsOnScreen(*hud, {0.5f, 10}, 0));
  EXPECT_TRUE(canvas.IsOnScreen(*hud, {-5, 10}, 6));
  hud->scale = 2;
  canvas.UpdateProjection();
  EXPECT_TRUE(canvas.IsOnScreen(*hud, {-5, 10}, 6));   // margin 12 pixels, point at -10
  EXPECT_FALSE(canvas.IsOnScreen(*hud, {-7, 10}, 6));  // point at -14
}

TEST_F(ZelCanvasTest, NullLayerAndMouse) {
  Vec2f p = canvas.ScreenToLayer({5, 5}, nullptr);
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_EQ(lines.back(), "ERROR: null layer given to screenToLayer");
  // Cleared so that the count below covers only what MouseOnLayer logs for the unknown name.
  lines.clear();
  canvas.MouseOnLayer("absent");
  EXPECT_EQ(lines.size(), 1u);
  // The source is set on the class, not on this canvas, and returns an optional, so it can also
  // report that there is no cursor position.
  ZelCanvas::SetCursorSource([] { return std::optional<Vec2f>(Vec2f{120, 40}); });
  Vec2f m = canvas.MouseOnLayer("hud");
  EXPECT_FLOAT_EQ(m.x, 120);
  EXPECT_FLOAT_EQ(m.y, 40);
}

TEST_F(ZelCanvasTest, BeginFrameClearsOnlyLayersThatDoNotPersist) {
  DrawLayer* stat = canvas.AddLayer("static", 1, true, 20);
  DrawLayer* main = canvas.FindLayer("main");
  stat->DrawRect(0, 0, 1, 1);
  main->DrawRect(0, 0, 1, 1);
  // Left over on purpose: BeginFrame must put red and alpha back to 1, or this faint grey would
  // carry over into the next frame's drawing.
  main->SetColor(0.2f, 0.2f, 0.2f, 0.1f);
  canvas.BeginFrame();
  EXPECT_FALSE(stat->IsEmpty());
  EXPECT_TRUE(main->IsEmpty());
  EXPECT_FLOAT_EQ(main->ColorR(), 1);
  EXPECT_FLOAT_EQ(main->Alpha(), 1);
}

TEST_F(ZelCanvasTest, RenderLayersInOrderSkippingHidden) {
  DrawLayer* stat = canvas.AddLayer("static", 1, true, 20);
  DrawLayer* main = canvas.FindLayer("main");
  DrawLayer* hud = canvas.FindLayer("hud");
  canvas.BeginFrame();
  // Persistent content is drawn in layer units with an identity matrix.
  stat->PushMatrix();
  // Were the view already in the matrix here, it would apply twice: x = 1 would be stored as 410
  // and rendered at 400 + 410 x 10 = 4500.
  stat->ResetMatrix();
  stat->DrawPoint(1, 0);
  stat->PopMatrix();
  main->DrawLine(0, 0, 1, 1);
  hud->DrawPoint(7, 7);
  // Hidden only after it has content, so its absence below comes from the flag and not from an
  // empty layer.
  hud->hidden = true;
  rec.backend.Forget();
  canvas.RenderLayers();
  auto draws = rec.backend.Draws();
  ASSERT_EQ(draws.size(), 2u);  // main's line, then the static point; hud hidden
  EXPECT_EQ(draws[0]->primitive, PrimitiveKind::Lines);
  // The static layer's view (scale 20 / 2 at the centre) applies when rendered.
  EXPECT_FLOAT_EQ(draws[1]->vertices[0].x, 410);
  EXPECT_FLOAT_EQ(draws[1]->vertices[0].y, 300);
}

TEST_F(ZelCanvasTest, ShaderEffectTakesTheLayersUpToItsCutoff) {
  // Draws nothing itself, so the draws counted below are the canvas's own.
  struct CountingEffect : ShaderEffect {
    void Render(Image* source, Image* target) override {
      ++runs;
      sourceWidth = source->Width();
      last = target;
    }
    int runs = 0, sourceWidth = 0;
    Image* last = nullptr;
  } effect;
  // Lies between main at priority 0 and hud at 50: main passes through the effect, hud is drawn
  // over the result.
  effect.cutoff = 10;
  canvas.SetShaderEffect(&effect);
  canvas.BeginFrame();
  canvas.FindLayer("main")->DrawRect(0, 0, 1, 1);
  canvas.FindLayer("hud")->DrawLine(0, 0, 1, 1);
  rec.backend.Forget();
  canvas.RenderLayers();
  ASSERT_EQ(effect.runs, 1);
  EXPECT_EQ(effect.sourceWidth, 800);
  EXPECT_EQ(effect.last, canvas.effectImageB.get());
  auto draws = rec.backend.Draws();
  ASSERT_EQ(draws.size(), 3u);  // main into image A; image B; hud on top
  EXPECT_EQ(draws[1]->id, canvas.effectImageB->TextureId());
  EXPECT_EQ(draws[2]->primitive, PrimitiveKind::Lines);
  // The pointer shows whether the image was made anew: a second render at the same size must reuse
  // it, while a resize must give one of the new width.
  Image* kept = canvas.effectImageA.get();
  canvas.RenderLayers();
  EXPECT_EQ(canvas.effectImageA.get(), kept);  // same size: kept
  canvas.Resize(640, 480);
  canvas.RenderLayers();
  EXPECT_EQ(canvas.effectImageA->Width(), 640);
}

TEST_F(ZelCanvasTest, GetFontLoadsTheGamesFontsByName) {
  Files::SetDataRoot(SourceDir() + "/data/");
  // Fonts are cached in a table shared beyond this canvas. Emptying it first forces a real load,
  // and emptying it at the end leaves nothing for later tests.
  FontTable::Clear();
  lines.clear();
  BitmapFont* font = GetFont("rawengulk");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(lines.back(), "Loading font file 'gfx/fonts/rawengulk'");
  EXPECT_EQ(GetFont("rawengulk"), font);
  // Still one line after two calls: the second was answered from the table without loading.
  EXPECT_EQ(lines.size(), 1u);
  FontTable::Clear();
}

}  // namespace
