/*
 * Converts colours between packed hex, RGB and HSL, with hue as a fraction of a full turn.
 */
#include "brain/RgbaColour.h"

#include <algorithm>

namespace {
// One wrap each way is enough, since callers shift a 0..1 hue by at most a third.
float HueToChannel(float p, float q, float t) {
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
  return p;
}
}  // namespace

void RgbaColour::SetHex(unsigned rgb) {
  r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
  g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
  b = static_cast<float>(rgb & 0xFF) / 255.0f;
}

void RgbaColour::ToHsl(float& h, float& s, float& l) const {
  float hi = std::max({r, g, b});
  float lo = std::min({r, g, b});
  l = (hi + lo) * 0.5f;
  // Greys have no hue, and returning here avoids dividing by a zero d.
  if (hi == lo) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  float d = hi - lo;
  s = l > 0.5f ? d / (2.0f - hi - lo) : d / (hi + lo);
  if (hi == r) {
    // Adding 6 keeps reds that lean to blue positive: (1, 0, 0.5) gives 5.5, then about 0.917.
    h = (g - b) / d + (g < b ? 6.0f : 0.0f);
  } else if (hi == g) {
    h = (b - r) / d + 2.0f;
  } else {
    h = (r - g) / d + 4.0f;
  }
  h /= 6.0f;
}

void RgbaColour::SetHsl(float h, float s, float l) {
  if (s == 0.0f) {
    r = g = b = l;
    return;
  }
  // q is the highest channel value and p the lowest; their mean is l.
  float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
  float p = 2.0f * l - q;
  r = HueToChannel(p, q, h + 1.0f / 3.0f);
  g = HueToChannel(p, q, h);
  b = HueToChannel(p, q, h - 1.0f / 3.0f);
}
