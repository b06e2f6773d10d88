/*
 * Places and removes tiles through two levels of menus: one bar of tilesets and, below it, a bar
 * of tiles for each set, filled when the set is first chosen. An update shows the chosen set's bar
 * and hides the others, then reads the selection into tileset, tileName and preview, which the
 * placing click and Draw use. The tileset's name ties the levels together: it is the item's tag,
 * the key of tileMenus and what FindTileset is asked for.
 */
#include "world/editor/MapToolObjects.h"

#include <algorithm>

#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/files/ScriptFiles.h"
#include "app/TextUtils.h"
#include "body/dish/DishEngine.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiSVG.h"
#include "platform/KeyCodes.h"
#include "render/DrawLayer.h"
#include "render/sprites/SpriteJson.h"
#include "render/sprites/ZelSprite.h"
#include "world/editor/MapEditWindow.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/Tileset.h"

namespace {

constexpr float kItemSide = 60.0f;
constexpr float kObjectReach = 20.0f;

// The item buttons are reset along with the hiding, so that the bar does not return with a button
// state from before.
void HideMenu(ZelGuiMenubar& menu) {
  menu.HideNow();
  for (ZelGuiElement* item : menu.Items()) {
    if (item->Button()) item->Button()->ClearState();
  }
}

}  // namespace

MapToolObjects::MapToolObjects() = default;
MapToolObjects::~MapToolObjects() = default;

void MapToolObjects::Init(MapEditWindow& owner) {
  MapTool::Init(owner);
  ownedMenus_.push_back(std::make_unique<ZelGuiMenubar>());
  tilesetMenubar = ownedMenus_.back().get();
  tilesetMenubar->Init(0, 0, 2000, 60, &GetGuiList());
  tilesetMenubar->colour = kPanelBar;
  tilesetMenubar->selectOnPress = true;
  DockInSidePanel(*tilesetMenubar);
  tilesetMenubar->itemSize = Vector2(kItemSide, kItemSide);
  for (const std::string& file : ListScriptFiles("tilesets", ".mc")) {
    // The file name without its extension is the set's identity from here on: forest.mc gives the
    // tag forest, while the label shows just its first letter.
    const std::string name = StripExtension(file);
    if (name.empty()) continue;
    auto* label = tilesetMenubar->Make<ZelGuiLabel>();
    label->Init("  " + Capitalize(name.substr(0, 1), false), FontName::kBold, 0, 0);
    label->tag = name;
    tilesetMenubar->AddItem(label, 0, Capitalize(name, false), "Place objects from this tileset.");
  }
  tilesetMenubar->FitSizeToItems(0);
  // The tile bars start empty and hidden. tileMenus holds bare pointers, which stay good as
  // ownedMenus_ grows because the bars themselves do not move.
  for (ZelGuiElement* item : tilesetMenubar->Items()) {
    ownedMenus_.push_back(std::make_unique<ZelGuiMenubar>());
    ZelGuiMenubar* menu = ownedMenus_.back().get();
    menu->Init(0, 0, 2000, 60, &GetGuiList());
    menu->colour = kPanelBar;
    menu->selectOnPress = true;
    menu->AddButton(true);
    menu->SetParent(tilesetMenubar, -1, 4, 0);
    menu->itemSize = Vector2(kItemSide, kItemSide);
    menu->HideNow();
    tileMenus[item->tag] = menu;
  }
}

void MapToolObjects::Update(bool active) {
  if (!active) {
    HideMenu(*tilesetMenubar);
    for (auto& [name, menu] : tileMenus) HideMenu(*menu);
    return;
  }
  tilesetMenubar->ShowNow();
  tilesetMenubar->SetAlpha(1);
  const std::string chosen = tilesetMenubar->GetSelected() != nullptr ? tilesetMenubar->GetSelected()->tag : "";
  for (auto& [name, menu] : tileMenus) {
    if (name != chosen) {
      if (menu->IsShown()) HideMenu(*menu);
      continue;
    }
    menu->ShowNow();
    // BuildTileMenu leaves at least one item, even for a set without usable tiles, so each bar is
    // filled once and not on every update.
    if (menu->Items().empty()) BuildTileMenu(name);
  }
  if (ZelCanvas* canvas = editor->Zel()) {
    for (ZelGuiElement* item : tilesetMenubar->Items()) tilesetLayout_.Note(item->tag, *item, *canvas);
    auto shown = tileMenus.find(chosen);
    if (shown != tileMenus.end()) {
      for (ZelGuiElement* item : shown->second->Items()) tileLayout_.Note(item->tag, *item, *canvas);
    }
  }
  UpdatePlacement();
}

