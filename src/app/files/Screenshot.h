#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Canvas;
class Image;

// A drawn frame as an uncompressed 24-bit BMP file: a 54-byte header
// (little-endian numbers), then the rows bottom row first, each `width`
// pixels of blue, green, red and zero filler up to `rowStride` bytes.
class BmpFile {
 public:
  static constexpr int kHeaderSize = 54;
  // The header as written before the size, width and height are filled in.
  static const uint8_t kHeaderTemplate[kHeaderSize];

  int width = 0;                    // pixels per row of the captured frame
  int height = 0;                   // rows of the captured frame
  int rowStride = 0;                // bytes per file row: 3 * width rounded up to a multiple of 4
  std::vector<uint8_t> readBuffer;  // the frame as read back: RGBA, bottom row first
  int fileSize = 0;                 // kHeaderSize + rowStride * height
  std::vector<uint8_t> fileData;    // the whole file

  // Reads the canvas's whole target (its pending drawing flushed first)
  // and builds the file. False when the backend gave no pixels (the file
  // then shows black).
  bool Capture(Canvas& canvas);

  // Builds the file from RGBA pixels, bottom row first (width * height * 4
  // bytes; missing bytes read as 0). Sizes below 0 count as 0.
  void Build(int frameWidth, int frameHeight, std::vector<uint8_t> rgba);

  // Writes the file as "<name>.bmp" in the user-data folder, replacing an
  // earlier one atomically. A failed write leaves any old file and prints
  // an ERROR line; false then.
  bool Save(const std::string& name) const;
};

// A screenshot taken through the render path, in two halves around the
// drawing of a frame: Begin points the mode's canvas at an off-screen
// image of the device's size; Finish draws that image on the window,
// captures it into "screenshot.bmp" and points the canvas back at the
// window.
class ScreenshotCapture {
 public:
  ScreenshotCapture();
  ~ScreenshotCapture();

  // The file name (without ".bmp") the game's screenshots are saved as.
  static constexpr const char* kFileName = "screenshot";

  // Makes the off-screen image (handle at its centre) and makes it the
  // canvas's render target.
  void Begin(Canvas& modeCanvas, int deviceWidth, int deviceHeight);

  // True between Begin and Finish.
  bool Active() const { return image_ != nullptr; }

  // Nothing unless active. Otherwise: a canvas over the window is cleared
  // to opaque black, the image drawn at its centre (integer halves), read
  // back and saved; the mode's canvas goes back to the window with its
  // viewport and scissor reset to the device. Returns whether a file was
  // written.
  bool Finish(Canvas& modeCanvas, int deviceWidth, int deviceHeight);

 private:
  std::unique_ptr<Image> image_;
};
