#include "HudArt.h"

#include "Picture.h"

using namespace guiart;

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kInk{0.05f, 0.08f, 0.11f, 1};
constexpr Rgba kFlameOuter{0.96f, 0.42f, 0.10f, 1};
constexpr Rgba kFlameInner{1.0f, 0.84f, 0.30f, 1};

// A flame: a round belly drawn up into a point.
std::function<float(float, float)> Flame(float cx, float bottom, float r, float height) {
  auto belly = Circle(cx, bottom - r, r);
  auto tip = Shape(
      {{cx - r * 0.98f, bottom - r * 1.2f}, {cx + r * 0.2f, bottom - height}, {cx + r * 0.98f, bottom - r * 1.1f}});
  return Union(belly, tip);
}

bool CalorieFlame(const std::string& root) {
  Picture p(32, 32);
  p.Fill(Flame(16, 30, 10, 30), kFlameOuter);
  p.Fill(Flame(16, 29, 5.5f, 17), kFlameInner);
  return p.Save(root + "gfx/creatureinfo/calorie_fire.png");
}

// The hand, white with a dark rim, so it reads on water and rock alike;
// the pointer is its centre (drawn 12 up and left of the mouse).
void Hand(Picture& p, const std::vector<std::function<float(float, float)>>& parts) {
  auto hand = UnionOf(parts);
  p.Fill([=](float x, float y) { return hand(x, y) - 1.5f; }, kInk);
  p.Fill(hand, kWhite);
}

bool OpenHand(const std::string& root) {
  Picture p(24, 24);
  Hand(p,
       {RoundRect(12.5f, 15, 5.5f, 5.5f, 2.5f), Segment(8.5f, 12, 7.5f, 4.5f, 1.4f), Segment(11.2f, 11, 11.2f, 3, 1.4f),
        Segment(14, 11, 14.5f, 3.5f, 1.4f), Segment(16.5f, 12, 18, 6, 1.3f), Segment(8, 16, 3.5f, 12, 1.5f)});
  return p.Save(root + "gfx/controls/cursor_pullcreature_open.png");
}

bool ClosedHand(const std::string& root) {
  Picture p(24, 24);
  Hand(p, {RoundRect(12.5f, 14, 6, 5.5f, 3), Circle(8.5f, 9.5f, 1.8f), Circle(11.5f, 9, 1.8f), Circle(14.5f, 9, 1.8f),
           Circle(17, 10, 1.7f), Segment(8, 15, 6, 12, 1.6f)});
  return p.Save(root + "gfx/controls/cursor_pullcreature_closed.png");
}

// A key cap with an arrow pointing up, lit or dim.
bool ArrowKey(const std::string& path, bool lit) {
  Picture p(40, 40);
  const Rgba cap = lit ? Rgba{0.91f, 0.67f, 0.19f, 1} : Rgba{0.25f, 0.29f, 0.34f, 0.9f};
  p.Fill(RoundRect(20, 20, 18, 18, 6), kInk);
  p.Fill(RoundRect(20, 19, 16, 16, 5), cap);
  p.Fill(UnionOf({Shape({{20, 8}, {29, 19}, {11, 19}}), RoundRect(20, 24, 3, 7, 1)}), lit ? kInk : kWhite);
  return p.Save(path);
}

}  // namespace

bool DrawHudArt(const std::string& root) {
  return CalorieFlame(root) && OpenHand(root) && ClosedHand(root) &&
         ArrowKey(root + "gfx/controls/keyboard_arrow_on.png", true) &&
         ArrowKey(root + "gfx/controls/keyboard_arrow_off.png", false);
}
