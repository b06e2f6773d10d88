// The blur on the OpenGL ES backend under a hidden window, compared against
// a golden image. Set DENDRELL_UPDATE_GOLDEN=1 to rewrite it.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "platform/files/Files.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Image.h"
#include "render/BlurShaderEffect.h"
#include "support/GlGoldenTest.h"
#include "support/TestSupport.h"

namespace {

class BlurGoldenTest : public GlGoldenTest {
 protected:
  static void TearDownTestSuite() {
    ShaderCanvas().reset();
    GlGoldenTest::TearDownTestSuite();
  }
};

TEST_F(BlurGoldenTest, ScreenBlursThroughQuarterSizeImages) {
  constexpr int kW = 1024, kH = 768;
  BlurShader shader;
  ASSERT_TRUE(shader.Load());
  BlurShaderEffect blur;
  blur.Init(&shader);
  auto source = Image::CreateTarget(kW, kH), target = Image::CreateTarget(kW, kH);
  ASSERT_TRUE(source && target);
  // Hard-edged shapes: the blur must soften every edge.
  Canvas canvas;
  canvas.SetRenderTarget(source.get());
  canvas.Clear(0.05f, 0.1f, 0.3f, 1);
  canvas.SetColor(1, 0.9f, 0.2f);
  canvas.DrawRect(200, 150, 300, 200);
  canvas.SetColor(0.2f, 1, 0.4f);
  canvas.DrawOval(600, 400, 250, 250);
  canvas.SetColor(1, 1, 1);
  for (int x = 0; x < kW; x += 64) canvas.DrawRect(static_cast<float>(x), 700, 8, 40);
  canvas.Flush();

  blur.Render(source.get(), target.get());
  ASSERT_TRUE(blur.imageA);
  EXPECT_EQ(blur.imageA->Width(), 256);
  EXPECT_EQ(blur.imageA->Height(), 192);

  // Compare a quarter-size copy of the result (the blur has no detail finer than that).
  Canvas reader;
  auto small = Image::CreateTarget(kW / 4, kH / 4);
  reader.SetRenderTarget(small.get());
  reader.SetBlendMode(BlendMode::Opaque);
  reader.DrawImageRect(target.get(), 0, 0, kW / 4.0f, kH / 4.0f, 0, 0, kW, kH);
  const int w = kW / 4, h = kH / 4;
  ExpectMatchesGolden(ReadTopFirst(reader, w, h), w, h, "blur", 16);
}

}  // namespace
