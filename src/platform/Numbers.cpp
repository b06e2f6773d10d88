/*
 * Turns floating-point values into text or integers and rounds them. The integer conversions test
 * for NaN and the range before they cast, and WholeUnits ends in ToIntChecked. JsonDecimal passes
 * SnapToDecimals' result through text. The Wrap functions compute in unsigned arithmetic.
 */
#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>

std::string NumberText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17lg", value);
  std::string text(buf);
  if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".0";
  return text;
}

int32_t ToIntChecked(double value) {
  if (std::isnan(value)) return 0;
  // The range is tested first because casting an out-of-range double is undefined.
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int64_t ToInt64Checked(double value) {
  if (std::isnan(value)) return 0;
  // This literal rounds up to 2^63 as a double, so whatever passes the test fits in int64.
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

int32_t WrapAdd32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapSub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrapMul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

float SnapToDecimals(int n, float x) {
  float e = static_cast<float>(std::pow(10.0, n));
  float s = x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
  // For n = 2 and x = 1.235, e is 100 and 0.005 is added, giving 124 after truncation.
  float t = std::trunc((x + 5.0f / (e * 10.0f) * s) * e);
  if (t == 0) t = 0;  // the integer part has no sign
  return t / e;
}

double JsonDecimal(int n, float x) {
  const float r = SnapToDecimals(n, x);
  char buffer[32];
  // One byte stays free because to_chars writes no terminator and strtod needs one.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer) - 1, r);
  if (ec != std::errc()) return r;
  *end = 0;
  return std::strtod(buffer, nullptr);
}

int WholeUnits(float v) { return ToIntChecked(std::floor(static_cast<double>(v) + 0.5)); }
