/*
 * Connects the body editor to the workshop. The constructor equips the game host with callbacks
 * that reach the brain editor, then builds the body window on that host. The remaining methods
 * answer the workshop from the window's present state: which branch is in hand, whether a tool
 * needs the mouse, and where certain menu entries lie on screen. Menus or tools that are absent
 * give zero or no box.
 */
#include "workshop/body/WorkshopBodyWindow.h"

#include "app/TextUtils.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "workshop/body/BodyToolColor.h"
#include "workshop/body/BodyToolLimb.h"
#include "workshop/WorkshopWindow.h"

WorkshopBodyWindow::WorkshopBodyWindow(WorkshopWindow& workshop) : host_(workshop.Window()) {
  // The callbacks hold a reference to the workshop and ask for the circuit window at each call, so
  // one made later is found. The workshop must outlive this object.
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
  window_ = BodyWindow::New(host_, workshop.Objects());
}

WorkshopBodyWindow::~WorkshopBodyWindow() = default;

void WorkshopBodyWindow::SelectCategoryTool() { window_->SelectCategoryTool(); }

Branch* WorkshopBodyWindow::LimbToolBranch() const {
  Branch* held = window_->LimbTool() != nullptr ? window_->LimbTool()->heldBranch : nullptr;
  // The limb tool's pointer is handed out only if the branch belongs to the present player
  // creature, which may have been replaced since.
  return IsBranchOf(window_->GetPlayerCreature(), held) ? held : nullptr;
}

bool WorkshopBodyWindow::ToolAtWork() const {
  if (!window_->active || window_->IsLive()) return false;
  const BodyToolLimb* limb = window_->LimbTool();
  // The limb tool being selected is not enough: it counts once it has a new part in hand. Any
  // other current tool counts by being chosen.
  if (limb != nullptr && limb->newPart) return true;
  return window_->currentTool != nullptr && window_->currentTool != limb;
}

float WorkshopBodyWindow::CategoryBarWidth() const {
  return window_->CategoryBar() != nullptr ? window_->CategoryBar()->size.x : 0.0f;
}

std::optional<ScreenBox> WorkshopBodyWindow::MuscleCategory() const {
  // The Muscles item is the bar's last.
  const ZelGuiMenubar* bar = window_->CategoryBar();
  return bar != nullptr && !bar->Items().empty() ? ScreenBoxOf(bar->Items().back()) : std::nullopt;
}

std::optional<ScreenBox> WorkshopBodyWindow::Paintbrush() const {
  const BodyToolColor* colour = window_->ColorTool();
  if (colour == nullptr || colour->paintMenu == nullptr || colour->paintMenu->Items().empty()) return std::nullopt;
  return ScreenBoxOf(colour->paintMenu->Items().front());
}

std::optional<ScreenBox> WorkshopBodyWindow::BodyEntry(const std::string& name) const {
  const std::string wanted = LowerCase(name);
  ZelGuiElement* chosen = nullptr;
  // The index i links a menu, its open state and its category button. The search does not stop at
  // a match, so with equal tags in several menus the last one that yields an element is used.
  for (int i = 0; i < static_cast<int>(window_->CategoryMenus().size()); ++i) {
    const ZelGuiMenubar* menu = window_->CategoryMenus()[static_cast<size_t>(i)];
    if (menu == nullptr) continue;
    for (ZelGuiElement* entry : menu->Items()) {
      // Only the wanted name is lowered, so a tag containing capitals would not match.
      if (entry->tag != wanted) continue;
      // A closed menu's entries are off screen: its category's button instead.
      auto button = window_->CategoryItems().find(i);
      if (window_->CategoryMenuOpen(i)) {
        chosen = entry;
      } else if (button != window_->CategoryItems().end()) {
        chosen = button->second;
      }
    }
  }
  return ScreenBoxOf(chosen);
}
