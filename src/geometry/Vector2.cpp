/*
 * Does the arithmetic behind the 2D vector. In-place operations write x and y and return the same
 * object, so a chain keeps changing one vector, while lengths, text, keys and physics conversions
 * only read it. The two approach methods scale a temporary difference and subtract it. Euclidean
 * lengths share one helper, and both equality tests share the tolerance in EqualsXY.
 */
#include "geometry/Vector2.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angles.h"
#include "platform/data/Numbers.h"

namespace {
// Lengths square in double and return the root as a float.
float RootOfSquares(float a, float b) {
  // Squaring in double avoids overflow: components of 1e30 square to 1e60, which a float cannot
  // hold, yet the root fits in one again.
  return static_cast<float>(std::sqrt(std::pow(static_cast<double>(a), 2.0) + std::pow(static_cast<double>(b), 2.0)));
}
}  // namespace

Vector2& Vector2::SetXY(float a, float b) {
  x = a;
  y = b;
  return *this;
}
Vector2& Vector2::SetUniform(float s) {
  x = s;
  y = s;
  return *this;
}
Vector2& Vector2::SetFromVector(const Vector2& v) {
  x = v.x;
  y = v.y;
  return *this;
}
Vector2& Vector2::AddVector(const Vector2& v) {
  x += v.x;
  y += v.y;
  return *this;
}
Vector2& Vector2::AddScalar(float s) {
  x += s;
  y += s;
  return *this;
}
Vector2& Vector2::AddXY(float dx, float dy) {
  x += dx;
  y += dy;
  return *this;
}
Vector2& Vector2::SubtractVector(const Vector2& v) {
  x -= v.x;
  y -= v.y;
  return *this;
}
Vector2& Vector2::SubtractScalar(float s) {
  x -= s;
  y -= s;
  return *this;
}
Vector2& Vector2::SubtractXY(float dx, float dy) {
  x -= dx;
  y -= dy;
  return *this;
}
Vector2& Vector2::MultiplyScalar(float s) {
  x *= s;
  y *= s;
  return *this;
}
Vector2& Vector2::MultiplyXY(float sx, float sy) {
  x *= sx;
  y *= sy;
  return *this;
}
// A zero divisor is not caught: with IEEE floats it gives an infinity, or NaN for a zero
// component, which IsFinite can detect afterwards.
Vector2& Vector2::DivideByScalar(float s) {
  x /= s;
  y /= s;
  return *this;
}
Vector2& Vector2::DivideByVector(const Vector2& v) {
  x /= v.x;
  y /= v.y;
  return *this;
}

// With crossed bounds the maximum wins: x = 5 with minX = 10 and maxX = 3 rises to 10, then drops
// to 3.
Vector2& Vector2::Clamp(float maxX, float maxY, float minX, float minY) {
  x = std::min(std::max(x, minX), maxX);
  y = std::min(std::max(y, minY), maxY);
  return *this;
}

// From x = 10 toward 0 with rate 2 and dt 0.25, f is 0.5 and x becomes 5. The snap keeps a long
// step from passing the target.
Vector2& Vector2::Approach(const Vector2& target, float rate, float dt) {
  float f = rate * dt;
  if (f >= 1.0f) return SetFromVector(target);
  Vector2 d = Subtract(*this, target).MultiplyScalar(f);
  return SubtractVector(d);
}

// The snap ignores dt, so a rate of 1 or more lands on the target even when dt is 0.
Vector2& Vector2::ApproachXY(float tx, float ty, float rate, float dt) {
  if (rate >= 1.0f) return SetXY(tx, ty);
  float f = rate * dt;
  Vector2 d = Vector2(x - tx, y - ty).MultiplyScalar(f);
  return SubtractVector(d);
}

bool Vector2::Equals(const Vector2& v) const { return EqualsXY(v.x, v.y); }

// NaN fails both comparisons, so a vector holding one is not even equal to itself.
bool Vector2::EqualsXY(float a, float b) const { return std::fabs(x - a) < 1e-6f && std::fabs(y - b) < 1e-6f; }

float Vector2::Length() const { return RootOfSquares(x, y); }

float Vector2::DistanceBetween(const Vector2& a, const Vector2& b) { return RootOfSquares(a.x - b.x, a.y - b.y); }

float Vector2::ManhattanDistance(const Vector2& a, const Vector2& b) {
  return std::fabs(b.x - a.x) + std::fabs(b.y - a.y);
}

// For (1, 2) the products are 2340000 and 14780000, and their sum 17120000 leaves 21539. Different
// positions can share a key.
int32_t Vector2::HashCode() const {
  // Products and sum wrap at 32 bits, as the keys stored in room files expect.
  uint32_t hx = static_cast<uint32_t>(ToIntChecked(x * 10000.0f)) * 234u;
  uint32_t hy = static_cast<uint32_t>(ToIntChecked(y * 10000.0f)) * 739u;
  int32_t sum = static_cast<int32_t>(hx + hy);
  // The remainder takes the sign of the sum and is at most 99990 in size, so negating it cannot
  // overflow.
  int32_t rem = sum % 99991;
  return rem < 0 ? -rem : rem;
}

std::string Vector2::ToString(bool asIntegers) const {
  if (asIntegers) return std::to_string(ToIntChecked(x)) + ", " + std::to_string(ToIntChecked(y));
  return NumberText(x) + ", " + NumberText(y);
}

std::vector<float> Vector2::FlattenArray(const std::vector<Vector2>& vectors) {
  std::vector<float> out;
  out.reserve(vectors.size() * 2);
  for (const Vector2& v : vectors) {
    out.push_back(v.x);
    out.push_back(v.y);
  }
  return out;
}

float LengthXY(float a, float b) { return RootOfSquares(a, b); }

Vector2 CopyVector2(const b2Vec2& p) { return {p.x, p.y}; }

std::optional<Vector2> CopyVector2(const b2Vec2* p) {
  if (!p) return std::nullopt;
  return CopyVector2(*p);
}

std::vector<Vector2> CopyVector2Array(const std::vector<b2Vec2>& ps) {
  std::vector<Vector2> out;
  out.reserve(ps.size());
  for (const b2Vec2& p : ps) out.push_back(CopyVector2(p));
  return out;
}

b2Vec2 ToB2Vec2(const Vector2& v) { return b2Vec2(v.x, v.y); }

std::optional<b2Vec2> ToB2Vec2(const Vector2* v) {
  if (!v) return std::nullopt;
  return ToB2Vec2(*v);
}

bool Vector2::IsFinite() const { return std::isfinite(x) && std::isfinite(y); }

float RadiansToDegrees(float r) { return r / kDegToRad; }
float DegreesToRadians(float d) { return d * kDegToRad; }
