// The dish drawn as the game draws it: the default creature and a creature
// of two branches (the second white, carrying a light), each with its brain
// in miniature over its core, over the dish's background, through the OpenGL
// ES backend in a hidden window, compared with a golden image. Set
// DENDRELL_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "app/time/PulseTimers.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/Ganglion.h"
#include "gui/ZelCanvas.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/Image.h"
#include "render/SceneAssetsServices.h"
#include "render/ZelLight.h"
#include "render/particles/ZelParticleManager.h"
#include "support/AssetCacheReset.h"
#include "support/GlGoldenTest.h"
#include "support/StandInLightScripts.h"
#include "support/TestServices.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

class CreatureGoldenTest : public GlGoldenTest {
 protected:
  StandInLightScripts lightScripts;
  void SetUp() override {
    GlGoldenTest::SetUp();
    SetLightScripts(&lightScripts);
    if (IsSkipped()) return;
    Gfx::SetDeviceSize(kWidth, kHeight);
    GameRandom::SetSeed(25);
    ResetBrainGraphics();
  }
  void TearDown() override {
    ResetBrainGraphics();
    lightImage().clear();
    EmptyAssetCaches();
    GlGoldenTest::TearDown();
  }
};

// The pixel's red, green and blue as 0..255.
std::array<int, 3> PixelAt(const std::vector<uint8_t>& px, int x, int y) {
  const uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
  return {p[0], p[1], p[2]};
}

TEST_F(CreatureGoldenTest, TheDefaultCreatureAndAWhiteBranchWithALight) {
  SceneAssetsServices().LoadLightImage();
  auto target = Image::CreateTarget(kWidth, kHeight);
  ASSERT_TRUE(target);
  ZelCanvas canvas;
  canvas.Init();
  canvas.SetRenderTarget(target.get());
  canvas.Resize(kWidth, kHeight);
  canvas.AddLayer("bgcolor", -100, true, 1)->screenSpace = true;
  canvas.FindLayer("main")->scale = 4;  // 2 pixels a unit at the canvas zoom
  canvas.UpdateProjection();
  ZelParticleManager particles;
  DishEngine dish{TestServices::Objects()};
  dish.Init(canvas, particles);

  Creature* plain = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
  plain->SetPosition({-35, 0}, 0);
  Creature* lit = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
  lit->SetPosition({30, 0}, 0);
  ASSERT_NE(plain->baseBranch, nullptr);
  ASSERT_NE(lit->baseBranch, nullptr);
  Polygon piece;
  piece.vertices = MakeSharedVertices({{-12, -5}, {12, -5}, {12, 5}, {-12, 5}});
  auto fin = BranchPoly::Create(dish.physics->world.get(), {58, 0}, 0, {piece}, std::nullopt, ZelColor(1, 1, 1));
  fin->SetParent(lit->baseBranch, false);
  fin->lights.push_back(std::make_shared<ZelLight>());
  fin->lights.back()->SetDefaults();
  fin->lights.back()->params["pulsemag"] = 0;  // the size does not hang on the timer's phase
  Branch* finBranch = lit->AddBranch(std::move(fin));
  dish.KeepCreaturesInRoom();  // one frame update: depths and lights

  dish.Render();
  canvas.RenderLayers();
  const std::vector<uint8_t> px = ReadTopFirst(canvas, kWidth, kHeight);

  // The background, the core in the branch colour and the painted fin.
  const std::array<int, 3> corner = PixelAt(px, 2, 2);
  EXPECT_NEAR(corner[0], 22, 2);
  EXPECT_NEAR(corner[1], 58, 2);
  EXPECT_NEAR(corner[2], 62, 2);
  const std::array<int, 3> core = PixelAt(px, kWidth / 2 - 70 + 14, kHeight / 2);  // the rim the miniature leaves
  EXPECT_NEAR(core[0], 201, 3);
  EXPECT_NEAR(core[1], 191, 3);
  EXPECT_NEAR(core[2], 168, 3);
  // The brain's miniature covers the middle of the core in the ganglion's colour.
  const ZelColor ganglion = plain->brain->CurrentGanglion()->GetColour();
  const std::array<int, 3> brain = PixelAt(px, kWidth / 2 - 70, kHeight / 2);
  EXPECT_NEAR(brain[2], ganglion.GetB() * 255 * ganglion.alpha + core[2] * (1 - ganglion.alpha), 4);
  EXPECT_EQ(finBranch->Depth(), 1);
  ExpectMatchesGolden(px, kWidth, kHeight, "creature_dish");
}

}  // namespace
