#pragma once
#include <cstdint>
#include <string>

// Three floats: a point, cube coordinates on the hex grid, or a colour triple.
// Value type; in-place operations return the vector so calls chain.
class Vector3 {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vector3() = default;
  constexpr Vector3(float a, float b, float c) : x(a), y(b), z(c) {}

  static Vector3 New() { return {}; }
  static Vector3 NewXYZ(float a, float b, float c) { return {a, b, c}; }

  float GetX() const { return x; }
  float GetY() const { return y; }
  float GetZ() const { return z; }
  Vector3& SetX(float v) {
    x = v;
    return *this;
  }
  Vector3& SetY(float v) {
    y = v;
    return *this;
  }
  Vector3& SetZ(float v) {
    z = v;
    return *this;
  }

  Vector3& SetXYZ(float a, float b, float c);
  Vector3& AddVector(const Vector3& v);
  Vector3& AddScalar(float s);
  Vector3& SubtractVector(const Vector3& v);
  Vector3& MultiplyScalar(float s);
  // Each component c becomes lo when lo > c, else min(hi, c).
  Vector3& Clamp(float lo, float hi);
  // this = a * (1 - t) + b * t.
  Vector3& LerpInto(const Vector3& a, const Vector3& b, float t);
  // Snaps when rate >= 1, else moves the fraction rate * dt of the way.
  Vector3& ApproachXYZ(float tx, float ty, float tz, float rate, float dt);
  Vector3& Approach(const Vector3& target, float rate, float dt);

  Vector3 Copy() const { return *this; }
  static Vector3 Add(const Vector3& a, const Vector3& b);
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);

  // Exact equality of all three components.
  bool Equals(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator==(const Vector3& v) const { return Equals(v); }
  bool operator!=(const Vector3& v) const { return !Equals(v); }
  Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  // Exact equality of y and z only.
  bool EqualsYZ(float a, float b) const { return y == a && z == b; }
  // (int(z) * 1000 + int(y)) * 1000 + int(x), wrapping at 32 bits; orders hex tiles.
  int32_t HashKey() const;
  // "x, y, z" in the float text form.
  std::string ToString() const;
};
