// A light drawn as the game draws it: the glow image loaded at start-up
// through the image cache, one light over a dark layer on the OpenGL ES
// backend under a hidden window, compared against a golden image. Set
// DENDRELL_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/SceneAssetsServices.h"
#include "render/ZelLight.h"
#include "support/GlGoldenTest.h"

namespace {

constexpr int kSize = 128;

class LightGoldenTest : public GlGoldenTest {
 protected:
  void TearDown() override {
    lightImage().clear();
    ClearImageCache();
    GlGoldenTest::TearDown();
  }
};

// Brightness of a pixel of a top-first RGBA buffer.
int Brightness(const std::vector<uint8_t>& px, int x, int y) {
  const uint8_t* p = &px[(static_cast<size_t>(y) * kSize + x) * 4];
  return p[0] + p[1] + p[2];
}

TEST_F(LightGoldenTest, OneLightOverADarkLayerIsBrightestAtItsCentre) {
  std::vector<std::string> lines;
  SetLogMirror([&](const std::string& m) { lines.push_back(m); });
  ClearImageCache();
  SceneAssetsServices().LoadLightImage();
  SetLogMirror(nullptr);
  ASSERT_EQ(lightImage().size(), 3u);
  EXPECT_EQ(lines, std::vector<std::string>{"loading gfx : 'gfx/unsheeted/light/light.png'"});
  EXPECT_EQ(lightImage()[0]->Width() * 3, LoadImageAsset(AssetsServices::kLightImage)->Width());

  auto target = Image::CreateTarget(kSize, kSize);
  ASSERT_TRUE(target);
  Canvas canvas;
  canvas.SetRenderTarget(target.get());
  canvas.Clear(0.02f, 0.04f, 0.08f, 1);
  DrawLayer layer;
  layer.SetColor(0.05f, 0.08f, 0.12f);
  layer.DrawRect(0, 0, kSize, kSize);  // the dark layer under the light
  ZelLight light;
  light.SetDefaults();
  light.params["pulsemag"] = 0;  // no pulse: the size does not depend on the timer's phase
  light.params["g"] = 0.8f;
  light.params["b"] = 0.5f;
  light.Draw(&layer, {kSize / 2, kSize / 2}, 0, 0.75f);  // frames 96 pixels across
  canvas.RenderDrawList(layer);
  const std::vector<uint8_t> px = ReadTopFirst(canvas, kSize, kSize);

  const int centre = Brightness(px, kSize / 2, kSize / 2);
  const int edge = Brightness(px, kSize / 2 + 24, kSize / 2);  // where the glow fades out
  const int corner = Brightness(px, kSize - 1, kSize - 1);
  EXPECT_GT(centre, edge + 60);
  EXPECT_GT(edge, corner);
  EXPECT_GT(centre, 3 * corner);
  ExpectMatchesGolden(px, kSize, kSize, "light");
}

}  // namespace
