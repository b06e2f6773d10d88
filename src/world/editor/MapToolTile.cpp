/*
 * Edits the room one cell at a time, by painting cell flags or by changing the points the cells
 * are computed from. Update picks the mode from the menubar's selected index, which the keys also
 * set, and passes control to Paint or EditPoints once the cursor is in the room. Paint changes
 * flags of the hovered cell and refreshes what depends on them, while EditPoints changes the
 * room's point list and has the cells recomputed. The menubar's selection is the only record of
 * the mode, so Draw asks GetMode as well.
 */
#include "world/editor/MapToolTile.h"

#include "app/Cursor.h"
#include "app/Key.h"
#include "app/Log.h"
#include "geometry/VectorDistances.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "platform/KeyCodes.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"
#include "world/editor/MapEditWindow.h"
#include "world/rooms/RoomGenerator.h"

namespace {

// Update adds the item index to this: 49 selects item 0, 50 item 1 and 51 item 2.
constexpr int kKey1 = 49;

}  // namespace

MapToolTile::MapToolTile() = default;
MapToolTile::~MapToolTile() = default;

void MapToolTile::Init(MapEditWindow& owner) {
  MapTool::Init(owner);
  ownedMenubar_ = std::make_unique<ZelGuiMenubar>();
  menubar = ownedMenubar_.get();
  menubar->Init(0, 0, 2000, 60, &GetGuiList());
  menubar->colour = kPanelBar;
  menubar->selectOnPress = true;
  DockInSidePanel(*menubar);
  menubar->itemSize = Vector2(60, 60);
  menubar->wheelCycles = true;
  auto item = [&](const char* icon, const char* title, const char* text) {
    auto* graphic = menubar->Make<ZelGuiGraphic>();
    graphic->Init(icon, 0, 0, 1.0f);
    menubar->AddItem(graphic, 0, title, text);
    return graphic;
  };
  // The order of these three calls sets the indices that GetMode and the number keys rely on, so a
  // new item belongs at the end.
  solidItem = item("gfx/menus/icon_walls_open", "Solid", "Paint solid walls. ( 1 )");
  backgroundItem = item("gfx/menus/icon_walls_closed", "Background", "Paint passable background walls. ( 2 )");
  pointsItem = item("gfx/menus/icon_points", "Points", "Create/delete single tiles. ( 3 )");
  menubar->FitSizeToItems(0);
  menubar->Select(solidItem);
}

// Solid is the fallback: a missing menubar or an index other than 1 and 2 gives kSolid.
MapToolTile::Mode MapToolTile::GetMode() const {
  const int index = menubar != nullptr ? menubar->GetSelectedIndex() : 0;
  return index == 1 ? kBackground : index == 2 ? kPoints : kSolid;
}

void MapToolTile::Update(bool active) {
  if (!active) {
    menubar->HideNow();
    menubar->SetAlpha(0);
    return;
  }
  menubar->ShowNow();
  menubar->SetAlpha(1);
  const int count = static_cast<int>(menubar->Items().size());
  // The remainder wraps the selection round: with three items, Tab on index 2 gives (2 + 1) % 3 =
  // 0.
  if (Key::Hit("", KeyCode::kTab) > 0) menubar->SelectIndex((menubar->GetSelectedIndex() + 1) % count);
  for (int i = 0; i < count; ++i) {
    if (Key::Hit("", kKey1 + i) > 0) menubar->SelectIndex(i);
  }
  // Tested after the keys, so the mode can be switched while the cursor is outside the room.
  if (!CursorInRoom()) return;
  const Mode mode = GetMode();
  if (mode == kPoints) {
    EditPoints();
  } else {
    Paint(mode);
  }
}

// Runs in every update while a button is held. The tests of the present flags keep a cell that
// already has the wanted state from being refreshed again, and border cells are left as they are.
void MapToolTile::Paint(Mode mode) {
  VoronoiPolygon* cell = GetHoveredCell();
  if (cell == nullptr || cell->border) return;
  if (EditorCursor()->left.down) {
    if (mode == kSolid && !cell->fill) {
      cell->fill = true;
      cell->back = cell->fore = false;
      editor->RefreshIslands();
    } else if (mode == kBackground && !cell->back) {
      cell->back = true;
      cell->fill = cell->fore = false;
      editor->RefreshCellSprites();
      // A background stroke is an edit like any other: undo keeps it and
      // a test play never runs without it.
      editor->MarkDirty();
    }
  }
  // The right button opens the cell whatever the mode. Clearing a solid cell changes the islands;
  // clearing a passable one changes just its sprites.
  if (EditorCursor()->right.down) {
    if (cell->fill) {
      cell->fill = cell->back = cell->fore = false;
      editor->RefreshIslands();
    } else if (cell->back || cell->fore) {
      cell->back = cell->fore = false;
      editor->RefreshCellSprites();
      editor->MarkDirty();
    }
  }
}

// Reacts to presses rather than held buttons, so one click adds or removes at most one point.
// Either change ends in RecomputeCells, since the cells are built from the points.
void MapToolTile::EditPoints() {
  RoomGenerator* room = GetDescription();
  const Vector2 p = editor->MouseOn("main");
  if (EditorCursor()->left.pressed && editor->FindRoomPoint(p, 0) < 0) {
    DelaunayPoint point;
    room->points.push_back(point.Init(p.x, p.y));
    editor->RecomputeCells();
  }
  if (!EditorCursor()->right.pressed) return;
  int found = -1;
  // The point of the hovered cell goes first, so a right click anywhere in a cell removes its
  // point. The search around the mouse below serves when there is no such cell or no point at its
  // site.
  if (VoronoiPolygon* cell = GetHoveredCell()) {
    for (size_t i = 0; i < room->points.size() && found < 0; ++i) {
      if (AtSamePlace({room->points[i].x, room->points[i].y}, cell->site)) found = static_cast<int>(i);
    }
  }
  if (found < 0) found = editor->FindRoomPoint(p, 12.0f);
  if (found < 0) return;
  // With 4 points a removal leaves 3 and is done; with 3 it is refused.
  if (room->points.size() <= kMinSites) {
    Log("ERROR: a room keeps at least " + std::to_string(kMinSites) + " points; this one stays");
    return;
  }
  room->points.erase(room->points.begin() + found);
  editor->RecomputeCells();
}

void MapToolTile::Draw(bool active) {
  if (!active) return;
  editor->DrawRoomPoints();
  DrawLayer* layer = GetForefrontLayer();
  // The points are drawn in every mode, the marker at the mouse only in the points mode.
  if (GetMode() != kPoints || layer == nullptr) return;
  const Vector2 mouse = editor->MouseOn("main");
  layer->SetColor(0.5f, 0.5f, 1.0f, 0.75f);
  DrawFilledCircle(*layer, 24, mouse.x, mouse.y, 17.0f, 0.0f);
  layer->SetColor(0.37f, 0.12f, 0.12f, 1.0f);
  // Drawn second, over the larger circle, so that one shows as a rim of 17 - 10 = 7 units.
  DrawFilledCircle(*layer, 16, mouse.x, mouse.y, 10.0f, 0.0f);
}
