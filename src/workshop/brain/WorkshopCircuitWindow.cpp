/*
 * Connects the circuit window to the workshop. The constructor fills the host's callbacks with
 * lambdas that hold the workshop by reference, then builds the circuit window on that host, so the
 * workshop must outlive this object. After that, calls from the workshop are passed on to the
 * circuit window, while requests from the circuit window travel back through the host. Getters
 * that read one of its widgets test the pointer first and give zero or an empty string when it is
 * null.
 */
#include "workshop/brain/WorkshopCircuitWindow.h"

#include "app/TextUtils.h"
#include "brain/Biobit.h"
#include "brain/HexTile.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "workshop/brain/BrainToolPaint.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/menus/HamburgerMenu.h"
#include "workshop/menus/NaviMenu.h"
#include "workshop/panels/NeuronRecordingPanel.h"
#include "workshop/WorkshopWindow.h"

WorkshopCircuitWindow::WorkshopCircuitWindow(WorkshopWindow& workshop) : host_(workshop.Window()) {
  // The body window exists from the workshop's stage 4, before this one.
  host_.setMode = [&workshop](int mode, bool force) { workshop.SetMode(mode, force); };
  // The body window is looked up at the time of the call instead of being captured, so this does
  // nothing while there is none and follows a replacement.
  host_.clearBodyCategorySelection = [&workshop] {
    if (IBodyWindow* body = workshop.BodyWindow()) body->ClearCategorySelection();
  };
  host_.deactivateBodyTools = [&workshop] {
    if (IBodyWindow* body = workshop.BodyWindow()) body->DeactivateTools();
  };
  host_.selectBodyTool = [&workshop] {
    if (IBodyWindow* body = workshop.BodyWindow()) body->SelectCategoryTool();
  };
  host_.limbToolBranch = [&workshop]() -> Branch* {
    IBodyWindow* body = workshop.BodyWindow();
    return body != nullptr ? body->LimbToolBranch() : nullptr;
  };
  // An empty result makes GameCircuitHost::FreeArea use the default of ICircuitHost, which covers
  // the time before the navigation menu and its hamburger exist.
  host_.freeArea = [&workshop]() -> std::optional<PanelBox> {
    const NaviMenu* navi = workshop.Navi();
    if (navi == nullptr || !navi->hamburger) return std::nullopt;
    // The File row a narrow window drops below the top bar counts only while
    // it shows: the view need not stay small for a closed menu.
    PanelBox area = navi->FreeArea();
    if (!navi->hamburger->IsOpen()) area.topLeft.y = navi->hamburger->size.y;
    return area;
  };
  // The callbacks are set before this point, so whatever New() asks of the host already reaches
  // the workshop.
  window_ = std::make_unique<CircuitWindow>(host_, workshop.Objects());
  window_->New();
}

// Defaulted here because the header only forward-declares CircuitWindow, and unique_ptr needs the
// complete type to delete it.
WorkshopCircuitWindow::~WorkshopCircuitWindow() = default;

void WorkshopCircuitWindow::Load() { window_->Load(); }
bool WorkshopCircuitWindow::Loaded() const { return window_->Loaded(); }
void WorkshopCircuitWindow::Update(ZelCanvas& canvas) { window_->Update(canvas); }
void WorkshopCircuitWindow::Render(ZelCanvas& canvas) { window_->Render(canvas); }
bool WorkshopCircuitWindow::Changed() const { return window_->Changed(); }

void WorkshopCircuitWindow::ClearChanged() { window_->ClearChanged(); }
void WorkshopCircuitWindow::SetActive(bool active) { window_->SetActive(active); }
bool WorkshopCircuitWindow::Active() const { return window_->Active(); }
void WorkshopCircuitWindow::DeactivateTools() { window_->DeactivateTools(); }
void WorkshopCircuitWindow::SelectPaintTool() { window_->SelectPaintTool(); }
void WorkshopCircuitWindow::DeactivateAll() { window_->DeactivateAll(); }
bool WorkshopCircuitWindow::PaintToolActive() const { return window_->PaintTool() && window_->PaintTool()->active; }
bool WorkshopCircuitWindow::IsPanelOpen() const { return window_->IsPanelOpen(); }

bool WorkshopCircuitWindow::CloseTopmostPanel() { return window_->CloseTopmostPanel(); }

void WorkshopCircuitWindow::KeepRecordingAtExit() {
  if (NeuronRecordingPanel* recorder = window_->Recorder()) recorder->KeepAtExit();
}
int WorkshopCircuitWindow::PaletteItemCount() const { return static_cast<int>(window_->PaletteItems().size()); }

// Zero also stands for a missing palette, so a caller cannot tell that from a palette at the left
// edge.
float WorkshopCircuitWindow::PaletteLeft() const {
  return window_->CellPalette() ? window_->CellPalette()->GetTopLeft().x : 0.0f;
}

float WorkshopCircuitWindow::PaletteWidth() const {
  return window_->CellPalette() ? window_->CellPalette()->size.x : 0.0f;
}

float WorkshopCircuitWindow::BrainButtonWidth() const {
  return window_->BrainButton() ? window_->BrainButton()->size.x : 0.0f;
}

std::string WorkshopCircuitWindow::PaintCellType() const {
  return window_->PaintTool() ? window_->PaintTool()->paintName : "";
}

std::optional<ScreenBox> WorkshopCircuitWindow::BrainButtonBar() const { return ScreenBoxOf(window_->BrainButton()); }

// Names are compared in lower case, so "Neuron" finds "neuron". The loop does not stop at a match:
// if two names differ only in case, the later one in the palette's order wins.
std::optional<ScreenBox> WorkshopCircuitWindow::CellMenuEntry(const std::string& cellType) const {
  const std::string wanted = LowerCase(cellType);
  ZelGuiElement* chosen = nullptr;
  for (const auto& [name, entry] : window_->PaletteItems()) {
    if (LowerCase(name) == wanted) chosen = entry;
  }
  return ScreenBoxOf(chosen);
}

// A biobit without a tile has no position in the brain to convert, hence the empty result.
std::optional<Vector2> WorkshopCircuitWindow::BiobitScreenCentre(const Biobit& biobit) const {
  if (biobit.Tile() == nullptr) return std::nullopt;
  return window_->BrainToScreen(biobit.Tile()->GetPosition());
}
