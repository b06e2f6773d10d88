// The room editor keeping its dish in step with the edited description, and
// the lookups and drawings its tools share.
#include <algorithm>
#include <cmath>

#include "app/Cursor.h"
#include "app/Log.h"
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

// Frees the previous built room, so a pointer taken earlier from GetDishRoom is no longer valid
// after this.
void MapEditWindow::KeepBuiltRoom(std::unique_ptr<Room> built) {
  // The dish lets go of the old room before it goes.
  builtRoom_ = std::move(built);
}

// Replaces the room with a generated one, of the default size when none is given, and centres the
// view on it. The size is in cells.
void MapEditWindow::Regenerate(std::optional<Vector2> size) {
  const Vector2 cells = size.value_or(defaultSize_);
  UseRoom(RoomGenerator::Generate(cells));
  FrameRoom(cells);
}

void MapEditWindow::FrameRoom(const Vector2& cells) {
  auto* camera = dish_ ? dynamic_cast<DishCamera*>(dish_->camera.get()) : nullptr;
  if (camera == nullptr) return;
  camera->camera.ResetPlayerOffset();
  camera->camera.ForgetGrabPoint();
  // The middle of the room in pixels: a room of 32 by 16 cells is centred 16 cells across and 8
  // down.
  camera->camera.anchor = Vector2(cells.x * 0.5f * kCellPixels, cells.y * 0.5f * kCellPixels);
  camera->camera.zoom = 30.0f;
  camera->camera.JumpNextUpdate();
}

// Regenerate, UseStep and TakeFileResult swap rooms through here. A null description or a missing
// dish leaves the present room as it is.
void MapEditWindow::UseRoom(std::unique_ptr<RoomGenerator> description) {
  if (!description || !dish_) return;
  // Points into the cells of the room that the next line frees.
  hoverCell_ = nullptr;
  room_ = std::move(description);
  // Emptied while the old built room still exists, since KeepBuiltRoom frees that one below.
  dish_->Clear();
  RoomServices services;
  services.canvas = Zel();
  services.particles = particles_.get();
  KeepBuiltRoom(BuildRoom(*room_, *dish_, false, services));
  VaryCellColours();
  // The tools may hold pointers into the room that was just freed.
  for (MapTool* tool : tools_) tool->RoomChanged();
  // Makes the end of Update record the new room as an undo step.
  dirty_ = true;
}

// Marks the sprites but leaves them in the list, so code that walks staticSprites has to skip
// removed ones, as DrawHoveredCell does.
void MapEditWindow::InvalidateSprites() {
  if (Room* built = GetDishRoom()) {
    for (auto& sprite : built->staticSprites) sprite->MarkRemoved();
  }
}

void MapEditWindow::RefreshSprites() {
  if (dish_) dish_->ClearLayers();
}

// The old sprites are marked before new ones are built, so the mark cannot fall on the new ones.
// Colours are varied last because BuildSprites makes the sprites afresh.
void MapEditWindow::RefreshCellSprites() {
  InvalidateSprites();
  if (Room* built = GetDishRoom(); built != nullptr && room_) BuildSprites(*room_, *built);
  VaryCellColours();
  RefreshSprites();
}

void MapEditWindow::UpdateItems() {
  if (dish_) dish_->UpdateItems();
}

// Builds the cells anew from the room's points and carries the painted flags over by site.
// Pointers to the old cells end here, and the sprites are rebuilt to match the new ones.
void MapEditWindow::RecomputeCells() {
  if (!room_) return;
  // Holds copies, because ClearCells frees the polygons before their flags are handed on.
  struct OldCell {
    Vector2 site;
    bool fill, back, fore;
  };
  std::vector<OldCell> old;
  old.reserve(room_->cells.size());
  for (const VoronoiPolygon* cell : room_->cells) old.push_back({cell->site, cell->fill, cell->back, cell->fore});
  InvalidateSprites();
  hoverCell_ = nullptr;  // it points into the cells about to be freed
  room_->ClearCells();
  BuildVoronoiCells(*room_);
  if (room_->cells.empty() && !old.empty()) {
    // Sites in a line or all in one place give no cells: keep the old ones.
    Log("ERROR: these points make no room cells; the room keeps its cells");
    // The points go back to the old cells' sites, so the edit that led to no cells is dropped.
    room_->points.clear();
    for (const OldCell& cell : old) room_->points.push_back(DelaunayPoint().Init(cell.site.x, cell.site.y));
    room_->ClearCells();
    BuildVoronoiCells(*room_);
  }
  // Every old cell hands its flags to the new cell on its site, so painted
  // cells survive and a new site starts empty.
  for (const OldCell& cell : old) {
    for (VoronoiPolygon* now : room_->cells) {
      // Matched by place and not by index, as adding or removing a point can shift the order of
      // the cells.
      if (!AtSamePlace(now->site, cell.site)) continue;
      now->fill = cell.fill;
      now->back = cell.back;
      now->fore = cell.fore;
    }
  }
  // The walls follow the enclosed flag, which X may just have flipped.
  room_->FillBorderCells();
  BuildFloorIslands(*room_);
  if (Room* built = GetDishRoom()) BuildSprites(*room_, *built);
  VaryCellColours();
  RefreshSprites();
  if (!room_->stamps.empty()) RebuildDishRoom();
  dirty_ = true;
}

