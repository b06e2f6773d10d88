// The title picture rendered by the OpenGL ES backend in a hidden window
// from the game's own pictures in data/: goldens at two window sizes, and at
// every window size from 1024 x 768 to 2560 x 1440 (and the half-resolution
// sizes between) the window's edges are covered by the art. Set
// DENDRELL_UPDATE_GOLDEN=1 to rewrite the goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gui/title/MainMenuAnim.h"
#include "gui/ZelCanvas.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/FontTable.h"
#include "support/AssetCacheReset.h"
#include "support/GlGoldenTest.h"

namespace {

// The main menu clears to this colour before drawing the title.
constexpr uint32_t kMenuBackground = 0x15211C;

class TitleScreenGoldenTest : public GlGoldenTest {
 protected:
  void SetUp() override {
    GlGoldenTest::SetUp();
    if (IsSkipped()) return;
    FontTable::Clear();
    EmptyAssetCaches();
  }
  void TearDown() override {
    EmptyAssetCaches();
    FontTable::Clear();
    GlGoldenTest::TearDown();
  }

  // One frame of the title at w x h over a clear colour (0xRRGGBB), after
  // a few updates so that the layout has settled; top row first.
  std::vector<uint8_t> RenderTitle(int w, int h, uint32_t clear) {
    Gfx::SetDeviceSize(w, h);
    auto target = Image::CreateTarget(w, h);
    EXPECT_TRUE(target);
    if (!target) return {};
    ZelCanvas canvas;
    canvas.Init();
    canvas.SetRenderTarget(target.get());
    canvas.Resize(w, h);
    DrawLayer* hud = canvas.FindLayer("hud");  // one of the canvas's own layers
    EXPECT_NE(hud, nullptr);
    if (hud == nullptr) return {};
    canvas.UpdateProjection();
    auto channel = [clear](int shift) { return static_cast<float>((clear >> shift) & 0xFF) / 255.0f; };
    canvas.Clear(channel(16), channel(8), channel(0), 1);
    MainMenuAnim anim{{shared.Objects()}};
    anim.Build();
    for (int i = 0; i < 5; ++i) anim.Update(canvas);
    anim.Draw(*hud);
    canvas.RenderLayers();
    return ReadTopFirst(canvas, w, h);
  }

  // Averages blocks of 4 x 4 pixels: the goldens stay small and still show
  // where every picture lies.
  static std::vector<uint8_t> QuarterSize(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> out(static_cast<size_t>(w / 4) * static_cast<size_t>(h / 4) * 4);
    for (int y = 0; y < h / 4; ++y) {
      for (int x = 0; x < w / 4; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 4; ++dy) {
            for (int dx = 0; dx < 4; ++dx) sum += rgba[((y * 4 + dy) * static_cast<size_t>(w) + x * 4 + dx) * 4 + c];
          }
          out[(static_cast<size_t>(y) * (w / 4) + x) * 4 + c] = static_cast<uint8_t>(sum / 16);
        }
      }
    }
    return out;
  }
};

TEST_F(TitleScreenGoldenTest, TitleAtTwoWindowSizes) {
  for (auto [w, h] : std::vector<std::pair<int, int>>{{1280, 1024}, {1920, 1080}}) {
    const std::string name = "title_" + std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(name);
    const std::vector<uint8_t> pixels = RenderTitle(w, h, kMenuBackground);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h * 4);
    ExpectMatchesGolden(QuarterSize(pixels, w, h), w / 4, h / 4, name);
  }
}

TEST_F(TitleScreenGoldenTest, ArtCoversTheCornersAndTheRightEdgeAtEverySize) {
  // A pixel the art covers comes out the same over a black and over a white
  // clear colour; anything the clear colour shows through differs.
  // The smallest window, common sizes, half resolution raised to its
  // minimum (1280 x 768), the largest size the pictures are made for, and
  // one beyond it.
  const std::vector<std::pair<int, int>> sizes = {{800, 600},  {1024, 768},  {1280, 768},  {1280, 1024},
                                                  {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const std::vector<uint8_t> black = RenderTitle(w, h, 0x000000);
    const std::vector<uint8_t> white = RenderTitle(w, h, 0xFFFFFF);
    ASSERT_EQ(black.size(), static_cast<size_t>(w) * h * 4);
    ASSERT_EQ(white.size(), black.size());
    std::vector<std::pair<int, int>> samples = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (int y = 0; y < h; y += 4) samples.emplace_back(w - 1, y);
    int uncovered = 0;
    for (auto [x, y] : samples) {
      const size_t at = (static_cast<size_t>(y) * w + x) * 4;
      int difference = 0;
      for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(black[at + c] - white[at + c]));
      if (difference > 2 && uncovered++ < 5) ADD_FAILURE() << "uncovered at (" << x << ", " << y << ")";
    }
    EXPECT_EQ(uncovered, 0);
  }
}

}  // namespace
