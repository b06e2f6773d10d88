// brainart DATA_FOLDER: the two icons a light-sensitive cell shows in the
// brain view, a lamp with rays in the colour of the light it answers.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 24;
constexpr int kSamples = 4;  // per pixel edge
constexpr float kPi = 3.14159265f;

struct Rgb {
  float r, g, b;
};

// Coverage of the lamp at a point of the icon (centre at 12, 12): 2 for the
// bulb's core, 1 for the outline, the rays and the bulb's rim, 0 outside.
int Shade(float x, float y) {
  const float dx = x - 12.0f, dy = y - 12.0f;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d < 4.5f) return 2;
  if (d < 6.0f) return 1;
  if (d > 7.5f && d < 11.5f) {
    float a = std::atan2(dy, dx);
    float ray = std::fmod(a + 2.0f * kPi, kPi / 4.0f) - kPi / 8.0f;
    if (std::fabs(ray) * d < 0.9f) return 1;
  }
  return 0;
}

std::vector<unsigned char> Paint(const Rgb& light) {
  std::vector<unsigned char> px(kSize * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      float core = 0, rim = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          int s = Shade(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
          if (s == 2) core += 1;
          if (s == 1) rim += 1;
        }
      }
      const float n = kSamples * kSamples;
      core /= n;
      rim /= n;
      const float cover = core + rim;
      if (cover <= 0) continue;
      // The core glows in the light's colour, the rim and rays are lighter.
      auto mix = [&](float c) { return (core * c + rim * (0.5f + 0.5f * c)) / cover; };
      unsigned char* p = &px[(static_cast<size_t>(y) * kSize + x) * 4];
      p[0] = static_cast<unsigned char>(std::lround(255 * mix(light.r)));
      p[1] = static_cast<unsigned char>(std::lround(255 * mix(light.g)));
      p[2] = static_cast<unsigned char>(std::lround(255 * mix(light.b)));
      p[3] = static_cast<unsigned char>(std::lround(255 * std::min(1.0f, cover)));
    }
  }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brainart DATA_FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/gfx/brain/";
  struct Icon {
    const char* name;
    Rgb light;
  };
  // The two lights of the brain's light-sensitivity switch.
  const Icon icons[] = {{"opto_blue.png", {0x1F / 255.0f, 0x2D / 255.0f, 0xF2 / 255.0f}},
                        {"opto_yellow.png", {0xCD / 255.0f, 0x98 / 255.0f, 0x0A / 255.0f}}};
  for (const Icon& icon : icons) {
    std::vector<unsigned char> px = Paint(icon.light);
    const std::string path = folder + icon.name;
    if (!stbi_write_png(path.c_str(), kSize, kSize, 4, px.data(), kSize * 4)) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
