/*
 * Collects batches from draw lists and sends them to the graphics backend when Flush runs. Changes
 * of target, viewport, scissor or projection flush first, so queued batches are drawn under the
 * state they were queued with. Those setters only store values; ApplyTarget hands the target and
 * both rectangles to the backend just before a draw, clear or read. Window and image targets count
 * rows in opposite directions, which ToDeviceRect, Flush and ReadPixels must handle consistently.
 */
#include "platform/gfx/Canvas.h"

#include <algorithm>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Texture.h"

namespace {
bool IsIdentity(const Affine2D& m) {
  return m.ix == 1 && m.iy == 0 && m.jx == 0 && m.jy == 1 && m.tx == 0 && m.ty == 0;
}
}  // namespace

Canvas::Canvas() { SetRenderTarget(nullptr); }

Canvas::~Canvas() = default;

int Canvas::Width() const { return target_ ? target_->Width() : Gfx::DeviceWidth(); }
int Canvas::Height() const { return target_ ? target_->Height() : Gfx::DeviceHeight(); }

// Null selects the window. The viewport, scissor and projection are reset to the new target's full
// size, so custom ones must be set again afterwards.
void Canvas::SetRenderTarget(Image* image) {
  Flush();
  target_ = image;
  const int w = Width(), h = Height();
  viewport_[0] = viewport_[1] = 0;
  viewport_[2] = w;
  viewport_[3] = h;
  std::copy(viewport_, viewport_ + 4, scissor_);
  SetProjection2D(0, static_cast<float>(w), 0, static_cast<float>(h));
}

void Canvas::SetViewport(int x, int y, int width, int height) {
  Flush();
  viewport_[0] = x;
  viewport_[1] = y;
  viewport_[2] = width;
  viewport_[3] = height;
}

void Canvas::SetScissor(int x, int y, int width, int height) {
  Flush();
  scissor_[0] = x;
  scissor_[1] = y;
  scissor_[2] = width;
  scissor_[3] = height;
}

void Canvas::SetProjection2D(float left, float right, float top, float bottom, float zNear, float zFar) {
  Flush();
  std::fill(projection_, projection_ + 16, 0.0f);
  // An empty extent gives zero terms instead of a division by zero. With top 0 and bottom 600, y 0
  // maps to 1 and y 600 to -1.
  const float w = right - left, h = top - bottom, d = zFar - zNear;
  projection_[0] = w != 0 ? 2.0f / w : 0.0f;
  projection_[5] = h != 0 ? 2.0f / h : 0.0f;
  projection_[10] = d != 0 ? -2.0f / d : 0.0f;
  projection_[12] = w != 0 ? -(right + left) / w : 0.0f;
  projection_[13] = h != 0 ? -(top + bottom) / h : 0.0f;
  projection_[14] = d != 0 ? -(zFar + zNear) / d : 0.0f;
  projection_[15] = 1;
}

void Canvas::ToDeviceRect(const int in[4], int out[4]) const {
  out[0] = in[0];
  out[2] = in[2];
  out[3] = in[3];
  // The window's rows count from the bottom; a target's rows are drawn
  // upside down (see Flush) so that its row 0 is its top.
  out[1] = target_ ? in[1] : Height() - (in[1] + in[3]);
}

void Canvas::ApplyTarget() {
  GfxBackend& backend = Gfx::Backend();
  uint32_t fbo = 0;
  if (target_ && target_->GetTexture()) fbo = target_->GetTexture()->RenderTarget();
  backend.BindRenderTarget(fbo);
  int r[4];
  ToDeviceRect(viewport_, r);
  backend.SetViewport(r[0], r[1], r[2], r[3]);
  ToDeviceRect(scissor_, r);
  backend.SetScissor(r[0], r[1], r[2], r[3]);
}

void Canvas::Clear(float r, float g, float b, float a) {
  Flush();
  ApplyTarget();
  Gfx::Backend().Clear(r, g, b, a);
}

void Canvas::RenderDrawList(const DrawList& list) { AppendBatches(list, IsIdentity(Matrix()) ? nullptr : &Matrix()); }

void Canvas::RenderDrawList(const DrawList& list, const Affine2D& transform) {
  const Affine2D m = Matrix().Times(transform);
  AppendBatches(list, IsIdentity(m) ? nullptr : &m);
}

void Canvas::Flush() {
  if (ops_.empty()) return;
  ApplyTarget();
  DrawCall call;
  std::copy(projection_, projection_ + 16, call.projection);
  if (target_) {
    // Rows of a target run top-down in texture space: flip y.
    call.projection[5] = -call.projection[5];
    // Scale and offset must both change sign to mirror y. Only the call's copy is changed, so
    // projection_ stays as set for later flushes.
    call.projection[13] = -call.projection[13];
  }
  GfxBackend& backend = Gfx::Backend();
  for (const Batch& b : ops_) {
    if (b.count == 0) continue;
    call.kind = b.kind;
    // This points into vertices_, so the vertices must stay in place until the loop has finished.
    call.vertices = vertices_.data() + b.first;
    call.count = b.count;
    call.texture = b.texture ? b.texture->Id() : 0;
    call.blend = b.blend;
    call.material = b.material;
    backend.Draw(call);
    ++drawCallsSent_;
  }
  Reset();
}

bool Canvas::ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& out) {
  // Pending batches must be drawn first, or the pixels read would lack them.
  Flush();
  // The buffer is sized at four bytes per pixel and zeroed before the size check; a negative side
  // counts as 0 and leaves it empty.
  out.assign(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0);
  if (width <= 0 || height <= 0) return false;
  ApplyTarget();
  const int in[4] = {x, y, width, height};
  int r[4];
  ToDeviceRect(in, r);
  if (!Gfx::Backend().ReadPixels(r[0], r[1], r[2], r[3], out.data())) return false;
  if (target_) {
    // A target's GL rows are top-down; callers get bottom row first.
    const size_t stride = static_cast<size_t>(width) * 4;
    // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 trade places and the
    // middle one stays.
    for (int row = 0; row < height / 2; ++row) {
      std::swap_ranges(out.begin() + row * stride, out.begin() + (row + 1) * stride,
                       out.begin() + (height - 1 - row) * stride);
    }
  }
  return true;
}
