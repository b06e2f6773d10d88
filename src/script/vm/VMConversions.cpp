/*
 * Turns script values into C++ numbers, texts and flags, and checks argument counts for native
 * calls. Number parsing first narrows the text to bytes, then takes the longest valid prefix and
 * ignores what follows, so malformed text gives a number instead of a fault.
 */
#include "script/vm/VMConversions.h"

#include <cstdlib>

#include "platform/data/Numbers.h"
#include "script/ScriptFault.h"

namespace {
// The high byte is dropped, so a character outside Latin-1 can read as a digit: U+0130 becomes
// '0'.
std::string LowBytes(const std::u16string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size() && i < 255; ++i) bytes.push_back(static_cast<char>(text[i] & 0xFF));
  return bytes;
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void CheckArgumentCount(const std::string& name, const VMArgs& arguments, int32_t minimum, int32_t maximum) {
  const auto n = static_cast<int64_t>(arguments.size());
  if (n < minimum)
    RaiseScriptFault(ScriptFaultKind::ArgumentCount,
                     name + " has too few parameters. Minimum is " + std::to_string(minimum));
  if (maximum != -1 && n > maximum)
    RaiseScriptFault(ScriptFaultKind::ArgumentCount,
                     name + " has too many parameters. Maximum is " + std::to_string(maximum));
}

double LeadingDecimal(const std::u16string& text) {
  const std::string bytes = LowBytes(text);
  size_t i = 0;
  while (i < bytes.size() && IsBlank(bytes[i])) ++i;
  const size_t start = i;
  if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) ++i;
  size_t digits = 0;
  while (i < bytes.size() && IsDigit(bytes[i])) ++i, ++digits;
  // Digits on both sides of the point share one count, so "5." and ".5" are numbers while a lone
  // "." gives 0.
  if (i < bytes.size() && bytes[i] == '.') {
    ++i;
    while (i < bytes.size() && IsDigit(bytes[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  size_t end = i;
  if (i < bytes.size() && (bytes[i] == 'e' || bytes[i] == 'E')) {
    // The exponent is taken only if a digit follows it: "2e+" ends at the 2, and "2e+3" gives
    // 2000.
    size_t j = i + 1;
    if (j < bytes.size() && (bytes[j] == '+' || bytes[j] == '-')) ++j;
    if (j < bytes.size() && IsDigit(bytes[j])) {
      while (j < bytes.size() && IsDigit(bytes[j])) ++j;
      end = j;
    }
  }
  // Only the plain decimal prefix reaches the C conversion (no hex, inf or nan).
  return std::strtod(bytes.substr(start, end - start).c_str(), nullptr);
}

int32_t LeadingInteger(const std::u16string& text) {
  const std::string bytes = LowBytes(text);
  size_t i = 0;
  while (i < bytes.size() && IsBlank(bytes[i])) ++i;
  bool negative = false;
  if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) negative = bytes[i++] == '-';
  int64_t value = 0;
  while (i < bytes.size() && IsDigit(bytes[i])) {
    value = value * 10 + (bytes[i++] - '0');
    // Clamping at each digit keeps the next multiplication well inside 64 bits, however long the
    // text. The limit is one above the largest int32, so that "-2147483648" still comes out
    // exactly.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  return static_cast<int32_t>(value);
}

float VMValueToFloat(const VMValue* value) {
  if (!value) return 0;
  if (value->type == ValueKind::Number) return value->number;
  if (value->type == ValueKind::String) return static_cast<float>(LeadingDecimal(value->Text()));
  return 0;
}

std::u16string NumberTextU16(float number) {
  const std::string text = NumberText(number);
  // Widens each byte to one character, which is right only while NumberText gives ASCII.
  return std::u16string(text.begin(), text.end());
}

std::u16string VMValueToText(const VMValue* value) {
  if (!value) return {};
  if (value->type == ValueKind::String) return value->Text();
  if (value->type == ValueKind::Number) return NumberTextU16(value->number);
  return {};
}

std::string VMValueToString(const VMValue* value) {
  if (!value) return {};
  if (value->type == ValueKind::String) return value->Utf8Text();
  if (value->type == ValueKind::Number) return NumberText(value->number);
  return {};
}

// No value is false, and so is NaN, since it does not compare above 0.
bool VMValueToBool(const VMValue* value) { return value && value->number > 0; }

Ref<VMValue> MakeBoolValue(bool flag) { return VMValue::FromBool(flag); }

std::string DirectoryOfPath(const std::string& path) {
  size_t slash = path.rfind('/');
  // A backslash counts only when the path has no "/" at all: "a/b\c" gives "a".
  if (slash == std::string::npos) slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
