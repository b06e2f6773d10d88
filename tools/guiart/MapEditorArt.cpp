// The room editor's icons, white on clear, 48 x 48.
#include "MapEditorArt.h"

#include <cmath>

#include "Picture.h"

namespace {

using namespace guiart;

// Each icon function paints its own clear canvas, builds distance fields from the shared shapes,
// fills them in back-to-front order and saves one PNG. Since y grows downward, a smaller y is
// nearer the top. A fill only adds paint, so clear gaps have to be cut out of a field before it is
// filled. The save results travel up as bools to the one public function, which chains them.
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kWater{0.45f, 0.8f, 1.0f, 1};
constexpr Rgba kPin{0.95f, 0.35f, 0.3f, 1};

bool Save(const Picture& p, const std::string& root, const char* name) {
  return p.Save(root + "gfx/menus/" + name + ".png");
}

// Terrain: a lumpy chunk of rock.
bool WallsIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(UnionOf({Circle(17, 28, 11), Circle(30, 24, 12), Circle(24, 34, 9), RoundRect(24, 36, 18, 6, 4)}), kWhite);
  return Save(p, root, "icon_walls");
}

// Walls open: a frame with a gap on its right.
bool WallsOpenIcon(const std::string& root) {
  Picture p(48, 48);
  auto frame = Cut(RoundRect(24, 24, 18, 18, 4), RoundRect(24, 24, 12, 12, 2));
  // The cutter spans x 34 to 46 and y 17 to 31, while the frame's right bar spans only x 36 to 42.
  // The overlap on both sides removes the bar completely, leaving no thin edge.
  p.Fill(Cut(frame, RoundRect(40, 24, 6, 7, 0)), kWhite);
  return Save(p, root, "icon_walls_open");
}

// Walls closed: the whole frame, a dim floor inside.
bool WallsClosedIcon(const std::string& root) {
  Picture p(48, 48);
  // The floor has the same size as the hole cut from the frame below, so the two meet without the
  // frame covering the dim area.
  p.Fill(RoundRect(24, 24, 12, 12, 2), Rgba{1, 1, 1, 0.35f});
  p.Fill(Cut(RoundRect(24, 24, 18, 18, 4), RoundRect(24, 24, 12, 12, 2)), kWhite);
  return Save(p, root, "icon_walls_closed");
}

// Points: three sites and the cell edges between them.
bool PointsIcon(const std::string& root) {
  Picture p(48, 48);
  // The three edges go into a single fill because they are translucent: filled one by one, they
  // would build up a brighter spot where they meet at (24, 26).
  p.Fill(UnionOf({Segment(24, 26, 24, 6, 1.2f), Segment(24, 26, 8, 38, 1.2f), Segment(24, 26, 40, 38, 1.2f)}),
         Rgba{1, 1, 1, 0.6f});
  for (auto [x, y] : {std::pair{12.0f, 16.0f}, {36.0f, 16.0f}, {24.0f, 40.0f}}) p.Fill(Circle(x, y, 5), kWhite);
  return Save(p, root, "icon_points");
}

// Markers: a pin.
bool MarkersIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Union(Circle(24, 18, 11), Shape({{15, 23}, {33, 23}, {24, 42}})), kPin);
  p.Fill(Circle(24, 18, 4.5f), kWhite);
  return Save(p, root, "icon_markers");
}

// Currents: three waves.
bool CurrentsIcon(const std::string& root) {
  Picture p(48, 48);
  for (float y : {14.0f, 24.0f, 34.0f}) {
    std::vector<std::function<float(float, float)>> wave;
    for (float x = 6; x < 42; x += 6)
      wave.push_back(Segment(x, y + 3 * std::sin(x * 0.35f), x + 6, y + 3 * std::sin((x + 6) * 0.35f), 1.8f));
    p.Fill(UnionOf(wave), kWater);
  }
  return Save(p, root, "icon_currents");
}

// Creatures: a core with three limbs.
bool CreaturesIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(UnionOf({Segment(24, 24, 10, 12, 3), Segment(24, 24, 38, 12, 3), Segment(24, 24, 24, 42, 3)}), kWhite);
  p.Fill(Cut(Circle(24, 24, 9), Circle(24, 24, 4)), kWhite);
  return Save(p, root, "icon_creatures");
}

