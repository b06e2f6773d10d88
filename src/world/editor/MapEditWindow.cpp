/*
 * Runs the room editor: loading, menus, tools, undo, drawing, and the loading and saving of level
 * files. UpdateLoading builds the parts one step per call, and Update does nothing until the last
 * step sets loaded. From then on an update handles the menu, the dish and the tools in that order,
 * and code that changes the room sets dirty_, which makes the update end by recording an undo
 * step. Buttons are found by key in buttons_, which the menus, shortcuts and sliders share.
 */
#include "world/editor/MapEditWindow.h"

#include <algorithm>

#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Dendrell.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/files/SafeName.h"
#include "app/FontNames.h"
#include "app/TextUtils.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "app/UndoStack.h"
#include "body/dish/DishEngine.h"
#include "gui/GuiInput.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/ModeShaderManager.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "platform/files/Files.h"
#include "platform/KeyCodes.h"
#include "render/particles/ZelParticleManager.h"
#include "world/DishCamera.h"
#include "world/FileWindow.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/editor/MapTool.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomGenerator.h"

namespace {

// The editor open now (CurrentMapEditor): not owned, the editor clears it
// when it goes.
MapEditWindow* currentEditor = nullptr;

// The sizes, in cells, that both the width and the height slider offer.
const float kSizeNotches[] = {8, 16, 24, 32, 40, 48, 56};

// The tool buttons in toolbar order: key, icon, tooltip, letter.
struct ToolButton {
  const char* key;
  const char* icon;
  const char* title;
  const char* text;
  // Selects the tool in UpdateTools, unless Ctrl is held or a marker name is being typed.
  int letter;
};
// UpdateLoading takes entry step - 4 in steps 4 to 9, so adding or removing a tool means changing
// those cases too.
const ToolButton kToolButtons[] = {
    {"terrain", "gfx/menus/icon_walls", "Terrain", "Paint/clear chunks of terrain. ( Q )", KeyCode::kQ},
    {"tiles", "gfx/menus/icon_points", "Tiles", "Fill/clear tiles and points. ( E )", KeyCode::kE},
    {"markers", "gfx/menus/icon_markers", "Markers", "Place/remove markers for scripts. ( R )", KeyCode::kR},
    {"currents", "gfx/menus/icon_currents", "Currents", "Create flowing streams of water. ( F )", KeyCode::kF},
    {"creatures", "gfx/menus/icon_creatures", "Creatures", "Place/remove creatures. ( C )", KeyCode::kC},
    {"objects", "gfx/menus/icon_objects", "Objects", "Place/remove objects from a tileset. ( V )", KeyCode::kV},
};

// A copy of a room's JSON as an undo step, and back.
nlohmann::ordered_json AsStep(const Json::Value& value) {
  // Goes through text because the two JSON types differ. The last argument turns exceptions off,
  // so text that does not parse gives a discarded value instead of a throw.
  return nlohmann::ordered_json::parse(value.dump(), nullptr, false);
}

}  // namespace

MapEditWindow* CurrentMapEditor() { return currentEditor; }

// The newest editor becomes the current one, even while an older one still exists.
MapEditWindow::MapEditWindow(const SharedObjects& objects) : undo_(std::make_unique<UndoStack>()), objects_(objects) {
  background_ = ZelColor::NewHex(0x1C323A);
  currentEditor = this;
}

MapEditWindow::~MapEditWindow() {
  // Checked so that an older editor, going late, does not clear the pointer to a newer one.
  if (currentEditor == this) currentEditor = nullptr;
  // Tools and GUI name the dish and the room: they go first.
  gui_.clear();
  tools_.clear();
  ownedTools_.clear();
  // The dish goes before the built room, as what it holds may refer to that room.
  if (dish_) dish_->Clear();
  dish_.reset();
  builtRoom_.reset();
}

// Null while there is no canvas, so callers check it; the editor can load and update without one.
ZelCanvas* MapEditWindow::Zel() const { return canvas ? ZelCanvasOf(*canvas) : nullptr; }

Vector2 MapEditWindow::MouseOn(const std::string& layerName) const {
  ZelCanvas* zel = Zel();
  if (zel == nullptr) return {};
  const Vec2f mouse = zel->MouseOnLayer(layerName);
  return {mouse.x, mouse.y};
}