void MapToolObjects::UpdatePlacement() {
  if (!CursorInRoom()) return;
  RoomGenerator* room = GetDescription();
  const Vector2 p = editor->MouseOn("main");
  tileset = tilesetMenubar->GetSelected() != nullptr ? FindTileset(tilesetMenubar->GetSelected()->tag) : nullptr;

  bool anySelected = false;
  for (auto& [name, menu] : tileMenus) {
    if (!menu->IsShown() || menu->GetSelected() == nullptr) continue;
    anySelected = true;
    // Runs on every update in the room while a tile is selected. SelectTile returns at once for an
    // unchanged name, which keeps the preview from being rebuilt each frame; for a new one it
    // searches the tileset set above.
    SelectTile(menu->GetSelected()->tag);
  }
  if (!anySelected) ClearSelection();

  if (EditorCursor()->left.pressed && tileset != nullptr && !tileName.empty()) {
    Log("> Placing object " + tileName + " at " + p.ToString(true));
    room->tiles.push_back(RoomTile::Create(tileName, tileset->name, p));
    room->tiles.back()->Build(*GetDish());
    editor->MarkDirty();
  }

  // Only tiles whose 40 x 40 box holds the mouse count.
  hovered = NearestPlaced(room->tiles, p, kObjectReach, kObjectReach);
  if (EditorCursor()->right.pressed && hovered != nullptr) {
    RemovePlaced(room->tiles, hovered, *GetDish());
    // The tile is destroyed by now, so Draw must not see the old pointer.
    hovered = nullptr;
    editor->MarkDirty();
  }
}

void MapToolObjects::SelectTile(const std::string& name) {
  if (name == tileName) return;
  Tile* tile = tileset != nullptr && !name.empty() ? tileset->GetTile(name, 0) : nullptr;
  if (tileset != nullptr && tile == nullptr) {
    // The "Null" item, or a tile the set does not hold: nothing to place.
    ClearSelection();
    return;
  }
  preview.reset();
  if (tile != nullptr) {
    std::vector<std::unique_ptr<ZelSprite>> sprites = SpritesFromJson(tile->spriteJson);
    if (!sprites.empty()) {
      // The first sprite becomes the root and the others its children, so three sprites give one
      // preview with two children, and Draw needs to move the root alone.
      preview = std::move(sprites.front());
      for (size_t i = 1; i < sprites.size(); ++i) preview->AddChild(std::move(sprites[i]));
      if (tile->HasProperty("scale")) preview->scale = tile->NumberProperty("scale", 1.0f);
    }
  }
  tileName = name;
}

void MapToolObjects::ClearSelection() {
  preview.reset();
  tileName.clear();
}

void MapToolObjects::BuildTileMenu(const std::string& tilesetName) {
  Log("====================================  loading tileset menu " + tilesetName);
  Tileset* set = FindTileset(tilesetName);
  auto found = tileMenus.find(tilesetName);
  if (found == tileMenus.end()) return;
  ZelGuiMenubar& menu = *found->second;
  const float side = std::min(menu.itemSize->x, menu.itemSize->y);
  if (set != nullptr) {
    for (const std::string& name : set->GetTileNames()) {
      Tile* tile = set->GetTile(name, 0);
      if (tile == nullptr) continue;
      ZelGuiElement* item = nullptr;
      if (tile->fileName.ends_with(".svg")) {
        auto* svg = menu.Make<ZelGuiSVG>();
        // Loaded at scale 1 to learn its size, then again at the scale that fits: a 120 x 80
        // drawing on a side of 60 gets 60 / 120 = 0.5. The floor of 1 prevents a division by zero.
        svg->InitFromPath(tile->fileName, "", 0, 0, 1.0f);
        const float w = std::max(svg->size.x, 1.0f), h = std::max(svg->size.y, 1.0f);
        svg->LoadByPath(tile->fileName, "", side / std::max(w, h));
        item = svg;
      } else if (tile->fileName.ends_with(".png")) {
        auto* graphic = menu.Make<ZelGuiGraphic>();
        graphic->Init(tile->fileName, 0, 0, 1.0f);
        const float w = std::max(graphic->size.x, 1.0f), h = std::max(graphic->size.y, 1.0f);
        // A 30 x 20 picture on a side of 60 gets 60 / 30 = 2. The clamp stops at 0.05, so a
        // picture with a side over 1200 stays larger than its cell.
        const float scale = std::clamp(side / std::max(w, h), 0.05f, 10.0f);
        graphic->SetScale(scale);
        item = graphic;
      } else {
        continue;  // tilesets hold pictures and drawings only
      }
      // The tag keeps the name as the tileset spells it, since SelectTile looks the tile up by it;
      // the capitalised form is for show.
      item->tag = name;
      menu.AddItem(item, 0, Capitalize(name, false), "");
    }
  }
  if (menu.Items().empty()) {
    Log("Tileset " + tilesetName + " has no valid tiles!");
    auto* none = menu.Make<ZelGuiGraphic>();
    none->Init("gfx/menus/icon_trash", 0, 0, 1.0f);
    menu.AddItem(none, 0, "Null", "No good tiles in this set.");
  }
  menu.FitSizeToItems(0);
}

void MapToolObjects::Draw(bool active) {
  DrawLayer* layer = GetForefrontLayer();
  if (!active || layer == nullptr) return;
  const Vector2 p = editor->MouseOn("main");
  // Drawn at the mouse wherever it is, even where a click would place nothing.
  if (preview) {
    preview->x = p.x;
    preview->y = p.y;
    preview->Draw(layer);
  }
  if (hovered != nullptr) editor->DrawPointMarker(*layer, hovered->position, kObjectReach);
  if (Key::Down("", KeyCode::kShift)) {
    for (auto& tile : GetDescription()->tiles) editor->DrawPointMarker(*layer, tile->position, kObjectReach);
  }
}
