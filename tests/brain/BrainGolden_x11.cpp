// One ganglion in the full brain view, drawn through the OpenGL ES backend in
// a hidden window and compared with a golden image: two somas, an axon and a
// dendrite, the three synapse kinds, a highlighted and a marked tile, the
// loose ends on the ports and the blue glow of light 1. Set
// DENDRELL_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/cells/Synapse.h"
#include "platform/Random.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/SceneAssetsServices.h"
#include "render/ZelLight.h"
#include "support/AssetCacheReset.h"
#include "support/GlGoldenTest.h"
#include "support/StandInLightScripts.h"
#include "support/BiobitTestAccess.h"

namespace {

// Side of the square target in pixels. Rgb uses it as the row length, so the pixels read back must
// be exactly this wide.
constexpr int kSize = 256;

class BrainGoldenTest : public GlGoldenTest {
 protected:
  StandInLightScripts lightScripts;
  void SetUp() override {
    GlGoldenTest::SetUp();
    SetLightScripts(&lightScripts);
    // A skip raised in the base SetUp returns from that function alone, so this one has to stop by
    // itself before touching the brain graphics.
    if (IsSkipped()) return;
    // Biobit ids come from the shared random generator, so the seed is set before anything is
    // placed and each run draws the same ids.
    GameRandom::SetSeed(30);
    ResetBrainGraphics();
    brain.Init();
  }
  // gtest calls this after a skipped SetUp too, so these steps must also work when nothing was
  // loaded.
  void TearDown() override {
    ResetBrainGraphics();
    lightImage().clear();
    EmptyAssetCaches();
    GlGoldenTest::TearDown();
  }

  // The brain takes ownership in the last step and the returned pointer is borrowed. The id is
  // taken from the same brain, which avoids the ids it already holds.
  Biobit* Place(Cell* cell, int type, int x, int y, int z) {
    auto b = std::make_unique<Biobit>();
    b->Setup();
    b->SetNeuriteType(type);
    BiobitTestAccess::GrowTimer(*b).reset();
    b->TakeNewId(brain);
    b->SetCell(cell);
    b->PlaceOnTile(brain.CurrentGanglion()->GetTileAt(x, y, z), true);
    return brain.AddBiobit(std::move(b));
  }
  Biobit* Soma(int x, int y, int z, float voltage) {
    Biobit* soma = Place(brain.GetOrCreateCell(brain.NewCellId()), kSoma, x, y, z);
    soma->look.graphic = "cell_basic.svg";
    soma->smoothedVoltage = voltage;
    return soma;
  }
  // Relies on AddSynapse appending: back() is then the new synapse, whose name and strength are
  // overwritten once it exists.
  void Link(Biobit* from, Biobit* to, const char* kind, float strength) {
    from->AddSynapse(to, "t_none");
    from->Synapses().back()->name = kind;
    from->Synapses().back()->strength = strength;
  }

  Brain brain;
};

// Expects x and y from 0 to 255 and drops alpha. Pixel (2, 2) starts at byte (2 * 256 + 2) * 4 =
// 2056.
std::array<int, 3> Rgb(const std::vector<uint8_t>& px, int x, int y) {
  const uint8_t* p = &px[(static_cast<size_t>(y) * kSize + x) * 4];
  return {p[0], p[1], p[2]};
}

TEST_F(BrainGoldenTest, AFullGanglionView) {
  SceneAssetsServices().LoadLightImage();
  brain.optogeneticsLight = 1;
  Biobit* sender = Soma(-2, 1, 1, -20);
  Biobit* axon = Place(sender->GetCell(), kAxon, -1, 1, 0);
  axon->smoothedVoltage = -20;
  axon->spikeCounter = 3;
  Biobit::Connect(sender, axon);
  Biobit* receiver = Soma(1, 0, -1, -75);
  Biobit* dendrite = Place(receiver->GetCell(), kDendrite, 0, 0, 0);
  Biobit::Connect(receiver, dendrite);
  Biobit* third = Soma(0, -2, 2, -45);
  Biobit* fourth = Soma(-2, 3, -1, -60);
  Link(axon, dendrite, "Excite", 1.0f);
  Link(axon, third, "Inhibit", 2.5f);
  Link(axon, fourth, "Modulate", 0.25f);
  brain.CurrentGanglion()->GetTileAt(3, -3, 0)->highlighted = true;
  brain.CurrentGanglion()->GetTileAt(-3, 0, 3)->marked = true;

  auto target = Image::CreateTarget(kSize, kSize);
  ASSERT_TRUE(target);
  Canvas canvas;
  canvas.SetRenderTarget(target.get());
  // Blue 0.05 comes out near 13 of 255, well below the 60 that the corner check allows.
  canvas.Clear(0.02f, 0.03f, 0.05f, 1);
  DrawLayer layer;
  layer.Init();
  DrawGanglion(&layer, brain.CurrentGanglion(), {kSize / 2.0f, kSize / 2.0f}, 0, 0.5f, false);
  canvas.RenderDrawList(layer);
  const std::vector<uint8_t> px = ReadTopFirst(canvas, kSize, kSize);

  // The corners stay dark; the marked tile is a white square.
  EXPECT_LT(Rgb(px, 2, 2)[2], 60);
  // Repeats the placement given to DrawGanglion, centre 128 and scale 0.5, so the two must change
  // together.
  const Vector2 mark = Ganglion::CubeToPosition(Vector3(-3, 0, 3));
  const auto marked =
      Rgb(px, static_cast<int>(kSize / 2.0f + mark.x * 0.5f), static_cast<int>(kSize / 2.0f + mark.y * 0.5f));
  // Red is checked as well as blue because a blue glow could raise the blue channel without any
  // white mark.
  EXPECT_GT(marked[0], 200);
  EXPECT_GT(marked[2], 200);
  ExpectMatchesGolden(px, kSize, kSize, "brain_ganglion");
}

}  // namespace
