/*
 * Turns clicks in the room into edits of the description's creature list while keeping the dish in
 * step with it. An update shows or hides the two panel widgets, lets the select button open its
 * file window as a modal, then, with the cursor in the room, places the chosen creature on a left
 * press and removes the hovered one on a right press. The hovered creature found there is what
 * Draw marks, and each completed edit marks the editor dirty.
 */
#include "world/editor/MapToolCreatures.h"

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Key.h"
#include "app/Log.h"
#include "gui/widgets/ZelGuiCheckbox.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/KeyCodes.h"
#include "world/races/ContestantModal.h"
#include "world/CreatureFiles.h"
#include "world/FileWindow.h"
#include "world/editor/MapEditWindow.h"
#include "world/rooms/RoomGenerator.h"

namespace {

constexpr float kCreatureReach = 25.0f;

}  // namespace

MapToolCreatures::MapToolCreatures() = default;
MapToolCreatures::~MapToolCreatures() = default;

void MapToolCreatures::Init(MapEditWindow& owner) {
  MapTool::Init(owner);
  ownedButton_ = CreatureSelectButton::Build(20, 10, 300, &GetGuiList(), owner.Objects());
  selectButton = ownedButton_.get();
  fileWindow_ = MakeFileWindow();
  // The button gets a bare pointer while the tool keeps the window, so the window must outlive it:
  // fileWindow_ is declared before ownedButton_ and is therefore destroyed after it.
  selectButton->SetFileWindow(fileWindow_.get());
  // The button is laid out by its centre: its left edge sits at x 20.
  selectButton->position = {20 + selectButton->size.x * 0.5f, 10 + selectButton->size.y * 0.5f};
  DockInSidePanel(*selectButton);
  ownedBox_ = std::make_unique<ZelGuiCheckbox>();
  eggBox = ownedBox_.get();
  eggBox->Init(0, 10, &GetGuiList());
  eggBox->SetParent(selectButton, -1, 4, 0);
  auto* label = eggBox->Make<ZelGuiLabel>();
  label->Init("Start as egg", FontName::kRegular, 0, 0);
  eggBox->SetLabel(label);
  // Beside the box on its line: centred on the small box, the text would
  // run over it and off the left of the window.
  label->SetAnchor(AnchorMode::kAfter, 2, 0);
  label->centred = false;
  label->position = {8, -0.5f * label->size.y};
}

void MapToolCreatures::Update(bool active) {
  if (active) {
    selectButton->ShowNow();
    eggBox->ShowNow();
  } else {
    if (selectButton->IsShown()) selectButton->HideNow();
    if (eggBox->IsShown()) eggBox->HideNow();
  }
  if (active && selectButton->Clicked()) {
    if (IFileWindow* window = selectButton->OpenFileWindow()) editor->ActivateModal(window);
  }
  if (!active || !CursorInRoom()) return;
  const Vector2 p = editor->MouseOn("main");
  if (EditorCursor()->left.pressed && !selectButton->chosenName.empty()) Place(p);

  RoomGenerator* room = GetDescription();
  // The search follows the placing, so a creature just placed can already be the hovered one. A
  // box of 0 turns the box test off and leaves the distance alone to decide.
  hovered = NearestPlaced(room->creatures, p, kCreatureReach, 0);
  if (EditorCursor()->right.pressed && hovered != nullptr) {
    RemovePlaced(room->creatures, hovered, *GetDish());
    // The erase has destroyed the creature, and Draw would otherwise read its position.
    hovered = nullptr;
    editor->MarkDirty();
  }
}

void MapToolCreatures::Place(const Vector2& p) {
  const std::string& name = selectButton->chosenName;
  const bool egg = eggBox->checked;
  // The room names the creature and reads it from disc when built: one
  // picked from the server, or no longer on disc, would vanish.
  if (selectButton->request) {
    Log("ERROR: '" + name + "' comes from the server; save it on disc first to place it in a room");
    return;
  }
  if (ReadCreatureFile(name).empty()) {
    Log("ERROR: '" + name + "' is not saved on disc; save it first to place it in a room");
    return;
  }
  Log("> Placing " + name + " at " + p.ToString(true) + "   (as egg?: " + (egg ? "1" : "0") + ")");
  RoomGenerator* room = GetDescription();
  // The list entry and its counterpart in the dish are made together, just as RemovePlaced takes
  // both away. A refused name has returned before either, with the editor not marked.
  room->creatures.push_back(RoomCreature::Create(name, p, egg));
  room->creatures.back()->Build(*GetDish());
  editor->MarkDirty();
}

void MapToolCreatures::Draw(bool active) {
  DrawLayer* layer = GetForefrontLayer();
  if (!active || layer == nullptr) return;
  if (hovered != nullptr) editor->DrawPointMarker(*layer, hovered->position, kCreatureReach);
  if (Key::Down("", KeyCode::kShift)) {
    for (auto& creature : GetDescription()->creatures)
      editor->DrawPointMarker(*layer, creature->position, kCreatureReach);
  }
}
