// The OpenGL ES backend under a real (hidden) window, compared against
// golden images. Set DENDRELL_UPDATE_GOLDEN=1 to rewrite the goldens.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/Log.h"
#include "platform/files/Files.h"
#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Shader.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"
#include "render/FontTable.h"
#include "support/GlGoldenTest.h"
#include "support/TestSupport.h"

namespace {

// Side of the square targets compared with stored images; a change here makes those images the
// wrong size.
constexpr int kImageSide = 128;

// Adds nothing to its base; it gives these tests a suite name of their own.
class RendererGoldenTest : public GlGoldenTest {};

TEST_F(RendererGoldenTest, LayerOfPrimitives) {
  auto target = Image::CreateTarget(kImageSide, kImageSide);
  ASSERT_TRUE(target);
  Canvas canvas;
  canvas.SetRenderTarget(target.get());
  canvas.Clear(0.1f, 0.1f, 0.2f, 1);
  DrawLayer layer;
  layer.SetColor(0.9f, 0.2f, 0.2f);
  layer.DrawRect(8, 8, 40, 24);
  // Half transparent and overlapping the red rectangle, so the picture shows blending over a shape
  // as well as over the cleared ground.
  layer.SetColor(0.2f, 0.8f, 0.3f, 0.5f);
  layer.DrawOval(30, 20, 50, 40);
  layer.SetColor(1, 1, 0.2f);
  // Width 3 takes the route through quads and caps, while the outline below has width 1 and is
  // made of plain lines.
  DrawArc(layer, 12, 90, 90, 28, 28, 0, 270, 3);
  layer.SetColor(1, 1, 1);
  DrawRectOutline(layer, 10, 70, 40, 40, 1);
  DrawFilledSector(layer, 30, 90, 14, 45, 180);
  // Set after the other shapes so that the thick line alone is added to what lies under it.
  layer.SetBlendMode(BlendMode::Additive);
  layer.SetColor(0.2f, 0.2f, 0.9f);
  layer.DrawThickLine(0, 127, 127, 60, 6);
  canvas.RenderDrawList(layer);
  ExpectMatchesGolden(ReadTopFirst(canvas, kImageSide, kImageSide), kImageSide, kImageSide, "primitives");
}

TEST_F(RendererGoldenTest, TextInABakedFont) {
  std::string error;
  auto font = BitmapFont::Load("gfx/fonts/rawengulk", error);
  ASSERT_TRUE(font) << error;
  auto pcs = BitmapFont::Load("gfx/fonts/rawengulkPcs", error);
  ASSERT_TRUE(pcs) << error;
  auto target = Image::CreateTarget(kImageSide, kImageSide);
  Canvas canvas;
  canvas.SetRenderTarget(target.get());
  canvas.Clear(0, 0, 0, 1);
  DrawList list;
  list.SetColor(1, 1, 1);
  // The list is given bare pointers, so both fonts have to live until the list has been rendered.
  list.DrawText("Dendrell", 4, 4, 0, font.get());
  list.SetColor(1, 0.8f, 0.3f);
  // The alignment 0.5 centres the text on x = 64, the middle of the 128 pixel target. The line
  // break checks that both lines are placed, and AV and Wa are pairs where kerning shows.
  list.DrawText("AV Wa\ncentre", 64, 30, 0.5f, font.get());
  list.SetColor(0.4f, 1, 0.6f);
  list.DrawText("0123456789", 4, 90, 0, pcs.get());
  canvas.RenderDrawList(list);
  ExpectMatchesGolden(ReadTopFirst(canvas, kImageSide, kImageSide), kImageSide, kImageSide, "text");
}

TEST_F(RendererGoldenTest, RenderTargetDrawnBack) {
  auto inner = Image::CreateTarget(32, 32, 0.5f, 0.5f);
  ASSERT_TRUE(inner);
  Canvas canvas;
  canvas.SetRenderTarget(inner.get());
  canvas.Clear(0, 0, 0, 0);
  canvas.SetColor(1, 0, 0);
  canvas.DrawRect(0, 0, 32, 8);  // a red band along the top
  canvas.SetColor(0, 0, 1);
  // The two marks differ in colour, size and edge, so a flip or a wrong turn when the target is
  // drawn back changes the picture.
  canvas.DrawRect(0, 24, 16, 8);  // a blue block at the bottom left
  // Finishes the drawing into the inner target before the canvas moves to another one and uses the
  // inner one as a texture.
  canvas.Flush();

  auto outer = Image::CreateTarget(kImageSide, kImageSide);
  canvas.SetRenderTarget(outer.get());
  // Back to white, so that the blue of the block cannot tint the images.
  canvas.SetColor(1, 1, 1);
  canvas.Clear(0.5f, 0.5f, 0.5f, 1);
  canvas.DrawImageAt(inner.get(), 32, 32);
  // At 1.5 times its size the 32 pixel image covers 48 pixels, turned by a quarter.
  canvas.DrawImageTransformed(inner.get(), 96, 96, 90, 1.5f, 1.5f);
  canvas.Flush();
  ExpectMatchesGolden(ReadTopFirst(canvas, kImageSide, kImageSide), kImageSide, kImageSide, "render_target");
}

TEST_F(RendererGoldenTest, ReadBackIsBottomRowFirst) {
  // The window and an image target are separate routes in the backend, and both have to hand back
  // rows in the same order.
  for (bool toWindow : {true, false}) {
    auto target = Image::CreateTarget(64, 64);
    Canvas canvas;
    if (!toWindow) canvas.SetRenderTarget(target.get());
    // Taken from the canvas, because the window's height is not fixed here. With the 64 pixel
    // target, the band fills rows 60 to 63 and row 59 is black.
    const int h = canvas.Height();
    canvas.Clear(0, 0, 0, 1);
    canvas.SetColor(1, 0, 0);
    canvas.DrawRect(0, 0, 16, 4);  // top-left corner of the screen
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(canvas.ReadPixels(0, 0, 16, h, pixels)) << toWindow;
    const size_t stride = 16 * 4;
    // Rows arrive bottom first: the red band is in the last rows.
    EXPECT_EQ(pixels[(h - 1) * stride + 0], 255) << toWindow;
    EXPECT_EQ(pixels[(h - 4) * stride + 0], 255) << toWindow;
    EXPECT_EQ(pixels[(h - 5) * stride + 0], 0) << toWindow;
    EXPECT_EQ(pixels[0], 0) << toWindow;
  }
}

TEST_F(RendererGoldenTest, ShadersBuildOrReportAndFallBack) {
  std::vector<std::string> messages;
  // The sink captures a local vector, so it is taken off again before that vector goes away.
  Gfx::SetLogSink([&](const std::string& m) { messages.push_back(m); });
  Shader broken;
  EXPECT_FALSE(broken.BuildFromSource("this is not GLSL"));
  EXPECT_EQ(messages.size(), 1u);
  Shader tint;
  // One source holds both stages, each behind its own define. Uniform names matter: Green is the
  // one the material sets below.
  ASSERT_TRUE(tint.BuildFromSource(R"(
#ifdef VERTEX
attribute vec2 aPosition; attribute vec2 aTexCoord; attribute vec4 aColor;
uniform mat4 uProjection; varying vec2 vTexCoord;
void main() { vTexCoord = aTexCoord; gl_Position = uProjection * vec4(aPosition, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D ColorTexture; uniform float Green; varying vec2 vTexCoord;
void main() { gl_FragColor = vec4(0.0, Green, 0.0, 1.0) * texture2D(ColorTexture, vTexCoord); }
#endif
)")) << (messages.empty() ? "" : messages.back());
  Gfx::SetLogSink(nullptr);
  Material material(&tint);
  material.SetScalar("Green", 0.5f);
  // A material may refer to a shader that failed to build; drawing with it must still work.
  Material fallback(&broken);
  auto target = Image::CreateTarget(8, 8);
  Canvas canvas;
  canvas.SetRenderTarget(target.get());
  canvas.Clear(0, 0, 0, 1);
  canvas.SetMaterial(&material);
  canvas.DrawRect(0, 0, 4, 8);
  canvas.SetMaterial(&fallback);  // draws with the default program
  canvas.DrawRect(4, 0, 4, 8);
  std::vector<uint8_t> px;
  ASSERT_TRUE(canvas.ReadPixels(0, 0, 8, 8, px));
  // The first pixel's green is 0.5 * 255 = 127.5, and the tolerance covers either rounding. Below,
  // byte 7 * 4 is the red of the last pixel in that row.
  EXPECT_NEAR(px[1], 128, 2);  // tinted half: green 0.5
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[7 * 4 + 0], 255);  // default half: white
}

}  // namespace
