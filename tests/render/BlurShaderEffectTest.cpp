/*
 * Checks the blur by counting the draw calls that a recording backend receives. Render shrinks the
 * source to a quarter of its size, runs horizontal and vertical passes on the reduced images, and
 * draws the result up into the target. Forget drops earlier calls, so it comes before each Render
 * whose draws are counted. The last two tests cover an effect without a canvas and a shader that
 * fails to load.
 */
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"
#include "platform/files/Files.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Material.h"
#include "render/BlurShaderEffect.h"
#include "support/AssetCacheReset.h"
#include "support/GfxTestSupport.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

namespace {

using Call = RecordingBackend::Call;

class BlurShaderEffectTest : public ::testing::Test {
 protected:
  // The data root must be set before Load, which finds the shader source beneath it, and Init
  // needs the loaded shader.
  void SetUp() override {
    Files::SetDataRoot(SourceDir() + "/data/");
    ASSERT_TRUE(shader.Load());
    blur.Init(&shader);
  }
  // Draw calls made with the blur's material.
  int BlurDraws() const {
    int n = 0;
    // The copies down and back up use other materials, so only the passes add to the count.
    for (const Call* c : rec.backend.Draws()) n += c->material == blur.material.get();
    return n;
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  RecordingScope rec;
  BlurShader shader;
  // Init was given a pointer to the shader, so the effect is declared after it and destroyed
  // before it.
  BlurShaderEffect blur;
};

TEST_F(BlurShaderEffectTest, MaterialStartsWithTheShadersDefaults) {
  const Material& m = *blur.material;
  EXPECT_FLOAT_EQ(m.GetScalar("SizeX"), 1024);
  EXPECT_FLOAT_EQ(m.GetScalar("SizeY"), 768);
  EXPECT_FLOAT_EQ(m.GetScalar("DirectionX"), 1);
  EXPECT_FLOAT_EQ(m.GetScalar("DirectionY"), 0);
  ASSERT_NE(m.GetTexture("ColorTexture"), nullptr);
  EXPECT_EQ(blur.cutoff, 40);
}

TEST_F(BlurShaderEffectTest, ScreensBlurOnReducedImagesKeptWhileTheSizeStays) {
  struct Case {
    int w, h, rw, rh;
  };
  // A quarter is rounded down: 1366 / 4 = 341.5 gives 341. The second case also shows that a new
  // size replaces the kept images.
  for (const Case c : {Case{1024, 768, 256, 192}, Case{1366, 768, 341, 192}}) {
    auto source = Image::CreateTarget(c.w, c.h), target = Image::CreateTarget(c.w, c.h);
    rec.backend.Forget();
    blur.Render(source.get(), target.get());
    ASSERT_TRUE(blur.imageA && blur.imageB);
    EXPECT_EQ(blur.imageA->Width(), c.rw);
    EXPECT_EQ(blur.imageA->Height(), c.rh);
    // The shader gets the size of the reduced image, not of the source.
    EXPECT_FLOAT_EQ(blur.material->GetScalar("SizeX"), c.rw);
    EXPECT_FLOAT_EQ(blur.material->GetScalar("SizeY"), c.rh);
    EXPECT_EQ(BlurDraws(), 6) << "3 horizontal and 3 vertical passes";
    EXPECT_FLOAT_EQ(blur.material->GetScalar("DirectionY"), 1);  // the last pass is vertical
    const Image* kept = blur.imageA.get();
    blur.Render(source.get(), target.get());
    // The same pointer means that a second Render at the same size allocated no new image.
    EXPECT_EQ(blur.imageA.get(), kept);
  }
  blur.passes = 0;
  rec.backend.Forget();
  auto source = Image::CreateTarget(64, 64), target = Image::CreateTarget(64, 64);
  blur.Render(source.get(), target.get());
  EXPECT_EQ(BlurDraws(), 0);
  EXPECT_EQ(rec.backend.Draws().size(), 2u);  // down and back up
}

TEST_F(BlurShaderEffectTest, TinyImagesPassThroughWithoutEmptyTargets) {
  // 3 / 4 and 2 / 4 both round down to 0, so there is no reduced image to blur on and the source
  // goes to the target in one draw.
  auto source = Image::CreateTarget(3, 2), target = Image::CreateTarget(3, 2);
  rec.backend.Forget();
  blur.Render(source.get(), target.get());
  EXPECT_FALSE(blur.imageA);
  for (const Call& c : rec.backend.Calls()) {
    if (c.kind == Call::Kind::CreateTexture) {
      EXPECT_TRUE(c.rect[2] > 0 && c.rect[3] > 0);
    }
  }
  EXPECT_EQ(rec.backend.Draws().size(), 1u);
}

TEST(ShaderEffect, WithoutACanvasReportsAndDrawsNothing) {
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  RecordingScope rec;
  LogCapture log;
  ShaderEffect effect;
  auto a = Image::CreateTarget(8, 8), b = Image::CreateTarget(8, 8);
  effect.Render(a.get(), b.get());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "ERROR: SHADER HAS NULL CANVAS");
  EXPECT_TRUE(rec.backend.Draws().empty());
  effect.Init(nullptr);  // the default program: one plain quad
  effect.Render(a.get(), b.get());
  EXPECT_EQ(rec.backend.Draws().size(), 1u);
}

TEST(BlurShader, MissingFileOrBrokenSourceLeavesItInvalid) {
  RecordingScope rec;
  LogCapture log;
  TempFolder folder;
  // A source an earlier test left in the text cache would hide the missing file.
  EmptyAssetCaches();
  Files::SetDataRoot(folder.Path());
  BlurShader missing;
  EXPECT_FALSE(missing.Load());
  EXPECT_FALSE(missing.IsValid());
  // The source is read through the text cache, which reports the missing file.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"loading txt : 'shaders/blur7shader.glsl'", "  >>> Empty string!",
                                                 "ERROR: could not load shaders/blur7shader.glsl"}));
  // The shader's path is the same under both roots, so the cache is emptied before the root
  // changes and the next Load reads the real source.
  EmptyAssetCaches();
  Files::SetDataRoot(SourceDir() + "/data/");
  // This time the source is found, so Load can fail only when the program is built.
  rec.backend.SetProgramsFail(true);
  BlurShader broken;
  EXPECT_FALSE(broken.Load());
  EXPECT_FALSE(broken.IsValid());
  // Leaves no cached source behind for later tests.
  EmptyAssetCaches();
}

}  // namespace
