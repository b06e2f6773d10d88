// A confirm modal over a layer of buttons and text, rendered by the OpenGL
// ES backend in a hidden window and compared with a golden image. Set
// DENDRELL_UPDATE_GOLDEN=1 to rewrite the golden.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>

#include "gui/ConfirmModal.h"
#include "gui/GuiList.h"
#include "render/SpriteAssets.h"
#include "gui/ZelCanvas.h"
#include "gui/ZelGuiLabel.h"
#include "gui/ZelGuiShape.h"
#include "platform/Files.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Image.h"
#include "render/FontTable.h"
#include "support/TestSupport.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

class ConfirmModalGoldenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!glfwInit()) return;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window_ = glfwCreateWindow(64, 64, "gui golden", nullptr, nullptr);
    if (window_ == nullptr) return;
    glfwMakeContextCurrent(window_);
    backend_ = new GlBackend();
  }
  static void TearDownTestSuite() {
    Gfx::Install(nullptr);
    delete backend_;
    backend_ = nullptr;
    if (window_) glfwDestroyWindow(window_);
    window_ = nullptr;
    glfwTerminate();
  }
  void SetUp() override {
    if (backend_ == nullptr || !backend_->IsUsable()) GTEST_SKIP() << "no OpenGL ES 2.0 context";
    Gfx::Install(backend_);
    Gfx::SetDeviceSize(kWidth, kHeight);
    Files::SetDataRoot(SourceDir() + "/data/");
    FontTable::Clear();
  }
  void TearDown() override {
    FontTable::Clear();
    SpriteAssets::ClearBuiltInCache();
    Gfx::Install(nullptr);
  }

  // Compares with the golden image: channels may differ by 24, and at most
  // 0.5 per cent of the pixels may differ by more.
  static void ExpectMatchesGolden(const std::vector<uint8_t>& pixels, const std::string& name) {
    const std::string path = SourceDir() + "/tests/fixtures/golden/" + name + ".png";
    const char* update = std::getenv("DENDRELL_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
      ASSERT_TRUE(stbi_write_png(path.c_str(), kWidth, kHeight, 4, pixels.data(), kWidth * 4));
      return;
    }
    int gw = 0, gh = 0, channels = 0;
    stbi_uc* golden = stbi_load(path.c_str(), &gw, &gh, &channels, 4);
    ASSERT_NE(golden, nullptr) << "missing golden " << path;
    ASSERT_EQ(gw, kWidth);
    ASSERT_EQ(gh, kHeight);
    size_t bad = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
      for (int c = 0; c < 4; ++c) {
        if (std::abs(int(pixels[i + c]) - int(golden[i + c])) > 24) {
          ++bad;
          break;
        }
      }
    }
    stbi_image_free(golden);
    const size_t allowed = pixels.size() / 4 / 200;
    EXPECT_LE(bad, allowed) << name << ": " << bad << " pixels differ";
    if (bad > allowed) {
      const std::string actual = std::filesystem::temp_directory_path() / (name + "_actual.png");
      stbi_write_png(actual.c_str(), kWidth, kHeight, 4, pixels.data(), kWidth * 4);
      ADD_FAILURE() << "actual image written to " << actual;
    }
  }

  static GLFWwindow* window_;
  static GlBackend* backend_;
};

GLFWwindow* ConfirmModalGoldenTest::window_ = nullptr;
GlBackend* ConfirmModalGoldenTest::backend_ = nullptr;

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
  std::vector<uint8_t> bottomFirst;
  ASSERT_TRUE(canvas.ReadPixels(0, 0, kWidth, kHeight, bottomFirst));
  std::vector<uint8_t> topFirst(bottomFirst.size());
  const size_t stride = static_cast<size_t>(kWidth) * 4;
  for (int row = 0; row < kHeight; ++row) {
    std::copy_n(bottomFirst.begin() + (kHeight - 1 - row) * stride, stride, topFirst.begin() + row * stride);
  }
  ExpectMatchesGolden(topFirst, "confirm_modal");
}

}  // namespace
