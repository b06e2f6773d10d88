// The blur on the OpenGL ES backend under a hidden window, compared against
// a golden image. Set DENDRELL_UPDATE_GOLDEN=1 to rewrite it.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Image.h"
#include "render/BlurShaderEffect.h"
#include "support/TestSupport.h"

namespace {

class BlurGoldenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!glfwInit()) return;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window_ = glfwCreateWindow(64, 64, "blur", nullptr, nullptr);
    if (window_ == nullptr) return;
    glfwMakeContextCurrent(window_);
    backend_ = new GlBackend();
  }
  static void TearDownTestSuite() {
    ShaderCanvas.reset();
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
    Files::SetDataRoot(SourceDir() + "/data/");
  }
  void TearDown() override { Gfx::Install(nullptr); }

  static GLFWwindow* window_;
  static GlBackend* backend_;
};

GLFWwindow* BlurGoldenTest::window_ = nullptr;
GlBackend* BlurGoldenTest::backend_ = nullptr;

TEST_F(BlurGoldenTest, ScreenBlursThroughQuarterSizeImages) {
  constexpr int kW = 1024, kH = 768;
  BlurShader shader;
  ASSERT_TRUE(shader.Load());
  BlurShaderEffect blur;
  blur.Init(&shader);
  auto source = Image::CreateTarget(kW, kH), target = Image::CreateTarget(kW, kH);
  ASSERT_TRUE(source && target);
  // Hard-edged shapes: the blur must soften every edge.
  Canvas canvas;
  canvas.SetRenderTarget(source.get());
  canvas.Clear(0.05f, 0.1f, 0.3f, 1);
  canvas.SetColor(1, 0.9f, 0.2f);
  canvas.DrawRect(200, 150, 300, 200);
  canvas.SetColor(0.2f, 1, 0.4f);
  canvas.DrawOval(600, 400, 250, 250);
  canvas.SetColor(1, 1, 1);
  for (int x = 0; x < kW; x += 64) canvas.DrawRect(static_cast<float>(x), 700, 8, 40);
  canvas.Flush();

  blur.Render(source.get(), target.get());
  ASSERT_TRUE(blur.imageA);
  EXPECT_EQ(blur.imageA->Width(), 256);
  EXPECT_EQ(blur.imageA->Height(), 192);

  // Compare a quarter-size copy of the result (the blur has no detail finer than that).
  Canvas reader;
  auto small = Image::CreateTarget(kW / 4, kH / 4);
  reader.SetRenderTarget(small.get());
  reader.SetBlendMode(BlendMode::Opaque);
  reader.DrawImageRect(target.get(), 0, 0, kW / 4.0f, kH / 4.0f, 0, 0, kW, kH);
  const int w = kW / 4, h = kH / 4;
  std::vector<uint8_t> bottomFirst;
  ASSERT_TRUE(reader.ReadPixels(0, 0, w, h, bottomFirst));
  std::vector<uint8_t> pixels(bottomFirst.size());
  const size_t stride = static_cast<size_t>(w) * 4;
  for (int row = 0; row < h; ++row) {
    std::copy_n(bottomFirst.begin() + (h - 1 - row) * stride, stride, pixels.begin() + row * stride);
  }

  const std::string path = SourceDir() + "/tests/fixtures/golden/blur.png";
  const char* update = std::getenv("DENDRELL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4));
    return;
  }
  int gw = 0, gh = 0, channels = 0;
  stbi_uc* golden = stbi_load(path.c_str(), &gw, &gh, &channels, 4);
  ASSERT_NE(golden, nullptr) << "missing golden " << path;
  ASSERT_EQ(gw, w);
  ASSERT_EQ(gh, h);
  size_t bad = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    for (int c = 0; c < 4; ++c) {
      if (std::abs(int(pixels[i + c]) - int(golden[i + c])) > 16) {
        ++bad;
        break;
      }
    }
  }
  stbi_image_free(golden);
  EXPECT_LE(bad, pixels.size() / 4 / 200) << bad << " pixels differ";
  if (bad > pixels.size() / 4 / 200) {
    const std::string actual = std::filesystem::temp_directory_path() / "blur_actual.png";
    stbi_write_png(actual.c_str(), w, h, 4, pixels.data(), w * 4);
    ADD_FAILURE() << "actual image written to " << actual;
  }
}

}  // namespace
