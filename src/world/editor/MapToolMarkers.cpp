#include "world/editor/MapToolMarkers.h"

#include <algorithm>
#include <cctype>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "body/dish/DishEngine.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "gui/GuiInput.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "platform/KeyCodes.h"
#include "platform/data/Numbers.h"
#include "render/Camera.h"
#include "render/DrawLayer.h"
#include "world/DishCamera.h"
#include "world/editor/MapEditWindow.h"
#include "world/rooms/RoomGenerator.h"

namespace {}  // namespace

MapToolMarkers::MapToolMarkers() = default;
MapToolMarkers::~MapToolMarkers() {
  if (focused && Key::Owner() == nameBox->ownerName) Key::ClearOwner();
}

void MapToolMarkers::Init(MapEditWindow& owner) {
  MapTool::Init(owner);
  ownedLabel_ = std::make_unique<ZelGuiLabel>();
  label = ownedLabel_.get();
  label->Init("Marker: ", FontName::kBold, 20, 10, &GetGuiList());
  label->AddButton(true);
  DockInSidePanel(*label);
  ownedBox_ = std::make_unique<ZelGuiTextBox>();
  nameBox = ownedBox_.get();
  nameBox->Build(FontName::kBold, 0, 0, 24, &GetGuiList());
  nameBox->SetParent(label, 4, -1, 0);
  nameBox->active = false;
}

void MapToolMarkers::SetFocus(bool on) {
  // Letters typed before (the tool keys) are not the marker's name.
  if (on && !focused) {
    while (GuiHasChar()) GuiTakeChar();
  }
  // Letters typed while the box had the focus are its own, even those a
  // slow update has not taken yet: the name is whole before it is used.
  if (!on && focused) {
    while (GuiHasChar()) {
      const int32_t c = GuiTakeChar();
      const std::string letter(1, static_cast<char>(c));
      if (c <= 0 || c >= 128 || !nameBox->IsAllowed(letter) ||
          static_cast<int>(nameBox->Text().size()) >= nameBox->maxLength)
        continue;
      std::string text = nameBox->Text();
      text.insert(static_cast<size_t>(nameBox->Caret()), letter);
      nameBox->SetText(text, false);
      nameBox->SetCaret(nameBox->Caret() + 1);
    }
  }
  // Letters typed before this line are dropped, after it they are the name's.
  if (on != focused) Log(on ? "marker name box takes the keys" : "marker name box lets the keys go");
  focused = on;
  nameBox->active = on;
  if (on) {
    Key::SetOwner(nameBox->ownerName);
  } else if (Key::Owner() == nameBox->ownerName) {
    Key::ClearOwner();
  }
}

void MapToolMarkers::Update(bool active) {
  if (!active) {
    if (label->IsShown()) label->HideNow();
    if (focused) SetFocus(false);
  } else {
    label->ShowNow();
    label->SetAlpha(1);
    ZelGuiGraphic* toolButton = editor->Button("markers");
    const bool buttonHit = toolButton != nullptr && toolButton->Button() && toolButton->Button()->pointer.hit;
    if (EditorCursor()->left.pressed || buttonHit) {
      const bool onBox = nameBox->Button() && nameBox->Button()->pointer.hover;
      SetFocus(onBox || buttonHit);
    }
    if (Key::Hit(focused ? nameBox->ownerName : "", KeyCode::kTab) > 0) SetFocus(!focused);
    // The box takes one typed letter an update: the print says what it holds.
    if (nameBox->changed) Log("marker name: '" + nameBox->Text() + "'");
    if (focused && GetDish() != nullptr) {
      if (auto* camera = dynamic_cast<DishCamera*>(GetDish()->camera.get())) camera->camera.LockKeysThisUpdate();
    }
    if (CursorInRoom()) {
      RoomGenerator* room = GetDescription();
      const Vector2 site = GetHoveredCell()->site;
      RoomMarker* inReach = editor->FindNearestMarker(site);
      if (EditorCursor()->left.pressed) {
        if (inReach != nullptr) {
          nameBox->SetText(inReach->name, true);
        } else if (!nameBox->Text().empty()) {
          const std::string name = AsciiLowerCase(nameBox->Text());
          room->markers[name].Init(name, site);
          editor->MarkDirty();
        }
      }
      if (EditorCursor()->right.pressed && inReach != nullptr) {
        room->markers.erase(inReach->name);
        editor->MarkDirty();
      }
    }
  }
  if (EditorCursor()->right.pressed) {
    nameBox->SetText("", true);
    if (focused) SetFocus(false);
  }
}

void MapToolMarkers::Draw(bool) {
  DrawLayer* layer = GetForefrontLayer();
  RoomGenerator* room = GetDescription();
  if (layer == nullptr || room == nullptr) return;
  for (auto& [name, marker] : room->markers) {
    layer->SetColor(1, 1, 1, 1);
    if (icon_ == nullptr) icon_ = LoadImageAsset("gfx/menus/icon_markers.png");
    if (icon_) layer->DrawImageAt(icon_.get(), marker.position.x - 30, marker.position.y - 30);
    // A marker may lie far outside the room (a race's far goal, or any
    // number a file holds): its label's place saturates instead.
    layer->DrawText(name, ToIntChecked(marker.position.x), ToIntChecked(marker.position.y - 30.0f), FontName::kBold, 0);
  }
}
