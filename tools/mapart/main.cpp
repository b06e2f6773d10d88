// Draws the world map's art under data/gfx/unsheeted/map/: the world
// picture (sea, islands, a reef), the alert sign and the compass icon of the
// level dots with its greyed locked twin.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWorldW = 880;
constexpr int kWorldH = 530;

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Hex(uint32_t hex) {
  return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f};
}

// Smooth value noise on a lattice, hashed from the cell corners.
float Lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

float ValueNoise(float x, float y, uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - ix, fy = y - iy;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * sx;
  const float bottom = Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * sx;
  return top + (bottom - top) * sy;
}

float Fractal(float x, float y, uint32_t seed) {
  float sum = 0, amplitude = 0.5f, frequency = 1;
  for (int octave = 0; octave < 5; ++octave) {
    sum += ValueNoise(x * frequency, y * frequency, seed + octave) * amplitude;
    amplitude *= 0.5f;
    frequency *= 2.03f;
  }
  return sum;
}

struct Blob {
  float x, y, radius, height;
};

// The islands as bumps of land, in picture fractions (0..1).
const Blob kIslands[] = {
    {0.20f, 0.38f, 0.20f, 1.05f},  // the big west island
    {0.30f, 0.58f, 0.12f, 0.85f},
    {0.12f, 0.66f, 0.07f, 0.70f},
    {0.50f, 0.28f, 0.10f, 0.90f},  // the middle isles
    {0.60f, 0.42f, 0.07f, 0.75f},
    {0.86f, 0.20f, 0.08f, 0.80f},  // the north-east rock
};
// The reef: a ring of shallows with a lagoon, south-east.
constexpr float kReefX = 0.74f, kReefY = 0.70f, kReefRadius = 0.12f;

// Height above the sea floor: below 0.5 is water, the shallows just under it.
float Height(float u, float v) {
  const float aspect = static_cast<float>(kWorldW) / kWorldH;
  float h = 0.18f;
  for (const Blob& b : kIslands) {
    const float dx = (u - b.x) * aspect, dy = v - b.y;
    const float d2 = (dx * dx + dy * dy) / (b.radius * b.radius);
    h += b.height * 0.55f * std::exp(-d2 * 1.6f);
  }
  const float rx = (u - kReefX) * aspect, ry = v - kReefY;
  const float ring = std::sqrt(rx * rx + ry * ry) / kReefRadius;
  h += 0.30f * std::exp(-(ring - 1) * (ring - 1) * 18.0f);
  h += (Fractal(u * 6, v * 6, 7) - 0.5f) * 0.45f;
  return h;
}

bool IsReef(float u, float v) {
  const float aspect = static_cast<float>(kWorldW) / kWorldH;
  const float rx = (u - kReefX) * aspect, ry = v - kReefY;
  const float ring = std::sqrt(rx * rx + ry * ry) / kReefRadius;
  return std::fabs(ring - 1) < 0.35f;
}

uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); }

bool WriteWorld(const std::string& path) {
  std::vector<uint8_t> px(static_cast<size_t>(kWorldW) * kWorldH * 4);
  const Rgb deep = Hex(0x0B2F4E), sea = Hex(0x1A5C80), shallow = Hex(0x3FA6B3), sand = Hex(0xE4D29A),
            grass = Hex(0x5F9A48), hill = Hex(0x3C6E35), peak = Hex(0x8A8F6A), frame = Hex(0x21170E);
  const Rgb coral[3] = {Hex(0xE0786A), Hex(0xF2A65A), Hex(0xC46FA8)};
  for (int y = 0; y < kWorldH; ++y) {
    for (int x = 0; x < kWorldW; ++x) {
      const float u = (x + 0.5f) / kWorldW, v = (y + 0.5f) / kWorldH;
      const float h = Height(u, v);
      Rgb c;
      if (h < 0.5f) {
        c = h < 0.36f ? Mix(deep, sea, (h - 0.1f) / 0.26f) : Mix(sea, shallow, (h - 0.36f) / 0.14f);
        // Long soft swells across the open water.
        const float swell = std::sin(u * 70 + v * 25 + Fractal(u * 4, v * 4, 3) * 6);
        c = Mix(c, Hex(0x6FC3D0), std::max(0.0f, swell - 0.93f) * 3 * (0.5f - h));
        if (IsReef(u, v) && h > 0.40f) {
          const float spot = Fractal(u * 60, v * 60, 11);
          if (spot > 0.56f) c = Mix(c, coral[static_cast<int>(spot * 97) % 3], (spot - 0.56f) * 6);
        }
      } else if (h < 0.54f) {
        c = sand;
      } else {
        c = h < 0.72f ? Mix(grass, hill, (h - 0.54f) / 0.18f) : Mix(hill, peak, (h - 0.72f) / 0.2f);
        c = Mix(c, Hex(0x2E5A2A), (Fractal(u * 40, v * 40, 5) - 0.5f) * 0.8f);
      }
      // A dark frame, as on a chart.
      const int edge = std::min(std::min(x, kWorldW - 1 - x), std::min(y, kWorldH - 1 - y));
      if (edge < 4) c = frame;
      uint8_t* p = &px[(static_cast<size_t>(y) * kWorldW + x) * 4];
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
      p[3] = 255;
    }
  }
  return stbi_write_png(path.c_str(), kWorldW, kWorldH, 4, px.data(), kWorldW * 4) != 0;
}

