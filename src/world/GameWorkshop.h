#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/services/WorkshopServices.h"
#include "geometry/Vector2.h"
#include "platform/files/Files.h"

class Biobit;
class GameWindow;

// Where a workshop element sits on screen: its top-left corner and size.
struct ScreenBox {
  Vector2 topLeft;
  Vector2 size;
  Vector2 Centre() const { return Vector2(topLeft.x + size.x * 0.5f, topLeft.y + size.y * 0.5f); }
};

// The creature workshop as the game window drives it: its navigation, its
// body and brain editors' tools, its time slider and its undo stack.
class IGameWorkshop : public IWorkshopWindow {
 public:
  // Shows or hides the navigation's two menu panels.
  virtual void SetMenusVisible(bool visible) = 0;
  // The play/pause control: "Edit" while live, "Play" while editing.
  virtual void ShowLiveState(bool live) = 0;
  // The body window selects its current tool again.
  virtual void ReselectBodyTool() = 0;
  // Every tool of the body and the brain editor goes inactive.
  virtual void DeactivateTools() = 0;
  // An edit still open (a muscle chain in click mode) ends, and it or an
  // edit reported but not yet recorded becomes a step now.
  virtual void RecordOpenEdits() {}
  // The time slider's notch.
  virtual void SetTimeSlider(float value) = 0;

  // The undo stack: the autosaved step file's text (nothing when none, or
  // when it holds more than maxBytes: then it is not read), a creature
  // document recorded as a step, one step back, and the undone steps
  // forgotten.
  virtual Files::CappedText ReadStepFile(size_t maxBytes) = 0;
  virtual void AddStep(const nlohmann::ordered_json& creature) = 0;
  virtual void Undo() = 0;
  virtual void DropUndoneSteps() = 0;
  // Truncates the autosaved step file when there is one.
  virtual void ClearStepFile() {}
  // Moves an autosaved step file that did not load aside under a stamped
  // name before a new step replaces it (UndoStack::KeepStepFileAside); the
  // path it is kept under, or "".
  virtual std::string KeepStepFileAside() { return ""; }
  // The design handed out by an undo or redo did not build: the next step
  // is recorded again.
  virtual void CancelRestore() {}
  // The design in force (the undo stack's current step), or none.
  virtual std::optional<nlohmann::ordered_json> CurrentDesign() const { return std::nullopt; }
  // The design in force becomes this one without a step of its own (the
  // same design under the name it was saved as).
  virtual void ReplaceCurrentDesign(const nlohmann::ordered_json& design) { (void)design; }
  // The pattern book is hidden at once.
  virtual void HidePatternBook() {}
  // The process ends now, without the workshop's destructor: a recording
  // in progress is saved under its name.
  virtual void KeepAtExit() {}

  // What level scripts read and steer. Each default stands for a workshop
  // without that part: it gives nothing and changes nothing.

  // 0 brain mode, 1 body mode.
  virtual int Mode() const { return 1; }
  virtual void SetMode(int mode, bool forced) { (void)mode, (void)forced; }
  // The cell type the brain editor's paint tool paints, lower-cased.
  virtual std::string PaintCellType() const { return ""; }
  // The body editor's selected category ("n/a" when none) and symmetry.
  virtual std::string CategoryName() const { return "n/a"; }
  virtual bool Symmetry() const { return false; }
  virtual void SetMaxUndo(int steps) { (void)steps; }
  virtual void OpenCreatureFileModal() {}
  // The navigation menu's objective box ("" hides it) and GIF popout ("" hides it).
  virtual void SetObjective(const std::string& text) { (void)text; }
  virtual void SetGifPopout(const std::string& name, const std::string& title) { (void)name, (void)title; }

  // Elements the tutorial pointer aims at; none where the workshop has none.
  // The body editor's Muscles category and its colour tool's paintbrush.
  virtual std::optional<ScreenBox> MuscleCategory() const { return std::nullopt; }
  virtual std::optional<ScreenBox> Paintbrush() const { return std::nullopt; }
  // The category entry of that name while its category menu is open, else
  // its category's button.
  virtual std::optional<ScreenBox> BodyEntry(const std::string& name) const {
    (void)name;
    return std::nullopt;
  }
  virtual bool NeuronPanelShowing() const { return false; }
  virtual bool PaintToolActive() const { return false; }
  // The bar that holds the brain editor's Brain button.
  virtual std::optional<ScreenBox> BrainButtonBar() const { return std::nullopt; }
  // The cell menu's entry of that lower-cased cell type.
  virtual std::optional<ScreenBox> CellMenuEntry(const std::string& cellType) const {
    (void)cellType;
    return std::nullopt;
  }
  virtual std::optional<ScreenBox> CoreButton() const { return std::nullopt; }
  // The navigation menu's button of that name, its drop-down and whether it is open.
  virtual std::optional<ScreenBox> NavigationButton(const std::string& name) const {
    (void)name;
    return std::nullopt;
  }
  virtual std::optional<ScreenBox> NavigationDropDown() const { return std::nullopt; }
  virtual bool NavigationDropDownOpen() const { return false; }
  // The screen centre of a biobit's hex tile in the brain drawing.
  virtual std::optional<Vector2> BiobitScreenCentre(const Biobit& biobit) const {
    (void)biobit;
    return std::nullopt;
  }
};

// Makes the workshop of a game window. The workshop layer installs its own
// (tools that play headless install HeadlessWorkshop); a game window made
// with none installed is a wiring fault and ends the process.
using GameWorkshopMaker = std::function<std::unique_ptr<IGameWorkshop>(GameWindow& window)>;
void SetGameWorkshopMaker(GameWorkshopMaker maker);
// A maker is installed.
bool HasGameWorkshopMaker();
std::unique_ptr<IGameWorkshop> MakeGameWorkshop(GameWindow& window);
