/*
 * Paints cells onto the brain grid with the cell type picked in the palette. A palette click
 * stores the type's name and makes this the current tool; releasing the left button then creates a
 * neuron on an empty tile or turns a hovered soma into the chosen type. A press on a neuron that
 * cannot be repainted gives up the mouse but keeps the name, and later updates take the mouse back
 * once the other gesture is over. Drawing shows the palette and a translucent preview at the
 * hovered tile.
 */
#include "workshop/brain/BrainToolPaint.h"

#include "app/TextUtils.h"
#include "bindings/BiobitGenerator.h"
#include "brain/Biobit.h"
#include "brain/BrainDraw.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "platform/ConsolePrint.h"
#include "render/DrawLayer.h"
#include "render/sprites/ZelSprite.h"
#include "workshop/brain/BrainToolsGrid.h"
#include "workshop/brain/CellPaletteItem.h"
#include "workshop/brain/CircuitWindow.h"

namespace {
bool IsPort(const HexTile* tile) {
  // The coordinate is stored as floats, while the port test takes whole cube coordinates.
  const Vector3& c = tile->coordinate;
  return HexTile::IsPort(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.z));
}
}  // namespace

void BrainToolPaint::Setup() { name = "cellpaint"; }

void BrainToolPaint::Deactivate() {
  // An empty name means that nothing is armed, so Update will not take the mouse back by itself
  // until a cell is picked again.
  paintName.clear();
  if (ZelGuiMenubar* palette = GetPalette()) palette->Select(nullptr);
}

ZelGuiMenubar* BrainToolPaint::GetPalette() const { return Window().CellPalette(); }

bool BrainToolPaint::IsRepaintable(const Biobit* biobit, const std::string& cellName) {
  if (!biobit || !biobit->MatchesSomaName("")) return false;
  // Case is ignored, and a neuron that already has the chosen type does not count, so a press on
  // it goes to the other tools instead. An empty cell name skips this comparison.
  return cellName.empty() || LowerCase(biobit->name) != LowerCase(cellName);
}

void BrainToolPaint::SetCellPaint(const std::string& cellName) {
  // The name is kept in lower case, and Update compares the palette items with it to find the one
  // to select.
  paintName = LowerCase(cellName);
  SetCurrent(this);
  ConsolePrint("setting cell paint : '" + paintName + "'     from cellname '" + paintName + "'");
}

void BrainToolPaint::Update(ZelCanvas& canvas) {
  if (!active) return;
  ZelGuiMenubar* palette = GetPalette();
  // A level that forbids editing the brain offers no cells to paint.
  const bool allowed = EditAllowed();
  if (Window().IsPanelOpen() || !allowed) {
    palette->HideNow();
  } else {
    palette->ShowNow();
  }
  palette->Update(canvas);
  for (ZelGuiElement* element : palette->Items()) {
    auto* item = static_cast<CellPaletteItem*>(element);
    // The palette is updated even while hidden, so the permission is tested here as well before a
    // click counts.
    if (allowed && item->Button() && item->Button()->pointer.clicked) {
      SetCurrent(this);
      SetCellPaint(item->cellName);
    }
    if (item->cellName == paintName && IsCurrent()) palette->Select(item);
  }
  // This runs before the test below, so a tool that gets the mouse back can already paint in the
  // same update.
  if (!IsCurrent() && allowed && !paintName.empty() && !Window().IsPanelOpen()) ResumeAfterHandOff();
  if (!IsCurrent()) return;
  if (paintName.empty()) {
    SetCurrent(nullptr);
    return;
  }
  // Painting acts on the release and the hand-off below on the press, so the click that starts
  // another tool's gesture does not paint as well.
  PaintAt();
  Biobit* hovered = GetHoveredBiobit();
  // The press belongs to the tools that follow: connect, move or select.
  if (LeftPressed() && hovered && !IsRepaintable(hovered, paintName)) SetCurrent(nullptr);
}

void BrainToolPaint::ResumeAfterHandOff() {
  // A press on a neuron hands the mouse to the connect tool (or, from there,
  // the move tool) while the palette stays armed; once that gesture is over
  // and no other tool holds the mouse, clicks paint again. A connect tool
  // the player picked by its tab keeps the mouse.
  BrainTool* current = Window().CurrentTool();
  const BrainToolConnect* connect = Window().ConnectTool();
  // The connect pointer is read only when it equals a current tool that is not null, so it needs
  // no null test of its own. A source other than 0 means a connection is still being drawn, and
  // painting waits.
  const bool idle = current == nullptr || (current == connect && connect->source == 0 && !connect->pickedByTab);
  if (idle) SetCurrent(this);
}

void BrainToolPaint::PaintAt() {
  HexTile* tile = GetHoveredTile();
  Brain* brain = GetBrain();
  if (!LeftReleased() || !tile || !brain || paintName.empty() || !EditAllowed()) return;
  BiobitGenerator* generator = FindCellGenerator(paintName);
  if (!generator) return;
  // Ports are left out even when empty: no new neuron is placed on them.
  if (tile->IsEmpty() && !IsPort(tile)) {
    generator->MakeCell(*brain, tile, nullptr);
    Window().PlayClick(false);
    Window().ClearSelection();
    Window().MarkChanged();
    return;
  }
  Biobit* hovered = GetHoveredBiobit();
  if (hovered && hovered->IsSoma() && IsRepaintable(hovered, paintName)) {
    hovered->ResetEditFlags();
    // The script is applied to the existing soma, so the neuron is changed in place instead of
    // being replaced by a new one.
    generator->ApplyScript(*hovered);
    if (hovered->GetCell()) hovered->GetCell()->ghost = false;
    Window().PlayClick(false);
    Window().MarkChanged();
  }
}

void BrainToolPaint::Draw(ZelCanvas& canvas) {
  BrainTool::Draw(canvas);
  DrawLayer* hud = canvas.FindLayer("hud");
  // The comma joins both calls into one statement, so the tooltips too are drawn only when the
  // tool is active and the layer exists.
  if (active && hud) GetPalette()->DrawAll(*hud), GetPalette()->DrawTooltips(*hud);
  if (!IsCurrent() || paintName.empty() || !EditAllowed()) return;
  BiobitGenerator* generator = FindCellGenerator(paintName);
  HexTile* tile = GetHoveredTile();
  if (!generator || !generator->Template() || !tile || IsPort(tile)) return;
  Biobit* hovered = GetHoveredBiobit();
  // A hovered biobit that painting would leave alone gets no preview, in line with the test in
  // PaintAt.
  if (hovered && !IsRepaintable(hovered, paintName)) return;
  const std::string& graphicName = generator->Template()->look.graphic;
  ZelSprite* graphic = GetCellGraphic(graphicName.empty() ? "cell_basic.svg" : graphicName);
  DrawLayer* view = canvas.FindLayer("brainhud");
  if (!graphic || !view) return;
  const Vector2 p = tile->GetPosition();
  // The opacity follows the window's pulse: a pulse value of 0.5 gives 0.6 + 0.05 = 0.65.
  graphic->color = ZelColor(1, 1, 1, 0.6f + 0.1f * Window().Pulses().pulseFastUnit);
  graphic->SetPosition(p.x, p.y);
  graphic->SetScale(1.0f);
  graphic->Draw(view);
}