bool MapEditWindow::TypingMarkerName() const { return markersTool_ != nullptr && markersTool_->OwnsKeyboard(); }

// Gives up the current-editor place already when the mode ends, without waiting for the
// destructor.
void MapEditWindow::End() {
  if (currentEditor == this) currentEditor = nullptr;
}

void MapEditWindow::OnResize(float width, float height) {
  GameMode::OnResize(width, height);
  if (dish_) dish_->ClearLayers();
}

// Files the button under its key, which is how Clicked, SetEnabled and Button find it. Using a key
// again would make the entry point to the later button.
ZelGuiGraphic* MapEditWindow::MakeButton(const std::string& key, const std::string& icon) {
  auto* graphic = Own(std::make_unique<ZelGuiGraphic>());
  graphic->Init(icon, 0, 0, 1.0f);
  graphic->size = {50, 50};
  graphic->AddButton(true);
  buttons_[key] = graphic;
  return graphic;
}

void MapEditWindow::AddMenuItem(ZelGuiMenubar& bar, const std::string& key, const std::string& icon, int side,
                                const std::string& title, const std::string& text) {
  bar.AddItem(MakeButton(key, icon), side, title, text);
}

// Adds a button, a tool, or both: an empty icon gives a tool without a button, a null tool a
// button without a tool. The toolbar must exist before a call with an icon.
void MapEditWindow::AddToolButton(const std::string& key, const std::string& icon, const std::string& title,
                                  const std::string& text, std::unique_ptr<MapTool> tool) {
  if (!icon.empty()) AddMenuItem(*toolbar_, key, icon, 0, title, text);
  if (!tool) return;
  tool->Init(*this);
  MapTool* made = tool.get();
  // tools_ keeps the order in which tools update and draw, and ownedTools_ keeps them alive; the
  // plain pointer is taken before the move empties the owner.
  tools_.push_back(made);
  ownedTools_.push_back(std::move(tool));
  if (!icon.empty()) toolOfButton_[buttons_[key]] = made;
  if (key == "terrain") terrainTool_ = dynamic_cast<MapToolTerrain*>(made);
  if (key == "tiles") tileTool_ = made;
  if (key == "markers") markersTool_ = made;
  if (key == "currents") currentsTool_ = made;
  if (key == "creatures") creaturesTool_ = made;
  if (key == "objects") objectsTool_ = made;
  if (key == "stamps") stampsTool_ = made;
}

// Needs the dish and its camera slot in place. It multiplies panSpeed, so running it twice on one
// camera would speed panning up ninefold.
void MapEditWindow::BuildCamera() {
  auto* camera = dynamic_cast<DishCamera*>(dish_->camera.get());
  if (camera == nullptr) return;
  camera->camera.maxZoom = 80.0f;
  camera->camera.panSpeed *= 3.0f;
  camera->camera.mouseLook = false;
  // A starting value: the first Regenerate frames the room and sets the zoom to 30.
  camera->camera.zoom = 15.0f;
  camera->camera.zoomRate = 3.0f;
}

// Builds the two size buttons and a hidden slider over each. It hangs on editBar_, so that bar has
// to be made first.
void MapEditWindow::BuildSizeBar() {
  sizeBar_ = Own(std::make_unique<ZelGuiMenubar>());
  sizeBar_->Init(0, 0, 60, 60, &gui_);
  sizeBar_->colour = kClearBar;
  sizeBar_->SetParent(editBar_, 4, -1, 0);
  AddMenuItem(*sizeBar_, "height", "gfx/menus/icon_resize_het", 0, "", "");
  AddMenuItem(*sizeBar_, "width", "gfx/menus/icon_resize_wid", 0, "", "");
  sizeBar_->FitSizeToItems(0);
  const std::vector<float> notches(std::begin(kSizeNotches), std::end(kSizeNotches));
  // Width before height, because UpdateSizeSliders reads slider 0 as the width and slider 1 as the
  // height.
  for (const char* key : {"width", "height"}) {
    auto* slider = Own(std::make_unique<ZelGuiSlider>());
    slider->Init(0, 0, 40, ColumnSliderHeight(static_cast<int>(notches.size()), 40, true), &gui_);
    slider->itemSize = Vector2(40, 40);
    slider->BuildArt(notches, Capitalize(key, false), false);
    FitColumnSliderBox(*slider);
    // Right over its own button: the mouse goes up from one onto the other.
    ZelGuiGraphic* button = buttons_[key];
    slider->SetParent(button, -1, 1, 0);
    // Centres the slider on its button: 40 wide over a button 50 wide, it starts at 5.
    slider->SetPosition((button->size.x - slider->size.x) * 0.5f, 0);
    slider->HideNow();
    sizeSliders_.push_back(slider);
  }
}

