// limbicons DATA_FOLDER: a 60 x 60 icon per limb drawing, its branch layers
// filled in their colours and fitted to the icon, and the plain ball icon.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/svg/SVG.h"

namespace {

constexpr int kSize = 60;
constexpr int kSamples = 4;  // per pixel edge: 16 samples a pixel
// Leaves 52 of the 60 pixels for the drawing's longer side.
constexpr float kMargin = 4.0f;

// A closed outline, its last point joined to the first, with colour parts from 0 to 1.
struct Shape {
  std::vector<std::array<float, 2>> points;
  std::array<float, 3> rgb;
};

// Joint, mark and light layers only place points; they are not drawn.
bool DrawnLayer(const std::string& name) {
  for (const char* role : {"joint_", "mark_", "light_"}) {
    // Matches only at the start of the name: "joint_1" is skipped, "my_joint_1" is drawn.
    if (name.rfind(role, 0) == 0) return false;
  }
  return true;
}

// Even-odd test: each edge crossed by a ray going right from the point flips the answer, so a
// point is inside after an odd number of crossings. An outline without points contains nothing, as
// the loop never runs.
bool Inside(const Shape& shape, float x, float y) {
  bool in = false;
  const auto& p = shape.points;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    // The first condition holds only when the edge's ends lie on different sides of y, so the
    // division is never by zero.
    if ((p[i][1] > y) != (p[j][1] > y) && x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0]) {
      in = !in;
    }
  }
  return in;
}

// Shapes drawn in order over a transparent square; the outline darkened.
std::vector<unsigned char> Paint(const std::vector<Shape>& shapes) {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const Shape& s : shapes) {
    for (const auto& p : s.points) {
      minX = std::min(minX, p[0]);
      maxX = std::max(maxX, p[0]);
      minY = std::min(minY, p[1]);
      maxY = std::max(maxY, p[1]);
    }
  }
  // One scale for both axes keeps the proportions. A 100 x 50 drawing gets 0.52 and becomes 52 x
  // 26, with 4 pixels free left and right and 17 above and below. Without any extent the scale
  // stays 1.
  const float span = std::max(maxX - minX, maxY - minY);
  const float scale = span > 0 ? (kSize - 2 * kMargin) / span : 1.0f;
  const float offX = (kSize - (maxX - minX) * scale) / 2 - minX * scale;
  const float offY = (kSize - (maxY - minY) * scale) / 2 - minY * scale;
  std::vector<unsigned char> pixels(kSize * kSize * 4, 0);
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      std::array<float, 3> sum{0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Takes the sample's place in the icon back into drawing coordinates, the reverse of the
          // scale and offset above.
          const float x = (px + (sx + 0.5f) / kSamples - offX) / scale;
          const float y = (py + (sy + 0.5f) / kSamples - offY) / scale;
          const Shape* top = nullptr;
          for (const Shape& s : shapes) {
            // No early exit: the last shape that contains the sample wins, as it lies on top.
            if (Inside(s, x, y)) top = &s;
          }
          if (!top) continue;
          ++covered;
          for (int c = 0; c < 3; ++c) sum[c] += top->rgb[c];
        }
      }
      unsigned char* out = &pixels[(py * kSize + px) * 4];
      if (covered == 0) continue;
      // Partly covered pixels lie on an edge: darker, for a visible outline.
      const float shade = covered == kSamples * kSamples ? 1.0f : 0.55f;
      // Divided by the covered samples and not by all 16, so the empty ones do not darken the edge
      // a second time.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(std::lround(255 * shade * sum[c] / covered));
      // Edge alpha is raised: 8 of 16 samples give 0.8, or 204, and from 10 samples on the pixel
      // is opaque.
      out[3] = static_cast<unsigned char>(std::lround(255.0f * std::min(1.0f, 1.6f * covered / (kSamples * kSamples))));
    }
  }
  return pixels;
}

std::vector<Shape> DrawingShapes(const std::string& text) {
  SVG svg;
  svg.Load(text, 0.5f, 0.5f);
  std::vector<Shape> shapes;
  // The order in which shapes are gathered is the order Paint stacks them in.
  for (const auto& [name, objects] : svg.layers) {
    if (!DrawnLayer(name)) continue;
    for (const auto& object : objects) {
      for (const auto& list : object->pointLists) {
        // The list holds x and y in turn, so fewer than 6 numbers are fewer than three points and
        // enclose no area.
        if (list.size() < 6) continue;
        Shape shape;
        for (size_t i = 0; i + 1 < list.size(); i += 2) shape.points.push_back({list[i], list[i + 1]});
        shape.rgb = object->ParseColor();
        shapes.push_back(std::move(shape));
      }
    }
  }
  return shapes;
}

bool Write(const std::string& path, const std::vector<unsigned char>& pixels) {
  if (!stbi_write_png(path.c_str(), kSize, kSize, 4, pixels.data(), kSize * 4)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: limbicons DATA_FOLDER\n", stderr);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path limbs = fs::path(argv[1]) / "limbs";
  bool ok = true;
  std::vector<fs::path> drawings;
  for (const char* category : {"basic", "organs", "senses", "decoration"}) {
    std::error_code error;
    // With the error code, a category folder that cannot be opened gives an empty walk instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator(limbs / category, error)) {
      if (entry.path().extension() == ".svg") drawings.push_back(entry.path());
    }
  }
  // Directory order is unspecified; sorting makes the printed list the same on each run.
  std::sort(drawings.begin(), drawings.end());
  for (const fs::path& drawing : drawings) {
    std::ifstream in(drawing);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Shape> shapes = DrawingShapes(text.str());
    if (shapes.empty()) {
      std::fprintf(stderr, "%s draws nothing\n", drawing.c_str());
      // A drawing without shapes fails the run, but the remaining ones are still made.
      ok = false;
      continue;
    }
    // Write stands before `ok` so that an earlier failure does not skip it. "arm.svg" gives
    // "arm_icon.png" beside it.
    ok = Write((drawing.parent_path() / (drawing.stem().string() + "_icon.png")).string(), Paint(shapes)) && ok;
  }
  // The ball: a disc of the default branch colour.
  Shape ball;
  // A 48-sided outline of radius 1; Paint enlarges it to 52 pixels across, so the radius chosen
  // here does not matter.
  for (int i = 0; i < 48; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 48;
    ball.points.push_back({std::cos(a), std::sin(a)});
  }
  ball.rgb = {0.79f, 0.75f, 0.66f};
  ok = Write((limbs / "ball_icon.png").string(), Paint({ball})) && ok;
  return ok ? 0 : 1;
}
