#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "app/sound/SoundAsset.h"
#include "geometry/Vector2.h"
#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"

class BodyTool;
class BodyToolColor;
class BodyToolDelete;
class BodyToolLimb;
class BodyToolMuscle;
class BodyWindowHost;
class Branch;
class Creature;
class ICreatureMuscle;
class ZelCanvas;
class ZelGuiElement;
class ZelGuiGraphic;
class ZelGuiMenubar;
class ZelLight;

// The body editor of the workshop: the four body tools (colour, muscle,
// limb, delete), the category bar at the bottom left with a sub-menu of
// limb icons per limb category and the "Muscles" item, the symmetry
// switch, what lies under the mouse this update, and the changed flag that
// makes the workshop record an undo step.
class BodyWindow {
 public:
  static constexpr float kLightReach = 2.5f;   // a light is under the mouse this close (fast distance)
  static constexpr float kMuscleReach = 1.5f;  // a muscle unit likewise
  static constexpr int kLastLoadStage = 15;

  // It and its tools read the cursor of `objects` when used; the tools pulse
  // and blink with `pulses`.
  BodyWindow(BodyWindowHost& host, const SharedObjects& objects, PulseReads pulses = {});
  ~BodyWindow();
  BodyWindow(const BodyWindow&) = delete;
  BodyWindow& operator=(const BodyWindow&) = delete;

  // A window with its sounds loaded; the workshop runs Load until loaded.
  static std::unique_ptr<BodyWindow> New(BodyWindowHost& host, const SharedObjects& objects);
  // One stage of the staged load (sixteen calls plus one per limb generator).
  void Load();
  // changed = false, then (with a player creature) categories, hover and
  // tools; while live the tools' transient state is dropped.
  void Update(ZelCanvas& canvas);
  void Render(ZelCanvas& canvas);

  void SetTool(BodyTool* tool);
  void DeactivateTools();
  void SelectCategory(int index);
  void SelectMuscleTool();
  // The tool the open category stands for becomes current: the muscle tool
  // while "Muscles" is chosen, else the limb tool.
  void SelectCategoryTool();
  // The limb icon whose tag is the name (case ignored): its category opens
  // and the limb tool takes a part of it.
  void SelectLimbIcon(const std::string& name);
  // Deactivates the tools and clears the bar's selection; the item that was selected.
  ZelGuiElement* ClearCategorySelection();
  void ToggleSymmetry();

  bool CanEditLimbs() const;
  bool IsLive() const;
  Creature* GetPlayerCreature() const;
  // The mouse on the layer, then (symmetry on) its mirror.
  std::vector<Vector2> GetCursorPositions(ZelCanvas& canvas, const std::string& layerName) const;
  // The mouse on "main" or "hud" reflected across the horizontal line
  // through the player creature.
  Vector2 MirrorCursor(ZelCanvas& canvas, const std::string& layerName) const;
  // The selected category's title in lower case; "n/a" with none selected.
  std::string GetCategoryName() const;
  // The limb tool drops its part and the muscle tool its swipe.
  void ResetToolsForLive();
  // Ends a muscle chain still taking marks; true when it had made a muscle.
  bool EndOpenMuscle();
  // The sub-menu of that limb category is out: its category is selected and
  // the brain editor's paint tool does not have the bottom row.
  bool CategoryMenuOpen(int index) const;

  void UpdateCategories(ZelCanvas& canvas);
  void UpdateHover(ZelCanvas& canvas);
  void UpdateTools(ZelCanvas& canvas);

  // "sfx/ui/limb_place.ogg" / "sfx/ui/limb_remove.ogg" in the group "gui".
  void PlayPlaceSound() const;
  void PlayRemoveSound() const;

  // The workshop around the editor.
  BodyWindowHost& Host() const { return host_; }
  // The staged load has finished.
  bool Loaded() const { return loaded_; }
  // The four tools, made by the load; none before it.
  BodyToolColor* ColorTool() const { return colorTool_; }
  BodyToolMuscle* MuscleTool() const { return muscleTool_; }
  BodyToolLimb* LimbTool() const { return limbTool_; }
  BodyToolDelete* DeleteTool() const { return deleteTool_; }
  // The category bar, its four limb sub-menus, its items by index (-1 the
  // "Muscles" item) and the "Muscles" item; made by the load.
  ZelGuiMenubar* CategoryBar() const { return categoryBar_; }
  const std::array<ZelGuiMenubar*, 4>& CategoryMenus() const { return categoryMenus_; }
  const std::map<int, ZelGuiGraphic*>& CategoryItems() const { return categoryItems_; }
  ZelGuiGraphic* MusclesItem() const { return musclesItem_; }

  BodyTool* currentTool = nullptr;
  bool active = false;  // body mode is on
  bool symmetry = false;
  int selectedCategory = 0;  // 0..3 a limb category, -1 the "Muscles" item
  bool changed = false;      // the body was edited during this update
  std::vector<Branch*> hoveredBranches;
  std::vector<ICreatureMuscle*> hoveredMuscles;
  std::vector<ZelLight*> hoveredLights;

  // The shared pulses, as the window and its tools read them.
  const PulseTimers& Pulses() const { return pulses_.Pulses(); }
  // The game's shared objects it was handed.
  const SharedObjects& Objects() const { return objects_; }
  // Closes a row's icons up, overlapping a little, just enough that the row
  // ends by `right` (screen x) when it stands at rest; a row that fits keeps
  // its spacing.
  static void FitRowBefore(ZelGuiMenubar& menu, float right);

 private:
  void BuildCategoryBar();
  void AddCategoryIcon(int index);
  void AddMusclesItem();
  void BuildCategoryMenus();
  void AddLimbIcon(const std::string& generatorName);
  void FitCategoryMenus();
  void UpdateCategoryMenus();
  // Lays the sub-menu's icons out along its row so the row ends before the
  // brain button in the bottom-right corner.
  void FitCategoryMenuToWindow(ZelGuiMenubar& menu);
  // Prints where the bars' items stand: the categories, the open one's icons, the paint menu.
  void NoteLayout(ZelCanvas& canvas);
  void UpdateBarSelection();

  BodyWindowHost& host_;
  std::vector<BodyTool*> tools_;  // colour, muscle, limb, delete
  BodyToolColor* colorTool_ = nullptr;
  BodyToolMuscle* muscleTool_ = nullptr;
  BodyToolLimb* limbTool_ = nullptr;
  BodyToolDelete* deleteTool_ = nullptr;
  ZelGuiMenubar* categoryBar_ = nullptr;
  std::array<ZelGuiMenubar*, 4> categoryMenus_{};
  std::map<int, ZelGuiGraphic*> categoryItems_;
  ZelGuiGraphic* musclesItem_ = nullptr;
  SoundRef placeSound_;
  SoundRef removeSound_;
  int loadStage_ = 0;
  std::vector<std::string> limbNameQueue_;  // limb generators still to add to the sub-menus
  bool loaded_ = false;
  GuiList guiList_;
  LayoutPrint layout_{"body bar"};
  std::vector<std::unique_ptr<BodyTool>> ownedTools_;
  std::vector<std::unique_ptr<ZelGuiElement>> elements_;  // the bars and their items
  const SharedObjects& objects_;
  PulseReads pulses_;
};
