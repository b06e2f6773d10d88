/*
 * Checks how images are halved, loaded from PNG files, cut into frames or parts, written to, and
 * released. The image tests run against a recording backend that stands in for a real one, so a
 * test reads back texture sizes, update calls, messages and the number of live textures. PNG files
 * are written into a scratch folder that lives as long as one test. Images that share a texture
 * keep it alive together, which the release tests count through the backend.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Texture.h"
#include "support/GfxTestSupport.h"

namespace {

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder; tests
    // within one process reuse the name, since TearDown removes the folder after each.
    dir_ = std::filesystem::temp_directory_path() / ("dendrell_image_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string WritePng(const std::string& name, int w, int h) {
    // Four bytes a pixel, all 200, alpha included: the tests look at sizes and handles, never at
    // colours.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 200);
    std::string path = (dir_ / name).string();
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
    return path;
  }
  std::filesystem::path dir_;
};

TEST(Mipmaps, EachLevelIsTheRoundedMeanOfTheSquaresUnderIt) {
  struct Case {
    int w, h;
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> half;
  };
  const Case cases[] = {
      // 2 x 2 to one pixel, every channel on its own, halves rounded up.
      {2, 2, {0, 10, 255, 255, 1, 10, 255, 0, 0, 20, 255, 255, 0, 21, 255, 0}, {0, 15, 255, 128}},
      // Odd sides are rounded down: the last column is not read.
      {3,
       2,
       {0, 0, 0, 0, 40, 40, 40, 40, 200, 200, 200, 200, 0, 0, 0, 0, 40, 40, 40, 40, 200, 200, 200, 200},
       {20, 20, 20, 20}},
      // A side of 1 stays 1.
      {1, 4, {0, 0, 0, 0, 100, 100, 100, 100, 10, 10, 10, 10, 30, 30, 30, 30}, {50, 50, 50, 50, 20, 20, 20, 20}},
      {4, 1, {0, 0, 0, 0, 100, 100, 100, 100, 10, 10, 10, 10, 30, 30, 30, 30}, {50, 50, 50, 50, 20, 20, 20, 20}},
      {1, 1, {7, 8, 9, 10}, {7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    // In the first case green is (10 + 10 + 20 + 21) / 4 = 15.25, giving 15, and alpha is 510 / 4
    // = 127.5, giving 128.
    EXPECT_EQ(HalveRgba(c.rgba.data(), c.w, c.h), c.half) << c.w << " x " << c.h;
  }
}

TEST_F(ImageTest, LoadsWithHandleAndStripOfFrames) {
  // Declared before the images, so that they are destroyed first, while the backend they release
  // their textures to still exists.
  RecordingScope rec;
  const std::string path = WritePng("strip.png", 30, 10);
  auto image = Image::Load(path, 0.5f, 0.5f);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 30);
  EXPECT_FLOAT_EQ(image->HandleX(), 15);
  EXPECT_FLOAT_EQ(image->HandleY(), 5);
  EXPECT_EQ(rec.backend.TextureSize(image->TextureId()), std::make_pair(30, 10));

  auto frames = Image::LoadFrames(path, 3, 0.5f, 0.5f);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1]->Width(), 10);
  EXPECT_EQ(frames[1]->TextureX(), 10);
  EXPECT_EQ(frames[0]->TextureId(), frames[2]->TextureId());
  // Frame 2 starts at 2 * 10 = 20 of 30 texels, but its handle is half of its own width of 10, not
  // of the strip's.
  EXPECT_FLOAT_EQ(frames[2]->S0(), 20.0f / 30);
  EXPECT_FLOAT_EQ(frames[2]->HandleX(), 5);
}

TEST_F(ImageTest, MissingOrBrokenFilesAreReportedAndGiveNothing) {
  RecordingScope rec;
  std::ofstream((dir_ / "broken.png").string()) << "not a png";
  EXPECT_EQ(Image::Load((dir_ / "absent.png").string()), nullptr);
  EXPECT_EQ(Image::Load((dir_ / "broken.png").string()), nullptr);
  EXPECT_TRUE(Image::LoadFrames((dir_ / "absent.png").string(), 3).empty());
  EXPECT_TRUE(Image::LoadFrames(WritePng("ok.png", 4, 4), 0).empty());
  // One message for each of the four refused calls, the request for zero frames of a good file
  // included.
  ASSERT_EQ(rec.messages.size(), 4u);
  EXPECT_NE(rec.messages[0].find("absent.png"), std::string::npos);
  EXPECT_NE(rec.messages[1].find("broken.png"), std::string::npos);
  EXPECT_EQ(rec.backend.LiveTextures(), 0u);
}

TEST_F(ImageTest, WritePixelsIsClippedToTheImage) {
  RecordingScope rec;
  auto sheet = Image::CreateTarget(16, 16);
  auto part = sheet->SubImage(4, 4, 4, 4);
  std::vector<uint32_t> pixels(36, 0xff0000ffu);
  // Drops what creating the sheet recorded, so the counts below are of WritePixels alone.
  rec.backend.Forget();
  part->WritePixels(-1, 2, 6, 6, pixels.data());
  auto calls = rec.backend.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, RecordingBackend::Call::Kind::UpdateTexture);
  // Columns 0..3, rows 2..3 of the part, i.e. texture (4, 6) 4 x 2.
  EXPECT_EQ(calls[0].rect[0], 4);
  EXPECT_EQ(calls[0].rect[1], 6);
  EXPECT_EQ(calls[0].rect[2], 4);
  EXPECT_EQ(calls[0].rect[3], 2);
  part->WritePixels(10, 10, 2, 2, pixels.data());  // wholly outside
  EXPECT_EQ(rec.backend.Calls().size(), 1u);
}

TEST_F(ImageTest, TexturesAreReleasedWithTheirLastImage) {
  RecordingScope rec;
  auto image = Image::CreateTarget(8, 8);
  auto sub = image->SubImage(0, 0, 2, 2);
  image.reset();
  EXPECT_EQ(rec.backend.LiveTextures(), 1u);
  sub.reset();
  EXPECT_EQ(rec.backend.LiveTextures(), 0u);
}

TEST_F(ImageTest, ATextureOutlivingItsBackendLeavesTheNextBackendAlone) {
  // The next backend stands where the first stood and numbers its textures alike.
  std::optional<RecordingBackend> backend(std::in_place);
  Gfx::Install(&*backend);
  auto old = Texture::Create(4, 4, nullptr, 0);
  // Uninstalled before emplace destroys the first backend, while `old` stays alive and outlasts
  // it.
  Gfx::Install(nullptr);
  backend.emplace();
  Gfx::Install(&*backend);
  auto fresh = Texture::Create(4, 4, nullptr, 0);
  ASSERT_TRUE(old && fresh);
  // The premise of the test: with equal ids, releasing `old` by id alone would delete the fresh
  // texture.
  ASSERT_EQ(fresh->Id(), old->Id());
  old.reset();
  EXPECT_EQ(backend->LiveTextures(), 1u);
  fresh.reset();
  EXPECT_EQ(backend->LiveTextures(), 0u);
  Gfx::Install(nullptr);
}

}  // namespace
