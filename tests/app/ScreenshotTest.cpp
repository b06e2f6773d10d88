/*
 * Pins the bytes of the 24-bit BMP that BmpFile builds from bottom-up RGBA pixels, how that file
 * is saved, and how ScreenshotCapture takes a frame. Build fills fileData and Save writes it to
 * the user folder under the given name plus .bmp, so Build comes first. For a capture, Begin
 * points the canvas at an off-screen target, the caller draws, and Finish draws that image on the
 * window, reads the pixels back and saves them. The graphics calls are checked from what a
 * recording backend noted.
 */
#include "app/files/Screenshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "support/GfxTestSupport.h"
#include "support/TempFolders.h"

namespace {

// Decodes a little-endian 32-bit header field. The top byte is widened to unsigned first, because
// shifting a byte of 128 or more by 24 as an int would run into the sign bit.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// RGBA pixels, bottom row first, every pixel the same.
std::vector<uint8_t> Fill(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
  return px;
}

TEST(BmpFile, HeaderIsTheTemplateWithSizesFilledIn) {
  BmpFile bmp;
  bmp.Build(2, 3, Fill(2, 3, 1, 2, 3));
  const uint8_t expected[54] = {
      'B',  'M',  78, 0, 0, 0, 0,  0, 0, 0, 54,   0,    0, 0,  // 54 + 8 * 3 bytes, data at 54
      40,   0,    0,  0, 2, 0, 0,  0, 3, 0, 0,    0,    1, 0,  // info header, 2 x 3, 1 plane
      24,   0,    0,  0, 0, 0, 24, 0, 0, 0, 0xC3, 0x0E, 0, 0,  // 24 bits, no compression, 24 data bytes
      0xC3, 0x0E, 0,  0, 0, 0, 0,  0, 0, 0, 0,    0,
  };
  ASSERT_EQ(bmp.fileData.size(), 78u);
  EXPECT_EQ(bmp.fileSize, 78);
  EXPECT_EQ(std::memcmp(bmp.fileData.data(), expected, 54), 0);
}

TEST(BmpFile, RowsArePaddedToFourBytes) {
  // The stride is three bytes per pixel rounded up to a multiple of four: 5 pixels need 15 bytes
  // and take 16, while 4 pixels need 12 and get no filler. A 0 x 0 image still yields the bare
  // 54-byte header.
  struct Case {
    int w, h, stride;
  } cases[] = {{1, 1, 4}, {4, 2, 12}, {5, 1, 16}, {1024, 768, 3072}, {0, 0, 0}};
  for (const auto& c : cases) {
    BmpFile bmp;
    bmp.Build(c.w, c.h, Fill(c.w, c.h, 9, 9, 9));
    EXPECT_EQ(bmp.rowStride, c.stride) << c.w;
    EXPECT_EQ(bmp.fileData.size(), 54u + static_cast<size_t>(c.stride) * c.h) << c.w;
    // Offset 2 holds the size of the whole file, offset 34 that of the pixel data alone, filler
    // included.
    EXPECT_EQ(Le32(bmp.fileData, 2), bmp.fileData.size());
    EXPECT_EQ(Le32(bmp.fileData, 34), static_cast<uint32_t>(c.stride * c.h));
  }
  BmpFile one;
  one.Build(1, 1, Fill(1, 1, 255, 0, 0));
  EXPECT_EQ(std::vector<uint8_t>(one.fileData.begin() + 54, one.fileData.end()),
            (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0x00}))
      << "red as blue, green, red, then filler";
}

TEST(BmpFile, PixelsAreBlueGreenRedWithTheBottomRowFirst) {
  // Read back bottom row first: the bottom row red, the top row green; the
  // second pixel of each row carries its own blue.
  std::vector<uint8_t> px = {255, 0,   0, 255, 255, 0,   1, 255,  // bottom row
                             0,   255, 0, 255, 0,   255, 2, 0};   // top row (alpha dropped)
  BmpFile bmp;
  bmp.Build(2, 2, px);
  const std::vector<uint8_t> rows(bmp.fileData.begin() + 54, bmp.fileData.end());
  // Each row is 6 colour bytes plus 2 of filler. The rows keep their input order, since both the
  // input and the file start at the bottom.
  EXPECT_EQ(rows, (std::vector<uint8_t>{0, 0, 255, 1, 0, 255, 0, 0,  //
                                        0, 255, 0, 2, 255, 0, 0, 0}));
  EXPECT_EQ(Le32(bmp.fileData, 22), 2u) << "positive height: rows stored bottom-up";
}

