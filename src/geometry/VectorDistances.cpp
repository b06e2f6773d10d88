/*
 * Measures distances between points, lines and segments, with a root-free estimate for callers
 * that can accept some error.
 */
#include "geometry/VectorDistances.h"

#include <algorithm>
#include <cmath>

namespace {
// For (3, 4) this gives about 5.23 where the exact length is 5.
float AlphaMaxBetaMin(float dx, float dy) {
  dx = std::fabs(dx);
  dy = std::fabs(dy);
  return 1007.0f / 1024.0f * std::max(dx, dy) + 441.0f / 1024.0f * std::min(dx, dy);
}
}  // namespace

float FastDistance(const Vector2& p, const Vector2& q) { return AlphaMaxBetaMin(p.x - q.x, p.y - q.y); }

float FastLength(const Vector2& v) { return AlphaMaxBetaMin(v.x, v.y); }

// With y up, points left of the direction a to b come out negative. Equal a and b divide zero by
// zero.
float DistanceToLine(const Vector2& p, const Vector2& a, const Vector2& b) {
  float num = (b.y - a.y) * p.x - (b.x - a.x) * p.y + b.x * a.y - b.y * a.x;
  return num / Vector2::Subtract(b, a).Length();
}

Vector2 ClosestPointOnSegment(const Vector2& p, const Vector2& a, const Vector2& b) {
  Vector2 ab = Vector2::Subtract(b, a);
  float lenSq = ab.x * ab.x + ab.y * ab.y;
  if (lenSq == 0.0f) return a;
  Vector2 ap = Vector2::Subtract(p, a);
  // The projection of p as a fraction of the segment: 0 at a, 1 at b.
  float t = (ap.x * ab.x + ap.y * ab.y) / lenSq;
  if (t < 0.0f) return a;
  if (t > 1.0f) return b;
  return Vector2::Add(a, ab.MultiplyScalar(t));
}
