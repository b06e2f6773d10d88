/*
 * Turns a drawn frame into a BMP file by way of an off-screen image. Begin redirects the mode's
 * canvas into image_, the caller draws its frame, and Finish replays that image on a second
 * canvas, whose pixels pass through Capture, Build and Save in that order. image_ is the only
 * state held between the two halves; while it is null, Finish does nothing.
 */
#include "app/files/Screenshot.h"

#include <algorithm>

#include "app/Log.h"
#include "app/files/SafeName.h"
#include "platform/files/Files.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"

namespace {

// Shifting out one byte at a time gives little-endian order on any host: 33750 (0x83D6) is stored
// as D6 83 00 00. The vector must already reach at + 4 bytes.
void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(value >> (8 * k));
}

}  // namespace

// "BM", size 33750, reserved, data at 54; a 40-byte information header for
// 108 x 104, 1 plane, 24 bits, no compression, 3779 pixels per metre.
const uint8_t BmpFile::kHeaderTemplate[kHeaderSize] = {
    0x42, 0x4D, 0xD6, 0x83, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,  // file header
    0x28, 0x00, 0x00, 0x00, 0x6C, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC3, 0x0E, 0x00, 0x00,
    0xC3, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

bool BmpFile::Capture(Canvas& canvas) {
  std::vector<uint8_t> pixels;
  bool ok = canvas.ReadPixels(0, 0, canvas.Width(), canvas.Height(), pixels);
  Build(canvas.Width(), canvas.Height(), std::move(pixels));
  return ok;
}

void BmpFile::Build(int frameWidth, int frameHeight, std::vector<uint8_t> rgba) {
  width = std::max(frameWidth, 0);
  height = std::max(frameHeight, 0);
  // Integer division does the rounding up: width 5 gives (15 + 3) / 4 * 4 = 16, one filler byte
  // per row.
  rowStride = (3 * width + 3) / 4 * 4;
  readBuffer = std::move(rgba);
  // Pads a short or empty read-back with zeros, so the row loop cannot run past the end of the
  // buffer.
  readBuffer.resize(static_cast<size_t>(width) * height * 4, 0);
  const size_t dataSize = static_cast<size_t>(rowStride) * height;
  fileSize = static_cast<int>(kHeaderSize + dataSize);
  fileData.assign(kHeaderSize + dataSize, 0);
  std::copy(kHeaderTemplate, kHeaderTemplate + kHeaderSize, fileData.begin());
  // These four offsets hold the fields that depend on the frame's size; the rest of the template
  // stands. For 108 x 104 the data is 324 * 104 = 33696 bytes and the file 33750.
  PutLe32(fileData, 2, static_cast<uint32_t>(fileSize));
  PutLe32(fileData, 18, static_cast<uint32_t>(width));
  PutLe32(fileData, 22, static_cast<uint32_t>(height));
  PutLe32(fileData, 34, static_cast<uint32_t>(dataSize));
  // Both sides run bottom row first, so no flip is needed. Alpha is dropped, and the filler keeps
  // the zeros from assign.
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = readBuffer.data() + static_cast<size_t>(row) * width * 4;
    uint8_t* out = fileData.data() + kHeaderSize + static_cast<size_t>(row) * rowStride;
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
}

bool BmpFile::Save(const std::string& name) const {
  auto path = SafeJoinOrLog("kestrel://internal/", name + ".bmp");
  if (!path) return false;
  std::string_view bytes(reinterpret_cast<const char*>(fileData.data()), fileData.size());
  std::string reason;
  return !ErrorIf(!Files::SaveAtomic(*path, bytes, reason),
                  [&] { return "failed to write the screenshot '" + Files::Resolve(*path) + "' (" + reason + ")"; });
}

ScreenshotCapture::ScreenshotCapture() = default;
ScreenshotCapture::~ScreenshotCapture() = default;

void ScreenshotCapture::Begin(Canvas& modeCanvas, int deviceWidth, int deviceHeight) {
  image_ = Image::CreateTarget(std::max(deviceWidth, 1), std::max(deviceHeight, 1), 0.5f, 0.5f);
  if (image_) modeCanvas.SetRenderTarget(image_.get());
}

bool ScreenshotCapture::Finish(Canvas& modeCanvas, int deviceWidth, int deviceHeight) {
  if (!image_) return false;
  modeCanvas.Flush();
  bool saved = false;
  {
    Canvas screen;
    screen.Clear(0, 0, 0, 1);
    screen.SetColor(1, 1, 1, 1);
    screen.DrawImageAt(image_.get(), static_cast<float>(deviceWidth / 2), static_cast<float>(deviceHeight / 2));
    BmpFile bmp;
    bmp.Capture(screen);
    saved = bmp.Save(kFileName);
  }
  modeCanvas.SetRenderTarget(nullptr);
  modeCanvas.SetViewport(0, 0, deviceWidth, deviceHeight);
  modeCanvas.SetScissor(0, 0, deviceWidth, deviceHeight);
  // Released only after the canvas has left it as its target; this also ends Active().
  image_.reset();
  return saved;
}
