#pragma once
#include <box2d/b2_math.h>

#include <optional>
#include <string>
#include <vector>

// The game's 2D point and direction: a value type of two floats. Operations
// that change the vector return it so calls chain; the others return a new one.
class Vector2 {
 public:
  float x = 0.0f;
  float y = 0.0f;

  Vector2() = default;
  Vector2(float a, float b) : x(a), y(b) {}

  // Creation: (0, 0), (a, b), (s, s), a copy of v, and (0, 0) again.
  static Vector2 New() { return {}; }
  static Vector2 NewXY(float a, float b) { return {a, b}; }
  static Vector2 NewUniform(float s) { return {s, s}; }
  static Vector2 NewFromVector(const Vector2& v) { return v; }
  static Vector2 Zero() { return {}; }

  float GetX() const { return x; }
  float GetY() const { return y; }
  Vector2& SetX(float a) {
    x = a;
    return *this;
  }
  Vector2& SetY(float b) {
    y = b;
    return *this;
  }

  // In place: each changes this vector and returns it.
  Vector2& SetXY(float a, float b);
  Vector2& SetUniform(float s);
  Vector2& SetFromVector(const Vector2& v);
  Vector2& AddVector(const Vector2& v);
  Vector2& AddScalar(float s);
  Vector2& AddXY(float dx, float dy);
  Vector2& SubtractVector(const Vector2& v);
  Vector2& SubtractScalar(float s);
  Vector2& SubtractXY(float dx, float dy);
  Vector2& MultiplyScalar(float s);
  Vector2& MultiplyXY(float sx, float sy);
  Vector2& DivideByScalar(float s);
  Vector2& DivideByVector(const Vector2& v);
  // x into [minX, maxX], y into [minY, maxY] (max applied after min).
  Vector2& Clamp(float maxX, float maxY, float minX, float minY);
  // Moves the fraction rate * dt of the way to the target; snaps when that is >= 1.
  Vector2& Approach(const Vector2& target, float rate, float dt);
  // As Approach, but snaps when rate alone is >= 1 (and may overshoot when rate * dt > 1).
  Vector2& ApproachXY(float tx, float ty, float rate, float dt);

  // New vectors; this one is left alone.
  Vector2 Copy() const { return *this; }
  Vector2 ScaledCopy(float s) const { return {x * s, y * s}; }
  Vector2 HalfCopy() const { return {x * 0.5f, y * 0.5f}; }
  static Vector2 Add(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
  static Vector2 Subtract(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
  static Vector2 Divide(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }

  // Equal within 1e-6 on both axes (strictly).
  bool Equals(const Vector2& v) const;
  bool EqualsXY(float a, float b) const;
  // Both components exactly zero (-0.0 counts).
  bool IsZero() const { return x == 0.0f && y == 0.0f; }
  float Length() const;
  static float DistanceBetween(const Vector2& a, const Vector2& b);
  static float ManhattanDistance(const Vector2& a, const Vector2& b);
  // Stable position key in [0, 99991); tiles are keyed by it.
  int32_t HashCode() const;
  // "x, y", as integers (truncated) or in the float text form.
  std::string ToString(bool asIntegers) const;

  // Both components finite (neither NaN nor infinite).
  bool IsFinite() const;

  // x0, y0, x1, y1, ... of the vectors in order.
  static std::vector<float> FlattenArray(const std::vector<Vector2>& vectors);
};

// sqrt(a^2 + b^2).
float LengthXY(float a, float b);

// Conversions to and from the physics vector; nothing gives nothing.
Vector2 CopyVector2(const b2Vec2& p);
std::optional<Vector2> CopyVector2(const b2Vec2* p);
std::vector<Vector2> CopyVector2Array(const std::vector<b2Vec2>& ps);
b2Vec2 ToB2Vec2(const Vector2& v);
std::optional<b2Vec2> ToB2Vec2(const Vector2* v);

float RadiansToDegrees(float r);
float DegreesToRadians(float d);
