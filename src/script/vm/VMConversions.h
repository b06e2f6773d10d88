#pragma once
#include <cstdint>
#include <string>

#include "script/memory/VMValue.h"

// The checks and conversions every native function and binding uses.

// Refuses a call whose argument count is outside [minimum, maximum]
// (maximum -1: no upper bound) with "<name> has too few parameters. Minimum
// is N" or "... too many parameters. Maximum is N" (a ScriptFault of kind
// ArgumentCount).
void CheckArgumentCount(const std::string& name, const VMArgs& arguments, int32_t minimum, int32_t maximum);

// A number gives its number; a text the decimal number at its start (0 when
// none); anything else (or no value) 0.
float VMValueToFloat(const VMValue* value);
// A text gives its text, a number its text form ("5.0"), anything else "".
std::string VMValueToString(const VMValue* value);
std::u16string VMValueToText(const VMValue* value);
// True when the number field is above 0, whatever the kind.
bool VMValueToBool(const VMValue* value);
// A new number value 1 or 0.
Ref<VMValue> MakeBoolValue(bool flag);
// The part of a path before its last "/" (else before its last "\"; else "").
std::string DirectoryOfPath(const std::string& path);

// The text form of a number ("5.0", "0.10000000149011612").
std::u16string NumberTextU16(float number);
// The decimal number at the start of a text (leading blanks, sign, digits,
// point, exponent), read from the low bytes of its first 255 characters.
double LeadingDecimal(const std::u16string& text);
// The leading integer of a text (blanks, sign, digits), saturating.
int32_t LeadingInteger(const std::u16string& text);
