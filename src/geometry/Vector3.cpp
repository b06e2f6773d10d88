/*
 * Implements the in-place arithmetic of the three-float vector, its interpolation and approach
 * steps, an integer key and a text form. Approach and the static Lerp hand over to ApproachXYZ and
 * LerpInto, so each formula exists once.
 */
#include "geometry/Vector3.h"

#include <algorithm>

#include "platform/data/Numbers.h"

Vector3& Vector3::SetXYZ(float a, float b, float c) {
  x = a;
  y = b;
  z = c;
  return *this;
}
Vector3& Vector3::AddVector(const Vector3& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}
Vector3& Vector3::AddScalar(float s) {
  x += s;
  y += s;
  z += s;
  return *this;
}
Vector3& Vector3::SubtractVector(const Vector3& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}
Vector3& Vector3::MultiplyScalar(float s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

// The low bound is tested first: with lo = 5 and hi = 3, a 4 becomes 5 but a 6 becomes 3. NaN ends
// up as hi.
Vector3& Vector3::Clamp(float lo, float hi) {
  auto one = [lo, hi](float c) { return lo > c ? lo : std::min(hi, c); };
  x = one(x);
  y = one(y);
  z = one(z);
  return *this;
}

// Each component is read before it is written and no other is needed, so a or b may be this
// vector.
Vector3& Vector3::LerpInto(const Vector3& a, const Vector3& b, float t) {
  x = a.x * (1.0f - t) + b.x * t;
  y = a.y * (1.0f - t) + b.y * t;
  z = a.z * (1.0f - t) + b.z * t;
  return *this;
}

// The difference points away from the target, hence the minus sign: x = 10 toward 4 with rate and
// dt 0.5 moves by -1.5 to 8.5.
Vector3& Vector3::ApproachXYZ(float tx, float ty, float tz, float rate, float dt) {
  if (rate >= 1.0f) return SetXYZ(tx, ty, tz);
  Vector3 d(x - tx, y - ty, z - tz);
  d.MultiplyScalar(-(rate * dt));
  return AddVector(d);
}

Vector3& Vector3::Approach(const Vector3& target, float rate, float dt) {
  return ApproachXYZ(target.x, target.y, target.z, rate, dt);
}

Vector3 Vector3::Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) { return Vector3().LerpInto(a, b, t); }

// (1, 2, 3) gives 3002001, so z weighs most. The sums are unsigned because signed overflow is
// undefined.
int32_t Vector3::HashKey() const {
  uint32_t ix = static_cast<uint32_t>(ToIntChecked(x));
  uint32_t iy = static_cast<uint32_t>(ToIntChecked(y));
  uint32_t iz = static_cast<uint32_t>(ToIntChecked(z));
  return static_cast<int32_t>((iz * 1000u + iy) * 1000u + ix);
}

std::string Vector3::ToString() const { return NumberText(x) + ", " + NumberText(y) + ", " + NumberText(z); }
