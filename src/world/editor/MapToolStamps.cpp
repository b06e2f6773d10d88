/*
 * Keeps a room's list of stamp scripts in step with a panel of ticked names. The ticks live in the
 * flag of the list entries, and a checkbox just mirrors the flag of the entry it is parented to.
 * RoomChanged copies the room's list into the flags, and an active Update writes the flags back
 * into the room. So RoomChanged has to run for a new room before the next active Update, or the
 * ticks of the previous room would replace its list. Init builds the widgets and comes before
 * both.
 */
#include "world/editor/MapToolStamps.h"

#include <algorithm>

#include "app/files/Assets.h"
#include "app/FontNames.h"
#include "app/Log.h"
#include "app/files/ScriptFiles.h"
#include "gui/GuiFrame.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiCheckbox.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiTextColumn.h"
#include "world/editor/MapEditWindow.h"
#include "world/rooms/RoomGenerator.h"

namespace {

// An element without a button counts as not clicked.
bool WasClicked(const ZelGuiElement& element) { return element.Button() && element.Button()->pointer.clicked; }

// A list line gives up 14 + 2 x 5 = 24 units of its width: the box itself and a gap on either side
// of it.
constexpr int kBoxSize = 14;
constexpr int kBoxGap = 5;

}  // namespace

MapToolStamps::MapToolStamps() = default;
MapToolStamps::~MapToolStamps() = default;

void MapToolStamps::Init(MapEditWindow& owner) {
  MapTool::Init(owner);
  GuiList& gui = GetGuiList();
  auto menubar = std::make_unique<ZelGuiMenubar>();
  toolMenubar = menubar.get();
  // owned_ keeps the widget alive while toolMenubar is a plain view of it. The view stays valid
  // when the vector grows, because the unique_ptrs move and the widgets do not.
  owned_.push_back(std::move(menubar));
  toolMenubar->Init(0, 0, 60, 60, &gui);
  toolMenubar->colour = kClearBar;
  toolMenubar->itemSize = Vector2(60, 60);
  // After the tool buttons and the gap that parts them from this one.
  if (editor->Toolbar() != nullptr) toolMenubar->SetParent(editor->Toolbar(), 4, -1, 0);
  toolMenubar->position = {12, 0};
  auto* icon = toolMenubar->Make<ZelGuiGraphic>();
  icon->Init("gfx/menus/icon_scripts.png", 0, 0, 1.0f);
  toolMenubar->AddItem(icon, 0, "Procgen Scripts",
                       "Choose the scripts that dress the room: kelp, food, plankton and the like.");
  editor->SetButton("stamps", icon);

  auto shape = std::make_unique<ZelGuiShape>();
  panel = shape.get();
  owned_.push_back(std::move(shape));
  const int height = PanelHeight();
  panel->Init(0, 60, 400, height, 0, &gui);
  panel->colour = ZelColor(0, 0, 0, 0.75f);
  panel->SetMargin(5);
  title_ = panel->Make<ZelGuiLabel>();
  title_->Init("Populate room with:", FontName::kRegular, 0, 0, &gui);
  title_->SetParent(panel, -1, -1, 0);
  title_->position = {5, 5};

  auto column = std::make_unique<ZelGuiTextColumn>();
  scriptList = column.get();
  owned_.push_back(std::move(column));
  scriptList->Build(0, 400 - 24, ListHeight(height), 1, &gui);
  scriptList->SetParent(title_, -1, 4, 12);
  for (const std::string& file : ListScriptFiles("stamps", ".mc")) {
    const std::string name = FileBaseName(file);
    // The list's own dark text: light grey did not read on its white.
    ZelGuiLabel* entry = scriptList->AddEntry(name, name);
    auto box = std::make_unique<ZelGuiCheckbox>();
    ZelGuiCheckbox* checkbox = box.get();
    owned_.push_back(std::move(box));
    checkbox->Init(0, 0, &gui);
    checkbox->SetBoxSize(kBoxSize);
    // The list it lies on claims the mouse before the box is updated.
    if (checkbox->Button()) checkbox->Button()->respectBusy = false;
    // Beside its line, not on it (a click on both toggles twice), and inside
    // the list: the line gives up its right end to the box.
    entry->size.x -= kBoxSize + 2 * kBoxGap;
    // This link carries data as well as position: RoomChanged and Update reach the entry's flag
    // through the box's Parent().
    checkbox->SetParent(entry, AnchorMode::kAfter, AnchorMode::kNone, 0);
    checkbox->position = {kBoxGap, 2};
    checkboxes.push_back(checkbox);
  }
  scriptList->CountPages();
  panel->HideNow();
}

