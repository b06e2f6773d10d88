// The room editor keeping its dish in step with the edited description, and
// the lookups and drawings its tools share.
#include <algorithm>
#include <cmath>

#include "app/Cursor.h"
#include "app/Log.h"
#include "app/SharedObjects.h"
#include "body/dish/DishEngine.h"
#include "geometry/VectorDistances.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "gui/ZelCanvas.h"
#include "render/DrawLayer.h"
#include "gui/InterfaceStyle.h"
#include "render/DrawPrimitives.h"
#include "world/DishCamera.h"
#include "body/dish/DishItem.h"
#include "world/editor/MapEditWindow.h"
#include "world/editor/MapTool.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomCells.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/StampScriptInterface.h"

namespace {}  // namespace

Room* MapEditWindow::GetDishRoom() const { return builtRoom_.get(); }

void MapEditWindow::KeepBuiltRoom(std::unique_ptr<Room> built) {
  // The dish lets go of the old room before it goes.
  builtRoom_ = std::move(built);
}

void MapEditWindow::Regenerate(std::optional<Vector2> size) {
  const Vector2 cells = size.value_or(defaultSize);
  UseRoom(RoomGenerator::Generate(cells));
  auto* camera = dish ? dynamic_cast<DishCamera*>(dish->camera.get()) : nullptr;
  if (camera == nullptr) return;
  camera->camera.ResetPlayerOffset();
  camera->camera.grabPoint = {};
  camera->camera.anchor = Vector2(cells.x * 0.5f * kCellPixels, cells.y * 0.5f * kCellPixels);
  camera->camera.zoom = 30.0f;
  camera->camera.firstUpdate = true;
}

void MapEditWindow::UseRoom(std::unique_ptr<RoomGenerator> description) {
  if (!description || !dish) return;
  hoverCell = nullptr;
  room = std::move(description);
  dish->Clear();
  RoomServices services;
  services.canvas = Zel();
  services.particles = particles.get();
  KeepBuiltRoom(BuildRoom(*room, *dish, false, services));
  VaryCellColours();
  // The tools may hold pointers into the room that was just freed.
  for (MapTool* tool : tools) tool->RoomChanged();
  dirty = true;
}

void MapEditWindow::InvalidateSprites() {
  if (Room* built = GetDishRoom()) {
    for (auto& sprite : built->staticSprites) sprite->MarkRemoved();
  }
}

void MapEditWindow::RefreshSprites() {
  if (dish) dish->ClearLayers();
}

void MapEditWindow::RefreshCellSprites() {
  InvalidateSprites();
  if (Room* built = GetDishRoom(); built != nullptr && room) BuildSprites(*room, *built);
  VaryCellColours();
  RefreshSprites();
}

void MapEditWindow::UpdateItems() {
  if (dish) dish->UpdateItems();
}

void MapEditWindow::RecomputeCells() {
  if (!room) return;
  struct OldCell {
    Vector2 site;
    bool fill, back, fore;
  };
  std::vector<OldCell> old;
  old.reserve(room->cells.size());
  for (const VoronoiPolygon* cell : room->cells) old.push_back({cell->site, cell->fill, cell->back, cell->fore});
  InvalidateSprites();
  hoverCell = nullptr;  // it points into the cells about to be freed
  room->ClearCells();
  BuildVoronoiCells(*room);
  if (room->cells.empty() && !old.empty()) {
    // Sites in a line or all in one place give no cells: keep the old ones.
    Log("ERROR: these points make no room cells; the room keeps its cells");
    room->points.clear();
    for (const OldCell& cell : old) room->points.push_back(DelaunayPoint().Init(cell.site.x, cell.site.y));
    room->ClearCells();
    BuildVoronoiCells(*room);
  }
  // Every old cell hands its flags to the new cell on its site, so painted
  // cells survive and a new site starts empty.
  for (const OldCell& cell : old) {
    for (VoronoiPolygon* now : room->cells) {
      if (!AtSamePlace(now->site, cell.site)) continue;
      now->fill = cell.fill;
      now->back = cell.back;
      now->fore = cell.fore;
    }
  }
  // The walls follow the enclosed flag, which X may just have flipped.
  room->FillBorderCells();
  BuildFloorIslands(*room);
  if (Room* built = GetDishRoom()) BuildSprites(*room, *built);
  VaryCellColours();
  RefreshSprites();
  if (!room->stamps.empty()) RebuildDishRoom();
  dirty = true;
}

void MapEditWindow::RefreshIslands() {
  if (!room) return;
  BuildFloorIslands(*room);
  InvalidateSprites();
  if (Room* built = GetDishRoom()) BuildSprites(*room, *built);
  VaryCellColours();
  RefreshSprites();
  if (!room->stamps.empty()) RebuildDishRoom();
  dirty = true;
}

void MapEditWindow::RebuildDishRoom() {
  Room* built = GetDishRoom();
  if (!room || !dish || built == nullptr) return;
  built->lights.clear();
  built->staticSprites.clear();
  built->dynamicSprites.clear();
  // The cells' sprites went with the stamps' output: the room stays drawn.
  BuildSprites(*room, *built);
  VaryCellColours();
  for (auto& item : dish->items) {
    if (item->body != nullptr && item->body->GetFixtureList() != nullptr) dish->physics->DestroyBody(item->body);
    item->body = nullptr;
    item->dead = true;
  }
  UpdateItems();
  RefreshSprites();
  ApplyStamps(*room, *dish);
  BuildTiles(*room, *dish);
  // Eggs went with the items; creatures placed as creatures stay.
  for (auto& creature : room->creatures) {
    if (!creature->egg) continue;
    creature->builtId = 0;
    creature->Build(*dish);
  }
}

