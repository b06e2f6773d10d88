// Draws the world map's art under data/gfx/unsheeted/map/: the world
// picture (sea, islands, a reef), the Shallows submap picture, the alert sign
// and the icons of the level dots, each with its greyed locked twin.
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

Rgb Hex(uint32_t hex) { return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f}; }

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
    {0.20f, 0.38f, 0.20f, 1.05f},                                                              // the big west island
    {0.30f, 0.58f, 0.12f, 0.85f}, {0.12f, 0.66f, 0.07f, 0.70f}, {0.50f, 0.28f, 0.10f, 0.90f},  // the middle isles
    {0.60f, 0.42f, 0.07f, 0.75f}, {0.86f, 0.20f, 0.08f, 0.80f},                                // the north-east rock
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

// One pixel of a map picture, inside a dark frame 4 pixels wide, as on a
// chart.
void PutFramed(std::vector<uint8_t>& px, int x, int y, Rgb c, Rgb frame) {
  const int edge = std::min(std::min(x, kWorldW - 1 - x), std::min(y, kWorldH - 1 - y));
  if (edge < 4) c = frame;
  uint8_t* p = &px[(static_cast<size_t>(y) * kWorldW + x) * 4];
  p[0] = Byte(c.r);
  p[1] = Byte(c.g);
  p[2] = Byte(c.b);
  p[3] = 255;
}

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
      PutFramed(px, x, y, c, frame);
    }
  }
  return stbi_write_png(path.c_str(), kWorldW, kWorldH, 4, px.data(), kWorldW * 4) != 0;
}