// The panel starts 60 below the top, so taking off 120 leaves 60 free at the bottom: a device
// height of 1080 gives a panel of 960. The cast drops a fraction.
int MapToolStamps::PanelHeight() { return static_cast<int>(GuiDeviceSize().y) - 120; }

// Reads the title's line height, so Init has to make the title before it builds the list. A panel
// of 960 with a title line of 20 leaves 960 - 80 = 880.
int MapToolStamps::ListHeight(int panelHeight) const { return panelHeight - (title_->lineHeight + 60); }

// Runs in every active update, so it returns early while the height is unchanged and resizes the
// list only after the window did.
void MapToolStamps::FitToScreen() {
  const int height = PanelHeight();
  if (height == static_cast<int>(panel->size.y)) return;
  panel->size.y = static_cast<float>(height);
  scriptList->SetHeight(ListHeight(height));
}

// A name of the room that has no entry gets no tick here; Update finds and keeps it. Clearing
// reportedUnlisted_ lets such names be logged once more for the new room.
void MapToolStamps::RoomChanged() {
  const RoomGenerator* room = GetDescription();
  if (room == nullptr || scriptList == nullptr) return;
  for (ZelGuiLabel* entry : scriptList->Entries())
    entry->flag = std::find(room->stamps.begin(), room->stamps.end(), entry->tag) != room->stamps.end();
  for (ZelGuiCheckbox* checkbox : checkboxes)
    checkbox->checked = checkbox->Parent() != nullptr && checkbox->Parent()->flag;
  reportedUnlisted_ = false;
}

void MapToolStamps::Update(bool active) {
  if (active) {
    FitToScreen();
    panel->ShowNow();
  } else {
    if (panel->IsShown()) panel->HideNow();
    return;
  }
  // A click on a line and a click on its box both flip the same flag, so either one works the
  // tick.
  bool changed = false;
  for (ZelGuiLabel* entry : scriptList->Entries()) {
    if (!WasClicked(*entry)) continue;
    entry->flag = !entry->flag;
    changed = true;
  }
  // Only this tool's boxes: the creatures tool's "Start as egg" is not a stamp.
  for (ZelGuiCheckbox* checkbox : checkboxes) {
    if (checkbox->Parent() == nullptr) continue;
    if (WasClicked(*checkbox)) {
      checkbox->Parent()->flag = !checkbox->Parent()->flag;
      changed = true;
    }
    // The box is set from the flag whether or not it was clicked, so a click on the line shows in
    // the box in the same update.
    checkbox->checked = checkbox->Parent()->flag;
  }

  // The room's list is rebuilt in each active update, clicked or not. Ticked names come out in
  // list order, so a room holding b, a ends with a, b if the list has a first, and a listed name
  // held twice is kept once.
  RoomGenerator* room = GetDescription();
  std::vector<std::string> stamps;
  for (const ZelGuiLabel* entry : scriptList->Entries()) {
    if (entry->flag) stamps.push_back(entry->tag);
  }
  // Names the list does not know are the room's own: kept, after the others.
  std::vector<std::string> unlisted;
  for (const std::string& name : room->stamps) {
    const bool listed = std::any_of(scriptList->Entries().begin(), scriptList->Entries().end(),
                                    [&](const ZelGuiLabel* entry) { return entry->tag == name; });
    if (!listed) unlisted.push_back(name);
  }
  // This code runs every active update; the flag holds the log to one line per room change.
  if (!unlisted.empty() && !reportedUnlisted_) {
    std::string names;
    for (const std::string& name : unlisted) names += (names.empty() ? "'" : ", '") + name + "'";
    Log("ERROR: stamps/scripts.txt does not list " + names + "; the room keeps them");
    reportedUnlisted_ = true;
  }
  stamps.insert(stamps.end(), unlisted.begin(), unlisted.end());
  room->stamps = std::move(stamps);

  // Comes after the assignment above, so the room already holds the new list when the dish is
  // rebuilt.
  if (changed) {
    editor->MarkDirty();
    editor->RebuildDishRoom();
  }
}
