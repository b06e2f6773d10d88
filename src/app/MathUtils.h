#pragma once
#include <cstdint>
#include <vector>

// Small numeric helpers used across the game: easing, range mapping,
// wrapping of integers and angles, cheap trigonometry and distance, bit
// values and the seeded random integer (rounding is in platform/Numbers.h).
// Floats are 32-bit.

// One easing step of value toward target: target when rate >= 1 or when
// closer than 0.0001, else value - (value - target) * rate * factor.
float Approach(float value, float target, float rate, float factor);

// x mapped from [a, b] onto [c, d], clamped at the ends, snapped to 4 decimals.
float MapRangeSnapped(float x, float a, float b, float c, float d);

// The broken line through (a, ya), (b, yb), (c, yc), flat outside [a, c],
// snapped to 4 decimals.
float MapRange3Snapped(float x, float a, float b, float c, float ya, float yb, float yc);

// x limited to [0, 1].
float Clamp01(float x);

// True when b >= a.
bool AtLeast(float a, float b);

// -1 for a < 1 (zero counts as negative), else 1.
int SignNonZero(int a);

// Cycles value into [min, max] by whole spans (max - min + 1). A value 100
// or more spans away is a fault of the game's own code and ends the game
// through Fatal with "BAD WRAP : <value> with min max <min>, <max>".
int WrapInt(int value, int min, int max);

// x unchanged when lo >= hi or lo <= x <= hi; otherwise
// x - floor(x / (hi - lo)) * (hi - lo).
float WrapFloat(float x, float lo, float hi);

// The angle in radians brought into [-pi, pi] by whole turns. NaN stays NaN,
// an infinite angle gives NaN, and huge angles are reduced in one step.
float WrapAngle(float a);

// b to a in degrees, in [-180, 180]. NaN in gives NaN; an infinite angle
// gives NaN.
float AngleDifference(float a, float b);

// A parabola approximation of sin and cos for angles in radians (exact at
// 0, +-pi/2, +-pi); the angle is wrapped first, as by WrapAngle.
float FastSin(float a);
float FastCos(float a);

// Octagonal approximation of the length of (dx, dy):
// 1007/1024 * max(|dx|, |dy|) + 441/1024 * min(|dx|, |dy|).
float FastDistanceXY(float dx, float dy);

// 2 to the power n: exact for 0 to 30, 0 for negative n, the int32 maximum
// from 31 on.
int BitValue(int n);

// A random integer from low to high - 1 (for 0 <= low < high) drawn from the
// game's shared generator; low when low == high.
int RandomInt(int low, int high);

// floor(span * r + low) for one draw r of the game's shared generator.
int RandomWhole(float span, float low);

// target takes the source's length and elements; returns target.
std::vector<int>& CopyIntArray(std::vector<int>& target, const std::vector<int>& source);

// target[i] = source[i] * factor over the source's length; returns target.
std::vector<float>& ScaleFloatArray(std::vector<float>& target, const std::vector<float>& source, float factor);
