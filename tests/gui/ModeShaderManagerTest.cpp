/*
 * Checks that the blur is attached to the canvas when the "enable_shaders" setting is on and the
 * shader builds, and that a canvas without it still renders. Init ties the manager to a canvas;
 * UpdateEnabled then reads the setting and sets or clears canvas.shaderEffect, so it has to run
 * again after the setting changes. A last test follows a camera's position through its view onto
 * the canvas.
 */
#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/SharedObjects.h"
#include "gui/ModeShaderManager.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "render/ShaderEffect.h"
#include "support/AssetCacheReset.h"
#include "support/GfxTestSupport.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

namespace {

class ModeShaderManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Files::SetDataRoot(SourceDir() + "/data/");
    settings = &shared.MakeOptions();
    canvas.Init();
  }
  TestServices shared;          // the platform's and the game's shared state, fresh for each test
  Options* settings = nullptr;  // made by shared, gone with it
  // Members are destroyed in reverse order, so canvas and rec go while the shared state still
  // exists.
  RecordingScope rec;
  ZelCanvas canvas;
};

TEST_F(ModeShaderManagerTest, SettingSwitchesTheBlurOnAndOff) {
  ModeShaderManager manager{shared.Objects()};
  manager.Init(&canvas);
  EXPECT_EQ(manager.blur->cutoff, 40);
  EXPECT_FLOAT_EQ(manager.blur->downscale, 4);
  EXPECT_EQ(manager.blur->passes, 3);
  manager.UpdateEnabled();
  // Fresh options leave the blur off until the setting says "true".
  EXPECT_EQ(canvas.shaderEffect, nullptr);
  settings->settings["enable_shaders"] = "true";
  manager.UpdateEnabled();
  EXPECT_EQ(canvas.shaderEffect, manager.blur.get());
  settings->settings["enable_shaders"] = "false";
  manager.UpdateEnabled();
  EXPECT_EQ(canvas.shaderEffect, nullptr);
}

TEST_F(ModeShaderManagerTest, ABlurThatDoesNotBuildStaysOffAndTheFrameStillRenders) {
  rec.backend.SetProgramsFail(true);
  settings->settings["enable_shaders"] = "true";
  ModeShaderManager manager{shared.Objects()};
  manager.Init(&canvas);
  manager.UpdateEnabled();
  EXPECT_EQ(canvas.shaderEffect, nullptr);
  // Without something in a layer the frame could be empty for reasons that have nothing to do with
  // the shader.
  canvas.FindLayer("main")->DrawRect(0, 0, 10, 10);
  canvas.RenderLayers();
  EXPECT_FALSE(rec.backend.Draws().empty());
}

TEST_F(ModeShaderManagerTest, MissingShaderFileStaysOff) {
  // A source an earlier test left in the text cache would hide the missing file.
  EmptyAssetCaches();
  Files::SetDataRoot("/nonexistent-dendrell-data/");
  settings->settings["enable_shaders"] = "true";
  ModeShaderManager manager{shared.Objects()};
  manager.Init(&canvas);
  manager.UpdateEnabled();
  EXPECT_EQ(canvas.shaderEffect, nullptr);
}

}  // namespace

#include "gui/ZelCanvasCameraView.h"
#include "render/Camera.h"

namespace {

TEST(ZelCanvasCameraView, CameraFramesItsAnchorAtTheScreenCentre) {
  RecordingScope rec;
  ZelCanvas canvas;
  canvas.Init();
  canvas.Resize(800, 600);
  ZelCanvasCameraView view(canvas);
  Camera camera{TestServices::Objects()};
  camera.SetCanvas(&view);
  camera.mouseLook = false;
  camera.anchor = {30, -10};
  camera.zoom = 2;
  camera.Apply();  // the first update jumps
  // The canvas camera holds the anchor negated: (30, -10) becomes (-30, 10), unaffected by the
  // zoom of 2. The view box turns this back into world units, so its centre is the anchor again.
  EXPECT_FLOAT_EQ(canvas.camera.x, -30);
  EXPECT_FLOAT_EQ(canvas.camera.y, 10);
  canvas.UpdateProjection();
  camera.UpdateViewBox();
  const Vector2 centre = camera.ViewBox().Center();
  EXPECT_NEAR(centre.x, 30, 0.5);
  EXPECT_NEAR(centre.y, -10, 0.5);
}

}  // namespace
