// Draws the panel pictures and menu icons of the GUI as PNG files:
//   gfx/unsheeted/menupanels/save_panel.png      the panel behind file dialogs
//   gfx/unsheeted/menupanels/save_panel_bar.png  the bar behind the name box
//   gfx/menus/icon_trash.png                     the trash button's icon
//   gfx/menus/icon_close.png                     a close icon
// Shapes are signed distance fields with one pixel of smoothing.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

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
std::function<float(float, float)> RoundRect(float cx, float cy, float hx, float hy, float r) {
  return [=](float x, float y) {
    const float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
  };
}

// A segment of half thickness t between two points.
std::function<float(float, float)> Segment(float x1, float y1, float x2, float y2, float t) {
  return [=](float x, float y) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float k = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (x1 + k * dx), y - (y1 + k * dy)) - t;
  };
}

// The part of `shape` outside `hole`.
std::function<float(float, float)> Cut(std::function<float(float, float)> shape,
                                       std::function<float(float, float)> hole) {
  return [=](float x, float y) { return std::max(shape(x, y), -hole(x, y)); };
}

constexpr Rgba kFrame{0.56f, 0.60f, 0.66f, 1};
constexpr Rgba kBody{0.07f, 0.10f, 0.15f, 0.96f};
constexpr Rgba kBand{0.12f, 0.17f, 0.25f, 1};
constexpr Rgba kWhite{1, 1, 1, 1};

bool SavePanel(const std::string& root) {
  Picture p(760, 440);
  const float cx = 380, cy = 220;
  p.Fill(RoundRect(cx, cy, 378, 218, 22), kFrame);
  p.Fill(RoundRect(cx, cy, 374, 214, 19), kBody);
  // A lighter band behind the title area and one behind the buttons.
  p.Fill(RoundRect(cx, 60, 350, 38, 14), kBand);
  p.Fill(RoundRect(cx, 373, 350, 38, 14), kBand);
  return p.Save(root + "gfx/unsheeted/menupanels/save_panel.png");
}

bool SavePanelBar(const std::string& root) {
  Picture p(440, 52);
  p.Fill(RoundRect(220, 26, 218, 24, 10), kFrame);
  p.Fill(RoundRect(220, 26, 215, 21, 8), Rgba{0.93f, 0.94f, 0.96f, 1});
  return p.Save(root + "gfx/unsheeted/menupanels/save_panel_bar.png");
}

bool TrashIcon(const std::string& root) {
  Picture p(32, 32);
  p.Fill(RoundRect(16, 8, 11, 2, 1), kWhite);   // lid
  p.Fill(RoundRect(16, 5, 4, 2, 1), kWhite);    // handle
  auto can = RoundRect(16, 19, 8, 10, 2);
  auto slots = [](float x, float y) {
    float d = 1e9f;
    for (float sx : {12.0f, 16.0f, 20.0f}) d = std::min(d, RoundRect(sx, 19, 1, 6, 1)(x, y));
    return d;
  };
  p.Fill(Cut(can, slots), kWhite);
  return p.Save(root + "gfx/menus/icon_trash.png");
}

bool CloseIcon(const std::string& root) {
  Picture p(32, 32);
  auto a = Segment(8, 8, 24, 24, 2.5f);
  auto b = Segment(24, 8, 8, 24, 2.5f);
  p.Fill([=](float x, float y) { return std::min(a(x, y), b(x, y)); }, kWhite);
  return p.Save(root + "gfx/menus/icon_close.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: guiart <data folder>\n");
    return 2;
  }
  std::string root = argv[1];
  if (!root.empty() && root.back() != '/') root += '/';
  const bool ok = SavePanel(root) && SavePanelBar(root) && TrashIcon(root) && CloseIcon(root);
  if (!ok) std::fprintf(stderr, "guiart: could not write the pictures\n");
  return ok ? 0 : 1;
}