// The Shallows, close up: a sunlit lagoon with a sandy islet in the
// north-west, a deep channel whose current streaks across the middle,
// coral heads to the south and sea grass to the east.
bool WriteShallows(const std::string& path) {
  std::vector<uint8_t> px(static_cast<size_t>(kWorldW) * kWorldH * 4);
  const float aspect = static_cast<float>(kWorldW) / kWorldH;
  const Rgb channel = Hex(0x15557A), lagoon = Hex(0x3FB3B8), bright = Hex(0x8FDCD2), sand = Hex(0xEBDCA6),
            grass = Hex(0x5F9A48), palm = Hex(0x3C6E35), seagrass = Hex(0x2F6B4A), frame = Hex(0x21170E);
  const Rgb coral[3] = {Hex(0xE0786A), Hex(0xF2A65A), Hex(0xC46FA8)};
  for (int y = 0; y < kWorldH; ++y) {
    for (int x = 0; x < kWorldW; ++x) {
      const float u = (x + 0.5f) / kWorldW, v = (y + 0.5f) / kWorldH;
      // Depth 0 (dry) .. 1 (deep); the channel winds from west to east.
      const float channelY = 0.50f + 0.08f * std::sin(u * 5.5f + 0.6f);
      const float inChannel = std::exp(-std::pow((v - channelY) / 0.09f, 2.0f));
      const float ix = (u - 0.17f) * aspect, iy = v - 0.22f;
      const float islet = std::exp(-(ix * ix + iy * iy) / 0.022f);
      float depth = 0.38f + inChannel * 0.55f - islet * 0.75f + (Fractal(u * 5, v * 5, 21) - 0.5f) * 0.30f;
      Rgb c;
      if (depth < 0.08f) {
        c = depth < -0.05f ? Mix(grass, palm, Fractal(u * 30, v * 30, 23)) : sand;
      } else {
        c = depth < 0.5f ? Mix(bright, lagoon, (depth - 0.08f) / 0.42f) : Mix(lagoon, channel, (depth - 0.5f) / 0.4f);
        // Ripples of sunlight on the sand.
        const float ripple = std::sin(u * 180 + Fractal(u * 8, v * 8, 25) * 9) * std::sin(v * 140);
        c = Mix(c, Hex(0xCFF3EE), std::max(0.0f, ripple - 0.75f) * 0.8f * (1 - depth));
        // The current drawn as long streaks along the channel.
        const float streak = std::sin((v - channelY) * 160 + Fractal(u * 3, v * 20, 27) * 4);
        c = Mix(c, Hex(0x9AD7E6), std::max(0.0f, streak - 0.85f) * 2.5f * inChannel);
        // Coral heads and sea grass grow in patches that fade out toward
        // the channel.
        const float patch = Fractal(u * 9, v * 9, 29);
        const float south = std::clamp((v - 0.62f) / 0.1f, 0.0f, 1.0f);
        const float northEast =
            std::clamp((u - 0.52f) / 0.12f, 0.0f, 1.0f) * std::clamp((0.42f - v) / 0.1f, 0.0f, 1.0f);
        if (patch * south > 0.5f) {
          const float spot = Fractal(u * 70, v * 70, 31);
          if (spot > 0.5f) c = Mix(c, coral[static_cast<int>(spot * 97) % 3], (spot - 0.5f) * 4);
        }
        if (patch * northEast > 0.48f) {
          const float blade = std::sin(u * 520 + Fractal(u * 12, v * 12, 33) * 14);
          if (blade > 0.55f && Fractal(u * 30, v * 30, 35) > 0.45f) c = Mix(c, seagrass, 0.75f);
        }
      }
      PutFramed(px, x, y, c, frame);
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

using Poly = std::vector<std::pair<float, float>>;

struct Shape {
  std::string d;
  uint32_t colour;
};

// A level icon: three drawing groups that the map pulses apart (bottom,
// middle, top), each a list of filled shapes.
struct Icon {
  const char* name;
  std::vector<Shape> groups[3];
};

// An ellipse as a polygon.
std::string Oval(float cx, float cy, float rx, float ry, int n, float turn = 0) {
  Poly points;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * i / n;
    const float x = rx * std::cos(a), y = ry * std::sin(a);
    points.push_back({cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn)});
  }
  return Points(points);
}

std::string Box(float x0, float y0, float x1, float y1) { return Points({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// A band of `width` along a polyline, closed into one outline.
std::string Band(const Poly& line, float width) {
  Poly left, right;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto& a = line[i == 0 ? 0 : i - 1];
    const auto& b = line[i + 1 < line.size() ? i + 1 : i];
    float dx = b.first - a.first, dy = b.second - a.second;
    const float len = std::max(1e-4f, std::sqrt(dx * dx + dy * dy));
    dx /= len;
    dy /= len;
    left.push_back({line[i].first - dy * width / 2, line[i].second + dx * width / 2});
    right.push_back({line[i].first + dy * width / 2, line[i].second - dx * width / 2});
  }
  Poly outline = left;
  outline.insert(outline.end(), right.rbegin(), right.rend());
  return Points(outline);
}

// The disc every level icon stands on: a dark rim around a coloured face.
std::vector<Shape> Disc(uint32_t face) { return {{Ring(16, 16, 15, 28), 0x1E3B52}, {Ring(16, 16, 12.5f, 28), face}}; }

// The locked look: the same shapes in greys of their lightness, darkened.
uint32_t Grey(uint32_t hex) {
  const float r = ((hex >> 16) & 255) / 255.0f, g = ((hex >> 8) & 255) / 255.0f, b = (hex & 255) / 255.0f;
  const float l = 0.2f + (0.299f * r + 0.587f * g + 0.114f * b) * 0.55f;
  const uint32_t v = Byte(l);
  return (v << 16) | (v << 8) | v;
}

std::vector<Icon> LevelIcons() {
  std::vector<Icon> icons;
  // Tutorial: an open book with a ribbon.
  icons.push_back({"map_icon_tutorial",
                   {Disc(0xE9DDB8),
                    {{Points({{5, 10}, {15.5f, 12}, {15.5f, 24}, {5, 22}}), 0x3C6E8C},
                     {Points({{16.5f, 12}, {27, 10}, {27, 22}, {16.5f, 24}}), 0x3C6E8C}},
                    {{Points({{7, 9}, {15.5f, 10.8f}, {15.5f, 21.5f}, {7, 19.8f}}), 0xFBF6E6},
                     {Points({{16.5f, 10.8f}, {25, 9}, {25, 19.8f}, {16.5f, 21.5f}}), 0xFBF6E6},
                     {Points({{20, 10}, {22.5f, 9.5f}, {22.5f, 17}, {21.2f, 15.6f}, {20, 17.4f}}), 0xC8423A}}}});
  // Race: a chequered flag on a pole.
  {
    Icon race{"map_icon_race", {Disc(0xBFE3C0), {}, {}}};
    race.groups[1] = {{Box(8, 6, 10, 27), 0x5A3A1A}, {Box(10, 7, 25, 17), 0x1A1A1A}};
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col)
        if ((row + col) % 2 == 0)
          race.groups[2].push_back({Box(10 + col * 5.0f, 7 + row * 5.0f, 15 + col * 5.0f, 12 + row * 5.0f), 0xF5F1E4});
    race.groups[2].push_back({Ring(9, 5.5f, 1.8f, 10), 0xD9A441});
    icons.push_back(race);
  }
  // Reef: coral branches with a small fish.
  icons.push_back({"map_icon_reef",
                   {Disc(0x3FA6B3),
                    {{Band({{16, 26}, {16, 15}, {12, 9}}, 3), 0xE0786A},
                     {Band({{16, 19}, {21, 13}, {21, 8}}, 2.6f), 0xE0786A},
                     {Band({{14, 26}, {9, 20}, {8, 15}}, 2.4f), 0xF2A65A},
                     {Band({{18, 26}, {24, 21}, {25, 17}}, 2.4f), 0xC46FA8}},
                    {{Oval(20, 22, 3.6f, 2.0f, 14), 0xFFD23C},
                     {Points({{16.8f, 22}, {14.8f, 20}, {14.8f, 24}}), 0xFFD23C},
                     {Ring(21.5f, 21.5f, 0.7f, 8), 0x1A1A1A},
                     {Ring(10, 8, 1.2f, 10), 0xE6F6FA}}}});
  // Submap: an island seen from above, with a "+" to zoom into it.
  icons.push_back({"map_icon_submap",
                   {Disc(0x3FA6B3),
                    {{Oval(14, 16, 9, 7, 20, 0.3f), 0xE4D29A},
                     {Oval(13.5f, 15.5f, 6.5f, 4.8f, 18, 0.3f), 0x5F9A48},
                     {Oval(12, 14.5f, 2.6f, 1.8f, 12, 0.3f), 0x3C6E35}},
                    {{Ring(23, 23, 5.2f, 16), 0xF5F1E4},
                     {Box(20.2f, 22.2f, 25.8f, 23.8f), 0x1E3B52},
                     {Box(22.2f, 20.2f, 23.8f, 25.8f), 0x1E3B52}}}});
  // Current: three streams bending across, with arrow heads.
  {
    Icon current{"map_icon_current", {Disc(0x2F7FA6), {}, {}}};
    for (int i = 0; i < 3; ++i) {
      const float y = 10 + i * 6.0f;
      Poly line;
      for (int k = 0; k <= 8; ++k) line.push_back({6 + k * 2.2f, y + std::sin(k * 0.8f + i) * 1.6f});
      current.groups[1].push_back({Band(line, 2.2f), 0xBDEAF2});
      const float tip = 6 + 8 * 2.2f, ty = line.back().second;
      current.groups[2].push_back(
          {Points({{tip + 4.5f, ty}, {tip - 0.5f, ty - 3.2f}, {tip - 0.5f, ty + 3.2f}}), 0xF5F1E4});
    }
    icons.push_back(current);
  }
  // Nest: a bowl of twigs holding a speckled egg.
  icons.push_back({"map_icon_nest",
                   {Disc(0xCFE6D8),
                    {{Oval(16, 20, 10, 5.5f, 22), 0x7A5230},
                     {Band({{7, 19}, {12, 21}, {18, 20}, {25, 18}}, 1.2f), 0xA77A4A},
                     {Band({{8, 22}, {15, 23.5f}, {24, 21}}, 1.2f), 0xA77A4A}},
                    {{Oval(16, 14.5f, 4.6f, 6, 20), 0xF7EFD8},
                     {Ring(14.5f, 12.5f, 0.9f, 8), 0xB08A5A},
                     {Ring(17.6f, 15.5f, 0.8f, 8), 0xB08A5A},
                     {Ring(15.2f, 17.5f, 0.7f, 8), 0xB08A5A}}}});
  // Back: an arrow turning back out to the wider map.
  icons.push_back({"map_icon_back",
                   {Disc(0x9DC6D4),
                    {{Band({{23, 24}, {23, 15}, {20, 11}, {13, 11}}, 4), 0x1E3B52}},
                    {{Points({{5, 11}, {14, 4.5f}, {14, 17.5f}}), 0xF2A65A}}}});
  return icons;
}

bool WriteIcon(const std::string& path, const Icon& icon, bool locked) {
  static const char* const kGroups[3] = {"bottom", "middle", "top"};
  std::ofstream out(path);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"32\" height=\"32\">\n";
  for (int g = 0; g < 3; ++g) {
    out << "  <g inkscape:label=\"" << kGroups[g] << "\">\n";
    for (const Shape& shape : icon.groups[g]) {
      char fill[8];
      std::snprintf(fill, sizeof fill, "#%06X", locked ? Grey(shape.colour) : shape.colour);
      out << "    <path d=\"" << shape.d << "\" fill=\"" << fill << "\"/>\n";
    }
    out << "  </g>\n";
  }
  out << "</svg>\n";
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
  for (const Icon& icon : LevelIcons()) {
    ok = WriteIcon(folder + icon.name + ".svg", icon, false) && ok;
    ok = WriteIcon(folder + icon.name + "_off.svg", icon, true) && ok;
  }
  ok = WriteShallows(folder + "map_shallows.png") && ok;
  if (!ok) {
    std::fprintf(stderr, "mapart: could not write into %s\n", folder.c_str());
    return 1;
  }
  std::printf("%s\n", folder.c_str());
  return 0;
}
