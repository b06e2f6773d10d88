/*
 * Checks the path from drawing calls to backend draws. A DrawList transforms primitives by its
 * current matrix, gathers them into batches and notes each call as a record; a Canvas takes in
 * whole lists or direct drawing and sends it to the backend on Flush. Records can therefore be
 * read right after a drawing call, but Draws only after Flush. A RecordingScope stands in for the
 * graphics device and has to exist before images, shaders or targets are created. Shaders and
 * materials are tested at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/DrawList.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Shader.h"
#include "support/GfxTestSupport.h"

namespace {

std::unique_ptr<Image> WhitePixels(int w, int h) {
  // Four bytes a pixel, all at 255. The cast comes first so that the product is computed as size_t
  // and not as int.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
  return Image::FromPixels(w, h, px.data());
}

TEST(Affine2D, ComposesInLocalCoordinates) {
  Affine2D m;
  // Calls chain from the outside in, so a point is scaled first, then rotated, then moved. (1, 0)
  // becomes (2, 0), then (0, -2), then (10, 3).
  m.Translate(10, 5).Rotate(90).Scale(2, 3);
  // Local x goes up the screen (counter-clockwise with y down), scaled by 2.
  Vec2f p = m.Apply(1, 0);
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 3, 1e-4);
  // (0, 1) is scaled to (0, 3), turned to (3, 0) and moved to (13, 5).
  Vec2f q = m.Apply(0, 1);
  EXPECT_NEAR(q.x, 13, 1e-4);
  EXPECT_NEAR(q.y, 5, 1e-4);
}

TEST(DrawList, RecordsStateAndTransformedVertices) {
  RecordingScope rec;
  DrawList list;
  list.SetColor(0.25f, 0.5f, 0.75f, 0.5f);
  list.SetBlendMode(BlendMode::Additive);
  list.PushMatrix();
  list.TranslateRotateScale(100, 50, 0, 2, 2);
  // The rectangle runs from (1, 2) to (4, 6) in local units. Doubled and moved by (100, 50), that
  // is (102, 54) to (108, 62), which vertices 0 and 2 must show.
  list.DrawRect(1, 2, 3, 4);
  list.PopMatrix();
  list.DrawLine(0, 0, 5, 0);

  const auto& records = rec.backend.Records();
  ASSERT_EQ(records.size(), 2u);
  const DrawRecord& rect = records[0];
  EXPECT_EQ(rect.op, DrawOp::Rect);
  EXPECT_FLOAT_EQ(rect.r, 0.25f);
  EXPECT_FLOAT_EQ(rect.b, 0.75f);
  EXPECT_FLOAT_EQ(rect.alpha, 0.5f);
  EXPECT_EQ(rect.blend, BlendMode::Additive);
  EXPECT_FLOAT_EQ(rect.matrix.tx, 100);
  ASSERT_EQ(rect.vertices.size(), 4u);
  EXPECT_FLOAT_EQ(rect.vertices[0].x, 102);
  EXPECT_FLOAT_EQ(rect.vertices[0].y, 54);
  EXPECT_FLOAT_EQ(rect.vertices[2].x, 108);
  EXPECT_FLOAT_EQ(rect.vertices[2].y, 62);

  const DrawRecord& line = records[1];
  EXPECT_EQ(line.op, DrawOp::Lines);
  EXPECT_FLOAT_EQ(line.matrix.tx, 0);  // popped
  ASSERT_EQ(line.vertices.size(), 2u);
  // A line's u runs along its length, so its second end has u 1.
  EXPECT_FLOAT_EQ(line.vertices[1].u, 1);
  EXPECT_FLOAT_EQ(line.vertices[1].v, 0);
}

TEST(DrawList, MatrixStackWrapsInsteadOfOverflowing) {
  DrawList list;
  for (int i = 0; i < 100; ++i) {
    list.PushMatrix();
    list.Translate(1, 0);
  }
  // Push number i, counted from 0, saves tx = i. The 64 pops give back 99 down to 36, so the last
  // one leaves 36.
  for (int i = 0; i < 64; ++i) list.PopMatrix();
  // 100 pushes on a 64-deep ring: the oldest 36 states were overwritten.
  EXPECT_FLOAT_EQ(list.Matrix().tx, 36);
}

TEST(DrawList, ConsecutiveMatchingPrimitivesShareOneBatch) {
  RecordingScope rec;
  auto imageA = WhitePixels(8, 8);
  auto frames = imageA->SubImage(0, 0, 4, 4);  // same texture
  auto imageB = WhitePixels(8, 8);
  DrawList list;
  list.DrawRect(0, 0, 1, 1);
  list.DrawTriangle(0, 0, 1, 0, 1, 1);
  // Five points, with x and y in turn.
  list.DrawPolygon(std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1, -1, 0.5f}.data(), 5);
  list.DrawOval(0, 0, 4, 4);
  EXPECT_EQ(list.BatchCount(), 1u);  // untextured triangles of every shape
  list.DrawImage(imageA.get());
  list.DrawImage(frames.get());
  EXPECT_EQ(list.BatchCount(), 2u);  // one texture
  list.DrawImage(imageB.get());
  EXPECT_EQ(list.BatchCount(), 3u);  // another texture
  list.SetBlendMode(BlendMode::Multiply);
  list.DrawImage(imageB.get());
  EXPECT_EQ(list.BatchCount(), 4u);  // another blend mode
  // The material keeps to this shader, so the shader is declared first and is destroyed last.
  Shader shader;
  ASSERT_TRUE(shader.Build("v", "f"));
  Material material(&shader);
  list.SetMaterial(&material);
  list.DrawImage(imageB.get());
  EXPECT_EQ(list.BatchCount(), 5u);  // another shader
  list.DrawLine(0, 0, 1, 1);
  EXPECT_EQ(list.BatchCount(), 6u);  // lines are their own kind

  Canvas canvas;
  canvas.RenderDrawList(list);
  canvas.Flush();
  auto draws = rec.backend.Draws();
  // One backend call for each batch, in drawing order: shapes, image A, image B, multiply,
  // material, lines.
  ASSERT_EQ(draws.size(), 6u);
  EXPECT_EQ(draws[1]->id, imageA->TextureId());
  // The image and its sub-image share this draw, with two triangles each.
  EXPECT_EQ(draws[1]->vertexCount, 12u);
  EXPECT_EQ(draws[4]->material, &material);
  EXPECT_EQ(draws[5]->primitive, PrimitiveKind::Lines);
}

TEST(DrawList, PolygonVertexLimits) {
  RecordingScope rec;
  DrawList list;
  // Room for 2341 points, one more than the largest polygon accepted, so that the refused count
  // still has real data behind it.
  std::vector<float> xy(2 * 2341, 1.0f);
  for (int count : {0, 2, 2341}) list.DrawPolygon(xy.data(), count);
  list.DrawPolygon(nullptr, 4);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_TRUE(rec.backend.Records().empty());
  list.DrawPolygon(xy.data(), 3);
  list.DrawPolygon(xy.data(), 2340);
  // A polygon of n points becomes n - 2 triangles: 3 points give 3 vertices, 2340 points give 2338
  // * 3 = 7014.
  EXPECT_EQ(list.VertexCount(), 3u + 2338u * 3u);
}

TEST(DrawList, NullImageDrawsNothing) {
  RecordingScope rec;
  DrawList list;
  list.DrawImage(nullptr);
  list.DrawImageAt(nullptr, 1, 2);
  list.DrawImageTransformed(nullptr, 1, 2, 30, 1, 1);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_TRUE(rec.backend.Records().empty());
}

TEST(DrawList, ImageUsesHandleAndSubRectangle) {
  RecordingScope rec;
  auto sheet = WhitePixels(64, 32);
  // The last two numbers place the handle as a share of the size: half of 8 x 4 is (4, 2), so
  // drawing at (100, 100) puts the corner at (96, 98).
  auto part = sheet->SubImage(16, 8, 8, 4, 0.5f, 0.5f);
  DrawList list;
  list.DrawImageAt(part.get(), 100, 100);
  const DrawRecord& r = rec.backend.Records().at(0);
  EXPECT_EQ(r.op, DrawOp::Image);
  EXPECT_EQ(r.image, part.get());
  EXPECT_FLOAT_EQ(r.vertices[0].x, 96);
  EXPECT_FLOAT_EQ(r.vertices[0].y, 98);
  EXPECT_FLOAT_EQ(r.vertices[0].u, 16.0f / 64);
  EXPECT_FLOAT_EQ(r.vertices[0].v, 8.0f / 32);
  // Texture coordinates are shares of the whole sheet: the right edge is (16 + 8) / 64, the bottom
  // (8 + 4) / 32.
  EXPECT_FLOAT_EQ(r.vertices[2].u, 24.0f / 64);
  EXPECT_FLOAT_EQ(r.vertices[2].v, 12.0f / 32);
}

TEST(Canvas, RenderTargetsViewportsAndReadBack) {
  RecordingScope rec;
  Gfx::SetDeviceSize(800, 600);
  Canvas canvas;
  canvas.SetViewport(10, 20, 100, 50);
  canvas.Clear(0, 0, 0, 1);
  // The window's rows count from the bottom: y 20 + 50 -> GL y 530.
  auto calls = rec.backend.Calls();
  // Without this flag the loop would pass even if no viewport call had been made.
  bool sawViewport = false;
  for (const auto& c : calls) {
    if (c.kind == RecordingBackend::Call::Kind::Viewport) {
      // 600 - (20 + 50) = 530, so the device height must be set before the viewport is.
      EXPECT_EQ(c.rect[1], 530);
      sawViewport = true;
    }
  }
  EXPECT_TRUE(sawViewport);

  auto target = Image::CreateTarget(32, 16);
  ASSERT_TRUE(target);
  canvas.SetRenderTarget(target.get());
  EXPECT_EQ(canvas.Width(), 32);
  EXPECT_EQ(canvas.Height(), 16);
  canvas.DrawRect(0, 0, 4, 4);
  // Drops the calls made for the window, so that what follows holds only the work of this Flush
  // for the target.
  rec.backend.Forget();
  canvas.Flush();
  auto draws = rec.backend.Draws();
  ASSERT_EQ(draws.size(), 1u);
  // On the window y grows down the screen (negative clip-space scale);
  // a target is drawn flipped so that its row 0 is its top.
  EXPECT_GT(draws[0]->projection[5], 0);
  EXPECT_NE(rec.backend.Calls().front().id, 0u);  // bound the target, not the window

  std::vector<uint8_t> pixels;
  EXPECT_FALSE(canvas.ReadPixels(0, 0, 4, 4, pixels));  // the recorder has no pixels
  // The buffer is sized to 4 * 4 pixels of 4 bytes even when reading fails, so its size does not
  // tell success; the result does.
  EXPECT_EQ(pixels.size(), 64u);
  canvas.SetRenderTarget(nullptr);
  // A null target means the window again, with the device size set above.
  EXPECT_EQ(canvas.Width(), 800);
}

TEST(Canvas, PersistentListRendersThroughATransform) {
  RecordingScope rec;
  DrawList layer;
  layer.DrawPoint(1, 1);
  Canvas canvas;
  Affine2D view;
  // The point (1, 1) is doubled to (2, 2) and then moved to (12, 22).
  view.Translate(10, 20).Scale(2, 2);
  canvas.RenderDrawList(layer, view);
  canvas.RenderDrawList(layer, view);
  canvas.Flush();
  auto draws = rec.backend.Draws();
  ASSERT_EQ(draws.size(), 1u);  // both merged into one call
  ASSERT_EQ(draws[0]->vertexCount, 2u);
  EXPECT_FLOAT_EQ(draws[0]->vertices[0].x, 12);
  EXPECT_FLOAT_EQ(draws[0]->vertices[0].y, 22);
  EXPECT_FALSE(layer.IsEmpty());  // rendering keeps the source batches
}

TEST(Shader, FailedBuildIsReportedAndInvalid) {
  RecordingScope rec;
  rec.backend.SetProgramsFail(true);
  Shader shader;
  // The recorder refuses programs here, so the build fails whatever the source says.
  EXPECT_FALSE(shader.BuildFromSource("void main() {}"));
  EXPECT_FALSE(shader.IsValid());
  ASSERT_EQ(rec.messages.size(), 1u);
  // rfind with position 0 looks only at the start, which makes it a test for the prefix.
  EXPECT_EQ(rec.messages[0].rfind("ERROR: shader did not build", 0), 0u);
}

TEST(Material, NamedParameters) {
  RecordingScope rec;
  // A local shader whose defaults the Material constructor asks for, so SizeX is 1024 before the
  // test sets anything.
  struct BlurLike : Shader {
    void SetDefaults(Material& m) const override {
      m.SetScalar("SizeX", 1024);
      m.SetScalar("DirectionX", 1);
    }
  } shader;
  Material material(&shader);
  EXPECT_FLOAT_EQ(material.GetScalar("SizeX"), 1024);
  material.SetScalar("SizeX", 256);
  EXPECT_FLOAT_EQ(material.GetScalar("SizeX"), 256);
  // A name that was never set gives the fallback passed by the caller.
  EXPECT_FLOAT_EQ(material.GetScalar("Missing", -1), -1);
  auto image = WhitePixels(2, 2);
  material.SetTexture("ColorTexture", image->GetTexture());
  ASSERT_NE(material.GetTexture("ColorTexture"), nullptr);
  // GetTexture returns a pointer to the stored texture handle, or null for an unknown name, so it
  // is checked first and then dereferenced twice.
  EXPECT_EQ((*material.GetTexture("ColorTexture"))->Id(), image->TextureId());
  EXPECT_EQ(material.GetTexture("Other"), nullptr);
}

}  // namespace