// Does the later half of RecomputeCells: the cells themselves stay, so hoverCell_ and the flags
// remain valid.
void MapEditWindow::RefreshIslands() {
  if (!room_) return;
  BuildFloorIslands(*room_);
  InvalidateSprites();
  if (Room* built = GetDishRoom()) BuildSprites(*room_, *built);
  VaryCellColours();
  RefreshSprites();
  if (!room_->stamps.empty()) RebuildDishRoom();
  dirty_ = true;
}

// Empties the dish of what the stamps and tiles put there and applies them again. The order
// matters: sprites and items of the last build go first, then ApplyStamps and BuildTiles add
// theirs to a cleared dish.
void MapEditWindow::RebuildDishRoom() {
  Room* built = GetDishRoom();
  if (!room_ || !dish_ || built == nullptr) return;
  built->lights.clear();
  built->staticSprites.clear();
  built->dynamicSprites.clear();
  // The cells' sprites went with the stamps' output: the room stays drawn.
  BuildSprites(*room_, *built);
  VaryCellColours();
  for (auto& item : dish_->items) {
    if (item->body != nullptr && item->body->GetFixtureList() != nullptr) dish_->physics->DestroyBody(item->body);
    // Cleared before UpdateItems runs, so the dead item no longer points to a destroyed body.
    item->body = nullptr;
    item->dead = true;
  }
  // Deals with the dead items before ApplyStamps brings in new ones.
  UpdateItems();
  RefreshSprites();
  ApplyStamps(*room_, *dish_);
  BuildTiles(*room_, *dish_);
  // Eggs went with the items; creatures placed as creatures stay.
  for (auto& creature : room_->creatures) {
    if (!creature->egg) continue;
    // The old id stood for an item marked dead above.
    creature->builtId = 0;
    creature->Build(*dish_);
  }
}

// Shifts each cell sprite's hue a little by its site, so a cell gets the same shift at each
// rebuild. It starts from the sprite's present colour, so a second run on the same sprites would
// shift them again; callers run it on newly built ones.
void MapEditWindow::VaryCellColours() {
  Room* built = GetDishRoom();
  if (!room_ || built == nullptr) return;
  const int count = static_cast<int>(room_->cells.size());
  for (auto& sprite : built->staticSprites) {
    // Tags count from 1: tag 1 belongs to cells[0], and a tag outside the list belongs to no cell.
    const int i = sprite->tag;
    if (i < 1 || i > count || room_->cells[static_cast<size_t>(i - 1)] == nullptr) continue;
    const int m = room_->cells[static_cast<size_t>(i - 1)]->site.HashCode() % 100;
    Vector3 hsl = sprite->color.ToHsl();
    // With m = 80 the shift is 0.04 - 0.025 = 0.015; m = 50 leaves the hue as it was.
    float hue = hsl.x + static_cast<float>(m) / 2000.0f - 0.025f;
    // Hue is a circle, so it wraps: -0.01 becomes 0.99 and 1.01 becomes 0.01.
    if (hue < 0.0f || hue > 1.0f) hue -= std::floor(hue);
    const float alpha = sprite->color.alpha;
    sprite->color.SetHsl(hue, std::clamp(hsl.y, 0.0f, 1.0f), std::clamp(hsl.z, 0.0f, 1.0f));
    sprite->color.alpha = std::max(alpha, 0.15f);
  }
}

// Measures against the built room, not the description, in pixels. The comparisons are strict, so
// a point exactly on the margin counts as outside.
bool MapEditWindow::IsInsideRoom(const Vector2& point, float margin) const {
  const Room* built = GetDishRoom();
  if (built == nullptr) return false;
  const float w = built->size.x * kCellPixels, h = built->size.y * kCellPixels;
  return point.x > margin && point.x < w - margin && point.y > margin && point.y < h - margin;
}

