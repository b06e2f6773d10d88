// A confirm modal over a layer of buttons and text, rendered by the OpenGL
// ES backend in a hidden window and compared with a golden image. Set
// DENDRELL_UPDATE_GOLDEN=1 to rewrite the golden.
#include <gtest/gtest.h>

#include "gui/modals/ConfirmModal.h"
#include "gui/GuiList.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/files/Files.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/Image.h"
#include "render/FontTable.h"
#include "support/AssetCacheReset.h"
#include "support/GlGoldenTest.h"
#include "support/TestSupport.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

class ConfirmModalGoldenTest : public GlGoldenTest {
 protected:
  void SetUp() override {
    GlGoldenTest::SetUp();
    if (IsSkipped()) return;
    Gfx::SetDeviceSize(kWidth, kHeight);
    FontTable::Clear();
  }
  void TearDown() override {
    FontTable::Clear();
    EmptyAssetCaches();
    GlGoldenTest::TearDown();
  }
};

TEST_F(ConfirmModalGoldenTest, ConfirmModalOverALayer) {
  auto target = Image::CreateTarget(kWidth, kHeight);
  ASSERT_TRUE(target);
  ZelCanvas canvas;
  canvas.Init();
  canvas.SetRenderTarget(target.get());
  canvas.Resize(kWidth, kHeight);
  canvas.AddLayer("hudmodal", 60, false, 1)->screenSpace = true;
  canvas.UpdateProjection();
  canvas.Clear(0.15f, 0.35f, 0.55f, 1);

  // The layer under the modal: a title and two buttons with labels.
  GuiList hud;
  ZelGuiLabel title;
  title.Init("Creature workshop", "rawengulk_bold", 20, 16, &hud);
  ZelGuiShape go, save;
  go.Init(20, 330, 160, 44, 0, &hud);
  go.colour = ZelColor::NewHex(0xE8AB31);
  ZelGuiLabel goLabel;
  goLabel.Init("GO LIVE", "rawengulk", 0, 0);
  goLabel.colour = ZelColor(0, 0, 0, 1);
  go.SetLabel(&goLabel);
  save.Init(460, 330, 160, 44, 1, &hud);
  save.colour = ZelColor(0.2f, 0.8f, 0.4f, 1);
  ZelGuiLabel saveLabel;
  saveLabel.Init("SAVE", "rawengulk", 0, 0);
  save.SetLabel(&saveLabel);
  DrawGuiList("hud", canvas, hud);

  ConfirmModal modal;
  modal.Build();
  modal.Ask("Delete this creature?", "delete", false);
  modal.Open();
  modal.Draw(canvas);

  canvas.RenderLayers();
  ExpectMatchesGolden(ReadTopFirst(canvas, kWidth, kHeight), kWidth, kHeight, "confirm_modal");
}

}  // namespace
