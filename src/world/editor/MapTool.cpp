/*
 * Gives the map tools their common access to the editor and holds the terrain tool, which paints
 * filled or empty areas into a room. The terrain tool's Update reads the brush size and mouse
 * buttons, and Paint moves, adds and removes the description's points around a random stroke. The
 * editor then rebuilds the cells from those points, and only after that can the new cells be
 * flagged and drawn. Init has to come before Update, as it makes the slider that Update reads.
 */
#include "world/editor/MapTool.h"

#include <algorithm>
#include <cmath>

#include "app/Cursor.h"
#include "geometry/VectorDistances.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "platform/Random.h"
#include "render/DrawPrimitives.h"
#include "world/editor/MapEditWindow.h"
#include "world/editor/MapToolCreatures.h"
#include "world/editor/MapToolCurrents.h"
#include "world/editor/MapToolMarkers.h"
#include "world/editor/MapToolObjects.h"
#include "world/editor/MapToolStamps.h"
#include "world/editor/MapToolTile.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"

namespace {

bool AnySameSite(const std::vector<Vector2>& sites, const Vector2& p) {
  return std::any_of(sites.begin(), sites.end(), [&](const Vector2& s) { return AtSamePlace(s, p); });
}

}  // namespace

// Each axis is compared on its own. From 16 upwards neighbouring floats lie more than 1e-6 apart,
// so there this amounts to plain equality; it finds a site again and does not test for closeness.
bool AtSamePlace(const Vector2& a, const Vector2& b) {
  constexpr float kSameSite = 1e-6f;
  return std::fabs(a.x - b.x) <= kSameSite && std::fabs(a.y - b.y) <= kSameSite;
}

// These lookups give null without an editor. GetGuiList returns a reference, and EditorCursor and
// DockInSidePanel use the editor directly, so those need it set.
ZelCanvas* MapTool::GetCanvas() const { return editor != nullptr ? editor->Zel() : nullptr; }
GuiList& MapTool::GetGuiList() const { return editor->Gui(); }
DishEngine* MapTool::GetDish() const { return editor != nullptr ? editor->Dish() : nullptr; }
Room* MapTool::GetRoom() const { return editor != nullptr ? editor->GetDishRoom() : nullptr; }
RoomGenerator* MapTool::GetDescription() const { return editor != nullptr ? editor->Description() : nullptr; }
VoronoiPolygon* MapTool::GetHoveredCell() const { return editor != nullptr ? editor->HoverCell() : nullptr; }

DrawLayer* MapTool::GetForefrontLayer() const {
  ZelCanvas* canvas = GetCanvas();
  return canvas != nullptr ? canvas->FindLayer("main_forefront") : nullptr;
}

Cursor* MapTool::EditorCursor() const { return editor->Objects().cursor; }

// False while the GUI has the mouse. A missing cursor does not make it false, so callers that read
// the buttons test for that themselves.
bool MapTool::CursorInRoom() const {
  if (editor == nullptr) return false;
  if (EditorCursor() != nullptr && EditorCursor()->IsUsed()) return false;
  return editor->IsInsideRoom(editor->MouseOn("main"), 1.1f) && editor->HoverCell() != nullptr;
}

void MapTool::DockInSidePanel(ZelGuiElement& element) const {
  if (editor->ToolbarBack() != nullptr) element.SetParent(editor->ToolbarBack(), -1, 4, 0);
}

// Rounds the notches up to whole units before the margin is added: 7 notches of 50 give 358, or
// 390 with a caption; 3 of 12.5 give 38 + 8 = 46.
int ColumnSliderHeight(int notches, float notchSide, bool caption) {
  return static_cast<int>(std::ceil(static_cast<float>(notches) * notchSide)) + (caption ? 40 : 8);
}

// Call it after the notches are built: a lowest notch at 350 gives a height of 354, but no notches
// leave just 4.
void FitColumnSliderBox(ZelGuiSlider& slider) {
  // A notch's bottom lies its position below the slider's top.
  float bottom = 0;
  for (const ZelGuiElement* notch : slider.notchItems) bottom = std::max(bottom, notch->position.y);
  slider.size.y = bottom + 4;
}

void MapToolTerrain::Init(MapEditWindow& owner) {
  MapTool::Init(owner);
  ownedSlider_ = std::make_unique<ZelGuiSlider>();
  // ownedSlider_ keeps the slider alive; slider is a plain pointer to it.
  slider = ownedSlider_.get();
  slider->Init(20, 5, 50, ColumnSliderHeight(7, 50, false), &GetGuiList());
  slider->itemSize = Vector2(50, 50);
  slider->BuildNotches(25, 100, 200, "", false, true);
  FitColumnSliderBox(*slider);
  slider->SetValue(100);
  slider->AddButton(true);
  DockInSidePanel(*slider);
}

void MapToolTerrain::Update(bool active) {
  if (!active) {
    if (slider->IsShown()) slider->HideNow();
    return;
  }
  slider->ShowNow();
  slider->wheelCycles = slider->Button() != nullptr && slider->Button()->pointer.hover;
  if (!CursorInRoom() || EditorCursor() == nullptr) return;
  // Read only with the cursor in the room, so the circle Draw shows keeps its former size while
  // the slider is being changed.
  brushSize = static_cast<int>(slider->GetValue());
  if (EditorCursor()->left.pressed) Paint(true);
  if (EditorCursor()->right.pressed) Paint(false);
}

