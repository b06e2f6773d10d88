/*
 * Converts a colour between float channels, packed hex, hue-saturation-lightness and JSON, and
 * varies it by shifts, random factors or steps toward another colour. Hex and array input go
 * through SetRgba, which clamps the channels and decides whether alpha changes. ShiftHsl makes a
 * round trip through ToHsl and SetHsl, so those two must stay inverse to each other.
 */
#include "geometry/ZelColor.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Numbers.h"
#include "platform/Random.h"

namespace {

float ClampChannel(float v) {
  if (v > 1.0f) return 1.0f;
  if (v >= 0.0f) return v;
  return 0.0f;  // below 0, and NaN
}

// One channel of the hue wheel: it climbs from p to q over the first sixth of a turn, holds q
// until one half, falls back to p by two thirds and stays there. t is wrapped only once, so it
// must lie within one turn of the 0..1 range.
float HueToRgb(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0f / 6.0f) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6;
  return p;
}

}  // namespace

ZelColor& ZelColor::SetHex(int hex) {
  return SetRgba(((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, -1);
}

int ZelColor::ToHex() const {
  auto channel = [](float v) {
    const float p = v * 255.0f;
    // The negated test also catches NaN, whose conversion to int would be undefined. A channel of
    // 0.5 gives 127.5 and is cut to 127.
    if (!(p > 0)) return 0;
    if (p >= 255.0f) return 255;
    return static_cast<int>(p);
  };
  return (channel(rgb.x) << 16) | (channel(rgb.y) << 8) | channel(rgb.z);
}

ZelColor& ZelColor::CopyFrom(const ZelColor& other) {
  rgb = other.rgb;
  alpha = other.alpha;
  return *this;
}

ZelColor& ZelColor::SetRgbArray(const float a[3]) { return SetRgba(a[0], a[1], a[2], -1); }

ZelColor& ZelColor::SetRgba(float r, float g, float b, float a) {
  rgb = {ClampChannel(r), ClampChannel(g), ClampChannel(b)};
  // The -1 passed by SetHex and SetRgbArray fails this test, which is how they keep the old alpha.
  // NaN fails it too.
  if (a >= 0) alpha = a;
  return *this;
}

bool ZelColor::Equals(const ZelColor& o, bool compareAlpha) const {
  return rgb.x == o.rgb.x && rgb.y == o.rgb.y && rgb.z == o.rgb.z && (!compareAlpha || alpha == o.alpha);
}

// Hue 0, saturation 1, lightness 0.5 gives q = 1 and p = 0, which is pure red. Alpha is not
// touched.
ZelColor& ZelColor::SetHsl(float h, float s, float l) {
  float r, g, b;
  if (s == 0) {
    r = g = b = l;
  } else {
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    r = HueToRgb(p, q, h + 1.0f / 3.0f);
    g = HueToRgb(p, q, h);
    b = HueToRgb(p, q, h - 1.0f / 3.0f);
  }
  rgb = {ClampChannel(r), ClampChannel(g), ClampChannel(b)};
  return *this;
}

Vector3 ZelColor::ToHsl() const {
  const float r = rgb.x, g = rgb.y, b = rgb.z;
  const float mx = std::max(std::max(0.0f, r), std::max(g, b));
  const float mn = std::min(std::min(1.0f, r), std::min(g, b));
  const float d = mx - mn;
  const float l = (mx + mn) / 2;
  // A grey has no hue, and leaving here avoids dividing by a zero spread below.
  if (d == 0) return {0, 0, l};
  const float s = l <= 0.5f ? d / (mx + mn) : d / (2 - mx - mn);
  float h;
  if (mx == r) {
    // Hue is counted in sixths of a turn, with red at 0, green at 2 and blue at 4. Adding 6 keeps
    // it from going negative: (1, 0, 0.5) gives -0.5 + 6 = 5.5, or about 0.917 after the division.
    h = (g - b) / d + (g < b ? 6 : 0);
  } else if (mx == g) {
    h = (b - r) / d + 2;
  } else {
    h = (r - g) / d + 4;
  }
  return {h / 6, s, l};
}

ZelColor& ZelColor::ShiftHsl(float dh, float ds, float dl) {
  Vector3 hsl = ToHsl();
  float h = hsl.x + dh;
  // Subtracting the floor wraps both ways: 1.25 becomes 0.25 and -0.25 becomes 0.75.
  if (h < 0 || h > 1) h -= std::floor(h);
  return SetHsl(h, ClampChannel(hsl.y + ds), ClampChannel(hsl.z + dl));
}

ZelColor& ZelColor::RandomizeBrightness(float a) {
  // With a = 0.2 the factor runs from 0.8 up to 1.2. Sharing it keeps the ratios between channels
  // unless one is clamped.
  const float f = 1 - a + 2 * a * GameRandom::Next();
  rgb = {ClampChannel(rgb.x * f), ClampChannel(rgb.y * f), ClampChannel(rgb.z * f)};
  return *this;
}

ZelColor& ZelColor::RandomizeChannels(float a) {
  // Each line uses one draw, so reordering them would give different colours for the same random
  // sequence.
  rgb.z = ClampChannel(rgb.z * (1 - a + 2 * a * GameRandom::Next()));
  rgb.y = ClampChannel(rgb.y * (1 - a + 2 * a * GameRandom::Next()));
  rgb.x = ClampChannel(rgb.x * (1 - a + 2 * a * GameRandom::Next()));
  return *this;
}

ZelColor& ZelColor::Approach(const ZelColor& target, float rate, float dt) {
  if (rate >= 1) {
    rgb = target.rgb;
    return *this;
  }
  const float k = rate * dt;
  rgb.x += k * (target.rgb.x - rgb.x);
  rgb.y += k * (target.rgb.y - rgb.y);
  rgb.z += k * (target.rgb.z - rgb.z);
  return *this;
}

nlohmann::ordered_json ZelColor::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["r"] = JsonDecimal(3, rgb.x);
  j["g"] = JsonDecimal(3, rgb.y);
  j["b"] = JsonDecimal(3, rgb.z);
  // An alpha of 1 or more is left out and reads back as 1.
  if (alpha < 1) j["a"] = JsonDecimal(3, alpha);
  return j;
}

ZelColor ZelColor::FromJson(const nlohmann::ordered_json* object,
                            const std::function<void(const std::string&)>& print) {
  ZelColor c;
  if (object == nullptr || object->is_null()) {
    if (print) print("ERROR: tried to load from null color json!");
    return c;
  }
  // Entries that are not numbers count as missing, and so does everything in a value that is not
  // an object: such input gives opaque black, while null gives white.
  auto number = [&](const char* key, float fallback) {
    if (!object->is_object()) return fallback;
    auto it = object->find(key);
    if (it == object->end() || !it->is_number()) return fallback;
    return it->get<float>();
  };
  c.rgb = {ClampChannel(number("r", 0)), ClampChannel(number("g", 0)), ClampChannel(number("b", 0))};
  c.alpha = number("a", 1);
  return c;
}
