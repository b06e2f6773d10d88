#pragma once
#include <cstdint>
#include <string>

// Text of a number: "%.17lg" of the value, ".0" appended when the text has
// neither "." nor "e" (60 -> "60.0", 0.1f -> "0.10000000149011612").
std::string NumberText(double value);

// The checked float-to-int conversion: NaN gives 0, values out of range
// saturate at the int32 limits, everything else truncates toward zero.
int32_t ToIntChecked(double value);

// The same into 64 bits.
int64_t ToInt64Checked(double value);

// Rounding. Two kinds, because files already written depend on each one's
// exact results: decimals are rounded in single precision, whole units in
// double precision (which rounds 0.49999997f down where a float sum would
// round it up).

// Rounds x to n decimals, halves away from zero (n = 2: 1.235 -> 1.24,
// -1.235 -> -1.24), in single precision. A zero result is +0.
float SnapToDecimals(int n, float x);

// x rounded as SnapToDecimals and widened to the double whose shortest text
// reads back as that float, so JSON text shows 0.1235, not
// 0.12349999696016312.
double JsonDecimal(int n, float x);

// The nearest whole number, floor(v + 0.5) in double precision, through the
// checked conversion (2.5 -> 3, -2.5 -> -2), as room files store positions.
int WholeUnits(float v);

// 32-bit two's-complement arithmetic that wraps instead of overflowing, for
// hashes and keys defined on 32-bit integers (computed in uint32_t).
int32_t WrapAdd32(int32_t a, int32_t b);
int32_t WrapSub32(int32_t a, int32_t b);
int32_t WrapMul32(int32_t a, int32_t b);
