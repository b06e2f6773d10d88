/*
 * Converts SVG number text without depending on the locale. SvgFloat first scans the extent of a
 * number by hand and hands only that stretch to from_chars, while SvgWholeNumber accumulates
 * digits itself. ParseNumberList finds the boundaries between numbers and passes each piece to
 * SvgFloat.
 */
#include "geometry/svg/SvgNumbers.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

float SvgFloat(std::string_view text) {
  text = text.substr(0, 255);
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // The sign is taken off here because from_chars does not accept a leading "+".
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t start = i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // Digits on both sides of the point are counted, so ".5" and "5." are numbers but "." alone is
  // not.
  if (digits == 0) return 0.0f;
  // An exponent counts only with at least one digit after its optional sign.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // Scans ahead with j so that i stays put when no exponent follows: "12em" reads as 12.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  float value = 0.0f;
  auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + i, value);
  (void)ptr;
  if (ec != std::errc()) return 0.0f;
  return negative ? -value : value;
}

int SvgWholeNumber(std::string_view text) {
  text = text.substr(0, 63);
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    value = value * 10 + (text[i++] - '0');
    // Capping at 2147483648 keeps long digit runs from overflowing the 64-bit value, and being one
    // above the largest int it still negates to exactly the smallest int.
    if (value > int64_t{std::numeric_limits<int>::max()} + 1) value = int64_t{std::numeric_limits<int>::max()} + 1;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

std::vector<float> ParseNumberList(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  std::vector<float> out;
  size_t start = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == ',') {
      out.push_back(SvgFloat(text.substr(start, i - start)));
      start = i + 1;
    } else if (c == ' ') {
      // Only the last space of a run ends the number; for "1  2" the first piece is "1 ", whose
      // trailing blank SvgFloat ignores.
      if (i + 1 < text.size() && text[i + 1] == ' ') continue;
      out.push_back(SvgFloat(text.substr(start, i - start)));
      start = i + 1;
    } else if (c == '-') {
      std::string_view piece = text.substr(start, i - start);
      // An empty piece means the "-" directly follows a separator and is just a sign. In "10-5"
      // the piece is "10", and the next number starts at the "-" itself, giving -5.
      if (!piece.empty() && piece != ",") {
        out.push_back(SvgFloat(piece));
        start = i;
      }
    }
  }
  out.push_back(SvgFloat(start <= text.size() ? text.substr(start) : std::string_view()));
  return out;
}