// A round yellow sign with an exclamation mark, soft edged.
bool WriteAlert(const std::string& path) {
  constexpr int kSize = 24;
  std::vector<uint8_t> px(kSize * kSize * 4, 0);
  const float c = kSize / 2.0f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float dx = x + 0.5f - c, dy = y + 0.5f - c;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float cover = std::clamp(c - 0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      Rgb col = d > c - 2.5f ? Hex(0x5A3A08) : Hex(0xFFD23C);
      const bool stroke = std::fabs(dx) < 1.6f && dy > -7.5f && dy < 2.5f;
      const bool point = std::fabs(dx) < 1.6f && dy > 4.0f && dy < 7.0f;
      if (stroke || point) col = Hex(0x3A2606);
      uint8_t* p = &px[(y * kSize + x) * 4];
      p[0] = Byte(col.r);
      p[1] = Byte(col.g);
      p[2] = Byte(col.b);
      p[3] = Byte(cover);
    }
  }
  return stbi_write_png(path.c_str(), kSize, kSize, 4, px.data(), kSize * 4) != 0;
}

std::string Points(const std::vector<std::pair<float, float>>& points) {
  std::string d;
  char buffer[48];
  for (size_t i = 0; i < points.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%s %.2f %.2f ", i == 0 ? "M" : "L", points[i].first, points[i].second);
    d += buffer;
  }
  return d + "Z";
}

// A circle as a polygon (the reader draws circles only as paths).
std::string Ring(float cx, float cy, float r, int n) {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * i / n;
    points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return Points(points);
}

// A star of `tips` points between two radii, the first pointing up.
std::string Star(float cx, float cy, float outer, float inner, int tips, float turn) {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < tips * 2; ++i) {
    const float a = 3.14159265f * i / tips - 1.5707963f + turn;
    const float r = i % 2 == 0 ? outer : inner;
    points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return Points(points);
}

// The compass: a disc (bottom), a four-point star (middle), a bright
// needle and hub (top); the locked twin in greys.
bool WriteCompass(const std::string& path, bool locked) {
  const char* colours[5] = {"#1E3B52", "#E9DDB8", "#D9A441", "#C8423A", "#F5F1E4"};
  const char* greys[5] = {"#3A3A3A", "#8C8C8C", "#777777", "#9A9A9A", "#B5B5B5"};
  const char* const* c = locked ? greys : colours;
  const float m = 16;
  std::ofstream out(path);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"32\" height=\"32\">\n"
      << "  <g inkscape:label=\"bottom\">\n"
      << "    <path d=\"" << Ring(m, m, 15, 28) << "\" fill=\"" << c[0] << "\"/>\n"
      << "    <path d=\"" << Ring(m, m, 12.5f, 28) << "\" fill=\"" << c[1] << "\"/>\n"
      << "  </g>\n"
      << "  <g inkscape:label=\"middle\">\n"
      << "    <path d=\"" << Star(m, m, 11.5f, 3.2f, 4, 0.785398f) << "\" fill=\"" << c[2] << "\"/>\n"
      << "  </g>\n"
      << "  <g inkscape:label=\"top\">\n"
      << "    <path d=\"" << Star(m, m, 13, 2.6f, 4, 0) << "\" fill=\"" << c[0] << "\"/>\n"
      << "    <path d=\"" << Points({{m, m - 13}, {m + 2.6f, m}, {m - 2.6f, m}}) << "\" fill=\"" << c[3] << "\"/>\n"
      << "    <path d=\"" << Ring(m, m, 2.2f, 12) << "\" fill=\"" << c[4] << "\"/>\n"
      << "  </g>\n"
      << "</svg>\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mapart <data folder>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/gfx/unsheeted/map/";
  bool ok = WriteWorld(folder + "map_world.png");
  ok = WriteAlert(folder + "alert.png") && ok;
  ok = WriteCompass(folder + "map_icon_compass.svg", false) && ok;
  ok = WriteCompass(folder + "map_icon_compass_off.svg", true) && ok;
  if (!ok) {
    std::fprintf(stderr, "mapart: could not write into %s\n", folder.c_str());
    return 1;
  }
  std::printf("%s\n", folder.c_str());
  return 0;
}
