/*
 * Converts small inline drawings and the effect drawings of the data folder to sprites, and checks
 * their order, layer filter, colour, size and logged errors. The inline cases load their text into
 * a local SVG and convert that one drawing several times, so they also show that a conversion does
 * not use it up. The last case goes through the asset loader instead: the data root has to be set
 * before it loads, and the asset caches are emptied at its end.
 */
#include <gtest/gtest.h>

#include "geometry/svg/SVG.h"
#include "platform/files/Files.h"
#include "support/TestServices.h"
#include "render/sprites/SpritesFromSvg.h"
#include "SpriteTestKit.h"
#include "support/AssetCacheReset.h"

namespace {

// The design group comes first in the text although its sprite is expected last, so the fixture
// can tell document order from layer order.
constexpr const char* kTwoLayers = R"(<svg xmlns:inkscape="x" width="10" height="10">
  <g inkscape:label="design"><rect x="0" y="0" width="2" height="2" fill="#00ff00"/></g>
  <g inkscape:label="base">
    <rect x="0" y="0" width="4" height="4" fill="#ff0000" fill-opacity="0.5"/>
    <rect x="5" y="5" width="1" height="1" fill="#0000ff"/>
  </g>
</svg>)";

TEST(SpritesFromSvg, OneSpritePerObjectInLayerOrderNamedAndColoured) {
  SVG drawing;
  drawing.Load(kTwoLayers, 0, 0);
  auto all = SpritesFromSvg(&drawing, 20, "");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->layerName, "base");
  EXPECT_EQ(all[2]->layerName, "design");
  EXPECT_FLOAT_EQ(all[0]->color.rgb.x, 1);
  EXPECT_FLOAT_EQ(all[0]->color.alpha, 0.5f);
  EXPECT_FLOAT_EQ(all[2]->color.rgb.y, 1);
  EXPECT_EQ(all[0]->triangleCount, 2);
  EXPECT_FLOAT_EQ(all[0]->size.x, 80);  // 4 units times 20
  EXPECT_FLOAT_EQ(all[0]->scale, 1);
  EXPECT_FLOAT_EQ(all[0]->x, 0);

  // Naming a layer keeps only the objects in it, here one of the three.
  auto design = SpritesFromSvg(&drawing, 1, "design");
  ASSERT_EQ(design.size(), 1u);
  // A name that no layer has and a null drawing both give an empty list.
  EXPECT_TRUE(SpritesFromSvg(&drawing, 1, "nope").empty());
  EXPECT_TRUE(SpritesFromSvg(nullptr, 1, "").empty());
}

TEST(SpritesFromSvg, FillAlphaIsNotClampedAndCirclesAreReportedEachTime) {
  SVG drawing;
  drawing.Load(R"(<svg width="10" height="10"><rect width="2" height="2" fill="#ffffff" fill-opacity="1.5"/>
    <circle cx="5" cy="5" r="2" fill="#ffffff"/></svg>)",
               0, 0);
  SpriteLogCapture log;
  auto sprites = SpritesFromSvg(&drawing, 1, "");
  // Run again only for its log line; the sprites are dropped.
  SpritesFromSvg(&drawing, 1, "");
  ASSERT_FALSE(sprites.empty());
  EXPECT_FLOAT_EQ(sprites[0]->color.alpha, 1.5f);
  int reports = 0;
  // The comparison adds 1 for a line that begins with the message. One circle converted twice
  // gives 2, so the message is not held back after its first use.
  for (const auto& l : log.lines) reports += l.find("ERROR: Support for circle SVGs has been discontinued") == 0;
  EXPECT_EQ(reports, 2);
}

// The effect drawings of the room load as sprites through the built-in loader.
TEST(SpritesFromSvg, EffectDrawingsOfTheGameData) {
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  Files::SetDataRoot(SourceDir() + "/data/");
  SpriteLogCapture log;
  struct Case {
    const char* path;
    size_t atLeast;
  };
  for (Case c :
       {Case{"gfx/effects/bubble.svg", 1}, Case{"gfx/effects/dust.svg", 1}, Case{"gfx/effects/touched.svg", 3}}) {
    const SvgRef drawing = LoadSvgAsset(c.path, 0.5f, 0.5f);
    auto sprites = SpritesFromSvg(drawing.get(), 1, "");
    ASSERT_GE(sprites.size(), c.atLeast) << c.path;
    for (const auto& s : sprites) {
      EXPECT_GT(s->triangleCount, 0) << c.path;
      EXPECT_GT(s->size.x, 0) << c.path;
      EXPECT_LT(std::fabs(s->centerX), s->size.x) << c.path;  // drawn around the handle
      EXPECT_GT(s->color.alpha, 0) << c.path;
    }
  }
  EXPECT_FALSE(log.Has("ERROR"));
  EmptyAssetCaches();
}

}  // namespace
