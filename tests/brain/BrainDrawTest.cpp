// The ganglion as the brain view and the creature's miniature draw it, on
// the recording backend, with the game's own brain and cell graphics.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "BrainTestKit.h"
#include "app/files/Assets.h"
#include "brain/BrainDraw.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/Synapse.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/FontTable.h"
#include "render/sprites/PolySprite.h"
#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"
#include "support/AssetCacheReset.h"
#include "support/GfxTestSupport.h"
#include "support/StandInLightScripts.h"
#include "support/TestSupport.h"
#include "support/BiobitTestAccess.h"

namespace {

// Red, green and blue at full activity. A channel is expected to be this times the activity, so
// activity 0.5 gives a red of 0.445.
constexpr float kActive[3] = {0.89f, 0.77f, 0.43f};

// Draws real brain objects into a recorder and lets a test read back what was drawn. The usual
// round is to set the biobits' state, call Clear, draw, then pick records with Ops or
// TrianglesNear and compare colours, alphas and sizes.
class BrainDrawTest : public BrainTest {
 protected:
  // The data root has to be set before the font is fetched and before a test loads a cell graphic.
  // Caches are emptied here as well as in TearDown, so a graphic or a failed load remembered from
  // an earlier test can't decide the outcome of this one.
  void SetUp() override {
    BrainTest::SetUp();
    SetLightScripts(&lightScripts);
    Files::SetDataRoot(SourceDir() + "/data/");
    EmptyAssetCaches();
    ResetBrainGraphics();
    FontTable::Clear();
    FontTable::Get("rawengulk_small");
    layer.Init();
  }
  void TearDown() override {
    ResetBrainGraphics();
    FontTable::Clear();
    EmptyAssetCaches();
    BrainTest::TearDown();
  }

  const std::vector<DrawRecord>& Records() const { return rec.backend.Records(); }
  StandInLightScripts lightScripts;
  // Keeps the drawing order, which the tests rely on: front() is what was drawn first and lies
  // lowest, back() what was drawn last. The pointers lead into the recorder's own list, so they
  // hold only until more is drawn or Clear is called.
  std::vector<const DrawRecord*> Ops(DrawOp op) const {
    std::vector<const DrawRecord*> out;
    for (const DrawRecord& r : Records()) {
      if (r.op == op) out.push_back(&r);
    }
    return out;
  }
  // Triangles with a corner within `radius` of the point: what was drawn from there.
  std::vector<const DrawRecord*> TrianglesNear(const Vector2& p, float radius) const {
    std::vector<const DrawRecord*> out;
    for (const DrawRecord* r : Ops(DrawOp::Triangles)) {
      for (const auto& v : r->vertices) {
        if (std::hypot(v.x - p.x, v.y - p.y) <= radius) {
          out.push_back(r);
          // One corner in range is enough; going on would add the same triangle once per corner
          // and spoil the counts.
          break;
        }
      }
    }
    return out;
  }
  // The width of the first triangle pair of a thick line: its first two corners.
  static float LineWidth(const DrawRecord& r) {
    return std::hypot(r.vertices[0].x - r.vertices[1].x, r.vertices[0].y - r.vertices[1].y);
  }
  // The horizontal extent over all the triangles. With no triangles it is -2e9, so an empty
  // selection fails the size checks instead of passing as zero width.
  static float Span(const std::vector<const DrawRecord*>& tris) {
    float lo = 1e9f, hi = -1e9f;
    for (const DrawRecord* r : tris) {
      for (const auto& v : r->vertices) {
        lo = std::min(lo, v.x);
        hi = std::max(hi, v.x);
      }
    }
    return hi - lo;
  }
  // Called before each drawing that is measured, so that earlier records don't mix with the new
  // ones. Copy out any number still needed before calling it.
  void Clear() { rec.backend.Forget(); }