TEST(BmpFile, SavingReplacesTheFileAndReportsAFailedWrite) {
  TempRoots roots;
  LogCapture log;
  BmpFile bmp;
  bmp.Build(3, 1, Fill(3, 1, 10, 20, 30));
  ASSERT_TRUE(bmp.Save("screenshot"));
  // The second image is smaller, 54 + 4 bytes against 54 + 12, so anything left over from the
  // first would show in the comparison below.
  bmp.Build(1, 1, Fill(1, 1, 1, 2, 3));
  ASSERT_TRUE(bmp.Save("screenshot"));
  const std::string written = ReadFile(roots.User() + "screenshot.bmp");
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), bmp.fileData);
  // Saving goes through a temporary file, which must be gone once Save has succeeded.
  EXPECT_EQ(FileNames(roots.User()), std::vector<std::string>{"screenshot.bmp"});
  EXPECT_TRUE(log.lines.empty());

  std::filesystem::remove_all(roots.User());
  EXPECT_FALSE(bmp.Save("screenshot"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "ERROR: failed to write the screenshot '" + roots.User() +
                              "screenshot.bmp' (cannot make a temporary file: No such file or directory)");
  std::filesystem::create_directories(roots.User());  // for the roots' own clean-up
}

TEST(ScreenshotCapture, DrawsTheFrameOffScreenThenOnTheWindowAndSavesIt) {
  TempRoots roots;
  RecordingScope gfx;
  Gfx::SetDeviceSize(40, 30);
  Canvas modeCanvas;
  ScreenshotCapture shot;
  EXPECT_FALSE(shot.Finish(modeCanvas, 40, 30)) << "nothing to save before Begin";
  shot.Begin(modeCanvas, 40, 30);
  ASSERT_TRUE(shot.Active());
  ASSERT_NE(modeCanvas.RenderTarget(), nullptr);
  EXPECT_EQ(modeCanvas.Width(), 40);
  EXPECT_FLOAT_EQ(modeCanvas.RenderTarget()->HandleX(), 20);
  modeCanvas.Clear(1, 0, 0, 1);
  // Only the calls made by Finish should count below, so those recorded during Begin and the red
  // clear are dropped.
  gfx.backend.Forget();

  EXPECT_TRUE(shot.Finish(modeCanvas, 40, 30));
  EXPECT_FALSE(shot.Active());
  EXPECT_EQ(modeCanvas.RenderTarget(), nullptr) << "back on the window";
  // The window canvas is cleared to opaque black, the image drawn over it
  // and exactly the device's rectangle read back.
  bool clearedBlack = false, drew = false, read = false;
  for (const auto& call : gfx.backend.Calls()) {
    using Kind = RecordingBackend::Call::Kind;
    // Each flag needs the one before it, which proves the order clear, draw, read. The last read
    // after a draw decides, so a further one of another size would fail the test.
    if (call.kind == Kind::Clear && call.color[0] == 0 && call.color[3] == 1) clearedBlack = true;
    if (call.kind == Kind::Draw && clearedBlack) drew = true;
    if (call.kind == Kind::ReadPixels && drew) read = call.rect[2] == 40 && call.rect[3] == 30;
  }
  EXPECT_TRUE(clearedBlack);
  EXPECT_TRUE(drew);
  EXPECT_TRUE(read);
  // A row of 40 pixels takes 120 bytes, already a multiple of four, so there is no filler.
  EXPECT_EQ(ReadFile(roots.User() + "screenshot.bmp").size(), 54u + 120u * 30u);
  Gfx::SetDeviceSize(0, 0);
}

}  // namespace
