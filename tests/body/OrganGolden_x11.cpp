// Organ effects drawn through the OpenGL ES backend: two eye cones, one
// seeing nothing and one at full sight, and a touch glow.
#include <gtest/gtest.h>

#include "body/organs/OrganSight.h"
#include "body/organs/OrganTouch.h"
#include "body/OrganTestKit.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "support/GlGoldenTest.h"

namespace {

constexpr int kImageSide = 128;

class OrganGoldenTest : public GlGoldenTest {
 protected:
  void SetUp() override {
    GlGoldenTest::SetUp();
    kit.SetUp();
  }
  void TearDown() override {
    kit.TearDown();
    GlGoldenTest::TearDown();
  }
  // OrganTest's fixture without its own test body.
  struct Kit : OrganTest {
    void TestBody() override {}
    using OrganTest::SetUp;
    using OrganTest::TearDown;
  } kit;
};

TEST_F(OrganGoldenTest, EyeConesAtTwoLevelsAndATouchGlow) {
  DrawLayer layer;
  auto eye = [&](float y, float level) {
    Biobit* soma = kit.Soma(1);
    kit.AddSlider(soma, "range", 0.6f);
    Branch* body = kit.AddBranch(6, y);
    Branch* branch = kit.AddBranch(14, y, 2.0f);
    branch->SetParent(body, false);
    auto* sight = kit.Make<OrganSight>("sight", branch, soma);
    sight->Act();
    sight->level = level;
    return sight;
  };
  OrganSight* idle = eye(32, 0.0f);
  OrganSight* seeing = eye(92, 1.0f);
  Biobit* soma = kit.Soma(1);
  auto* touch = kit.Make<OrganTouch>("touch", kit.AddBranch(100, 40, 6.0f), soma);
  touch->touchCounter = 2;
  // Long enough for the colours to settle.
  for (int frame = 0; frame < 120; ++frame) {
    idle->UpdateGraphics(&layer);
    seeing->UpdateGraphics(&layer);
    touch->UpdateGraphics(&layer);
  }

  auto target = Image::CreateTarget(kImageSide, kImageSide);
  ASSERT_TRUE(target);
  Canvas canvas;
  canvas.SetRenderTarget(target.get());
  canvas.Clear(0.05f, 0.1f, 0.2f, 1);
  idle->Draw(&layer);
  seeing->Draw(&layer);
  touch->Draw(&layer);
  canvas.RenderDrawList(layer);
  ExpectMatchesGolden(ReadTopFirst(canvas, kImageSide, kImageSide), kImageSide, kImageSide, "organs");
}

}  // namespace
