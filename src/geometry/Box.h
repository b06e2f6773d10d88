#pragma once
#include <string>
#include <vector>

#include "geometry/Vector2.h"

// Axis-aligned rectangle: the corner with the smallest coordinates and a size.
// Value type: it keeps its own vectors, never the caller's.
class Box {
 public:
  Vector2 pos;   // corner with the smallest x and y
  Vector2 size;  // width and height; may be negative

  Box() = default;
  static Box NewXYWH(float x, float y, float w, float h);
  static Box NewFromVectors(const Vector2& pos, const Vector2& size);
  Box Copy() const { return *this; }

  Box& SetFromBox(const Box& other);
  Box& SetXYWH(float x, float y, float w, float h);
  // Moves every edge outwards (Grow) or inwards (Shrink) by m.
  Box& Grow(float m);
  Box& Shrink(float m);

  Vector2 Center() const;
  // pos, (pos.x + w, pos.y), pos + size, (pos.x, pos.y + h).
  std::vector<Vector2> Corners() const;
  // Strictly inside; edges are outside.
  bool ContainsPoint(const Vector2& p) const;
  bool ContainsPointWithMargin(const Vector2& p, float m) const;
  // The other box lies within this one; edges may touch.
  bool ContainsBox(const Box& other) const;
  // "[ pos: x, y size: w, h ]".
  std::string ToString() const;
};

// The strict margin test against a rectangle given as two vectors.
bool PointInRect(const Vector2& p, const Vector2& pos, const Vector2& size, float m);
// The same for the rectangle from (0, 0) with the given size.
bool PointInSize(const Vector2& p, const Vector2& size, float m);
