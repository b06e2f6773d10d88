// A relaxed and a contracted muscle drawn as the creature draws them (the
// outer line with its inner child, at three times the size) on the OpenGL ES
// backend under a hidden window, compared against a golden image. Set
// DENDRELL_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include <array>

#include "body/BodyTestSupport.h"
#include "body/limbs/JointSprite.h"
#include "body/muscles/Muscle.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "support/GlGoldenTest.h"

namespace {

constexpr int kSize = 128;

class MuscleGoldenTest : public GlGoldenTest {};

// Red, green and blue of a pixel of a top-first RGBA buffer.
std::array<int, 3> Rgb(const std::vector<uint8_t>& px, int x, int y) {
  const uint8_t* p = &px[(static_cast<size_t>(y) * kSize + x) * 4];
  return {p[0], p[1], p[2]};
}

TEST_F(MuscleGoldenTest, AContractedMuscleIsThickerAndPalerThanARelaxedOne) {
  PhysicsEngine engine;
  engine.Init();
  b2World& world = *engine.world;
  auto relaxed = Muscle::Create(&world, MakeBox(world, 16, 40, 1, 1), MakeBox(world, 112, 40, 1, 1), b2Vec2(0, 0),
                                b2Vec2(0, 0), nullptr, Vector2());
  auto contracted = Muscle::Create(&world, MakeBox(world, 16, 88, 1, 1), MakeBox(world, 112, 88, 1, 1), b2Vec2(0, 0),
                                   b2Vec2(0, 0), nullptr, Vector2());
  for (Muscle* muscle : {relaxed.get(), contracted.get()}) muscle->units[0]->sprite->scale = 3.0f;
  relaxed->Update();  // no soma: relaxed
  contracted->units[0]->SetContraction(1.0f);

  auto target = Image::CreateTarget(kSize, kSize);
  ASSERT_TRUE(target);
  Canvas canvas;
  canvas.SetRenderTarget(target.get());
  canvas.Clear(0.05f, 0.1f, 0.2f, 1);
  DrawLayer layer;
  for (Muscle* muscle : {relaxed.get(), contracted.get()}) muscle->units[0]->sprite->Draw(&layer, true);
  canvas.RenderDrawList(layer);
  const std::vector<uint8_t> px = ReadTopFirst(canvas, kSize, kSize);

  const auto slack = Rgb(px, 64, 40);
  const auto tight = Rgb(px, 64, 88);
  EXPECT_GT(slack[0], 2 * slack[1]);    // dark red
  EXPECT_GT(tight[1], slack[1] + 100);  // the inner line nearly white
  // Thicker: 9 pixels off the axis the contracted line is still drawn, the relaxed one is not.
  const auto water = Rgb(px, 64, 4);
  EXPECT_EQ(Rgb(px, 64, 40 + 9), water);
  EXPECT_NE(Rgb(px, 64, 88 + 9), water);
  ExpectMatchesGolden(px, kSize, kSize, "muscles");
}

}  // namespace