// Does one step per call, and numbers without a case pass with nothing done. Later steps lean on
// earlier ones: the dish of step 1 is needed by the first room, and each bar is made before the
// items or bars that hang on it.
void MapEditWindow::UpdateLoading() {
  const int step = loadingStep++;
  ZelCanvas* zel = Zel();
  switch (step) {
    case 0:
      fileWindow_ = MakeFileWindow();
      fileWindow_->SetNameRules("-_", kMaxFolderName);
      break;
    case 1:
      shaderManager_ = std::make_unique<ModeShaderManager>(objects_);
      shaderManager_->Init(zel);
      particles_ = std::make_unique<ZelParticleManager>();
      dish_ = std::make_unique<DishEngine>(objects_);
      if (zel != nullptr) {
        dish_->Init(*zel, *particles_);
        dish_->camera = std::make_unique<DishCamera>(*dish_, *zel);
        BuildCamera();
      } else {
        // Without a canvas the dish gets no camera here, which is why other methods test the
        // camera for null.
        dish_->Init();
      }
      break;
    case 3:
      toolbar_ = Own(std::make_unique<ZelGuiMenubar>());
      toolbar_->Init(0, 0, 100, 60, &gui_);
      toolbar_->colour = kClearBar;
      toolbar_->selectOnPress = true;
      toolbarBack_ = Own(std::make_unique<ZelGuiShape>());
      toolbarBack_->Init(0, 0, 2000, 60, 0);
      toolbarBack_->colour = ZelColor(0, 0, 0, 0.7f);
      toolbarBack_->AddButton(false);
      // Put at the front by hand, since Init was given no list; the strip thus comes before the
      // toolbar instead of after it.
      gui_.insert(gui_.begin(), toolbarBack_);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: {
      // Step 4 takes entry 0, terrain, and step 9 takes entry 5, objects.
      const ToolButton& b = kToolButtons[step - 4];
      AddToolButton(b.key, b.icon, b.title, b.text, MakeMapTool(b.key));
      toolbar_->FitSizeToItems(0);
      // The tiles button exists from this step on, and it is the tool the editor starts with.
      if (step == 5) toolbar_->Select(buttons_["tiles"]);
      break;
    }
    case 10: AddToolButton("stamps", "", "", "", MakeMapTool("stamps")); break;
    case 11: {
      auto* separator = Own(std::make_unique<ZelGuiShape>());
      separator->Init(0, 0, 12, 60, 0, &gui_);
      separator->colour = ZelColor(0, 0, 0, 0);
      separator->SetParent(toolbar_, 2, 1, 0);
      break;
    }
    case 24:
      fileBar_ = Own(std::make_unique<ZelGuiMenubar>());
      fileBar_->Init(0, 0, 60, 60, &gui_);
      fileBar_->colour = kClearBar;
      // At the bottom left of the screen; its menu opens above it.
      fileBar_->AnchorYToScreen();
      fileBar_->SetPosition(0, -fileBar_->size.y);
      AddMenuItem(*fileBar_, "hamburger", "gfx/menus/icon_hamburger", 0, "File", "Menu & Options");
      break;
    case 25:
      fileMenu_ = Own(std::make_unique<ZelGuiMenubar>());
      fileMenu_->Init(0, 0, 60, 60, &gui_);
      fileMenu_->colour = kPanelBar;
      break;
    case 26: AddMenuItem(*fileMenu_, "burn", "gfx/menus/icon_trash", 2, "Re-generate", "Clears current map"); break;
    case 27: AddMenuItem(*fileMenu_, "save", "gfx/menus/icon_save", 2, "Save/Load", "( Ctrl + S )"); break;
    case 28: AddMenuItem(*fileMenu_, "test", "gfx/menus/icon_play", 2, "Test map", "Requires a 'start' marker."); break;
    case 29:
      AddMenuItem(*fileMenu_, "home", "gfx/menus/icon_home", 2, "Main Menu", "( Escape )");
      // Fitted after the last item is added, so that the size covers the whole menu.
      fileMenu_->FitSizeToItems(2);
      fileMenu_->SetParent(fileBar_, -1, 1, 0);
      fileMenu_->HideNow();
      break;
    case 32:
      editBar_ = Own(std::make_unique<ZelGuiMenubar>());
      editBar_->Init(0, 0, 80, 60, &gui_);
      editBar_->colour = kClearBar;
      editBar_->SetParent(fileBar_, 4, -1, 0);
      break;
    case 33: AddMenuItem(*editBar_, "enclosed", "gfx/menus/icon_walls_closed", 0, "Walls CLOSED", "( X )"); break;
    case 34: AddMenuItem(*editBar_, "undo", "gfx/menus/icon_undo", 0, "Undo", "( Ctrl + Z )"); break;
    case 35:
      AddMenuItem(*editBar_, "redo", "gfx/menus/icon_redo", 0, "Redo", "( Ctrl + Shift + Z )");
      editBar_->FitSizeToItems(0);
      break;
    case 36: BuildSizeBar(); break;
    // Late in the order, so that the dish, the camera and the tools are there to receive the room.
    case 37: Regenerate(); break;
    case kLastLoadingStep:
      message_ = Own(std::make_unique<ZelGuiLabel>());
      message_->Init(" ", FontName::kBold, 10, 0, &gui_);
      message_->AnchorYToScreen();
      message_->SetAnchorFactorY(0.85f);
      message_->colour = ZelColor(1, 1, 1, 1);
      message_->HideNow();
      messageTimer_ = NewTimer(kMessageMs, false);
      // The first room is a step too, or its first edit could not be undone.
      RecordStep();
      dirty_ = false;
      loaded = true;
      Log("map editor finished loading");
      break;
    default: break;
  }
}

