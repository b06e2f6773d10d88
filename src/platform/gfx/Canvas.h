#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/DrawList.h"

class Image;

// A draw list that renders: to the window or into an image (a render
// target), through a viewport, scissor and 2D projection. Other draw lists
// are rendered into it (their batches appended, merged where they match)
// and everything goes to the backend on Flush, one draw call per batch.
// Rectangles are in pixels with (0, 0) at the target's top-left corner.
class Canvas : public DrawList {
 public:
  // A canvas on the window, sized to the device.
  Canvas();
  ~Canvas() override;

  // Draws into the image from now on (nullptr: the window). Pending
  // drawing is flushed first; viewport and scissor become the whole target
  // and the projection its pixels.
  void SetRenderTarget(Image* image);
  Image* RenderTarget() const { return target_; }
  // The target's size in pixels (the device size for the window).
  int Width() const;
  int Height() const;

  void SetViewport(int x, int y, int width, int height);
  void SetScissor(int x, int y, int width, int height);
  // Maps (left, top) to the viewport's top-left corner and (right, bottom)
  // to its bottom-right.
  void SetProjection2D(float left, float right, float top, float bottom, float zNear = -1, float zFar = 1);
  // Clears the scissor rectangle of the target (pending drawing first).
  void Clear(float r, float g, float b, float a = 1);

  // Appends a list's batches through this canvas's matrix (as they are
  // when it is the identity).
  void RenderDrawList(const DrawList& list);
  // Appends a list's batches through `transform` after this canvas's matrix.
  void RenderDrawList(const DrawList& list, const Affine2D& transform);
  // Sends every batch to the backend, then drops them.
  void Flush();

  // Reads a rectangle of the target (flushing first) as RGBA8, bottom row
  // first. False, and `out` zero-filled, when the backend has no pixels.
  bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& out);

  // Draw calls sent by Flush since this canvas was made.
  uint64_t DrawCallsSent() const { return drawCallsSent_; }

 private:
  // Binds target, viewport and scissor on the backend.
  void ApplyTarget();
  // A rectangle in GL rows (row 0 at the bottom of the bound target).
  void ToDeviceRect(const int in[4], int out[4]) const;

  Image* target_ = nullptr;
  int viewport_[4] = {};
  int scissor_[4] = {};
  float projection_[16] = {};
  uint64_t drawCallsSent_ = 0;
};