// Returns the first point within the radius, which need not be the nearest, or -1. The index holds
// until the room's points change.
int MapEditWindow::FindRoomPoint(const Vector2& point, float radius) const {
  if (!room_) return -1;
  for (size_t i = 0; i < room_->points.size(); ++i) {
    const Vector2 site(room_->points[i].x, room_->points[i].y);
    if (radius == 0.0f) {
      // Radius 0 asks for the same whole pixel: 10.2 and 10.9 match, 10.9 and 11.0 do not.
      if (std::trunc(site.x) == std::trunc(point.x) && std::trunc(site.y) == std::trunc(point.y))
        return static_cast<int>(i);
    } else if (FastDistance(site, point) < radius) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Takes the first match, like FindRoomPoint. The pointer ends when the cells are rebuilt or the
// room is swapped.
VoronoiPolygon* MapEditWindow::FindCell(const Vector2& point, float radius) const {
  if (!room_) return nullptr;
  for (VoronoiPolygon* cell : room_->cells) {
    if (radius == 0.0f ? AtSamePlace(cell->site, point) : FastDistance(cell->site, point) < radius) return cell;
  }
  return nullptr;
}

RoomMarker* MapEditWindow::FindNearestMarker(const Vector2& point) const {
  if (!room_) return nullptr;
  RoomMarker* nearest = nullptr;
  // Both the reach and the best distance so far: a marker at 5 or further is not found, and of two
  // at 4 and 3 the one at 3 wins.
  float best = 5.0f;
  for (auto& [name, marker] : room_->markers) {
    const float d = FastDistance(marker.position, point);
    if (d < best) {
      best = d;
      nearest = &marker;
    }
  }
  return nearest;
}

// Looks afresh each time, so a mouse outside the cells leaves no hovered cell.
void MapEditWindow::UpdateHoverCell() {
  hoverCell_ = nullptr;
  if (!room_) return;
  const Vector2 mouse = MouseOn("main");
  for (VoronoiPolygon* cell : room_->cells) {
    if (cell->ContainsPoint(mouse)) {
      hoverCell_ = cell;
      return;
    }
  }
}

VoronoiPolygon* MapEditWindow::CellOfSprite(const ZelSprite& sprite) const {
  if (!room_ || sprite.tag < 1 || sprite.tag > static_cast<int>(room_->cells.size())) return nullptr;
  return room_->cells[static_cast<size_t>(sprite.tag - 1)];
}

void MapEditWindow::DrawPointMarker(DrawLayer& layer, const Vector2& point, float radius) const {
  layer.SetColor(1, 1, 1, 0.5f);
  DrawCircle(layer, 6, point.x, point.y, radius, 0.0f, 5.0f);
}

void MapEditWindow::DrawRoomPoints() {
  ZelCanvas* zel = Zel();
  DrawLayer* layer = zel != nullptr ? zel->FindLayer("main_forefront") : nullptr;
  if (layer == nullptr || !room_) return;
  const ZelColor& outline = InterfaceStyle::outlineColour;
  for (const DelaunayPoint& point : room_->points) {
    // An exact comparison: the point lights up when both its coordinates equal the hovered cell's
    // site.
    const bool hovered = hoverCell_ != nullptr && hoverCell_->site.x == point.x && hoverCell_->site.y == point.y;
    if (hovered) {
      layer->SetColor(1, 1, 1, 0.75f);
    } else {
      layer->SetColor(0.5f, 0.5f, 1.0f, 0.75f);
    }
    DrawFilledCircle(*layer, 4, point.x, point.y, 7.0f, 0.0f);
    layer->SetColor(outline.rgb.x, outline.rgb.y, outline.rgb.z, 1.0f);
    // The oval is placed by its corner, so half of 7 is taken off to centre it on the point.
    layer->DrawOval(point.x - 3.5f, point.y - 3.5f, 7.0f, 7.0f);
  }
}

void MapEditWindow::DrawHoveredCell() {
  if (hoverCell_ == nullptr || (objects_.cursor != nullptr && objects_.cursor->IsUsed())) return;
  ZelCanvas* zel = Zel();
  Room* built = GetDishRoom();
  DrawLayer* front = zel != nullptr ? zel->FindLayer("main_front") : nullptr;
  if (front == nullptr || built == nullptr || !room_) return;
  for (auto& sprite : built->staticSprites) {
    if (sprite->IsRemoved() || CellOfSprite(*sprite) != hoverCell_) continue;
    // The sprite is borrowed for one extra draw on the front layer; its own layer is put back and
    // the tint's alpha zeroed, so the highlight does not stay on it.
    DrawLayer* before = sprite->layer;
    sprite->tint = hoverCell_->fill ? ZelColor(1, 1, 0.5f, 0.25f) : ZelColor(1, 1, 1, 0.5f);
    sprite->Draw(front, true);
    sprite->tint.alpha = 0.0f;
    sprite->layer = before;
    return;
  }
}
