#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// Helpers on flat x, y arrays and on colour texts of drawings.

// Every x *= sx and every y *= sy, in place.
void ScaleFlatPoints(std::vector<float>& points, float sx, float sy);
// Every x += dx and every y += dy, in place.
void OffsetFlatPoints(std::vector<float>& points, float dx, float dy);
// The value of the text's hexadecimal digits; other characters are skipped.
// Wraps at 32 bits.
int32_t HexToInt(std::string_view text);
