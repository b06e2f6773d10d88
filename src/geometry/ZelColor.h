#pragma once
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "geometry/Vector3.h"

// The game's one colour type: red, green and blue in 0..1 and an opacity.
// A new colour is opaque white.
class ZelColor {
 public:
  ZelColor() = default;
  constexpr ZelColor(float r, float g, float b, float a = 1) : rgb{r, g, b}, alpha(a) {}

  // Opaque, channels from 0xRRGGBB. Constant, so colour tables can be.
  static constexpr ZelColor NewHex(int hex) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f};
  }
  // Channels from 0xRRGGBB, clamped; alpha unchanged.
  ZelColor& SetHex(int hex);
  // 0xRRGGBB, each channel times 255 truncated (and kept in 0..255).
  int ToHex() const;
  ZelColor& CopyFrom(const ZelColor& other);
  // Channels from any vector with x, y and z, clamped; alpha unchanged.
  template <class V>
  ZelColor& SetRgb(const V& v) {
    return SetRgba(v.x, v.y, v.z, -1);
  }
  template <class V>
  ZelColor& AssignRgb(const V& v) {
    return SetRgb(v);
  }
  ZelColor& SetRgbArray(const float rgbArray[3]);
  // Channels clamped; alpha set (unclamped) only when it is >= 0.
  ZelColor& SetRgba(float r, float g, float b, float a);
  // Single channels, stored as given.
  void SetR(float v) { rgb.x = v; }
  void SetG(float v) { rgb.y = v; }
  void SetB(float v) { rgb.z = v; }
  float GetR() const { return rgb.x; }
  float GetG() const { return rgb.y; }
  float GetB() const { return rgb.z; }
  // Exact channel equality, alpha too when asked.
  bool Equals(const ZelColor& other, bool compareAlpha) const;

  // Hue, saturation, lightness, each 0..1.
  ZelColor& SetHsl(float h, float s, float l);
  template <class V>
  ZelColor& SetHslVector(const V& v) {
    return SetHsl(v.x, v.y, v.z);
  }
  Vector3 ToHsl() const;
  // Hue wraps into [0, 1); saturation and lightness are clamped.
  ZelColor& ShiftHsl(float dh, float ds, float dl);

  // Scales r, g and b by one random factor in [1 - a, 1 + a).
  ZelColor& RandomizeBrightness(float amount);
  // Scales b, g and r (in that order of draws) by their own random factors.
  ZelColor& RandomizeChannels(float amount);
  // Moves r, g, b toward the other colour: at once when rate >= 1, else by
  // rate * dt of the way. Alpha unchanged.
  ZelColor& Approach(const ZelColor& target, float rate, float dt);

  // {"r", "g", "b"} and "a" when alpha < 1, each rounded to 3 decimals.
  nlohmann::ordered_json ToJson() const;
  // Missing channels read 0 (clamped), missing alpha 1 (unclamped). A null
  // object gives opaque white and is reported through `print`, the caller's
  // game print (this layer has none of its own).
  static ZelColor FromJson(const nlohmann::ordered_json* object, const std::function<void(const std::string&)>& print);

  Vector3 rgb{1, 1, 1};  // red, green, blue
  float alpha = 1;       // opacity, never clamped
};
