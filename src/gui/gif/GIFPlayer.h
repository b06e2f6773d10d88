#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/gif/GIFImageDecoder.h"

class DrawLayer;
class GIF;
class GIFFrame;
class Image;

// Plays a parsed GIF: one screen buffer that each frame is decoded onto
// when its turn comes (a frame of disposal 2 restores the background
// first; the wrap to frame 0 always does), copied into an image drawn at
// its centre.
class GIFPlayer {
 public:
  GIFPlayer();
  ~GIFPlayer();

  // The buffer (transparent), frame 0 decoded, the image; returns the player.
  GIFPlayer* Init(GIF* newGif);
  // lastTime = the clock now.
  void ResetClock();
  // Advances when the frame's delay (times 10 ms, divided by the speed) has
  // passed since the last change, then draws the image at (x, y).
  void Play(DrawLayer& layer, int x, int y, float speed);
  // The clock in whole milliseconds (the time keeper's), 0 without one.
  static int64_t Now();

  GIF* gif = nullptr;            // the animation (not owned)
  std::vector<uint32_t> pixels;  // the composed screen, 0xAABBGGRR
  GIFFrame* frame = nullptr;     // the frame shown
  std::unique_ptr<Image> image;  // the drawn image, handle at its centre
  int64_t lastTime = 0;          // clock of the last frame change
  int frameIndex = 0;            // index of `frame`

 private:
  void FillBackground();

  GIFImageDecoder decoder_;  // its code table serves every frame
};
