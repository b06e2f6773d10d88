#pragma once
#include <cstdint>

// Small value types shared by the 2D rendering layer.

// A point or direction in drawing units.
struct Vec2f {
  float x = 0;
  float y = 0;
};

// A 2D affine transform: a point p goes to (ix*px + jx*py + tx, iy*px + jy*py + ty).
// (ix, iy) is the image of the x axis, (jx, jy) that of the y axis.
struct Affine2D {
  float ix = 1, iy = 0, jx = 0, jy = 1, tx = 0, ty = 0;

  // The transform applied to a point.
  Vec2f Apply(float x, float y) const { return {ix * x + jx * y + tx, iy * x + jy * y + ty}; }
  // This transform after `inner`: (this * inner)(p) = this(inner(p)).
  Affine2D Times(const Affine2D& inner) const;
  // Compositions in local coordinates (the new step applies first to points).
  Affine2D& Translate(float x, float y);
  // Degrees; a positive angle turns counter-clockwise on the y-down screen.
  Affine2D& Rotate(float degrees);
  Affine2D& Scale(float sx, float sy);
  static Affine2D Identity() { return {}; }
};

// How drawn pixels combine with what is already there. Colours are not
// premultiplied; the target's alpha accumulates coverage.
enum class BlendMode : uint8_t {
  Opaque,    // overwrite
  Alpha,     // source over
  Additive,  // add the source weighted by its alpha
  Multiply,  // darken by the source colour
};

// Primitive kinds a draw call can hold. Quads and polygons become triangles.
enum class PrimitiveKind : uint8_t { Points = 1, Lines = 2, Triangles = 3 };

// One vertex as it goes to the GPU: position after the draw list's matrix,
// texture coordinates, and colour packed as RGBA8 (red in the low byte).
struct GfxVertex {
  float x, y, u, v;
  uint32_t rgba;
};

// Packs four 0..1 channels (clamped) into RGBA8.
uint32_t PackRgba(float r, float g, float b, float a);
