/*
 * Draws small icons from geometric shapes and saves each as its own picture file.
 * DrawBrainEditorArt calls one helper per image; the helper makes a Picture, fills shapes from
 * back to front and passes on the result of Save. Shapes are functions of a point that give a
 * float, so they can be joined with UnionOf, subtracted with Cut or adjusted by a lambda. The
 * helpers share nothing but the colour constants, so their order matters only for what is already
 * written when one fails.
 */
#include "BrainEditorArt.h"

#include "Picture.h"

using namespace guiart;

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kTabFrame{0.40f, 0.46f, 0.55f, 1};
constexpr Rgba kTabBody{0.08f, 0.11f, 0.16f, 0.95f};
constexpr Rgba kTabLit{0.91f, 0.67f, 0.19f, 1};

// The body's half size is 20 against 23 for the frame, which leaves a 3-pixel rim in the frame
// colour. Filling the body first would let the frame hide it.
bool Tab(const std::string& path, Rgba frame) {
  Picture p(48, 48);
  p.Fill(RoundRect(24, 24, 23, 23, 9), frame);
  p.Fill(RoundRect(24, 24, 20, 20, 7), kTabBody);
  return p.Save(path);
}

// A lightning bolt.
bool Stimulate(const std::string& path) {
  Picture p(32, 32);
  p.Fill(Shape({{19, 2}, {7, 18}, {15, 18}, {11, 30}, {25, 12}, {17, 12}, {22, 2}}), kWhite);
  return p.Save(path);
}

// Two cells joined by an axon, the pen point at the top left.
bool Connect(const std::string& path) {
  Picture p(32, 32);
  p.Fill(UnionOf({Circle(7, 7, 5), Circle(25, 25, 5), Segment(7, 7, 25, 25, 1.8f)}), kWhite);
  p.Fill(Circle(7, 7, 2.2f), Rgba{0, 0, 0, 0.8f});
  return p.Save(path);
}

// Four arrows out from the centre, `size` pixels square.
bool Move(const std::string& path, int size) {
  Picture p(size, size);
  // Every measure derives from the half size c, so both sizes show the same figure. For 32 pixels
  // c is 16, r 15, head about 6.1 and shaft about 1.4, with the tips one pixel inside the edge.
  const float c = static_cast<float>(size) / 2, r = c - 1, head = c * 0.38f, shaft = c * 0.09f;
  // The two shafts end at the bases of the arrow heads, not at the tips, so they don't blunt the
  // points.
  std::vector<std::function<float(float, float)>> parts{Segment(c, c - r + head, c, c + r - head, shaft),
                                                        Segment(c - r + head, c, c + r - head, c, shaft)};
  parts.push_back(Shape({{c, c - r}, {c - head, c - r + head}, {c + head, c - r + head}}));
  parts.push_back(Shape({{c, c + r}, {c + head, c + r - head}, {c - head, c + r - head}}));
  parts.push_back(Shape({{c - r, c}, {c - r + head, c + head}, {c - r + head, c - head}}));
  parts.push_back(Shape({{c + r, c}, {c + r - head, c - head}, {c + r - head, c + head}}));
  p.Fill(UnionOf(parts), kWhite);
  return p.Save(path);
}

// A pointer arrow with its tip at the top left.
bool Select(const std::string& path) {
  Picture p(32, 32);
  // The larger black arrow goes down first and the smaller white one on top, leaving a dark
  // outline that keeps the pointer visible on light ground.
  p.Fill(Shape({{2, 2}, {2, 26}, {9, 20}, {14, 30}, {18, 28}, {13, 18}, {22, 18}}), Rgba{0, 0, 0, 1});
  p.Fill(Shape({{4, 6}, {4, 22}, {9.5f, 17}, {14.5f, 27}, {16, 26.3f}, {11, 16}, {18, 16}}), kWhite);
  return p.Save(path);
}

// Cross hairs in a ring.
bool Ablate(const std::string& path) {
  Picture p(32, 32);
  p.Fill(Cut(Circle(16, 16, 12), Circle(16, 16, 9.5f)), kWhite);
  // The hairs run from 1 to 11 and from 21 to 31, so they cross the ring but leave the centre
  // open.
  p.Fill(UnionOf({Segment(16, 1, 16, 11, 1.3f), Segment(16, 21, 16, 31, 1.3f), Segment(1, 16, 11, 16, 1.3f),
                  Segment(21, 16, 31, 16, 1.3f)}),
         kWhite);
  return p.Save(path);
}

// Two overlapping sheets.
bool Copy(const std::string& path) {
  Picture p(32, 32);
  // The back sheet is only a 2-pixel outline and the front one is solid, which keeps them apart
  // although both are white.
  p.Fill(Cut(RoundRect(12, 12, 8, 9, 2), RoundRect(12, 12, 6, 7, 1)), kWhite);
  p.Fill(RoundRect(20, 20, 8, 9, 2), kWhite);
  return p.Save(path);
}

// A hexagonal ganglion holding three joined neurons.
bool BrainIcon(const std::string& path) {
  Picture p(48, 48);
  std::vector<std::pair<float, float>> hexagon;
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 3;
    hexagon.emplace_back(24 + 20 * std::cos(a), 24 + 20 * std::sin(a));
  }
  // Values are negative inside a shape, so adding 2.5 shrinks the hexagon, and cutting that out
  // leaves a rim about 2.5 pixels wide. The lambda holds hexagon by reference, so it must not
  // outlive this function.
  p.Fill(Cut(Shape(hexagon), [&](float x, float y) { return Shape(hexagon)(x, y) + 2.5f; }), kWhite);
  // The links come before the cells, so that the discs cover their ends.
  p.Fill(UnionOf({Segment(16, 18, 31, 17, 1.4f), Segment(31, 17, 24, 31, 1.4f), Segment(16, 18, 24, 31, 1.4f)}),
         Rgba{0.72f, 0.84f, 0.92f, 1});
  p.Fill(UnionOf({Circle(16, 18, 4), Circle(31, 17, 4), Circle(24, 31, 4)}), kTabLit);
  return p.Save(path);
}

// A soft white glow.
bool Spark(const std::string& path) {
  Picture p(16, 16);
  // The faint discs overlap: a point 6.5 from the centre lies in one of them, the centre in all
  // seven, so the glow thickens inwards.
  for (int i = 7; i >= 1; --i) p.Fill(Circle(8, 8, static_cast<float>(i)), Rgba{1, 1, 1, 0.22f});
  p.Fill(Circle(8, 8, 1.5f), kWhite);
  return p.Save(path);
}

}  // namespace

// Paths are joined to root without a separator, so a folder given here must end in a slash. The
// chain stops at the first failure: earlier pictures stay on disk and later ones are not drawn.
bool DrawBrainEditorArt(const std::string& root) {
  const std::string brain = root + "gfx/brain/";
  return Tab(brain + "ui_tab_base.png", kTabFrame) && Tab(brain + "ui_tab_selected.png", kTabLit) &&
         Stimulate(brain + "icon_stimulate.png") && Connect(brain + "icon_connect.png") &&
         Move(brain + "icon_move.png", 32) && Move(brain + "icon_move_big.png", 48) &&
         Select(brain + "icon_select.png") && Ablate(brain + "icon_ablate.png") && Copy(brain + "menu_copy.png") &&
         BrainIcon(root + "gfx/menus/icon_brain.png") && Spark(root + "gfx/effects/spark.png");
}
