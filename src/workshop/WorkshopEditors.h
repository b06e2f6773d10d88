#pragma once
#include <optional>
#include <string>
#include <vector>

#include "world/GameWorkshop.h"

class Biobit;
class Branch;
class ICreatureMuscle;
class ZelCanvas;
class ZelGuiElement;
class ZelLight;

// Where an element of the HUD lays out on screen; none for no element.
std::optional<ScreenBox> ScreenBoxOf(ZelGuiElement* element);

// What the workshop asks of its body editor. The editor reports an edit by
// raising its changed flag in the update that made it; the workshop reads
// the flag before the editor's next update, which clears it.
class IBodyWindow {
 public:
  virtual ~IBodyWindow() = default;

  // One loading stage per call until Loaded().
  virtual void Load() = 0;
  virtual bool Loaded() const = 0;
  // Clears the changed flag first; the categories, hover and tools follow.
  virtual void Update(ZelCanvas& canvas) = 0;
  virtual void Render(ZelCanvas& canvas) = 0;

  // The body was edited in the last update.
  virtual bool Changed() const = 0;
  // That edit is recorded: the flag drops before the next update would.
  virtual void ClearChanged() = 0;
  // Body mode is on.
  virtual void SetActive(bool active) = 0;
  virtual bool Active() const = 0;

  // Every body tool goes inactive; no tool is current.
  virtual void DeactivateTools() = 0;
  // The tool of the open category becomes the current tool: the muscle
  // tool while "Muscles" is chosen, else the limb tool.
  virtual void SelectCategoryTool() = 0;
  // Tools deactivated and the category bar's selection cleared.
  virtual void ClearCategorySelection() = 0;
  // Flips symmetry mode (a part being placed is made again with its twin).
  virtual void ToggleSymmetry() = 0;
  virtual bool Symmetry() const = 0;
  // While live: the limb tool drops its part, the muscle tool its swipe.
  virtual void ResetToolsForLive() = 0;
  // A muscle chain still taking marks (click mode) ends; true when it had
  // made a muscle, which no step holds yet.
  virtual bool EndOpenMuscle() { return false; }

  // Screen width of the category bar at the bottom left (0 before it exists).
  virtual float CategoryBarWidth() const = 0;
  // What lies under the mouse this update.
  virtual const std::vector<Branch*>& HoveredBranches() const = 0;
  virtual const std::vector<ICreatureMuscle*>& HoveredMuscles() const = 0;
  virtual const std::vector<ZelLight*>& HoveredLights() const = 0;
  // The limb the limb tool was last pressed on (its root branch), or none.
  virtual Branch* LimbToolBranch() const { return nullptr; }
  // While editing, a tool works on the creature under the mouse: the limb
  // tool has a part in hand, or another tool is current. A click on the
  // core is then that tool's, not the core button's.
  virtual bool ToolAtWork() const { return false; }

  // What level scripts ask; an editor without that part gives nothing.
  // The selected category's name, "n/a" when none.
  virtual std::string CategoryName() const { return "n/a"; }
  // On screen: the Muscles category, the colour tool's paintbrush, and the
  // category entry of that lower-cased name while its menu is open (else
  // its category's button).
  virtual std::optional<ScreenBox> MuscleCategory() const { return std::nullopt; }
  virtual std::optional<ScreenBox> Paintbrush() const { return std::nullopt; }
  virtual std::optional<ScreenBox> BodyEntry(const std::string& name) const {
    (void)name;
    return std::nullopt;
  }
};

// What the workshop asks of its brain (circuit) editor; the changed flag
// works as the body editor's.
class ICircuitWindow {
 public:
  virtual ~ICircuitWindow() = default;

  virtual void Load() = 0;
  virtual bool Loaded() const = 0;
  // Clears the changed flag first.
  virtual void Update(ZelCanvas& canvas) = 0;
  virtual void Render(ZelCanvas& canvas) = 0;

  // The brain was edited in the last update.
  virtual bool Changed() const = 0;
  // That edit is recorded: the flag drops before the next update would.
  virtual void ClearChanged() = 0;
  // Brain mode is on.
  virtual void SetActive(bool active) = 0;
  virtual bool Active() const = 0;

  // Every brain tool goes inactive.
  virtual void DeactivateTools() = 0;
  // Tools deactivated, then the paint tool is active and current.
  virtual void SelectPaintTool() = 0;
  // Tools deactivated and the paint tool marked inactive.
  virtual void DeactivateAll() = 0;
  virtual bool PaintToolActive() const = 0;
  // A neuron panel (detail or traces) is open in brain mode.
  virtual bool IsPanelOpen() const = 0;
  // Escape: closes the neuron panel drawn on top (a property panel over the
  // strip before the strip); whether one was closed.
  virtual bool CloseTopmostPanel() { return false; }
  // A recording in progress is saved under its name (the process ends).
  virtual void KeepRecordingAtExit() {}

  // The cell palette along the bottom: its item count, screen x of its left
  // edge and width; the brain button's width beside it.
  virtual int PaletteItemCount() const = 0;
  virtual float PaletteLeft() const = 0;
  virtual float PaletteWidth() const = 0;
  virtual float BrainButtonWidth() const = 0;

  // What level scripts ask; an editor without that part gives nothing.
  // The cell type the paint tool paints, "" when none.
  virtual std::string PaintCellType() const { return ""; }
  // On screen: the bar holding the Brain button, the cell menu's entry of
  // that lower-cased type, and the centre of a biobit's hex tile.
  virtual std::optional<ScreenBox> BrainButtonBar() const { return std::nullopt; }
  virtual std::optional<ScreenBox> CellMenuEntry(const std::string& cellType) const {
    (void)cellType;
    return std::nullopt;
  }
  virtual std::optional<Vector2> BiobitScreenCentre(const Biobit& biobit) const {
    (void)biobit;
    return std::nullopt;
  }
};
