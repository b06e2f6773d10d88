/*
 * Steps a parsed animation through time and draws it. Init decodes frame 0 into one pixel buffer
 * and builds the image from it; Play then decodes each due frame over what that buffer already
 * holds and copies the whole buffer into the same image. Since frames build on one another there,
 * they have to be decoded in order.
 */
#include "gui/gif/GIFPlayer.h"

#include <algorithm>

#include "gui/GuiFrame.h"
#include "gui/gif/Gif.h"
#include "platform/gfx/DrawList.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"

GIFPlayer::GIFPlayer() = default;
GIFPlayer::~GIFPlayer() = default;

int64_t GIFPlayer::Now() { return GuiClockMs(); }

GIFPlayer* GIFPlayer::Init(GIF* newGif) {
  gif = newGif;
  if (gif == nullptr || gif->Frames().empty()) return this;
  pixels.assign(static_cast<size_t>(gif->width) * static_cast<size_t>(gif->height), 0);
  frameIndex = 0;
  frame = gif->Frames().front().get();
  frame->DecodeInto(pixels, decoder_);
  image = Image::FromPixels(gif->width, gif->height, reinterpret_cast<const uint8_t*>(pixels.data()), 0.5f, 0.5f);
  return this;
}

void GIFPlayer::ResetClock() { lastTime = Now(); }

void GIFPlayer::FillBackground() {
  uint32_t colour = 0;
  if (gif->BackgroundColour(colour)) std::fill(pixels.begin(), pixels.end(), colour);
}

void GIFPlayer::Play(DrawLayer& layer, int x, int y, float speed) {
  if (gif == nullptr || frame == nullptr || !image) return;
  const int64_t now = Now();
  // With a delay of 5 and a speed of 2, 25 ms are enough: 25 * 2 >= 5 * 10. A late call still
  // advances a single frame, and the surplus time is dropped.
  if (static_cast<float>(now - lastTime) * speed >= frame->control.delay * 10) {
    lastTime = now;
    const int next = frameIndex + 1;
    if (next >= gif->GetFrameCount()) {
      frameIndex = 0;
      FillBackground();
    } else {
      // `frame` is still the one being left, so its disposal must be read before line-up of the
      // next frame.
      if (frame->control.disposal == 2) FillBackground();
      frameIndex = next;
    }
    frame = gif->Frames()[static_cast<size_t>(frameIndex)].get();
    frame->DecodeInto(pixels, decoder_);
    image->WritePixels(0, 0, gif->width, gif->height, pixels.data());
  }
  layer.DrawImageAt(image.get(), static_cast<float>(x), static_cast<float>(y));
}