void MapEditWindow::VaryCellColours() {
  Room* built = GetDishRoom();
  if (!room || built == nullptr) return;
  const int count = static_cast<int>(room->cells.size());
  for (auto& sprite : built->staticSprites) {
    const int i = sprite->tag;
    if (i < 1 || i > count || room->cells[static_cast<size_t>(i - 1)] == nullptr) continue;
    const int m = room->cells[static_cast<size_t>(i - 1)]->site.HashCode() % 100;
    Vector3 hsl = sprite->color.ToHsl();
    float hue = hsl.x + static_cast<float>(m) / 2000.0f - 0.025f;
    if (hue < 0.0f || hue > 1.0f) hue -= std::floor(hue);
    const float alpha = sprite->color.alpha;
    sprite->color.SetHsl(hue, std::clamp(hsl.y, 0.0f, 1.0f), std::clamp(hsl.z, 0.0f, 1.0f));
    sprite->color.alpha = std::max(alpha, 0.15f);
  }
}

bool MapEditWindow::IsInsideRoom(const Vector2& point, float margin) const {
  const Room* built = GetDishRoom();
  if (built == nullptr) return false;
  const float w = built->size.x * kCellPixels, h = built->size.y * kCellPixels;
  return point.x > margin && point.x < w - margin && point.y > margin && point.y < h - margin;
}

int MapEditWindow::FindRoomPoint(const Vector2& point, float radius) const {
  if (!room) return -1;
  for (size_t i = 0; i < room->points.size(); ++i) {
    const Vector2 site(room->points[i].x, room->points[i].y);
    if (radius == 0.0f) {
      if (std::trunc(site.x) == std::trunc(point.x) && std::trunc(site.y) == std::trunc(point.y))
        return static_cast<int>(i);
    } else if (FastDistance(site, point) < radius) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

VoronoiPolygon* MapEditWindow::FindCell(const Vector2& point, float radius) const {
  if (!room) return nullptr;
  for (VoronoiPolygon* cell : room->cells) {
    if (radius == 0.0f ? AtSamePlace(cell->site, point) : FastDistance(cell->site, point) < radius) return cell;
  }
  return nullptr;
}

RoomMarker* MapEditWindow::FindNearestMarker(const Vector2& point) const {
  if (!room) return nullptr;
  RoomMarker* nearest = nullptr;
  float best = 5.0f;
  for (auto& [name, marker] : room->markers) {
    const float d = FastDistance(marker.position, point);
    if (d < best) {
      best = d;
      nearest = &marker;
    }
  }
  return nearest;
}

void MapEditWindow::UpdateHoverCell() {
  hoverCell = nullptr;
  if (!room) return;
  const Vector2 mouse = MouseOn("main");
  for (VoronoiPolygon* cell : room->cells) {
    if (cell->ContainsPoint(mouse)) {
      hoverCell = cell;
      return;
    }
  }
}

VoronoiPolygon* MapEditWindow::CellOfSprite(const ZelSprite& sprite) const {
  if (!room || sprite.tag < 1 || sprite.tag > static_cast<int>(room->cells.size())) return nullptr;
  return room->cells[static_cast<size_t>(sprite.tag - 1)];
}

void MapEditWindow::DrawPointMarker(DrawLayer& layer, const Vector2& point, float radius) const {
  layer.SetColor(1, 1, 1, 0.5f);
  DrawCircle(layer, 6, point.x, point.y, radius, 0.0f, 5.0f);
}

void MapEditWindow::DrawRoomPoints() {
  ZelCanvas* zel = Zel();
  DrawLayer* layer = zel != nullptr ? zel->FindLayer("main_forefront") : nullptr;
  if (layer == nullptr || !room) return;
  const ZelColor& outline = InterfaceStyle::outlineColour;
  for (const DelaunayPoint& point : room->points) {
    const bool hovered = hoverCell != nullptr && hoverCell->site.x == point.x && hoverCell->site.y == point.y;
    if (hovered) {
      layer->SetColor(1, 1, 1, 0.75f);
    } else {
      layer->SetColor(0.5f, 0.5f, 1.0f, 0.75f);
    }
    DrawFilledCircle(*layer, 4, point.x, point.y, 7.0f, 0.0f);
    layer->SetColor(outline.rgb.x, outline.rgb.y, outline.rgb.z, 1.0f);
    layer->DrawOval(point.x - 3.5f, point.y - 3.5f, 7.0f, 7.0f);
  }
}

void MapEditWindow::DrawHoveredCell() {
  if (hoverCell == nullptr || (Shared().cursor != nullptr && Shared().cursor->IsUsed())) return;
  ZelCanvas* zel = Zel();
  Room* built = GetDishRoom();
  DrawLayer* front = zel != nullptr ? zel->FindLayer("main_front") : nullptr;
  if (front == nullptr || built == nullptr || !room) return;
  for (auto& sprite : built->staticSprites) {
    if (sprite->removed || CellOfSprite(*sprite) != hoverCell) continue;
    DrawLayer* before = sprite->layer;
    sprite->tint = hoverCell->fill ? ZelColor(1, 1, 0.5f, 0.25f) : ZelColor(1, 1, 1, 0.5f);
    sprite->Draw(front, true);
    sprite->tint.alpha = 0.0f;
    sprite->layer = before;
    return;
  }
}