// An unknown key counts as not clicked, so a button that has not been made needs no check by the
// caller.
bool MapEditWindow::Clicked(const std::string& key) const {
  auto it = buttons_.find(key);
  return it != buttons_.end() && it->second->Button() && it->second->Button()->pointer.clicked;
}

// Dims the button as well as switching it off, so its look and its state agree.
void MapEditWindow::SetEnabled(const std::string& key, bool enabled, float disabledAlpha) {
  auto it = buttons_.find(key);
  if (it == buttons_.end()) return;
  ZelGuiGraphic* graphic = it->second;
  graphic->colour.alpha = enabled ? 1.0f : disabledAlpha;
  if (graphic->Button()) graphic->Button()->enabled = enabled;
}

void MapEditWindow::Update() {
  if (!loaded) return;
  // Turns the last update's dirty_ into an unsaved mark and clears it, so that the test at the end
  // of this update sees new edits alone.
  SettleEdits();
  if (message_ && messageTimer_.Update()) message_->SetShown(false);
  // The window has closed by itself since the last update, so its answer can be taken.
  if (fileWindowOpen_ && fileWindow_ && !fileWindow_->open) TakeFileResult();
  // The tool and wall keys also type their letters: with no text box taking
  // them, they must not wait for the next name box to open.
  if (activeModal == nullptr && !TypingMarkerName()) {
    while (GuiHasChar()) GuiTakeChar();
  }
  ZelCanvas* zel = Zel();
  if (zel != nullptr) UpdateGuiList(*zel, gui_);
  // A press on a panel (a select button, a name box) is not a press on the
  // room behind it.
  for (const ZelGuiElement* element : gui_) {
    if (element->IsVisible() && element->Button() && element->Button()->pointer.hover) MarkGuiBusy();
  }
  UpdateMenu();
  // The holds are set before dish_->Update so that they are in force while it runs. The wheel is
  // held back when something has already used the cursor this update.
  auto* camera = dish_ ? dynamic_cast<DishCamera*>(dish_->camera.get()) : nullptr;
  if (camera != nullptr) {
    if (objects_.cursor != nullptr && objects_.cursor->IsUsed()) camera->camera.HoldWheelThisUpdate();
    camera->camera.HoldGrabThisUpdate();
  }
  if (dish_) dish_->Update();
  if (zel != nullptr) PrintLayout(*zel);
  // Runs after the menu, so a tool chosen or a room swapped there is already in place.
  UpdateTools();
  if (dirty_) RecordStep();
  if (Key::Hit("", KeyCode::kF1 + 1) > 0 && room_) Log(room_->ToJsonText());
}

