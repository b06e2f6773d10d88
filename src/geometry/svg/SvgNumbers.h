#pragma once
#include <string_view>
#include <vector>

// Number reading shared by the SVG reader. Both conversions read the longest
// leading number and stop at the first character that does not fit; nothing
// readable gives 0. Only plain decimal forms are numbers (no "inf", "nan" or
// hexadecimal), and the decimal point is always ".".

// Leading blanks, sign, digits, ".", digits, exponent; at most 255 characters
// are looked at. Out-of-range values read as 0.
float SvgFloat(std::string_view text);
// Leading blanks, sign, decimal digits; at most 63 characters are looked at.
// Saturates at the 32-bit limits.
int SvgWholeNumber(std::string_view text);
// Numbers separated by ",", single or repeated spaces, or a "-" that starts
// the next number; always at least one number (an empty text gives 0).
std::vector<float> ParseNumberList(std::string_view text);
