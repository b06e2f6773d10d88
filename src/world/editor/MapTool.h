#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/VectorDistances.h"
#include "geometry/ZelColor.h"
#include "gui/GuiList.h"

class Cursor;
class DishEngine;
class DrawLayer;
class MapEditWindow;
class Room;
class RoomGenerator;
class VoronoiPolygon;
class ZelCanvas;
class ZelGuiElement;
class ZelGuiSlider;

// Fills of the editor's menubars: clear where the black strip lies behind
// them, dark where they lie over the room (their icons are white).
inline constexpr ZelColor kClearBar{0, 0, 0, 0};
inline constexpr ZelColor kPanelBar{0, 0, 0, 0.7f};

// A tool of the room editor: bound to its editor, updated and drawn every
// frame with whether it is the current one (a tool acts and shows its
// panels only then). An edit of the room description ends by setting the
// editor's dirty flag, so the frame records one undo step.
class MapTool {
 public:
  virtual ~MapTool() = default;

  virtual void Init(MapEditWindow& owner) { editor = &owner; }
  virtual void Update(bool active) = 0;
  virtual void Draw(bool active) = 0;
  // The tool's text box has the keyboard (the tool letters wait).
  virtual bool OwnsKeyboard() const { return false; }
  // The editor took up another room description.
  virtual void RoomChanged() {}

  ZelCanvas* GetCanvas() const;
  GuiList& GetGuiList() const;
  DishEngine* GetDish() const;
  Room* GetRoom() const;
  RoomGenerator* GetDescription() const;
  VoronoiPolygon* GetHoveredCell() const;
  DrawLayer* GetForefrontLayer() const;
  // The mouse as the editor reads it (none without one).
  Cursor* EditorCursor() const;
  // No GUI element has the mouse, it lies inside the room less 1.1 on every
  // side, and a cell is under it.
  bool CursorInRoom() const;
  // Lays a panel element out under the editor's tool strip, at its position.
  void DockInSidePanel(ZelGuiElement& element) const;

  MapEditWindow* editor = nullptr;
};

// A column slider lays its notches out upward from the height it starts
// with: it starts this tall, so all of them lie inside it, and once built
// its box (what keeps it hovered and drawn behind them) is fitted to them.
int ColumnSliderHeight(int notches, float notchSide, bool caption);
void FitColumnSliderBox(ZelGuiSlider& slider);

// Two sites at one place (within 1e-6 on both axes).
bool AtSamePlace(const Vector2& a, const Vector2& b);

// The placed object (a tile or a creature of the room) nearest to p by the
// approximate distance and at most `reach` from it, counting only those
// closer than `box` on both axes when box > 0; the first wins a tie.
template <class T>
T* NearestPlaced(const std::vector<std::unique_ptr<T>>& placed, const Vector2& p, float reach, float box) {
  T* nearest = nullptr;
  float best = 1e9f;
  for (const auto& object : placed) {
    if (box > 0 && (std::fabs(object->position.x - p.x) >= box || std::fabs(object->position.y - p.y) >= box)) continue;
    const float distance = FastDistance(object->position, p);
    if (distance < best) {
      best = distance;
      nearest = object.get();
    }
  }
  return best <= reach ? nearest : nullptr;
}

// A placed object taken out of the dish and out of the description's list.
template <class T>
void RemovePlaced(std::vector<std::unique_ptr<T>>& placed, T* object, DishEngine& dish) {
  object->Remove(dish);
  placed.erase(
      std::find_if(placed.begin(), placed.end(), [&](const std::unique_ptr<T>& held) { return held.get() == object; }));
}

// Reshapes the solid terrain with a round brush: the cell sites under it are
// re-seeded in a ring and the new cells filled (left press) or cleared
// (right press).
class MapToolTerrain final : public MapTool {
 public:
  void Init(MapEditWindow& owner) override;
  void Update(bool active) override;
  void Draw(bool active) override;
  void Paint(bool fill);
  // A ring of points under the brush, its size by the brush's, then the
  // centre itself; draws from the shared generator.
  std::vector<Vector2> StrokePoints(const Vector2& centre) const;

  ZelGuiSlider* slider = nullptr;  // owned by the editor's GUI
  int brushSize = 100;

 private:
  std::unique_ptr<ZelGuiSlider> ownedSlider_;
};

// The tool behind a toolbar key ("terrain", "tiles", ..., "stamps"); none
// for another key.
std::unique_ptr<MapTool> MakeMapTool(const std::string& key);
