#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "gui/GuiList.h"
#include "world/GameWorkshop.h"
#include "workshop/WorkshopEditors.h"
#include "workshop/WorkshopPanels.h"

class CoreButton;
class Creature;
class GameWindow;
class InnervationLine;
class NaviMenu;
class UndoStack;
class ZelCanvas;
class ZelGuiShape;

class WorkshopWindow;

// Makes the parts of a workshop that other parts of the game provide: the
// two editors, the help panels and the dialogs. The game installs the real
// ones where they exist; tests may pass stand-ins.
struct WorkshopMakers {
  std::function<std::unique_ptr<IBodyWindow>(WorkshopWindow&)> body;
  std::function<std::unique_ptr<ICircuitWindow>(WorkshopWindow&)> circuit;
  std::function<std::unique_ptr<IHelpPanel>()> patternBook;
  // The pattern of that name, opened from the book.
  std::function<std::unique_ptr<IHelpPanel>(const std::string& name)> pattern;
  std::function<std::unique_ptr<IHelpPanel>()> cheatsheet;
  std::function<std::unique_ptr<IHelpPanel>(const std::string& name, const std::string& title)> gifPopout;
  std::function<std::unique_ptr<IObjectiveBox>(GuiList* list)> objective;
  std::function<std::unique_ptr<IFileModal>()> fileModal;
};
// The parts the game installs (stand-ins where the real one is missing);
// those that read the game's shared objects are handed `objects`.
WorkshopMakers DefaultWorkshopMakers(const SharedObjects& objects);

// What the workshop reads, each read when used: the game's shared objects
// its game window was handed (the clock: its loading marks; the cursor:
// whether the GUI took the wheel; the settings: the accent of trans_pride),
// handed on to its parts, and the shared pulses (the spiderweb's shimmer).
struct WorkshopReads {
  const SharedObjects& objects;
  PulseReads pulses = {};
};

// The creature workshop inside the game window: the body editor (body mode,
// 1) and the brain editor (brain mode, 0), the menus, the undo history of
// designs and the spiderweb drawn round the creature while editing. It edits
// the game window's player creature in place.
class WorkshopWindow final : public IGameWorkshop {
 public:
  static constexpr int kBrainMode = 0;
  static constexpr int kBodyMode = 1;

  WorkshopWindow(GameWindow& window, WorkshopMakers makers);
  ~WorkshopWindow() override;

  // IWorkshopWindow: one loading stage per call; per update and per render.
  void Load() override;
  bool Loaded() const override { return loaded_; }
  void Update(IModeCanvas& canvas) override;
  void Render(IModeCanvas& canvas) override;

  // IGameWorkshop.
  void SetMenusVisible(bool visible) override;
  void ShowLiveState(bool live) override;
  void ReselectBodyTool() override;
  void DeactivateTools() override;
  void RecordOpenEdits() override;
  void KeepAtExit() override;
  void SetTimeSlider(float value) override;
  Files::CappedText ReadStepFile(size_t maxBytes) override;
  void AddStep(const nlohmann::ordered_json& creature) override;
  void Undo() override;
  void DropUndoneSteps() override;
  void ClearStepFile() override;
  std::string KeepStepFileAside() override;
  void CancelRestore() override;
  std::optional<nlohmann::ordered_json> CurrentDesign() const override;
  void ReplaceCurrentDesign(const nlohmann::ordered_json& design) override;
  void HidePatternBook() override;

  // IGameWorkshop: what level scripts read and steer.
  std::string PaintCellType() const override;
  std::string CategoryName() const override;
  bool Symmetry() const override;
  void SetMaxUndo(int steps) override;
  void SetObjective(const std::string& text) override;
  void SetGifPopout(const std::string& name, const std::string& title) override;
  std::optional<ScreenBox> MuscleCategory() const override;
  std::optional<ScreenBox> Paintbrush() const override;
  std::optional<ScreenBox> BodyEntry(const std::string& name) const override;
  bool NeuronPanelShowing() const override;
  bool PaintToolActive() const override;
  std::optional<ScreenBox> BrainButtonBar() const override;
  std::optional<ScreenBox> CellMenuEntry(const std::string& cellType) const override;
  // Only while it covers the player creature's core.
  std::optional<ScreenBox> CoreButton() const override;
  std::optional<ScreenBox> NavigationButton(const std::string& name) const override;
  // The drop-down is invisible while closed: the File button that opens it.
  std::optional<ScreenBox> NavigationDropDown() const override;
  bool NavigationDropDownOpen() const override;
  std::optional<Vector2> BiobitScreenCentre(const Biobit& biobit) const override;

  // Brain mode (0) or body mode (1); a request for the current mode does
  // nothing unless forced, and nothing happens before both editors exist.
  void SetMode(int newMode, bool force) override;
  // To the other mode, with the tool changes that go with it.
  void ToggleMode();
  // In brain mode with the paint tool off: only the paint tool again.
  void ToggleModeOrPaint();
  // Records the player creature's design when an editor reported an edit.
  void RecordUndoStep();
  // The previous or next design handed to the game window for rebuilding.
  void HandOffUndo();
  void HandOffRedo();
  // Whether the history holds an older or a newer design.
  bool CanUndo() const;
  bool CanRedo() const;
  // The hamburger and editor-controls menus only while editing, the play
  // button's state, and the limb tool current.
  void RefreshLiveState();
  // The creature file window as the active dialog: load-only without the
  // level flag "file_save" or while live.
  void OpenCreatureFileModal() override;
  void OpenOptionsModal();

  int Mode() const override { return mode_; }
  int LoadStage() const { return loadStage_; }
  Creature* GetPlayerCreature() const;
  bool IsLive() const;
  GameWindow& Window() { return window_; }
  // The game's shared objects, for its parts.
  const SharedObjects& Objects() const { return reads_.objects; }
  // Both exist from their loading stages on (4 and 6).
  IBodyWindow* BodyWindow() { return body_.get(); }
  ICircuitWindow* CircuitWindow() { return circuit_.get(); }
  // Built at loading stages 1, 0 and 0.
  NaviMenu* Navi() { return navi_.get(); }
  UndoStack* UndoSteps() { return undo_.get(); }
  ::CoreButton* Core() { return core_.get(); }
  ZelGuiShape* BottomBar() { return bottomBar_.get(); }
  // The level flag, false without a level.
  bool LevelFlag(const std::string& name) const;

 private:
  void UpdateMenus(ZelCanvas& canvas);
  // The menubars' tooltips hidden at once.
  void HideMenuTooltips();
  void FitBottomBar(ZelCanvas& canvas);
  void HandleKeys();
  void SteerCamera(ZelCanvas& canvas);
  void HandleEscape();
  void DrawSpiderweb(ZelCanvas& canvas);
  void HandOff(const std::shared_ptr<const nlohmann::ordered_json>& design);

  GameWindow& window_;
  WorkshopMakers makers_;
  std::unique_ptr<IBodyWindow> body_;
  std::unique_ptr<ICircuitWindow> circuit_;
  std::unique_ptr<UndoStack> undo_;
  int mode_ = kBodyMode;
  int loadStage_ = 0;
  bool loaded_ = false;
  std::unique_ptr<ZelGuiShape> bottomBar_;
  GuiList guiList_;
  std::unique_ptr<::CoreButton> core_;
  std::unique_ptr<NaviMenu> navi_;
  std::unique_ptr<InnervationLine> highlight_;
  WorkshopReads reads_;
};

// Installs the workshop into every game window made from now on.
void InstallWorkshop();
