#pragma once
// A small RGBA canvas painted with signed distance fields (one pixel of
// smoothing), saved as PNG, and the shapes the GUI pictures are made of.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace guiart {

struct Rgba {
  float r, g, b, a;
};

class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}

  // Paints `colour` wherever the distance (negative inside) is below 0.5.
  void Fill(const std::function<float(float, float)>& distance, Rgba colour) {
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) * colour.a;
        if (cover <= 0) continue;
        Rgba& p = px_[static_cast<size_t>(y * w_ + x)];
        const float outA = cover + p.a * (1 - cover);
        auto mix = [&](float src, float dst) { return (src * cover + dst * p.a * (1 - cover)) / outA; };
        p = {mix(colour.r, p.r), mix(colour.g, p.g), mix(colour.b, p.b), outA};
      }
    }
  }

  // Blends `colour` over one pixel with the given cover (0 to 1).
  void Plot(int x, int y, Rgba colour, float cover) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    cover = std::clamp(cover, 0.0f, 1.0f) * colour.a;
    if (cover <= 0) return;
    Rgba& p = px_[static_cast<size_t>(y * w_ + x)];
    const float outA = cover + p.a * (1 - cover);
    auto mix = [&](float src, float dst) { return (src * cover + dst * p.a * (1 - cover)) / outA; };
    p = {mix(colour.r, p.r), mix(colour.g, p.g), mix(colour.b, p.b), outA};
  }

  bool Save(const std::string& path) const {
    std::vector<uint8_t> bytes;
    bytes.reserve(px_.size() * 4);
    for (const Rgba& p : px_) {
      for (float c : {p.r, p.g, p.b, p.a}) bytes.push_back(static_cast<uint8_t>(std::lround(c * 255)));
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return stbi_write_png(path.c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
  }

  int w_, h_;

 private:
  std::vector<Rgba> px_;
};

// A rounded rectangle centred on (cx, cy) with half sizes (hx, hy) and corner radius r.
inline std::function<float(float, float)> RoundRect(float cx, float cy, float hx, float hy, float r) {
  return [=](float x, float y) {
    const float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
  };
}

// A segment of half thickness t between two points.
inline std::function<float(float, float)> Segment(float x1, float y1, float x2, float y2, float t) {
  return [=](float x, float y) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float k = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (x1 + k * dx), y - (y1 + k * dy)) - t;
  };
}

// The part of `shape` outside `hole`.
inline std::function<float(float, float)> Cut(std::function<float(float, float)> shape,
                                              std::function<float(float, float)> hole) {
  return [=](float x, float y) { return std::max(shape(x, y), -hole(x, y)); };
}

inline std::function<float(float, float)> Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// A band of half width t around the circle of radius r, its upper half only
// when `upper` is set.
inline std::function<float(float, float)> Arc(float cx, float cy, float r, float t, bool upper) {
  return [=](float x, float y) {
    const float band = std::fabs(std::hypot(x - cx, y - cy) - r) - t;
    return upper ? std::max(band, y - cy) : band;
  };
}

inline std::function<float(float, float)> Union(std::function<float(float, float)> a,
                                                std::function<float(float, float)> b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// A closed polygon (points in order): the distance to its outline, negative
// inside (even-odd rule).
inline std::function<float(float, float)> Shape(std::vector<std::pair<float, float>> points) {
  return [=](float x, float y) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      d = std::min(d, Segment(xi, yi, xj, yj, 0)(x, y));
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -d : d;
  };
}

// The union of any number of shapes.
inline std::function<float(float, float)> UnionOf(std::vector<std::function<float(float, float)>> shapes) {
  return [=](float x, float y) {
    float d = 1e9f;
    for (const auto& s : shapes) d = std::min(d, s(x, y));
    return d;
  };
}

}  // namespace guiart
