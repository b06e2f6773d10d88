#include "support/GlGoldenTest.h"

#include <GLFW/glfw3.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/files/Files.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlBackend.h"
#include "support/HiddenGlWindow.h"
#include "support/TestSupport.h"

HiddenGlWindow* GlGoldenTest::window_ = nullptr;
GlBackend* GlGoldenTest::backend_ = nullptr;

void GlGoldenTest::SetUpTestSuite() {
  window_ = new HiddenGlWindow();
  if (window_->Open(256, 256)) backend_ = new GlBackend();
}

void GlGoldenTest::TearDownTestSuite() {
  delete backend_;
  backend_ = nullptr;
  delete window_;
  window_ = nullptr;
}

void GlGoldenTest::SetUp() {
  if (backend_ == nullptr || !backend_->IsUsable()) {
    const std::string why = window_ != nullptr && !window_->error.empty() ? window_->error : "no OpenGL ES 2.0 context";
    // The test command sets DENDRELL_REQUIRE_GL: there a missing context is
    // a broken setup, not a reason to pass.
    if (std::getenv("DENDRELL_REQUIRE_GL") != nullptr) GTEST_FAIL() << why << " (DENDRELL_REQUIRE_GL is set)";
    GTEST_SKIP() << why;
  }
  Gfx::Install(backend_);
  int w = 0, h = 0;
  WindowSize(w, h);
  Gfx::SetDeviceSize(w, h);
  Files::SetDataRoot(SourceDir() + "/data/");
}

void GlGoldenTest::WindowSize(int& w, int& h) {
  w = h = 0;
  if (window_ && window_->Window()) glfwGetFramebufferSize(window_->Window(), &w, &h);
}

std::vector<uint8_t> GlGoldenTest::ReadTopFirst(Canvas& canvas, int w, int h) {
  std::vector<uint8_t> bottomFirst;
  EXPECT_TRUE(canvas.ReadPixels(0, 0, w, h, bottomFirst));
  std::vector<uint8_t> top(bottomFirst.size());
  const size_t stride = static_cast<size_t>(w) * 4;
  for (int row = 0; row < h && bottomFirst.size() >= static_cast<size_t>(h) * stride; ++row) {
    std::copy_n(bottomFirst.begin() + (h - 1 - row) * stride, stride, top.begin() + row * stride);
  }
  return top;
}

void GlGoldenTest::ExpectMatchesGolden(const std::vector<uint8_t>& pixels, int w, int h, const std::string& name,
                                       int tolerance) {
  const std::string path = SourceDir() + "/tests/fixtures/golden/" + name + ".png";
  const char* update = std::getenv("DENDRELL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4));
    return;
  }
  int gw = 0, gh = 0, channels = 0;
  stbi_uc* golden = stbi_load(path.c_str(), &gw, &gh, &channels, 4);
  ASSERT_NE(golden, nullptr) << "missing golden " << path;
  ASSERT_EQ(gw, w);
  ASSERT_EQ(gh, h);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h * 4);
  size_t bad = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    for (int c = 0; c < 4; ++c) {
      if (std::abs(int(pixels[i + c]) - int(golden[i + c])) > tolerance) {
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
    stbi_write_png(actual.c_str(), w, h, 4, pixels.data(), w * 4);
    ADD_FAILURE() << "actual image written to " << actual;
  }
}
