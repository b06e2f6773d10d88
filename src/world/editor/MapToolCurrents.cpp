/*
 * Edits water currents as chains of round points and draws them over the room. Each update in the
 * room finds the point under the mouse; a left press then adds a point or picks one to move or
 * resize, and the following updates carry the drag until the release. lastPoint is the selection
 * that new points attach to. The four point pointers do not own what they point at, so deleting a
 * point or changing the room must clear them, and a changed point needs its current's sections
 * recomputed.
 */
#include "world/editor/MapToolCurrents.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Log.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"
#include "world/editor/MapEditWindow.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/WaterCurrent.h"

namespace {

constexpr uint32_t kFlow = 0x18AEF1, kPoint = 0x68CAF6, kFirst = 0x8A68F6, kWhite = 0xFDFEFF;

// Splits 0xRRGGBB into channels from 0 to 1: kPoint's red byte 0x68 is 104, and 104 / 255 is about
// 0.41.
void SetHex(DrawLayer& layer, uint32_t hex, float alpha) {
  layer.SetColor(static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(hex & 0xFF) / 255.0f, alpha);
}

float Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

MapToolCurrents::MapToolCurrents() = default;
MapToolCurrents::~MapToolCurrents() = default;

void MapToolCurrents::Init(MapEditWindow& owner) {
  MapTool::Init(owner);
  ownedLabel_ = std::make_unique<ZelGuiLabel>();
  label = ownedLabel_.get();
  label->Init("Click & hold to create water paths.", FontName::kBold, 20, 10, &GetGuiList());
  DockInSidePanel(*label);
}

RoomWaterCurrent* MapToolCurrents::FindCurrentOfPoint(const WaterCurrentPoint* point) const {
  RoomGenerator* room = GetDescription();
  if (point == nullptr || room == nullptr) return nullptr;
  for (auto& current : room->currents) {
    for (auto& held : current->points) {
      if (held.get() == point) return current.get();
    }
  }
  return nullptr;
}

bool MapToolCurrents::IsTailSelected() const {
  const RoomWaterCurrent* current = FindCurrentOfPoint(lastPoint);
  return current != nullptr && !current->points.empty() && current->points.back().get() == lastPoint;
}

void MapToolCurrents::Update(bool active) {
  if (!active) {
    if (label->IsShown()) label->HideNow();
    hoveredPoint = nullptr;
  } else {
    label->ShowNow();
    if (CursorInRoom()) Edit();
    if (!EditorCursor()->right.pressed) return;
  }
  // Reached when the tool is not current or on a right press, which drops the selection and ends a
  // drag; otherwise the return above keeps them for the next update.
  lastPoint = movedPoint = resizedPoint = nullptr;
}

void MapToolCurrents::Edit() {
  RoomGenerator* room = GetDescription();
  const Vector2 p = editor->MouseOn("main");
  hoveredPoint = nullptr;
  float best = 0;
  for (auto& current : room->currents) {
    for (auto& point : current->points) {
      const float d = Distance(p, point->position);
      // The width serves as the radius. Where circles overlap, the nearest centre wins.
      if (d <= point->width && (hoveredPoint == nullptr || d < best)) {
        best = d;
        hoveredPoint = point.get();
      }
    }
  }

  if (EditorCursor()->left.pressed) {
    if (hoveredPoint == nullptr) {
      AddPoint(p);
    } else {
      lastPoint = movedPoint = hoveredPoint;
      resizedPoint = nullptr;
      newPoint_ = false;
      const float d = Distance(p, hoveredPoint->position);
      const float width = hoveredPoint->width;
      // The rim starts at the smaller of two distances: for width 24 it is min(20, 20.4) = 20, for
      // width 100 it is min(96, 85) = 85. At width 4 it is 0, so a press anywhere in such a point
      // resizes it.
      if (d >= std::min(width - minimumRim, rimFactor * width)) {
        resizedPoint = hoveredPoint;
        movedPoint = nullptr;
      }
    }
  }

  if (movedPoint != nullptr) {
    if (EditorCursor()->left.down && !AtSamePlace(movedPoint->position, p)) {
      movedPoint->position = p;
      Recompute(movedPoint);
    }
    if (EditorCursor()->left.released) {
      movedPoint = nullptr;
      // Marked on the release and not during the move, so a whole drag is one undo step.
      editor->MarkDirty();
    }
  }
  if (resizedPoint != nullptr) {
    // The mouse's distance from the centre becomes the width: dragging out to 30 gives 30, to 2
    // gives 4. A new point let go at 2 goes back to 24.
    const float width = Distance(p, resizedPoint->position);
    // Nothing goes below the narrowest sound section.
    if (EditorCursor()->left.down && std::max(width, kMinWidth) != resizedPoint->width) {
      resizedPoint->width = std::max(width, kMinWidth);
      Recompute(resizedPoint);
    }
    if (EditorCursor()->left.released) {
      // A new point let go (about) where it was clicked keeps its first width.
      if (newPoint_ && width < kMinWidth) {
        resizedPoint->width = kNewWidth;
        Recompute(resizedPoint);
      }
      resizedPoint = nullptr;
      editor->MarkDirty();
    }
  }

  if (EditorCursor()->right.released && hoveredPoint != nullptr) DeletePoint(hoveredPoint);
}

// Without a selection the click starts a current; with a path's last point selected it extends
// that path. The limits are tested before anything is changed, so a refused click leaves the
// description as it was.
void MapToolCurrents::AddPoint(const Vector2& p) {
  RoomGenerator* room = GetDescription();
  Room* built = GetRoom();
  RoomWaterCurrent* current = nullptr;
  // The editor makes nothing a room file would lose when read back.
  if (lastPoint == nullptr) {
    if (room->currents.size() >= static_cast<size_t>(RoomGenerator::kMaxCurrents)) {
      Log("a room holds at most " + std::to_string(RoomGenerator::kMaxCurrents) + " currents");
      return;
    }
    room->currents.push_back(RoomWaterCurrent::New());
    current = room->currents.back().get();
    if (built != nullptr) current->Build(*GetDish(), *built, false);
  } else if (IsTailSelected()) {
    current = FindCurrentOfPoint(lastPoint);
    if (current->points.size() >= static_cast<size_t>(RoomWaterCurrent::kMaxPoints)) {
      Log("a current holds at most " + std::to_string(RoomWaterCurrent::kMaxPoints) + " points");
      return;
    }
  } else {
    return;  // a point inside a path is selected: a right click frees it
  }
  current->points.push_back(std::make_shared<WaterCurrentPoint>());
  WaterCurrentPoint* point = current->points.back().get();
  point->Set(p, kNewWidth);
  if (built != nullptr) current->RecomputeSections(*built);
  // Selecting the new point lets the next click go on from it, and setting it as the resized one
  // makes the rest of this press drag its width.
  lastPoint = resizedPoint = point;
  movedPoint = nullptr;
  newPoint_ = true;
  editor->MarkDirty();
}

void MapToolCurrents::RoomChanged() {
  lastPoint = hoveredPoint = movedPoint = resizedPoint = nullptr;
  newPoint_ = false;
}

void MapToolCurrents::DeletePoint(WaterCurrentPoint* point) {
  RoomGenerator* room = GetDescription();
  Room* built = GetRoom();
  // The current has to be found while it still holds the point.
  RoomWaterCurrent* current = FindCurrentOfPoint(point);
  if (current == nullptr || built == nullptr) return;
  if (lastPoint == point) lastPoint = nullptr;
  if (movedPoint == point) movedPoint = nullptr;
  if (resizedPoint == point) resizedPoint = nullptr;
  hoveredPoint = nullptr;
  current->RemovePoint(point, *built);
  if (current->points.empty()) {
    // An emptied current leaves the dish and the built room first, since the erase destroys it.
    current->Remove(*GetDish(), *built);
    auto at = std::find_if(room->currents.begin(), room->currents.end(),
                           [&](const std::unique_ptr<RoomWaterCurrent>& c) { return c.get() == current; });
    room->currents.erase(at);
  }
  editor->MarkDirty();
}

void MapToolCurrents::Recompute(WaterCurrentPoint* point) {
  RoomWaterCurrent* current = FindCurrentOfPoint(point);
  Room* built = GetRoom();
  if (current != nullptr && built != nullptr) current->RecomputeSections(*built);
}

void MapToolCurrents::Draw(bool active) {
  DrawLayer* layer = GetForefrontLayer();
  RoomGenerator* room = GetDescription();
  Room* built = GetRoom();
  if (layer == nullptr || room == nullptr || built == nullptr) return;
  const float a = active ? 0.5f : 0.15f;
  const Vector2 mouse = editor->MouseOn("main");
  // Previews what a click on open water would add: a segment from the selected tail and a circle
  // of a new point's width.
  if (active && IsTailSelected() && hoveredPoint == nullptr && !EditorCursor()->left.down) {
    SetHex(*layer, kFlow, a);
    DrawThickSegment(*layer, true, lastPoint->position.x, lastPoint->position.y, mouse.x, mouse.y, 10.0f);
    SetHex(*layer, kWhite, a);
    DrawFilledCircle(*layer, 24, mouse.x, mouse.y, kNewWidth, 0.0f);
  }
  SetHex(*layer, kFlow, a);
  for (auto& current : built->waterCurrents) {
    for (auto& section : current->sections) {
      // The outline holds two numbers per corner, so 8 numbers make 4 corners; fewer than 3
      // corners enclose no area.
      const int count = static_cast<int>(section->outline.size() / 2);
      if (count >= 3 && count <= 2340) layer->DrawPolygon(section->outline.data(), count);
    }
  }
  for (auto& current : room->currents) {
    for (auto& held : current->points) {
      const WaterCurrentPoint* point = held.get();
      const bool bright = point == lastPoint || point == resizedPoint;
      SetHex(*layer, bright ? kWhite : point == current->points.front().get() ? kFirst : kPoint, a);
      DrawFilledCircle(*layer, 24, point->position.x, point->position.y, point->width, 0.0f);
      if (point != hoveredPoint && point != resizedPoint) continue;
      // The ring covers the band that Edit takes as the rim: width 24 gives t = max(4, 3.6) = 4,
      // drawn about radius 22, so from 20 to 24.
      const float t = std::max(minimumRim, (1.0f - rimFactor) * point->width);
      SetHex(*layer, kWhite, 1.0f);
      for (int pass = 0; pass < 2; ++pass)
        DrawCircleArc(*layer, 24 + pass * 3, point->position.x, point->position.y, point->width - t * 0.5f, 0.0f,
                      360.0f, t);
    }
  }
}