// Objects: a rock and a stalk of kelp.
bool ObjectsIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Union(Segment(16, 40, 14, 10, 2.5f), Circle(14, 10, 4)), kWhite);
  p.Fill(Shape({{20, 42}, {24, 28}, {34, 22}, {42, 30}, {42, 42}}), kWhite);
  return Save(p, root, "icon_objects");
}

// Stamp scripts: a page of lines.
bool ScriptsIcon(const std::string& root) {
  Picture p(48, 48);
  auto lines = UnionOf({RoundRect(24, 15, 9, 1.5f, 1), RoundRect(22, 22, 7, 1.5f, 1), RoundRect(24, 29, 9, 1.5f, 1),
                        RoundRect(21, 36, 6, 1.5f, 1)});
  p.Fill(Cut(RoundRect(24, 24, 14, 18, 3), lines), kWhite);
  return Save(p, root, "icon_scripts");
}

// A double arrow along x (wide) or y (tall).
bool ResizeIcon(const std::string& root, bool tall, const char* name) {
  Picture p(48, 48);
  // Maps a position along the arrow and an offset from its middle line to canvas x and y, so one
  // set of numbers serves both directions: at(16, -9) is (16, 15) when wide and (15, 16) when
  // tall.
  auto at = [tall](float along, float across) {
    return tall ? std::pair{24 + across, along} : std::pair{along, 24 + across};
  };
  auto [ax, ay] = at(12, 0);
  auto [bx, by] = at(36, 0);
  // The shaft stops at 12 and 36, short of the tips at 6 and 42, so its round ends stay hidden
  // inside the heads and the points remain sharp.
  std::vector<std::function<float(float, float)>> parts = {Segment(ax, ay, bx, by, 2.5f)};
  for (auto [tip, back] : {std::pair{6.0f, 16.0f}, {42.0f, 32.0f}}) {
    auto t = at(tip, 0), l = at(back, -9), r = at(back, 9);
    parts.push_back(Shape({t, l, r}));
  }
  p.Fill(UnionOf(parts), kWhite);
  return Save(p, root, name);
}

// The reef tileset's picture tile: a scallop shell, ribbed, 32 x 32.
constexpr float kHingeX = 16, kHingeY = 29;
bool ShellTile(const std::string& root) {
  Picture p(32, 32);
  auto fan = [](float x, float y) {
    const float wedge = Shape({{kHingeX, kHingeY + 2}, {-4, 6}, {-4, -4}, {36, -4}, {36, 6}})(x, y);
    // The larger of two distances keeps only their overlap: the disc gives the scalloped top its
    // curve, and the wedge narrows it toward the hinge.
    return std::max(Circle(16, 15, 13)(x, y), wedge);
  };
  p.Fill(fan, Rgba{0.95f, 0.64f, 0.52f, 1});
  std::vector<std::function<float(float, float)>> ribs;
  for (int i = 0; i < 7; ++i) {
    // The angles run from 1.12 pi to about 1.88 pi, which is the upper half here, with rib 3
    // pointing almost straight up.
    const float angle = 3.14159265f * (1.12f + 0.126f * static_cast<float>(i));
    ribs.push_back(Segment(kHingeX, kHingeY, 16 + 16 * std::cos(angle), 15 + 16 * std::sin(angle), 0.7f));
  }
  const auto ribbing = UnionOf(ribs);
  // The ribs aim at a circle of radius 16, beyond the fan's 13, so they are clipped to the fan to
  // keep them from sticking out.
  p.Fill([=](float x, float y) { return std::max(ribbing(x, y), fan(x, y)); }, Rgba{0.78f, 0.43f, 0.37f, 1});
  p.Fill(RoundRect(kHingeX, kHingeY - 1, 6, 2.5f, 1), Rgba{0.86f, 0.52f, 0.44f, 1});
  return p.Save(root + "tilesets/reef/shell.png");
}

}  // namespace

bool DrawMapEditorArt(const std::string& root) {
  // The chain stops at the first picture that fails to save, and the later ones are then not
  // drawn.
  return WallsIcon(root) && WallsOpenIcon(root) && WallsClosedIcon(root) && PointsIcon(root) && MarkersIcon(root) &&
         CurrentsIcon(root) && CreaturesIcon(root) && ObjectsIcon(root) && ScriptsIcon(root) &&
         ResizeIcon(root, true, "icon_resize_het") && ResizeIcon(root, false, "icon_resize_wid") && ShellTile(root);
}
