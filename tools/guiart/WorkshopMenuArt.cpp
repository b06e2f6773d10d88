// The workshop's menu icons: white shapes on clear 48 x 48 pictures, like
// the body editor's.
#include "WorkshopMenuArt.h"

#include <cmath>
#include <functional>
#include <vector>

#include "Picture.h"

namespace {

using namespace guiart;
using Field = std::function<float(float, float)>;

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr float kPi = 3.14159265f;

bool Save(Picture& p, const std::string& root, const char* name) { return p.Save(root + "gfx/menus/" + name + ".png"); }

// A half-turn arrow: an arc over the top with its head pointing down at the
// left end, or at the right end when mirrored.
Field TurnArrow(bool mirrored) {
  Field arc = Arc(26, 30, 12, 2.5f, true);
  Field head = Shape({{7, 28}, {21, 28}, {14, 38}});
  Field arrow = Union(arc, head);
  if (!mirrored) return arrow;
  return [=](float x, float y) { return arrow(48 - x, y); };
}

bool PlayIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Shape({{16, 10}, {38, 24}, {16, 38}}), kWhite);
  return Save(p, root, "icon_play");
}

bool StopIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(RoundRect(24, 24, 12, 12, 3), kWhite);
  return Save(p, root, "icon_stop");
}

bool UndoRedoIcons(const std::string& root) {
  Picture undo(48, 48), redo(48, 48);
  undo.Fill(TurnArrow(false), kWhite);
  redo.Fill(TurnArrow(true), kWhite);
  return Save(undo, root, "icon_undo") && Save(redo, root, "icon_redo");
}

// Two mirrored wings either side of a dashed axis.
bool SymmetryIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Shape({{20, 10}, {20, 38}, {6, 30}}), kWhite);
  p.Fill(Cut(Shape({{28, 10}, {28, 38}, {42, 30}}), Shape({{30, 16}, {30, 34}, {37, 30}})), kWhite);
  for (float y = 6; y < 44; y += 8) p.Fill(RoundRect(24, y + 2, 1, 2.5f, 1), kWhite);
  return Save(p, root, "icon_symmetry");
}

bool HamburgerIcon(const std::string& root) {
  Picture p(48, 48);
  for (float y : {14.0f, 24.0f, 34.0f}) p.Fill(RoundRect(24, y, 14, 2.5f, 2.5f), kWhite);
  return Save(p, root, "icon_hamburger");
}

// A floppy disc: the body with its shutter and label cut out.
bool SaveIcon(const std::string& root) {
  Picture p(48, 48);
  Field body = Shape({{9, 9}, {33, 9}, {39, 15}, {39, 39}, {9, 39}});
  Field holes = Union(RoundRect(22, 15, 7, 5, 1), RoundRect(24, 31, 10, 6, 1));
  p.Fill(Cut(body, holes), kWhite);
  p.Fill(RoundRect(25, 15, 2, 3, 0.5f), kWhite);
  return Save(p, root, "icon_save");
}

// An open book: two pages meeting at the spine.
bool BookIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Shape({{6, 12}, {22, 14}, {22, 38}, {6, 36}}), kWhite);
  p.Fill(Shape({{26, 14}, {42, 12}, {42, 36}, {26, 38}}), kWhite);
  return Save(p, root, "icon_book");
}

// A keyboard: the case with rows of keys cut out.
bool ControlsIcon(const std::string& root) {
  Picture p(48, 48);
  std::vector<Field> keys;
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 6; ++col) keys.push_back(RoundRect(11 + col * 5.2f, 19 + row * 6, 1.6f, 1.6f, 0.5f));
  }
  keys.push_back(RoundRect(24, 31, 10, 1.6f, 0.5f));
  p.Fill(Cut(RoundRect(24, 25, 19, 12, 3), UnionOf(keys)), kWhite);
  return Save(p, root, "icon_controls");
}

// A cog of eight teeth round a hole.
bool GearIcon(const std::string& root) {
  Picture p(48, 48);
  Field cog = [](float x, float y) {
    const float dx = x - 24, dy = y - 24;
    const float r = std::hypot(dx, dy);
    const float a = std::atan2(dy, dx);
    // Teeth: the outline swells to 17 over eight arcs of the turn.
    const float tooth = std::cos(a * 8) > 0.2f ? 17.0f : 13.0f;
    return r - tooth;
  };
  p.Fill(Cut(cog, Circle(24, 24, 6)), kWhite);
  return Save(p, root, "icon_gear");
}

bool HomeIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Shape({{24, 7}, {42, 23}, {6, 23}}), kWhite);
  p.Fill(Cut(RoundRect(24, 31, 12, 10, 1), RoundRect(24, 35, 4, 7, 1)), kWhite);
  return Save(p, root, "icon_home");
}

// The speed menu writes its percentage across the middle of the face, and
// "400%" in the small font is 32 x 13 pixels: the ring is wide and thin
// enough to leave that clear inside it (its inner edge 17.5 from the
// middle), the hands keep above it and only the 12 and 6 o'clock marks
// are drawn.
bool ClockIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Arc(24, 24, 19.25f, 1.75f, false), kWhite);
  p.Fill(Segment(24, 14.5f, 24, 10.5f, 1.5f), kWhite);
  p.Fill(Segment(24, 14.5f, 27.5f, 12.5f, 1.5f), kWhite);
  p.Fill(Circle(24, 36.5f, 1.3f), kWhite);
  return Save(p, root, "icon_clock");
}

}  // namespace

bool DrawWorkshopMenuArt(const std::string& root) {
  return PlayIcon(root) && StopIcon(root) && UndoRedoIcons(root) && SymmetryIcon(root) && HamburgerIcon(root) &&
         SaveIcon(root) && BookIcon(root) && ControlsIcon(root) && GearIcon(root) && HomeIcon(root) && ClockIcon(root);
}
