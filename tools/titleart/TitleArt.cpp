// Draws the pictures of the title screen as PNG files in
// gfx/unsheeted/islandanim/: an island at sunset under drifting cloud bands,
// seen from just below the water line, and the logo (a quill-shaped plate,
// an egg on it, a small creature on the egg) with the title lettering.
// Shapes are signed distance fields with one pixel of smoothing; the palette
// is shared by every picture so they sit together.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <array>
#include <utility>
#include <vector>

namespace {

struct Rgba {
  float r, g, b, a;
};

using Field = std::function<float(float, float)>;

class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}

  // Paints a colour (which may vary over the picture) inside the shape.
  void Fill(const Field& distance, const std::function<Rgba(float, float)>& paint) {
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
        const float d = distance(fx, fy);
        if (d >= 0.5f) continue;
        const Rgba c = paint(fx, fy);
        const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) * c.a;
        if (cover <= 0) continue;
        Rgba& p = px_[static_cast<size_t>(y * w_ + x)];
        const float outA = cover + p.a * (1 - cover);
        auto mix = [&](float src, float dst) { return (src * cover + dst * p.a * (1 - cover)) / outA; };
        p = {mix(c.r, p.r), mix(c.g, p.g), mix(c.b, p.b), outA};
      }
    }
  }
  void Fill(const Field& distance, Rgba colour) {
    Fill(distance, [colour](float, float) { return colour; });
  }

  bool Save(const std::string& path) const {
    std::vector<uint8_t> bytes;
    bytes.reserve(px_.size() * 4);
    for (const Rgba& p : px_) {
      for (float c : {p.r, p.g, p.b, p.a}) {
        bytes.push_back(static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)));
      }
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return stbi_write_png(path.c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
  }

  float W() const { return static_cast<float>(w_); }
  float H() const { return static_cast<float>(h_); }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

Field Ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    const float nx = (x - cx) / rx, ny = (y - cy) / ry;
    return (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
  };
}

Field Segment(float x1, float y1, float x2, float y2, float t) {
  return [=](float x, float y) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float k = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (x1 + k * dx), y - (y1 + k * dy)) - t;
  };
}

Field Union(std::vector<Field> parts) {
  return [parts](float x, float y) {
    float d = 1e9f;
    for (const Field& f : parts) d = std::min(d, f(x, y));
    return d;
  };
}

Field Everywhere() {
  return [](float, float) { return -1.0f; };
}

