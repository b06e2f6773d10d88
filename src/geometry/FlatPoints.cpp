/*
 * Scales and shifts flat coordinate arrays in place, leaving an unpaired last value alone, and
 * reads hexadecimal digits out of text.
 */
#include "geometry/FlatPoints.h"

void ScaleFlatPoints(std::vector<float>& points, float sx, float sy) {
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    points[i] *= sx;
    points[i + 1] *= sy;
  }
}

void OffsetFlatPoints(std::vector<float>& points, float dx, float dy) {
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    points[i] += dx;
    points[i + 1] += dy;
  }
}

int32_t HexToInt(std::string_view text) {
  // Unsigned arithmetic makes the wrap well defined: "#1F" gives 1 * 16 + 15 = 31, and "FFFFFFFF"
  // ends as -1.
  uint32_t value = 0;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9')
      value = value * 16u + static_cast<uint32_t>(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
      value = value * 16u + static_cast<uint32_t>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
      value = value * 16u + static_cast<uint32_t>(ch - 'A' + 10);
  }
  return static_cast<int32_t>(value);
}