  // Declared before the layer, so it is constructed first and destroyed after it.
  RecordingScope rec;
  DrawLayer layer;
};

TEST_F(BrainDrawTest, CellGraphicsLoadOncePerPlainNameWithTheirDesignAsChildren) {
  struct Case {
    const char* name;
    bool made;
  };
  const Case cases[] = {
      {"cell_basic.svg", true},
      {"gfx/cells/dead.svg", true},
      {"cell_sensory_hex.svg", true},
      {"cell_organ_harpoon_release.svg", true},
      {"cell_organ_harpoon_latched.svg", true},
      {"cell_organ_harpoon_fire.svg", true},
      {"cell_motor.svg", true},
      {"missing.svg", false},
      {"..\\cells\\dead.svg", false},
      {"cell basic.svg", false},
      {"", false},
      {"a..svg", false},
  };
  for (const Case& c : cases) {
    logs.clear();
    ZelSprite* graphic = GetCellGraphic(c.name);
    EXPECT_EQ(graphic != nullptr, c.made) << c.name;
    // The log messages name the file without its folder, so "gfx/cells/dead.svg" is looked for as
    // "dead.svg".
    const std::string plain = StripFolder(c.name);
    EXPECT_EQ(Logged("Cell graphic: could not create svg object for " + plain), !c.made) << c.name;
    EXPECT_EQ(Logged("Cell graphic: missing base layer for " + plain), !c.made) << c.name;
    if (graphic != nullptr) {
      EXPECT_EQ(graphic->Children().size() >= 1, true) << c.name;
    }
    // The second request must return the same pointer and log nothing. For a bad name that means
    // the failure itself is remembered and not tried again.
    logs.clear();
    EXPECT_EQ(GetCellGraphic(c.name), graphic) << c.name;  // remembered, success or failure
    EXPECT_TRUE(logs.empty()) << c.name;
  }
  // About one and a half tiles across: the 40-unit drawing's radius-17 body is 17 x 28.5 / 40.
  auto* basic = static_cast<PolySprite*>(GetCellGraphic("cell_basic.svg"));
  EXPECT_NEAR(basic->maxX, 17.0f * 28.5f / 40.0f, 0.05f);
}

TEST_F(BrainDrawTest, ASomaShowsItsActivityInItsGraphic) {
  struct Case {
    float voltage;
    bool ghost, ablated;
    float activity, alpha;
  };
  // The living rows fit a straight ramp from -80 to -10, held at both ends: -45 is 35 of the 70
  // steps, so 0.5. Ghost and ablated cells stay at 0 even at a voltage of 30, and only the ghost
  // is also half transparent.
  const Case cases[] = {{-95, false, false, 0, 1}, {-80, false, false, 0, 1}, {-45, false, false, 0.5f, 1},
                        {-10, false, false, 1, 1}, {30, false, false, 1, 1},  {30, true, false, 0, 0.5f},
                        {30, false, true, 0, 1}};
  Biobit* soma = Soma(T(0, 0, 0));
  soma->look.graphic = "cell_basic.svg";
  // Without a growth timer the soma is drawn as fully grown; otherwise growth would change the
  // alpha checked below.
  BiobitTestAccess::GrowTimer(*soma).reset();
  for (const Case& c : cases) {
    soma->smoothedVoltage = c.voltage;
    // Both flags are written in every round because the same soma is used for all the rows.
    soma->GetCell()->ghost = c.ghost;
    soma->GetCell()->ablated = c.ablated;
    Clear();
    DrawGanglionBiobits(false, *G(), layer);
    const std::vector<const DrawRecord*> tris = Ops(DrawOp::Triangles);
    ASSERT_FALSE(tris.empty()) << c.voltage;
    const DrawRecord& base = *tris.front();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR((&base.r)[k], kActive[k] * c.activity, 1e-5f) << c.voltage;
    EXPECT_FLOAT_EQ(base.alpha, c.alpha) << c.voltage;
    // An ablated cell shows the dead graphic: its design is a dark red cross.
    const bool cross = std::any_of(tris.begin(), tris.end(), [](const DrawRecord* r) {
      return std::fabs(r->r - 0x40 / 255.0f) < 1e-3f && std::fabs(r->g - 0x20 / 255.0f) < 1e-3f;
    });
    EXPECT_EQ(cross, c.ablated) << c.voltage;
  }
}

TEST_F(BrainDrawTest, MirroredAxonTilesStayDarkUntilASpikePasses) {
  Biobit* soma = Soma(T(0, 0, 0));
  Biobit* first = Grow(soma, T(1, -1, 0));
  Biobit* outer = Grow(first, T(2, -2, 0));
  // Gives the outer tile a neighbour on each side, so that it draws two half lines.
  Biobit* last = Grow(outer, T(3, -3, 0));
  for (Biobit* b : {soma, first, outer, last}) {
    // High enough for full activity, so a dark tile can only come from the missing spike and not
    // from a low voltage.
    b->smoothedVoltage = 20;
    BiobitTestAccess::GrowTimer(*b).reset();
  }
  const Vector2 at = outer->Tile()->GetPosition();
  for (int spike : {0, 3}) {
    outer->spikeCounter = spike;
    Clear();
    DrawGanglionBiobits(false, *G(), layer);
    const auto tris = TrianglesNear(at, 4.0f);
    ASSERT_EQ(tris.size(), 4u);  // two half lines, two triangles each
    // A passing spike lights the tile to 0.9, a green of 0.77 x 0.9 = 0.693, whatever its voltage
    // says.
    const float a = spike > 0 ? 0.9f : 0.0f;
    for (const DrawRecord* r : tris) EXPECT_NEAR(r->g, kActive[1] * a, 1e-5f) << spike;
  }
  soma->GetCell()->simulateAxons = true;  // simulated tiles show their own voltage
  outer->spikeCounter = 0;
  Clear();
  DrawGanglionBiobits(false, *G(), layer);
  for (const DrawRecord* r : TrianglesNear(at, 4.0f)) EXPECT_NEAR(r->g, kActive[1], 1e-5f);
}

TEST_F(BrainDrawTest, LaterBiobitsOnATileDrawTheirConnectionsFainter) {
  for (bool ghost : {false, true}) {
    Clear();
    brain.DestroyAllBiobits();
    // Destroyed biobits stay in the brain's list until they are removed, so this is needed to
    // begin the ghost round with an empty list.
    brain.RemoveDeletedBiobits();
    std::vector<Biobit*> stacked;
    for (int i = 0; i < 3; ++i) {
      Biobit* s = Soma(T(0, 0, 0));
      s->GetCell()->ghost = ghost;
      Grow(s, T(0, 2, -2), kAxon);
      stacked.push_back(s);
    }
    DrawGanglionBiobits(true, *G(), layer);
    std::vector<float> alphas;
    for (const DrawRecord* r : TrianglesNear(T(0, 0, 0)->GetPosition(), 12.0f)) {
      alphas.push_back(r->alpha);
    }
    const float half = ghost ? 0.5f : 1.0f;
    // Each further biobit on the tile halves the alpha, and a ghost halves it once more: 1, 0.5,
    // 0.25 for living cells and 0.5, 0.25, 0.125 for ghosts. Only the presence of each value is
    // checked, as other triangles near the tile are in the list too.
    for (float expected : {1.0f, 0.5f, 0.25f}) {
      EXPECT_TRUE(std::find(alphas.begin(), alphas.end(), expected * half) != alphas.end()) << expected << ghost;
    }
  }
}

TEST_F(BrainDrawTest, SynapseIconsGrowWithStrengthAndTurnInnerBarsAgainstTheLine) {
  LoadBrainGraphics();
  const Vector2 from(0, 0), to(0, 40), mid(0, 20);
  auto iconSpan = [&](float strength) {
    Clear();
    layer.SetColor(1, 0, 0, 1);
    DrawHalfConnection(from, layer, to, kAxon, "Excite", 1.0f, 1.0f, strength, false);
    std::vector<const DrawRecord*> icon;
    for (const DrawRecord* r : Ops(DrawOp::Triangles)) {
      // A strength that is not a number must not reach the coordinates, so every corner is
      // checked, those of the line included.
      for (const auto& v : r->vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
      if (r->vertices[0].y > 12.0f) icon.push_back(r);  // the line ends at the midpoint, the icon is around it
    }
    return Span(icon);
  };
  // The span at strength 1 is the unit, so the cases below check ratios and don't depend on the
  // icon's actual size.
  const float unit = iconSpan(1.0f);
  ASSERT_GT(unit, 0.0f);
  struct Case {
    float strength, scale;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // The scale is 1 + (strength - 1) / 3 with the strength held between 0.25 and 2.5: 0.625 gives 1
  // - 0.125 = 0.875, and 40 counts as 2.5 and gives 1.5. Infinity is not held at the upper end;
  // like NaN, it is drawn as strength 1.
  for (const Case& c : {Case{0.1f, 0.75f}, Case{0.25f, 0.75f}, Case{0.625f, 0.875f}, Case{1.75f, 1.25f},
                        Case{2.5f, 1.5f}, Case{40.0f, 1.5f}, Case{nan, 1.0f}, Case{inf, 1.0f}}) {
    EXPECT_NEAR(iconSpan(c.strength) / unit, c.scale, 1e-3f) << c.strength;
  }

  // The inhibit bar's inner shape: blue on a dark line, black on a lit one.
  for (float red : {0.0f, 0.6f}) {
    Clear();
    layer.SetColor(red, 0, 0, 1);
    DrawHalfConnection(from, layer, to, kAxon, "Inhibit", 1.0f, 1.0f, 1.0f, false);
    const std::vector<const DrawRecord*> tris = Ops(DrawOp::Triangles);
    ASSERT_GE(tris.size(), 6u);
    // The inner shape is drawn after the outer one, so it owns the last triangle.
    const DrawRecord& inner = *tris.back();
    EXPECT_FLOAT_EQ(inner.r, red == 0 ? 0x5D / 255.0f : 0.0f) << red;
    EXPECT_FLOAT_EQ(inner.b, red == 0 ? 0xA8 / 255.0f : 0.0f) << red;
    // Triangles 0 and 1 are the line itself, so index 2 is the first one of the icon.
    EXPECT_FLOAT_EQ(tris[2]->r, red);  // the outer shape keeps the line's colour
  }

  // Along a horizontal line the arrow points on to the receiving side and the bar stands across.
  const Vector2 right(40, 0);
  for (const char* kind : {"Excite", "Inhibit"}) {
    Clear();
    DrawHalfConnection(from, layer, right, kAxon, kind, 1.0f, 1.0f, 1.0f, false);
    const auto tris = Ops(DrawOp::Triangles);
    float tipX = 20, lo = 1e9f, hi = -1e9f, top = 1e9f, bottom = -1e9f;
    // Starts after the line's two triangles. The icon sits around the midpoint, x = 20, and the
    // tip is the corner farthest from it on either side, so an arrow pointing back would give a
    // tip below 20 and fail.
    for (size_t i = 2; i < tris.size(); ++i) {
      for (const auto& v : tris[i]->vertices) {
        if (std::fabs(v.x - 20) > std::fabs(tipX - 20)) tipX = v.x;
        lo = std::min(lo, v.x);
        hi = std::max(hi, v.x);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
      }
    }
    if (std::string(kind) == "Excite") {
      EXPECT_GT(tipX, 24.0f);
    } else {
      // Standing across a horizontal line means being tall and narrow: more than twice as high as
      // wide.
      EXPECT_GT(bottom - top, 2 * (hi - lo));
    }
  }

  // Plain connections carry no icon; dendrites are three squares, flat ones a wide line.
  for (const char* kind : {"-1", "Synapse"}) {
    Clear();
    DrawHalfConnection(from, layer, to, kAxon, kind, 1.0f, 1.0f, 1.0f, false);
    EXPECT_EQ(Ops(DrawOp::Triangles).size(), 2u) << kind;
  }
  Clear();
  DrawHalfConnection(from, layer, to, kDendrite, "-1", 1.0f, 1.0f, 1.0f, false);
  const auto squares = Ops(DrawOp::Rect);
  ASSERT_EQ(squares.size(), 3u);
  // The half connection runs from 0 to 20, so the middle square is centred on 10.
  EXPECT_FLOAT_EQ(squares[1]->rect[1] + squares[1]->rect[3] / 2, 10.0f);
  EXPECT_FLOAT_EQ(squares[0]->rect[2], 8.0f);  // 1.6 x the width of 5
  Clear();
  DrawHalfConnection(from, layer, to, kDendrite, "Excite", 1.0f, 1.0f, 1.0f, true);
  // Flat drawing replaces the squares with a line and drops the icon too: "Excite" would otherwise
  // add triangles to these two.
  ASSERT_EQ(Ops(DrawOp::Triangles).size(), 2u);
  EXPECT_FLOAT_EQ(LineWidth(*Ops(DrawOp::Triangles)[0]), 20.0f);
}

TEST_F(BrainDrawTest, AGrowingBiobitStartsLargeAndFaint) {
  Biobit* soma = Soma(T(0, 0, 0));
  soma->look.graphic = "cell_basic.svg";
  soma->smoothedVoltage = -80;
  // The base's first triangle: its width and alpha, and the design's alpha.
  struct Look {
    float width, alpha, designAlpha;
  };
  auto look = [&]() {
    Clear();
    DrawGanglionBiobits(false, *G(), layer);
    const auto tris = Ops(DrawOp::Triangles);
    return Look{Span({tris.front()}), tris.front()->alpha, tris.back()->alpha};
  };
  GrowthTimer& timer = BiobitTestAccess::GrowTimer(*soma);
  // The flag alone makes the soma count as grown, whatever time remains. The brain is never
  // updated in this test, so the timer keeps the values set here.
  timer->done = true;
  const Look grown = look();
  timer->done = false;
  // Multiplying first keeps the integer arithmetic exact: a soma's 200 ms leaves 150, while 3 / 4
  // on its own would be 0.
  timer->remaining = timer->duration * 3 / 4;  // growth 0.5
  const Look growing = look();
  EXPECT_NEAR(growing.width / grown.width, 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(grown.alpha, 1.0f);
  EXPECT_FLOAT_EQ(growing.alpha, 0.25f);
  EXPECT_FLOAT_EQ(growing.designAlpha, 0.25f);  // the design takes the graphic's alpha
}

// One ganglion with everything the full view shows: the flat miniature
// leaves out all but the background, the (wider) lines and the cell bodies.
TEST_F(BrainDrawTest, TheFlatMiniatureLeavesOutTheDetails) {
  brain.optogeneticsLight = 1;
  Biobit* a = Soma(T(0, 0, 0));
  a->look.graphic = "cell_basic.svg";
  a->look.text = "A";
  a->SetOptoType(1);
  Biobit* axon = Grow(a, T(1, -1, 0));
  Biobit* b = Soma(T(3, -3, 0));
  b->look.graphic = "cell_basic.svg";
  axon->AddSynapse(b, "excite");
  // Spelled like the kind for which DrawHalfConnection draws an arrow; the script name above is in
  // lower case.
  axon->Synapses().back()->name = "Excite";
  T(2, 0, -2)->highlighted = true;
  T(-2, 0, 2)->marked = true;
  for (const auto& bit : brain.Biobits()) BiobitTestAccess::GrowTimer(*bit).reset();
  uint8_t px[4 * 4 * 4] = {};
  // The list is shared beyond this test, so it is emptied before the three small frames go in and
  // again at the end.
  lightImage().clear();
  for (int i = 0; i < 3; ++i) lightImage().push_back(Image::FromPixels(4, 4, px, 0.5f, 0.5f));

  DrawGanglion(&layer, G(), {0, 0}, 0, 1, false);
  const size_t fullImages = Ops(DrawOp::Image).size();
  EXPECT_GE(fullImages, 2u);  // the glow's frames and the light-sensitivity icon
  EXPECT_EQ(Ops(DrawOp::Text).size(), 1u);
  EXPECT_EQ(Ops(DrawOp::Rect).size(), 1u);
  // The width and the counts are copied out as plain numbers, because Clear drops the records they
  // come from.
  const float fullWidth = LineWidth(*TrianglesNear(axon->Tile()->GetPosition(), 3.0f).front());
  const size_t fullTriangles = Ops(DrawOp::Triangles).size();

  Clear();
  DrawGanglion(&layer, G(), {0, 0}, 0, 1, true);
  EXPECT_TRUE(Ops(DrawOp::Image).empty());
  EXPECT_TRUE(Ops(DrawOp::Text).empty());
  EXPECT_TRUE(Ops(DrawOp::Rect).empty());
  EXPECT_LT(Ops(DrawOp::Triangles).size(), fullTriangles);
  // A line's corners lie half its width from the tile's centre. At a width of 5 that is 2.5,
  // within the radius of 3 used above; four times as wide it is 10, hence the radius of 12 here.
  EXPECT_NEAR(LineWidth(*TrianglesNear(axon->Tile()->GetPosition(), 12.0f).front()), 4 * fullWidth, 1e-3f);
  // The background hexagon comes first, in the ganglion's colour.
  const DrawRecord& background = *Ops(DrawOp::Triangles).front();
  const ZelColor colour = G()->GetColour();
  EXPECT_FLOAT_EQ(background.r, colour.GetR());
  EXPECT_FLOAT_EQ(background.b, colour.GetB());
  lightImage().clear();
}

TEST_F(BrainDrawTest, HoldingVShowsVoltagesAndFailuresAreReportedOnce) {
  Biobit* soma = Soma(T(0, 0, 0));
  soma->voltage = -64.7f;
  soma->look.text = "go";
  soma->look.graphic = "nowhere.svg";
  logs.clear();
  DrawGanglionBiobits(false, *G(), layer);
  ASSERT_EQ(Ops(DrawOp::Text).size(), 1u);
  EXPECT_EQ(Ops(DrawOp::Text)[0]->text, "go");
  // SetUp has reset the brain graphics, so this first drawing really tries the file and reports
  // it.
  EXPECT_TRUE(Logged("invalid bit graphic name!: 'nowhere.svg'"));
  GameInput().KeyEvent('V', true);
  Clear();
  logs.clear();
  DrawGanglionBiobits(false, *G(), layer);
  ASSERT_EQ(Ops(DrawOp::Text).size(), 1u);
  // The voltage takes the place of the biobit's own text, still a single text, and is cut toward
  // zero: -64.7 shows as -64, not -65.
  EXPECT_EQ(Ops(DrawOp::Text)[0]->text, "-64");
  // Drawn every frame, the missing graphic is tried and logged once only.
  EXPECT_FALSE(Logged("invalid bit graphic name!: 'nowhere.svg'"));
  EXPECT_FALSE(Logged("Cell graphic: could not create svg object for nowhere.svg"));

  logs.clear();
  // A null ganglion is reported and must not crash the drawing.
  DrawGanglion(&layer, nullptr, {0, 0}, 0, 1, false);
  EXPECT_TRUE(Logged("ERROR: Can't draw null ganglion!"));
  brain.paused = true;
  Clear();
  DrawGanglion(&layer, G(), {0, 0}, 0, 1, false);
  // While the brain is paused DrawGanglion records nothing at all, not even the background
  // hexagon.
  EXPECT_TRUE(Records().empty());
}

}  // namespace
