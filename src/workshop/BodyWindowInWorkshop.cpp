/*
 * Connects the body editor to the workshop: the constructor fills the host's callbacks, then makes
 * the window over that host, and the other methods answer from the window. The callbacks ask for
 * the circuit window at each call, because the workshop makes it in a later load stage than this
 * editor.
 */
#include "workshop/BodyWindowInWorkshop.h"

#include "gui/ZelGuiMenubar.h"
#include "workshop/LimbTool.h"
#include "workshop/WorkshopWindow.h"

WorkshopBodyWindow::WorkshopBodyWindow(WorkshopWindow& workshop) : host_(workshop.Window()) {
  host_.deactivateBrainTools = [&workshop] {
    if (ICircuitWindow* circuit = workshop.CircuitWindow()) circuit->DeactivateAll();
  };
  host_.brainPanelOpen = [&workshop] {
    const ICircuitWindow* circuit = workshop.CircuitWindow();
    return circuit != nullptr && circuit->IsPanelOpen();
  };
  host_.brainPaintToolActive = [&workshop] {
    const ICircuitWindow* circuit = workshop.CircuitWindow();
    return circuit != nullptr && circuit->PaintToolActive();
  };
  window_ = BodyWindow::New(host_);
}

WorkshopBodyWindow::~WorkshopBodyWindow() = default;

void WorkshopBodyWindow::SelectLimbTool() {
  // Before the first load stage there are no tools to choose from.
  if (window_->limbTool != nullptr) window_->SetTool(window_->limbTool);
}

// A held branch that is not part of the player creature counts as none, so callers never get a
// branch of another creature.
Branch* WorkshopBodyWindow::LimbToolBranch() const {
  Branch* held = window_->limbTool != nullptr ? window_->limbTool->heldBranch : nullptr;
  return IsBranchOf(window_->GetPlayerCreature(), held) ? held : nullptr;
}

float WorkshopBodyWindow::CategoryBarWidth() const {
  return window_->categoryBar != nullptr ? window_->categoryBar->size.x : 0.0f;
}
