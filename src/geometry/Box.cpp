/*
 * Builds, resizes and queries axis-aligned rectangles held as a corner and a size. The changing
 * methods work in place and return the box, so calls can be chained, and the point tests all end
 * in PointInRect.
 */
#include "geometry/Box.h"

Box Box::NewXYWH(float x, float y, float w, float h) {
  Box b;
  b.SetXYWH(x, y, w, h);
  return b;
}

Box Box::NewFromVectors(const Vector2& pos, const Vector2& size) {
  Box b;
  b.pos = pos.Copy();
  b.size = size.Copy();
  return b;
}

Box& Box::SetFromBox(const Box& other) {
  pos.SetFromVector(other.pos);
  size.SetFromVector(other.size);
  return *this;
}

Box& Box::SetXYWH(float x, float y, float w, float h) {
  pos.SetXY(x, y);
  size.SetXY(w, h);
  return *this;
}

// The size changes by twice m because the corner moves as well: from 10 with width 20, m = 2 gives
// 8 with width 24, so the right edge goes from 30 to 32.
Box& Box::Grow(float m) {
  pos.SubtractXY(m, m);
  size.AddXY(2 * m, 2 * m);
  return *this;
}

// Nothing stops at zero: a width of 4 shrunk by 3 becomes -2.
Box& Box::Shrink(float m) {
  pos.AddXY(m, m);
  size.SubtractXY(2 * m, 2 * m);
  return *this;
}

Vector2 Box::Center() const { return Vector2::Add(pos, size.HalfCopy()); }

std::vector<Vector2> Box::Corners() const {
  return {pos, Vector2(pos.x + size.x, pos.y), Vector2::Add(pos, size), Vector2(pos.x, pos.y + size.y)};
}

bool Box::ContainsPoint(const Vector2& p) const { return ContainsPointWithMargin(p, 0.0f); }

bool Box::ContainsPointWithMargin(const Vector2& p, float m) const { return PointInRect(p, pos, size, m); }

// Edges count as inside here, unlike in the point tests, so a box contains itself.
bool Box::ContainsBox(const Box& other) const {
  return pos.x <= other.pos.x && pos.y <= other.pos.y && other.pos.x + other.size.x <= pos.x + size.x &&
         other.pos.y + other.size.y <= pos.y + size.y;
}

std::string Box::ToString() const { return "[ pos: " + pos.ToString(false) + " size: " + size.ToString(false) + " ]"; }

bool PointInRect(const Vector2& p, const Vector2& pos, const Vector2& size, float m) {
  // With m = 0 a rectangle of zero width or height contains no point; a negative m narrows the
  // area.
  return pos.x - m < p.x && p.x < pos.x + size.x + m && pos.y - m < p.y && p.y < pos.y + size.y + m;
}

bool PointInSize(const Vector2& p, const Vector2& size, float m) { return PointInRect(p, Vector2(), size, m); }