void MapEditWindow::PrintLayout(ZelCanvas& canvas) {
  for (const auto& [key, button] : buttons_) layout_.Note(key, *button, canvas);
  if (toolbarBack_) layout_.Note("tool strip", *toolbarBack_, canvas);
  const DrawLayer* main = canvas.FindLayer("main");
  // Corners 0 and 2 are taken as opposite ends of the room's box, which needs the full set of
  // four.
  if (main != nullptr && room_ && room_->Corners().size() == 4) {
    const Vector2& a = room_->Corners()[0];
    const Vector2& b = room_->Corners()[2];
    layout_.NoteBox("room", *main, {a.x, a.y}, {b.x, b.y}, canvas);
  }
}

// Acts on the answer of the closed file window. An answer with neither a save nor a load changes
// nothing, and save wins if both are there.
void MapEditWindow::TakeFileResult() {
  std::map<std::string, std::string> result = std::move(fileWindow_->result);
  // A moved-from map may still hold entries, so it is cleared for the next opening.
  fileWindow_->result.clear();
  fileWindowOpen_ = false;
  const bool save = result.count("save") > 0;
  const bool load = !save && result.count("load") > 0;
  if (!save && !load) return;
  const std::string name = save ? result["save"] : result["load"];
  // Checked before a path is made from the name, for saving and loading alike.
  if (!IsLevelFolderName(name)) {
    Log("ERROR: '" + name + "' is no level folder name (letters, digits, '-' and '_', at most " +
        std::to_string(kMaxFolderName) + ")");
    // Cuts the name to 40 characters, so a long one does not stretch the message.
    ShowMessage("'" + name.substr(0, 40) + "' is no level folder name.");
    return;
  }
  const std::string path = name + "/map.json";
  if (save) {
    Log("MAP EDIT COMMAND: save this: '" + path + "'");
    if (!SaveRoomAs(name)) ShowMessage("Failed to save " + name + ".");
    return;
  }
  Log("MAP EDIT COMMAND: load this: '" + path + "'");
  const std::string text = LoadLevelText(path);
  // Empty text and text that gives no room both end as null, and the present map is replaced only
  // further down, once there is a room.
  std::unique_ptr<RoomGenerator> loadedRoom =
      text.empty() ? nullptr : RoomGenerator::FromJsonText(text, "levels/" + path);
  if (!loadedRoom) {
    Log("ERROR: no room to load in 'levels/" + path + "'; the map stays as it was");
    ShowMessage("Failed to load " + name + ": no room in its map.json.");
    return;
  }
  UseRoom(std::move(loadedRoom));
  // The loaded room may lie anywhere from where the view was left.
  if (room_ && room_->Bounds()) FrameRoom(room_->Bounds()->size);
  saved_ = true;
  // The file window opens with this folder next time, and Test map starts the script in it.
  levelFolder_ = name;
}

// Ignored before the last loading step, which makes the label. A new message restarts the timer,
// so it gets its full time even when it replaces another.
void MapEditWindow::ShowMessage(const std::string& text) {
  if (!message_) return;
  Log("Show: " + text);
  message_->SetText(text);
  message_->SetShown(true);
  messageTimer_.Reset();
}

void MapEditWindow::SettleEdits() {
  if (dirty_) saved_ = false;
  dirty_ = false;
}

// Marks the room saved and takes over the folder name only after the file was written, so a failed
// save leaves both as they were.
bool MapEditWindow::SaveRoomAs(const std::string& name) {
  if (!room_ || !SaveLevel(room_->ToJsonText(), name + "/map.json")) return false;
  saved_ = true;
  levelFolder_ = name;
  return true;
}

