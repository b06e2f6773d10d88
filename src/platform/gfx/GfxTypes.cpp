/*
 * Composes 2D affine matrices and packs colours; each matrix step multiplies on the right, so the
 * newest step reaches a point first.
 */
#include "platform/gfx/GfxTypes.h"

#include <cmath>

Affine2D Affine2D::Times(const Affine2D& m) const {
  Affine2D r;
  r.ix = ix * m.ix + jx * m.iy;
  r.iy = iy * m.ix + jy * m.iy;
  r.jx = ix * m.jx + jx * m.jy;
  r.jy = iy * m.jx + jy * m.jy;
  r.tx = ix * m.tx + jx * m.ty + tx;
  r.ty = iy * m.tx + jy * m.ty + ty;
  return r;
}

// The offset runs along the matrix's own axes: after Scale(2, 2), Translate(5, 0) moves tx by 10.
Affine2D& Affine2D::Translate(float x, float y) {
  tx += ix * x + jx * y;
  ty += iy * x + jy * y;
  return *this;
}

Affine2D& Affine2D::Rotate(float degrees) {
  const float a = degrees * 0.017453292f;
  const float c = std::cos(a), s = std::sin(a);
  // Local x axis goes to (c, -s), local y axis to (s, c): counter-clockwise with y down.
  Affine2D r{c, -s, s, c, 0, 0};
  *this = Times(r);
  return *this;
}

Affine2D& Affine2D::Scale(float sx, float sy) {
  ix *= sx;
  iy *= sx;
  jx *= sy;
  jy *= sy;
  return *this;
}

uint32_t PackRgba(float r, float g, float b, float a) {
  auto byte = [](float v) -> uint32_t {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // Adding 0.5 rounds to nearest: 0.5 becomes 128. Red ends up in the lowest byte, alpha in the
    // highest.
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
  };
  return byte(r) | (byte(g) << 8) | (byte(b) << 16) | (byte(a) << 24);
}
