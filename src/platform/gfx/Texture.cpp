/*
 * Creates, updates and releases textures on the current graphics backend. Ids mean something only
 * to the backend that issued them, so the serial stored by Create is compared before the later
 * backend calls. After a backend swap, Write does nothing and no new render target is made.
 */
#include "platform/gfx/Texture.h"

#include <vector>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/GfxBackend.h"

std::shared_ptr<Texture> Texture::Create(int width, int height, const uint8_t* rgba, uint32_t flags) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  GfxBackend& backend = Gfx::Backend();
  uint32_t id = backend.CreateTexture(width, height, rgba, flags);
  if (id == 0) return nullptr;
  std::shared_ptr<Texture> t(new Texture());
  t->backendSerial_ = backend.Serial();
  t->id_ = id;
  t->width_ = width;
  t->height_ = height;
  t->flags_ = flags;
  return t;
}

bool Texture::OnItsBackend() const { return Gfx::Backend().Serial() == backendSerial_; }

Texture::~Texture() {
  // A texture that outlives its backend (tests swap backends) is let go.
  if (!OnItsBackend()) return;
  // The render target was made from the texture, so it goes first.
  if (target_ != 0) Gfx::Backend().DeleteRenderTarget(target_);
  Gfx::Backend().DeleteTexture(id_);
}

uint32_t Texture::RenderTarget() {
  // A refused creation leaves target_ at 0, so the next call tries again.
  if (target_ == 0 && (flags_ & kTextureTarget) && OnItsBackend()) {
    target_ = Gfx::Backend().CreateRenderTarget(id_);
  }
  return target_;
}

void Texture::Write(int x, int y, int w, int h, const uint8_t* rgba) {
  if (rgba == nullptr || w <= 0 || h <= 0 || !OnItsBackend()) return;
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = x + w > width_ ? width_ : x + w, y1 = y + h > height_ ? height_ : y + h;
  if (x0 >= x1 || y0 >= y1) return;
  if (x0 == x && y0 == y && x1 == x + w && y1 == y + h) {
    Gfx::Backend().UpdateTexture(id_, x, y, w, h, rgba);
    return;
  }
  // Clipped: copy the visible part into a packed buffer.
  const int cw = x1 - x0, ch = y1 - y0;
  std::vector<uint8_t> part(static_cast<size_t>(cw) * ch * 4);
  for (int row = 0; row < ch; ++row) {
    // Skips the clipped rows and columns of the source, whose rows are w pixels wide. With x = -2,
    // y = -1 and w = 10, row 0 starts at pixel 1 * 10 + 2 = 12, byte 48.
    const uint8_t* src = rgba + (static_cast<size_t>(row + y0 - y) * w + (x0 - x)) * 4;
    std::copy(src, src + cw * 4, part.begin() + static_cast<size_t>(row) * cw * 4);
  }
  Gfx::Backend().UpdateTexture(id_, x0, y0, cw, ch, part.data());
}