Rgba Mix(Rgba a, Rgba b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The palette: deep water, dusk sky, sand, kelp green and the logo's gold.
constexpr Rgba kDeep{0.05f, 0.09f, 0.13f, 1};
constexpr Rgba kWater{0.11f, 0.25f, 0.33f, 1};
constexpr Rgba kDusk{0.27f, 0.21f, 0.20f, 1};
constexpr Rgba kSun{0.98f, 0.68f, 0.36f, 1};
constexpr Rgba kGlow{0.93f, 0.40f, 0.32f, 1};
constexpr Rgba kSand{0.80f, 0.69f, 0.50f, 1};
constexpr Rgba kRock{0.31f, 0.25f, 0.17f, 1};
constexpr Rgba kKelp{0.30f, 0.49f, 0.29f, 1};
constexpr Rgba kCloud{0.95f, 0.80f, 0.74f, 1};
constexpr Rgba kGold{0.91f, 0.67f, 0.19f, 1};
constexpr Rgba kShell{0.93f, 0.89f, 0.80f, 1};
constexpr Rgba kInk{0.08f, 0.11f, 0.13f, 1};

std::string dir;

bool Island() {
  Picture p(900, 260);
  // The mound, its sandy crown and two palms.
  p.Fill(Ellipse(450, 270, 420, 150), [](float, float y) { return Mix(kSand, kRock, (y - 130) / 120); });
  p.Fill(Ellipse(450, 262, 300, 120), [](float, float y) { return Mix(kKelp, kRock, (y - 150) / 100); });
  for (float x : {360.0f, 520.0f}) {
    p.Fill(Segment(x, 150, x + 20, 40, 5), kRock);
    for (float a : {-2.6f, -2.0f, -1.1f, -0.5f}) {
      p.Fill(Segment(x + 20, 40, x + 20 + 70 * std::cos(a), 40 - 40 * std::sin(-a) * 0.6f + 20, 6), kKelp);
    }
  }
  return p.Save(dir + "island.png");
}

// The water under the sky band is the same colour along each row: the game
// widens a narrow strip to the widest window the title is drawn in at
// scale 1 (2560), so it never ends short of the window's side.
constexpr int kWaterWidth = 16;
// The water behind the title: the title's clear colour, darkening slowly.
constexpr Rgba kBackWater{0.082f, 0.129f, 0.110f, 1};

// The top shade is the water itself: opaque, dark just under the band and
// fading into the water colour, tall enough to reach the bottom of a 1440
// high window (the band takes a fifth of it).
bool ShadeTop() {
  Picture p(kWaterWidth, 1200);
  p.Fill(Everywhere(), [](float, float y) {
    const float t = std::max(0.0f, 1 - y / 160);
    const Rgba water = Mix(kBackWater, kDeep, 0.3f * y / 1200);
    return Mix(water, kDeep, 0.85f * t * t);
  });
  return p.Save(dir + "shade_top.png");
}

// The bottom shade darkens the water towards the window's bottom edge.
bool ShadeBottom() {
  Picture p(kWaterWidth, 220);
  const float height = p.H();
  p.Fill(Everywhere(), [=](float, float y) {
    const float t = y / height;
    return Rgba{kDeep.r, kDeep.g, kDeep.b, 0.85f * t * t};
  });
  return p.Save(dir + "shade_bottom.png");
}

bool Sunset() {
  Picture p(900, 450);
  p.Fill(Ellipse(450, 225, 440, 220), [](float x, float y) {
    const float d = std::hypot((x - 450) / 440, (y - 225) / 220);
    Rgba c = Mix(kSun, kGlow, d * 1.4f);
    c.a = std::clamp(1 - d, 0.0f, 1.0f);
    return c;
  });
  p.Fill(Ellipse(450, 225, 70, 70), kSun);
  return p.Save(dir + "sunset.png");
}

// Cloud bands are drawn at the island's scale, centred on the sky band; at
// 1160 / 900 of the island's width they reach past both sides of the window
// (the island spans 0.92 of it) with room for their drift, so no end of a
// band is ever seen.
constexpr int kCloudWidth = 1160;

bool Clouds(int i) {
  Picture p(kCloudWidth, 160);
  std::vector<Field> puffs;
  // A band of puffs across the whole picture whose places follow the
  // cloud's number, so each differs; the outer ones run over the edges.
  for (int k = 0; k < 12; ++k) {
    const float x = static_cast<float>((k * 97 + i * 131) % 1000) * (kCloudWidth + 40) / 1000 - 20;
    const float y = 80.0f + 20.0f * std::sin(static_cast<float>(k * 3 + i));
    const float r = 20.0f + static_cast<float>((k * 37 + i * 17) % 25);
    puffs.push_back(Ellipse(x, y, r * 1.8f, r * 0.7f));
  }
  Rgba c = Mix(kCloud, kGlow, 0.15f * static_cast<float>(i));
  c.a = 0.35f - 0.04f * static_cast<float>(i);
  p.Fill(Union(puffs), c);
  return p.Save(dir + "clouds_" + std::to_string(i) + ".png");
}

bool IslandShadow() {
  Picture p(900, 120);
  p.Fill(Ellipse(450, 60, 440, 56), [](float x, float y) {
    const float d = std::hypot((x - 450) / 440, (y - 60) / 56);
    return Rgba{kWater.r * 0.5f, kWater.g * 0.5f, kWater.b * 0.5f, 0.7f * (1 - d)};
  });
  return p.Save(dir + "island_shadow.png");
}

bool Logo() {
  // Square, the plate well inside the circle its picture's height spans:
  // the title swings it all the way round, and turned any way it must stay
  // off the PLAY button laid out right below the picture.
  constexpr float kSide = 460, kMid = kSide / 2, kShrink = 0.84f;
  Picture p(static_cast<int>(kSide), static_cast<int>(kSide));
  // The plate as first drawn (a 520 x 300 picture centred on (260, 150)), shrunk.
  auto at = [](float x, float y) { return std::pair{kMid + (x - 260) * kShrink, kMid + (y - 150) * kShrink}; };
  auto segment = [&](float x1, float y1, float x2, float y2, float t) {
    const auto [ax, ay] = at(x1, y1);
    const auto [bx, by] = at(x2, y2);
    return Segment(ax, ay, bx, by, t * kShrink);
  };
  // A quill-shaped plate: a long leaf with a spine and barbs.
  p.Fill(Ellipse(kMid, kMid, 250 * kShrink, 110 * kShrink), kInk);
  p.Fill(Ellipse(kMid, kMid, 242 * kShrink, 102 * kShrink),
         [](float x, float) { return Mix(kWater, kDeep, std::fabs(x - kMid) / (260 * kShrink)); });
  p.Fill(segment(30, 200, 490, 100, 4), kGold);
  for (int k = 1; k < 12; ++k) {
    const float t = static_cast<float>(k) / 12;
    const float x = 30 + 460 * t, y = 200 - 100 * t;
    p.Fill(segment(x, y, x + 30, y - 60, 2), Rgba{kGold.r, kGold.g, kGold.b, 0.7f});
    p.Fill(segment(x, y, x - 20, y + 55, 2), Rgba{kGold.r, kGold.g, kGold.b, 0.7f});
  }
  return p.Save(dir + "logo_quillon.png");
}

bool Egg() {
  Picture p(140, 180);
  // Narrower at the top than at the bottom.
  p.Fill(
      [](float x, float y) {
        const float ry = 84;
        const float rx = y < 100 ? 52 + 12 * (y - 16) / 84 : 64;
        return Ellipse(70, 100, rx, ry)(x, y);
      },
      [](float x, float y) { return Mix(kShell, kSand, std::hypot(x - 55, y - 70) / 110); });
  for (auto [x, y, r] : {std::tuple{50.0f, 80.0f, 6.0f}, {88.0f, 120.0f, 8.0f}, {64.0f, 140.0f, 5.0f}}) {
    p.Fill(Ellipse(x, y, r, r * 0.8f), Rgba{kKelp.r, kKelp.g, kKelp.b, 0.6f});
  }
  return p.Save(dir + "logo_egg.png");
}

bool Creature() {
  Picture p(90, 90);
  std::vector<Field> legs;
  for (int k = 0; k < 5; ++k) {
    const float a = 0.5f + 0.55f * static_cast<float>(k);
    legs.push_back(Segment(45, 50, 45 + 38 * std::cos(a), 50 + 36 * std::sin(a), 3));
  }
  p.Fill(Union(legs), kGlow);
  p.Fill(Ellipse(45, 40, 26, 22), kGlow);
  p.Fill(Ellipse(36, 36, 6, 7), kShell);
  p.Fill(Ellipse(54, 36, 6, 7), kShell);
  p.Fill(Ellipse(37, 37, 3, 4), kInk);
  p.Fill(Ellipse(55, 37, 3, 4), kInk);
  return p.Save(dir + "logo_creature.png");
}

// Block capitals drawn from strokes on a 4 x 6 grid.
std::vector<std::array<float, 4>> Strokes(char c) {
  switch (c) {
    case 'D': return {{0, 0, 0, 6}, {0, 0, 3, 1}, {3, 1, 3, 5}, {3, 5, 0, 6}};
    case 'E': return {{0, 0, 0, 6}, {0, 0, 4, 0}, {0, 3, 3, 3}, {0, 6, 4, 6}};
    case 'N': return {{0, 0, 0, 6}, {0, 0, 4, 6}, {4, 0, 4, 6}};
    case 'R': return {{0, 0, 0, 6}, {0, 0, 3, 0}, {3, 0, 4, 1.5f}, {4, 1.5f, 3, 3}, {3, 3, 0, 3}, {1.5f, 3, 4, 6}};
    case 'L': return {{0, 0, 0, 6}, {0, 6, 4, 6}};
    default: return {};
  }
}

bool Title() {
  const std::string word = "DENDRELL";
  Picture p(600, 100);
  const float cell = 13, advance = 72, left = 300 - advance * (static_cast<float>(word.size()) - 0.45f) / 2;
  std::vector<Field> strokes, shadow;
  for (size_t i = 0; i < word.size(); ++i) {
    const float ox = left + advance * static_cast<float>(i), oy = 12;
    for (const auto& s : Strokes(word[i])) {
      strokes.push_back(Segment(ox + s[0] * cell, oy + s[1] * cell, ox + s[2] * cell, oy + s[3] * cell, 5));
      shadow.push_back(
          Segment(ox + s[0] * cell + 4, oy + s[1] * cell + 5, ox + s[2] * cell + 4, oy + s[3] * cell + 5, 6));
    }
  }
  p.Fill(Union(shadow), Rgba{kInk.r, kInk.g, kInk.b, 0.8f});
  p.Fill(Union(strokes), [](float, float y) { return Mix(kShell, kGold, (y - 12) / 80); });
  return p.Save(dir + "title.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: titleart <data folder>\n");
    return 2;
  }
  std::string root = argv[1];
  if (!root.empty() && root.back() != '/') root += '/';
  dir = root + "gfx/unsheeted/islandanim/";
  bool ok =
      Island() && ShadeTop() && ShadeBottom() && Sunset() && IslandShadow() && Logo() && Egg() && Creature() && Title();
  for (int i = 0; i < 5 && ok; ++i) ok = Clouds(i);
  if (!ok) std::fprintf(stderr, "titleart: could not write the pictures\n");
  return ok ? 0 : 1;
}
