// Draws data/gfx/unsheeted/light/light.png and data/gfx/effects/speedworm.png.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A soft round glow: bright core, long smooth tail, zero at the edge.
float Glow(float dx, float dy, float radius) {
  // Distance as a share of the radius. The centre reaches 1.15 and is clamped to 1, which gives a
  // small flat core; halfway out the value is about 0.08, an alpha of 21.
  const float r = std::sqrt(dx * dx + dy * dy) / radius;
  if (r >= 1) return 0;
  const float edge = 1 - r;
  return std::clamp(std::exp(-r * r * 5.0f) * edge * edge * 1.15f, 0.0f, 1.0f);
}

bool WriteLight(const std::string& path) {
  constexpr int kFrame = 128;
  // Three square frames side by side, 384 x 128 pixels, four bytes each.
  std::vector<uint8_t> px(kFrame * 3 * kFrame * 4, 0);
  for (int f = 0; f < 3; ++f) {
    for (int y = 0; y < kFrame; ++y) {
      for (int x = 0; x < kFrame; ++x) {
        // The half pixel measures from pixel centres, which keeps the glow symmetrical about the
        // middle of the frame.
        const float g = Glow(x + 0.5f - kFrame / 2.0f, y + 0.5f - kFrame / 2.0f, kFrame / 2.0f);
        uint8_t* p = &px[(static_cast<size_t>(y) * kFrame * 3 + f * kFrame + x) * 4];
        p[f] = 255;  // the frame's channel; its weight is the alpha
        p[3] = static_cast<uint8_t>(std::lround(g * 255));
      }
    }
  }
  return stbi_write_png(path.c_str(), kFrame * 3, kFrame, 4, px.data(), kFrame * 3 * 4) != 0;
}

// A pale streak, pointed at both ends, lying along x.
bool WriteSpeedworm(const std::string& path) {
  constexpr int kW = 64, kH = 8;
  std::vector<uint8_t> px(kW * kH * 4, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const float u = (x + 0.5f) / kW, v = (y + 0.5f) / kH - 0.5f;
      // The streak's half height in this column. At column 32 it is nearly 0.5, so row 3 gets
      // alpha 223; in the first column it is about 0.012, less than any row's distance from the
      // axis, so the tip is fully transparent.
      const float half = 0.5f * std::sin(u * 3.14159265f);
      const float a = half > 0 ? std::clamp(1 - std::fabs(v) / half, 0.0f, 1.0f) * std::sin(u * 3.14159265f) : 0;
      uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
      p[0] = 220;
      p[1] = 240;
      p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  }
  return stbi_write_png(path.c_str(), kW, kH, 4, px.data(), kW * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string data = argc > 1 ? argv[1] : "data";
  std::filesystem::create_directories(data + "/gfx/unsheeted/light");
  std::filesystem::create_directories(data + "/gfx/effects");
  // The second image is not attempted when the first fails.
  const bool ok =
      WriteLight(data + "/gfx/unsheeted/light/light.png") && WriteSpeedworm(data + "/gfx/effects/speedworm.png");
  if (!ok) std::fprintf(stderr, "lightgen: could not write the images\n");
  return ok ? 0 : 1;
}