ZelGuiGraphic* MapEditWindow::Button(const std::string& key) const {
  auto it = buttons_.find(key);
  return it == buttons_.end() ? nullptr : it->second;
}

// Accepts 'my_map-2' but not 'my map', 'a/b' or an empty name. The letter ranges are spelled out,
// so the locale has no say in what counts as a letter.
bool MapEditWindow::IsLevelFolderName(const std::string& name) {
  if (name.empty() || name.size() > static_cast<size_t>(kMaxFolderName)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

void MapEditWindow::UpdateFileMenu() {
  if (!fileBar_ || !fileMenu_) return;
  const bool leftHit = objects_.cursor != nullptr && objects_.cursor->left.hit;
  const bool rightHit = objects_.cursor != nullptr && objects_.cursor->right.hit;
  // The click that toggles the menu is kept apart from the closing test below, so one click cannot
  // open and close it at once.
  if (Clicked("hamburger")) {
    fileMenuOpen_ = !fileMenuOpen_;
  } else if (fileMenuOpen_) {
    const bool overBars = (fileBar_->Button() && fileBar_->Button()->pointer.hover) ||
                          (fileMenu_->Button() && fileMenu_->Button()->pointer.hover);
    // A left press closes the menu only outside both bars, a right press anywhere.
    if ((leftHit && !overBars) || rightHit) fileMenuOpen_ = false;
  }
  // The open menu stands right above the bar, where the bar's own tooltip
  // would cover its last item, Main Menu.
  fileBar_->drawTooltips = !fileMenuOpen_;
  if (fileMenuOpen_) {
    fileMenu_->ShowNow();
    fileMenu_->SetAlpha(1.0f);
  } else if (fileMenu_->IsShown()) {
    fileMenu_->HideNow();
    // A hover or click still noted on a hidden item would otherwise count after the menu has
    // closed.
    for (ZelGuiElement* item : fileMenu_->Items()) {
      if (item->Button()) item->Button()->ClearState();
    }
  }
}

void MapEditWindow::UpdateUndoButtons() {
  const bool ctrl = Key::Down("", KeyCode::kCtrl);
  const bool shift = Key::Down("", KeyCode::kShift);
  const bool zHit = Key::Hit("", KeyCode::kZ) > 0;
  SetEnabled("undo", undo_->CanUndo(), 0.3f);
  SetEnabled("redo", undo_->CanRedo(), 0.3f);
  // The keys do not pass through the greyed buttons, so they reach UseStep even with nothing to
  // undo; it returns on an empty step.
  if (Clicked("undo") || (ctrl && !shift && zHit)) {
    UseStep("undo");
  } else if (Clicked("redo") || (ctrl && shift && zHit)) {
    UseStep("redo");
  }
}

// Turns the stored JSON back into a room and swaps it in whole. A step that gives no room leaves
// the present one in place.
void MapEditWindow::UseStep(const std::string& which) {
  UndoStack::Step step = which == "undo" ? undo_->Undo() : undo_->Redo();
  if (!step) return;
  std::unique_ptr<RoomGenerator> restored = RoomGenerator::FromJson(Json::Value::parse(step->dump(), nullptr, false));
  if (!restored) {
    // No room follows from this step, so the stack is told that the restore is off.
    undo_->CancelRestore();
    return;
  }
  UseRoom(std::move(restored));
}

// Stores the whole room as JSON and not just the change, so a step can be restored without the
// ones before it.
void MapEditWindow::RecordStep() {
  if (!room_) return;
  undo_->AddStep(AsStep(room_->ToJson()));
  if (dish_) dish_->ClearLayers();
}

void MapEditWindow::UpdateSizeSliders() {
  if (sizeSliders_.size() != 2 || !room_ || !room_->Bounds()) return;
  const char* keys[] = {"width", "height"};
  bool changed = false;
  for (size_t i = 0; i < 2; ++i) {
    ZelGuiSlider* slider = sizeSliders_[i];
    ZelGuiGraphic* button = buttons_[keys[i]];
    const bool overSlider = slider->Button() && slider->Button()->pointer.hover && slider->IsShown();
    const bool overButton = button && button->Button() && button->Button()->pointer.hover;
    // Counting the slider as well as the button keeps the slider open while the mouse moves up
    // onto it.
    if (overButton || overSlider) {
      slider->ShowNow();
      slider->SetAlpha(1.0f);
    } else if (slider->IsShown()) {
      slider->HideNow();
    }
    changed = changed || slider->SelectionChanged();
  }
  // A new size makes a newly generated room; it does not stretch or crop the one being edited.
  if (changed) Regenerate(Vector2(sizeSliders_[0]->GetValue(), sizeSliders_[1]->GetValue()));
  // Written back on each pass, so the sliders follow a room that came from a load or an undo.
  sizeSliders_[0]->SetValue(room_->Bounds()->size.x);
  sizeSliders_[1]->SetValue(room_->Bounds()->size.y);
}

void MapEditWindow::UpdateMenu() {
  if (!room_) return;
  const bool ctrl = Key::Down("", KeyCode::kCtrl);
  const bool typing = TypingMarkerName();
  // X is a letter a marker name can contain, so it does not flip the walls while one is typed.
  if (Clicked("enclosed") || (!typing && Key::Hit("", KeyCode::kX) > 0)) {
    room_->enclosed = !room_->enclosed;
    RecomputeCells();
  }
  // Refilled only when the walls change (a click, X, an undo, a load):
  // refilling hides the tooltip, which done every update never showed.
  ZelGuiGraphic* walls = buttons_["enclosed"];
  if (walls != nullptr && wallsShown_ != room_->enclosed) {
    wallsShown_ = room_->enclosed;
    walls->SetImage(room_->enclosed ? "gfx/menus/icon_walls_closed" : "gfx/menus/icon_walls_open");
    if (editBar_) editBar_->SetItemTooltip(walls, 0, room_->enclosed ? "Walls CLOSED" : "Walls OPEN", "( X )");
  }
  UpdateFileMenu();
  // Keeps the present size; a room without bounds falls back to the default size.
  if (Clicked("burn"))
    Regenerate(room_->Bounds() ? std::optional<Vector2>(Vector2(room_->Bounds()->size.x, room_->Bounds()->size.y))
                               : std::nullopt);
  const bool saveKey = ctrl && Key::Hit("", KeyCode::kS) > 0;
  if ((Clicked("save") || saveKey) && fileWindow_) {
    fileWindow_->Open("levels/", levelFolder_, false, "/", FileListSource::kUserData);
    // The shortcut means saving, so the window is turned to that side; the button leaves the
    // choice to the player.
    if (saveKey) fileWindow_->TurnToSave();
    ActivateModal(fileWindow_.get());
    // Tells Update to collect the result once the window has closed.
    fileWindowOpen_ = true;
  }
  // The test starts from the level's folder on disk, so unsaved edits would be missing from it.
  const bool testable = saved_ && room_->markers.count("start") > 0;
  SetEnabled("test", testable, 0.5f);
  if (testable && Clicked("test")) {
    const std::string script = levelFolder_ + "/level.mc";
    Log("Testing map : " + script);
    if (objects_.app != nullptr) {
      objects_.app->PushMode(this);
      objects_.app->NewGame(script);
    }
  }
  if (Clicked("home") || Key::Hit("", KeyCode::kEscape) > 0) {
    confirmModal->Ask("Return to the main menu?", "exit");
    ActivateModal(confirmModal.get());
  }
  // The answer comes in a later update than the question, so it is looked for each time.
  if (confirmModal && confirmModal->TakeAnswer("exit")) ending = true;
  UpdateUndoButtons();
  UpdateSizeSliders();
  // The bare strip counts as GUI too: with the cursor used, no cell is highlighted behind it and
  // the wheel is held back.
  if (toolbarBack_ && toolbarBack_->Button() && toolbarBack_->Button()->pointer.hover && objects_.cursor != nullptr)
    objects_.cursor->MarkUsed();
}

void MapEditWindow::UpdateTools() {
  if (Key::Hit("", KeyCode::kSpace) > 0) RecomputeCells();
  if (!TypingMarkerName()) {
    for (const ToolButton& b : kToolButtons) {
      // Ctrl is left out so that a shortcut with one of these letters does not change the tool.
      if (Key::Hit("", b.letter) > 0 && !Key::Down("", KeyCode::kCtrl)) toolbar_->Select(buttons_[b.key]);
    }
  }
  if (toolbar_ && toolbar_->GetSelected() != nullptr) {
    UpdateHoverCell();
    auto it = toolOfButton_.find(toolbar_->GetSelected());
    MapTool* chosen = it != toolOfButton_.end() ? it->second : nullptr;
    // Logs just the change of tool, not its use in each update.
    if (chosen != currentTool_) {
      for (const auto& [key, button] : buttons_) {
        if (button == toolbar_->GetSelected()) Log("map editor tool: " + key);
      }
    }
    currentTool_ = chosen;
  }
  if (Clicked("stamps")) {
    currentTool_ = currentTool_ == stampsTool_ ? nullptr : stampsTool_;
    toolbar_->Select(nullptr);
  }
  // The tools not in use are updated as well and told so, which lets them put away what they had
  // open.
  for (MapTool* tool : tools_) tool->Update(tool == currentTool_);
}

// Draws from back to front: the dish, the hovered cell, the tools' marks, then the GUI over them.
void MapEditWindow::Render() {
  ZelCanvas* zel = Zel();
  if (zel == nullptr || !dish_) return;
  dish_->backgroundColor = ZelColor(background_.rgb.x, background_.rgb.y, background_.rgb.z, 1.0f);
  dish_->Render();
  DrawHoveredCell();
  if (DrawLayer* front = zel->FindLayer("main_forefront")) {
    // Keeps a transform set by a tool from reaching what is drawn on this layer afterwards.
    front->PushMatrix();
    for (MapTool* tool : tools_) tool->Draw(tool == currentTool_);
    front->PopMatrix();
  }
  DrawGuiList("hud", *zel, gui_);
}

// Splits at the first slash: 'cave/map.json' is folder 'cave' and file 'map.json'. A part the path
// helper refuses gives empty text, which the caller treats as no room.
std::string MapEditWindow::LoadLevelText(const std::string& path) const {
  // "<folder>/<file>": each part on its own through the path helper.
  const size_t slash = path.find('/');
  if (slash == std::string::npos) {
    std::optional<std::string> full = SafeJoinOrLog(Files::UserRoot() + "levels", path);
    return full ? LoadOwnLevelFile(*full) : "";
  }
  std::optional<std::string> folder = SafeJoinOrLog(Files::UserRoot() + "levels", path.substr(0, slash));
  std::optional<std::string> full = folder ? SafeJoinOrLog(*folder, path.substr(slash + 1)) : std::nullopt;
  return full ? LoadOwnLevelFile(*full) : "";
}

// Writes the room and, for a level without one, a script made from the template. The script comes
// first, and if it cannot be written the room is not written either.
bool MapEditWindow::SaveLevel(const std::string& text, const std::string& path) {
  const std::string name = FileBaseName(path);
  const size_t slash = path.find('/');
  if (slash == std::string::npos) {
    Log("WARNING: room is somehow being saved outside of a directory");
    return SaveTextFile(Files::UserRoot() + "levels/", name, ".json", text);
  }
  const std::string folder = path.substr(0, slash);
  std::optional<std::string> folderPath = SafeJoinOrLog(Files::UserRoot() + "levels", folder);
  if (!folderPath) return false;
  const std::string levelFolderPath = *folderPath + "/";
  // The level script is the player's to edit once made: never written over.
  if (Files::TypeOf(levelFolderPath + "level.mc") == Files::FileType::None) {
    std::string script = LoadTextAsset("levels/template_level.mc");
    const std::string placeholder = "%TEMPLATE_NAME%";
    const std::string title = Capitalize(folder, true);
    // The search goes on behind the inserted title, so a title that itself held the placeholder
    // would not be replaced over and over.
    for (size_t at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at + title.size()))
      script.replace(at, placeholder.size(), title);
    if (!SaveTextFile(levelFolderPath, "level", ".mc", script)) return false;
  }
  return SaveTextFile(levelFolderPath, name, ".json", text);
}
