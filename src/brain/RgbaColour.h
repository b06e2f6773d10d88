#pragma once

// An RGBA colour with components in 0..1 and its hue/saturation/lightness
// form. Stand-in for the renderer's colour type until it lands.
struct RgbaColour {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  // Sets red, green and blue from 0xRRGGBB (each byte / 255); alpha unchanged.
  void SetHex(unsigned rgb);
  // Hue, saturation and lightness, each 0..1.
  void ToHsl(float& h, float& s, float& l) const;
  // Red, green and blue from hue, saturation and lightness; alpha unchanged.
  void SetHsl(float h, float s, float l);
};
