/*
 * Computes eased steps, range maps, wrapped numbers, cheap trigonometry and random integers from
 * its arguments alone, apart from the shared generator. FastCos goes through FastSin to WrapAngle,
 * which shares ReduceIfFar with AngleDifference, so a change to the wrapping reaches them all.
 * RandomWhole and RandomInt each take one draw per call, so adding or reordering calls changes the
 * numbers later callers get.
 */
#include "app/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/Fatal.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kSinK1 = static_cast<float>(4.0 / 3.14159265358979323846);
constexpr float kSinK2 = static_cast<float>(4.0 / (3.14159265358979323846 * 3.14159265358979323846));

// Angles further out than this many turns are first reduced with fmod (exact),
// so the stepping loops below run a bounded number of times. Inside the bound
// the plain loops run, giving exactly the stepped result.
constexpr float kStepTurns = 256.0f;

// Without this a huge float would hang the stepping loops, since adding one turn to it no longer
// changes its value. NaN fails the comparison and passes through, and it ends those loops at once
// too.
float ReduceIfFar(float a, float turn) {
  if (std::fabs(a) > kStepTurns * turn) return std::fmod(a, turn);  // inf gives NaN
  return a;
}
}  // namespace

float Approach(float value, float target, float rate, float factor) {
  if (rate >= 1) return target;
  float d = value - target;
  if (std::fabs(d) < 0.0001f) return target;
  return value - d * rate * factor;
}

float MapRangeSnapped(float x, float a, float b, float c, float d) {
  float y;
  // Testing x <= a first means the division is reached only when a < b, so an empty range never
  // divides by zero.
  if (x <= a) {
    y = c;
  } else if (x < b) {
    y = (x - a) / (b - a) * (d - c) + c;
  } else {
    y = d;
  }
  return SnapToDecimals(4, y);
}

float MapRange3Snapped(float x, float a, float b, float c, float ya, float yb, float yc) {
  float y;
  if (x <= a) {
    y = ya;
  } else if (x < b) {
    y = (x - a) / (b - a) * (yb - ya) + ya;
  } else if (x == b) {
    // Gives yb exactly, and keeps b == c from reaching the division below.
    y = yb;
  } else if (x < c) {
    y = (x - b) / (c - b) * (yc - yb) + yb;
  } else {
    y = yc;
  }
  return SnapToDecimals(4, y);
}

float Clamp01(float x) {
  if (x < 0) return 0;
  if (x > 1) return 1;
  return x;
}

bool AtLeast(float a, float b) { return b >= a; }

int SignNonZero(int a) { return a < 1 ? -1 : 1; }

int WrapInt(int value, int min, int max) {
  // 64-bit steps: the loops may walk past the int range before they give up.
  const int64_t span = int64_t{max} - min + 1;
  int64_t v = value;
  auto fail = [&] {
    Fatal("BAD WRAP : " + std::to_string(v) + " with min max " + std::to_string(min) + ", " + std::to_string(max));
  };
  // With 1 to 5 the span is 5, so 7 becomes 2. The hundredth step fails even if it lands in range,
  // which also stops a range whose min exceeds its max.
  for (int steps = 0; v > max;) {
    v -= span;
    if (++steps >= 100) fail();
  }
  for (int steps = 0; v < min;) {
    v += span;
    if (++steps >= 100) fail();
  }
  return static_cast<int>(v);
}

float WrapFloat(float x, float lo, float hi) {
  if (lo >= hi || (lo <= x && x <= hi)) return x;
  float range = hi - lo;
  return x - std::floor(x / range) * range;
}

float WrapAngle(float a) {
  a = ReduceIfFar(a, kTwoPi);
  while (a < -kPi) a += kTwoPi;
  while (a > kPi) a -= kTwoPi;
  return a;
}

float AngleDifference(float a, float b) {
  auto raise = [](float x) {
    x = ReduceIfFar(x, 360.0f);
    while (x < 180.0f) x += 360.0f;
    return x;
  };
  // Both angles are raised to 180 or more before subtracting: 10 and 350 become 370 and 350,
  // giving 20.
  a = raise(a);
  b = raise(b);
  float d = ReduceIfFar(a - b, 360.0f);
  while (d > 180.0f) d -= 360.0f;
  while (d < -180.0f) d += 360.0f;
  return d;
}

float FastSin(float a) {
  a = WrapAngle(a);
  // The square term changes sign with the angle, keeping the curve odd: pi/2 gives 2 - 1 = 1,
  // -pi/2 gives -1.
  if (a < 0) return kSinK1 * a + kSinK2 * a * a;
  return kSinK1 * a - kSinK2 * a * a;
}

float FastCos(float a) { return FastSin(a + kHalfPi); }

float FastDistanceXY(float dx, float dy) {
  dx = std::fabs(dx);
  dy = std::fabs(dy);
  float hi = dx > dy ? dx : dy;
  float lo = dx > dy ? dy : dx;
  // For 3 and 4 this gives about 5.23, against a true length of 5.
  return 1007.0f / 1024.0f * hi + 441.0f / 1024.0f * lo;
}

int BitValue(int n) {
  static constexpr int kTable[17] = {1,   2,    4,    8,    16,   32,    64,    128,  256,
                                     512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
  if (n >= 0 && n <= 16) return kTable[n];
  return ToIntChecked(std::pow(2.0, n));
}

int RandomWhole(float span, float low) { return static_cast<int>(std::floor(span * GameRandom::Next() + low)); }

int RandomInt(int low, int high) {
  float r = GameRandom::Next();
  float x = r * static_cast<float>(int64_t{high} - low) + static_cast<float>(low);
  if (x < 0) x -= 1.0f;
  int c = ToIntChecked(x);
  // A draw of 0 with low -3 turns x from -3 into -4, one below low; this returns -1 instead, or
  // high if that is smaller. The 64-bit form keeps low - 1 from overflowing.
  if (int64_t{c} == int64_t{low} - 1) return std::min(high, -1);
  return c;
}

std::vector<int>& CopyIntArray(std::vector<int>& target, const std::vector<int>& source) {
  target = source;
  return target;
}

std::vector<float>& ScaleFloatArray(std::vector<float>& target, const std::vector<float>& source, float factor) {
  target.resize(source.size());
  for (size_t i = 0; i < source.size(); ++i) target[i] = source[i] * factor;
  return target;
}
