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

// 32-bit two's-complement arithmetic that wraps instead of overflowing, for
// hashes and keys defined on 32-bit integers (computed in uint32_t).
int32_t WrapAdd32(int32_t a, int32_t b);
int32_t WrapSub32(int32_t a, int32_t b);
int32_t WrapMul32(int32_t a, int32_t b);