// Gives a ragged ring of points at about half the brush size, then the centre. A brush of 100 has
// n = 5, and the random term is -1 or 0, so the ring has 4 or 5 points at radius 50, each shifted
// by 0 to 9.9 on both axes. Brushes under 80 use n = 3.
std::vector<Vector2> MapToolTerrain::StrokePoints(const Vector2& centre) const {
  const float s = static_cast<float>(brushSize);
  const int n = brushSize < 80 ? 3 : brushSize / 20;
  const int ring = n + static_cast<int>(std::floor(2.0f * GameRandom::Next() - 1.0f));
  const float start = std::floor(360.0f * GameRandom::Next());
  std::vector<Vector2> stroke;
  for (int i = 0; i < ring; ++i) {
    const float angle = (start + static_cast<float>(i) * 360.0f / static_cast<float>(ring)) * 3.14159265f / 180.0f;
    const float r1 = GameRandom::Next();
    const float r2 = GameRandom::Next();
    stroke.push_back({centre.x + s * 0.5f * std::cos(angle) + 0.1f * std::floor(s * r1),
                      centre.y + s * 0.5f * std::sin(angle) + 0.1f * std::floor(s * r2)});
  }
  stroke.push_back(centre);
  return stroke;
}

// Until RecomputeCells runs, room->cells still describes the room before this stroke, while
// room->points is already changing. Both loops below rely on that: they take border flags and old
// sites from the cells and edit only the points.
void MapToolTerrain::Paint(bool fill) {
  RoomGenerator* room = GetDescription();
  if (room == nullptr) return;
  const float s = static_cast<float>(brushSize);
  const Vector2 centre = editor->MouseOn("main");
  const std::vector<Vector2> stroke = StrokePoints(centre);

  // Pull the nearest site onto each stroke point, once per site, or seed a
  // new one; border cells keep theirs.
  std::vector<Vector2> moved;
  for (const Vector2& q : stroke) {
    // Looked up anew for each stroke point, because the erase and push_back below shift the
    // indexes.
    const int candidate = editor->FindRoomPoint(q, s);
    bool onBorder = false;
    for (const VoronoiPolygon* cell : room->cells) {
      if (!AtSamePlace(cell->site, q)) continue;
      onBorder = cell->border;
      break;
    }
    if (candidate >= 0 &&
        !AnySameSite(
            moved, {room->points[static_cast<size_t>(candidate)].x, room->points[static_cast<size_t>(candidate)].y}) &&
        !onBorder) {
      // The whole point is copied and only its place changed, so its other fields survive the
      // move.
      DelaunayPoint point = room->points[static_cast<size_t>(candidate)];
      room->points.erase(room->points.begin() + candidate);
      point.x = q.x;
      point.y = q.y;
      room->points.push_back(point);
      moved.push_back(q);
    } else if (editor->IsInsideRoom(q, 1.15f)) {
      DelaunayPoint point;
      room->points.push_back(point.Init(q.x, q.y));
    }
  }

  // The other sites under the brush go, so the ring shapes the area.
  for (const VoronoiPolygon* cell : room->cells) {
    // Spares border cells, sites at or beyond the brush radius and the points just moved.
    if (cell->border || FastDistance(cell->site, centre) >= s || AnySameSite(moved, cell->site)) continue;
    for (size_t i = 0; i < room->points.size(); ++i) {
      if (FastDistance({room->points[i].x, room->points[i].y}, cell->site) < 1.0f) {
        room->points.erase(room->points.begin() + static_cast<std::ptrdiff_t>(i));
        // At most one point goes per cell, and the loop must stop here since the erase has shifted
        // the rest.
        break;
      }
    }
  }

  editor->RecomputeCells();
  for (VoronoiPolygon* cell : room->cells) {
    // Compared with the whole stroke, not just moved, so cells of newly seeded points are flagged
    // too. It has to follow RecomputeCells, which makes these cells, and precede the sprite
    // refresh, which shows their flags.
    if (AnySameSite(stroke, cell->site)) cell->fill = fill;
  }
  editor->RefreshCellSprites();
  // Lets the editor record an undo step for the stroke.
  editor->MarkDirty();
}

void MapToolTerrain::Draw(bool active) {
  if (!active) return;
  editor->DrawRoomPoints();
  DrawLayer* layer = GetForefrontLayer();
  if (layer == nullptr) return;
  const Vector2 mouse = editor->MouseOn("main");
  layer->SetColor(0.5f, 0.5f, 1.0f, 0.25f);
  // The radius is the one within which Paint clears old sites, so the circle shows the area a
  // click would reshape.
  DrawFilledCircle(*layer, 32, mouse.x, mouse.y, static_cast<float>(brushSize), 0.0f);
}

// The caller owns the new tool and still has to Init it with the editor. An unknown key gives
// null.
std::unique_ptr<MapTool> MakeMapTool(const std::string& key) {
  if (key == "terrain") return std::make_unique<MapToolTerrain>();
  if (key == "tiles") return std::make_unique<MapToolTile>();
  if (key == "markers") return std::make_unique<MapToolMarkers>();
  if (key == "currents") return std::make_unique<MapToolCurrents>();
  if (key == "creatures") return std::make_unique<MapToolCreatures>();
  if (key == "objects") return std::make_unique<MapToolObjects>();
  if (key == "stamps") return std::make_unique<MapToolStamps>();
  return nullptr;
}
